#pragma once
// What the book dialogs share among themselves: the chain list of book
// creation, the checks on a new suffix, small window helpers and the plain
// messages shown when a file cannot be used.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialogs.h"
#include "dialogs/shared.h"
#include "engine/engine.h"

namespace wq {

// One line of the chain dialog with the secondary pairs it offers. The
// order of the pairs and of the letters in each pair is significant: the
// first letter is the secondary of TD1.
struct ChainListEntry {
    std::string_view entry;  // "7980 - Southeast USA       ": GRI, then the name
    int pair_count;          // 0: the pair below is taken without asking
    std::array<std::string_view, 6> pairs;
};
extern const std::array<ChainListEntry, 15> kChainList;

// GRI (first four characters) and name (characters 8 to 27) of an entry.
std::string chain_gri_of(const ChainListEntry& c);
std::string chain_name_of(const ChainListEntry& c);

// A page flag from its one-character field: the letter in upper case, a
// blank when the field is empty.
char flag_of(const std::string& text);

// book_suffix_of and suffix_characters_refusal: book/book_file.h.
// Why a new suffix (already in upper case) is refused, or "" when it is
// fine. `existing` are the suffixes of the books found (upper case).
std::string suffix_refusal(std::string_view suffix, const std::vector<std::string>& existing);

// "QZ50BOOK." / "QZ50NOTE." + the current suffix without its padding.
std::string current_book_name(const Shared& sh);
std::string current_notes_name(const Shared& sh);

// Prints `text` at `row`, `col` of the current window, going on over the
// following rows when it is longer than the window is wide.
void print_at(Shared& sh, int row, int col, std::string_view text);

// An alert in the middle of the screen with one "OK" button, sized to its
// lines (split at '|'); for the messages about files and full books.
void notice_box(Shared& sh, const std::string& text);

// Checks that the current book file exists and opens it with open_book
// under the lock for `access`; on failure (another program has the book,
// or a command that may write finds its record count damaged) shows why and
// closes every file. `needs_writable_file` also refuses a book file that
// cannot be written.
bool open_current_book(Shared& sh, BookAccess access, bool needs_writable_file);

// A failed write, shown in plain words with what became of the book.
void write_failure_box(Shared& sh, const std::string& file, const std::string& error,
                       const std::string& outcome);

// A DMS coordinate as degrees, minutes and seconds with its hemisphere:
// (33.3000, true) -> "33\xf8" "30'00\"N", (77.3005, false) -> "077\xf8" "30'05\"W".
std::string dms_text(double dms, bool latitude);

// Asked when the TDs of a new page fit two positions and nothing tells which
// is meant: the crossing chosen, or none for "Cancel".
std::optional<Crossing> crossing_question(Shared& sh, const std::array<Crossing, 2>& crossings);

// The chain and pair dialogs of book creation (also used by the conversion
// of old books): set chain_gri, chain_name, chain_index, secondary1 and
// secondary2 of sh.settings; Escape at a step keeps the previous values.
void chain_selection(Shared& sh);

// The "SELECT RECORD" dialog. Expects sh.control to hold record 1 of the
// current book. Sets sh.settings.dialog_status to page_choice::chosen and
// `record` to the record number of the chosen page (2 .. record_count), or
// dialog_status to page_choice::given_up (settings/dialog_status.h).
void page_selection_dialog(Shared& sh, int& record);
// How many digits a page-number field takes in a book of `pages` pages: as
// many as its last page has, and never fewer than four.
int page_field_digits(int pages);

}  // namespace wq
