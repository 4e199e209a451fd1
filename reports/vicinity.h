#pragma once
// The pieces of the vicinity report: the scratch record, the order of the
// neighbours, the name text and the lines of the screen list and the sheet.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "book/records.h"
#include "reports/printout.h"
#include "settings/settings.h"

namespace wq {

// QZ50RELA.DAT: one 130-byte record per neighbour, in book order. Integers
// 16-bit signed and reals 8-byte IEEE, little-endian; texts blank padded.
constexpr std::size_t kVicinityRecordSize = 130;
constexpr const char* kScratchFileName = "QZ50RELA.DAT";

struct VicinityRecord {
    double td1 = 0;             // 0
    double td2 = 0;             // 8
    double latitude_dms = 0;    // 16 as the page holds it (0: none)
    double longitude_dms = 0;   // 24
    double distance = 0;        // 32 nm from the centre; infinity when either has no position
    int16_t heading = 0;        // 40 whole degrees, 0..359
    int16_t loran_memory = 0;   // 42
    int16_t record_number = 0;  // 44 the page's record in the book file
    FixedText<20> name{};       // 46
    std::array<uint8_t, 5> reserved_66{};    // 66 zero
    FixedText<30> comments{};                // 71
    std::array<uint8_t, 29> reserved_101{};  // 101 zero
    bool operator==(const VicinityRecord&) const = default;
};

std::array<uint8_t, kVicinityRecordSize> encode(const VicinityRecord& r);
VicinityRecord decode_vicinity(std::span<const uint8_t, kVicinityRecordSize> b);

// Sorts entries 1..k of `index` and `distance` (element 0 unused) by rising
// distance with the report's own heap sort, which fixes where equal
// distances come out: the same book always gives the same list.
void vicinity_heap_sort(std::vector<int16_t>& index, std::vector<double>& distance);

// The 20-character name, or with a memory position m > 0 its first
// 19 - digits(m) characters followed by "(m)": 21 characters.
std::string vicinity_name_text(const FixedText<20>& name, int16_t loran_memory);

// One line of the screen list (73 characters).
std::string vicinity_screen_line(const VicinityRecord& r);
// One entry line of the sheet (79 characters).
std::string vicinity_sheet_line(const VicinityRecord& r);

// What the sheet says about its centre: the page, its notes (blank when it
// has none) and the position the distances are measured from (DMS form).
struct VicinityCentre {
    WaypointRecord page;
    NoteRecord note;
    int record = 0;
    double latitude_dms = 0;
    double longitude_dms = 0;
};

// The sheet's head, from the title down to the column header block.
void compose_vicinity_head(Printout& p, const VicinityCentre& centre, const SettingsRecord& s);
// The column header block: rule, column titles with the triplet's pairs, rule.
void compose_vicinity_columns(Printout& p, const SettingsRecord& s);

// Page breaks of the sheet: an entry line counter that starts at 0 after
// each column header block. The first page takes 41 entries; from the 51st
// entry on a page takes 56.
struct SheetPager {
    int lines = 0;
    // After entry number `entry` (1-based) has been printed: true when the
    // page is full, so that the eject and a new column header follow.
    bool page_full_after(int entry);
};

}  // namespace wq
