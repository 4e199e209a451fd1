#pragma once
// Opening a book and moving records between its files and the shared buffers.
#include <string>

#include "book/book_file.h"
#include "book/book_state.h"

namespace wq {

// Opens sh.settings' current book (data drive + "QZ50BOOK." + suffix) into
// sh.book_file under the lock for `access` (open_book_file), reads record 1
// into sh.control, copies the triplet and the magnetic correction (x 100,
// halves to even) into sh.settings, and sets up the book's triplet and its
// crossing reference (the median position of the pages that have one) in
// sh.triplet and sh.reference; a triplet that cannot be set up stops the
// program with the engine's stop report (loran_book_triplet).
// False when the file is missing (it is never made here), cannot be opened,
// is in use by another program (sh.book_file.failure says which) or is too
// short to hold a control record; `error` then says why in plain words. A
// record count below 1 reads as an empty book (count 1); over a file that
// holds pages it is damaged (sh.book_file.count_damaged) and nothing is
// written to the book. The file opens read-only when it cannot be written;
// writes then fail. On false sh.book_file is closed and sh.control and
// sh.settings are as they were.
bool open_book(BookState& sh, BookAccess access, std::string& error);
// The book opened for reading.
bool open_book(BookState& sh, std::string& error);
// Reads page record `record` (2..) into sh.waypoint; a record past the end
// of the file reads as a blank page (blank_waypoint(), with any bytes the
// file does hold of a cut-off record laid over it). True when the whole
// record lay in the file; false is not an error to show: a damaged book's
// missing pages are simply blank.
bool read_waypoint(BookState& sh, int record);
// Writes sh.waypoint to `record` (2 .. record count + 1), filling a gap
// before it; false on a failed or refused write, with the reason in `error`.
bool write_waypoint(BookState& sh, int record, std::string& error);
// Writes sh.control to record 1; false on a failed or refused write.
bool write_control_record(BookState& sh, std::string& error);
// Appends sh.waypoint as the next page (append_page) and keeps sh.control
// and the crossing reference in step; false with the reason in `error`.
bool append_waypoint(BookState& sh, std::string& error);
// Opens the book's notes file into sh.notes_file, under the same kind of
// lock as the open book. With the book open for writing the file is made
// when missing (O_EXCL) and is never opened through a symbolic link; with
// the book open for reading nothing is made: a missing notes file leaves
// sh.notes_file closed (notes read blank) and is no failure. On false
// sh.notes_file is closed and `error` says why (without the file's name,
// which the caller shows).
bool open_notes(BookState& sh, std::string& error);
// Reads / writes note record n (1..) into / from sh.note; a note past the end
// of the notes file reads as a blank note. A note written past the end fills
// the gap with blank notes. A write is refused unless the book is open for
// writing and `record` is 1..32767; false with the reason in `error`.
bool read_note(BookState& sh, int record);
bool write_note(BookState& sh, int record, std::string& error);

// How add_blank_note ended: the note added, or why not (the notes file
// or record 1 could not be written).
enum class PageNote { added, full, notes_failed, book_failed };

// Gives the page of record `owner` a first note, as Edit's save does before
// the page links to it: sh.note set to a blank note owned by the page and
// written to the next record of the notes file (add_note), then record 1
// with the raised note count. `record` is the note's number. full when the
// book holds as many notes as it may (nothing written); on a failure the
// reason is in `error` and sh.control's note count is as it was.
PageNote add_blank_note(BookState& sh, int owner, int& record, std::string& error);

// The number of pages of the open book (record count - 1, never below 0).
int page_count(const BookState& sh);

// Recomputes the crossing reference (sh.reference) from the pages of the
// open book (records 2..sh.control.record_count): the median latitude and
// the median longitude of the pages with a position (the lower median for
// an even number, so that the reference is a valid DMS value), or no
// reference when no page has one. open_book calls it; append_waypoint keeps
// it in step without reading the book again.
void update_crossing_reference(BookState& sh);
// The position update_crossing_reference takes (DMS form); false
// when no page of the open book has a position.
bool book_median_position(const BookState& sh, double& latitude_dms, double& longitude_dms);

}  // namespace wq
