#pragma once
// What the commands on a book share: opening the current book, the names
// of its files, the checks on a new suffix, the plain messages shown when a
// file cannot be used, a page's flag letters and the question between the
// two positions a TD pair can fit.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/shared.h"
#include "engine/engine.h"

namespace wq {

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

}  // namespace wq
