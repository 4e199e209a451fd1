#pragma once
// The waypoint register: every page of the current book in one of four
// orders (name, TD1, receiver memory position, page), printed as a condensed
// 132-column list or paged through on the screen.
//
// The computation is kept apart from the screen: the four parallel arrays
// filled in one pass over the book, the exchange sort that orders them, and
// the printed layout composed into a Printout.
#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "book/records.h"
#include "dialogs/shared.h"
#include "reports/printout.h"
#include "settings/settings.h"

namespace wq {

// The sort choices of the SORT SEQUENCE SELECTION window.
enum class RegisterOrder : int16_t { by_name = 1, by_td1 = 2, by_memory = 3, by_page = 4 };

// Length of the name key: names sort on their first five characters only.
constexpr std::size_t kRegisterNameKey = 5;

// The four parallel arrays; entry i (1..N) sits at index i - 1. The sort
// moves only the chosen key array and `record`; afterwards `record` holds
// the register order.
struct RegisterArrays {
    std::vector<int16_t> record;  // book record number of the entry (page + 1)
    std::vector<std::array<char, kRegisterNameKey>> name_key;  // trailing blanks kept
    std::vector<double> td1;
    std::vector<int16_t> memory;  // WaypointRecord.loran_memory
};

// Appends one entry: the page held in book record `record`.
void register_add_entry(RegisterArrays& arrays, int16_t record, const WaypointRecord& page);

// Orders the arrays by `order` with exactly the exchanges of the register's
// exchange sort:
//     for t = 1 .. N + 1: for u = N down to t + 1:
//         if key(u) <= key(t): exchange entries u and t
// Name keys compare byte by byte as unsigned codes, TD1 numerically, memory
// positions as signed 16-bit numbers. Because equal keys are exchanged too,
// the order of equal keys is the one this loop leaves, and that is what
// comes out here, in far fewer steps than the loop takes. by_page leaves
// the arrays as they are.
void register_sort(RegisterArrays& arrays, RegisterOrder order);

// One line of the printed register: the page number and its record.
struct RegisterEntry {
    int page = 0;
    WaypointRecord record;
};

// Entry lines a printed page holds.
constexpr int kRegisterLinesPerPage = 46;

// Composes the printed register of `entries` (in register order) onto `out`:
// page headers, entry lines, padding, footers, and the page-eject byte
// without a line end after every page. Takes the vessel, book and chain
// details from `settings`.
void compose_register(Printout& out, const SettingsRecord& settings,
                      std::span<const RegisterEntry> entries);

// The menu command: explanation, the empty-book alert, output choice, sort
// choice, collecting and sorting with the progress box, then the browse
// display or the printed register. Opens the current book itself; the
// caller closes all files afterwards.
void waypoint_register(Shared& sh);

// How often the printing looks at the keyboard for a key that ends it.
constexpr std::chrono::milliseconds kKeyLookInterval{40};

// Prints the register of `records` (book record numbers in register order)
// from the open book: each entry read in turn until the last or until a key
// is pressed (the entry read then is still printed and is the last), then
// composed and delivered whole to the settings' printer port. The progress
// texts are written straight onto the screen.
void print_register(Shared& sh, const std::vector<int16_t>& records);

}  // namespace wq
