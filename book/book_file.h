#pragma once
// A book without a screen: the record file QZ50BOOK.xxx, its control record
// as read under the book's advisory lock, and free functions that read its
// pages and write them in the safe order (a page before the count that
// includes it). Reports, export, conversion and the companion tool stand on
// this; open_book(BookState&) is the entry point the dialogs use.
//
// Locking: a book opened for writing holds an exclusive lock, one opened for
// reading a shared one, for as long as it is open. A lock is taken at once
// or the open fails: two programs never wait on each other, and one that
// could not get its lock has written nothing.
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "book/records.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace wq {

enum class BookAccess { read, write };

// Why open_book_file failed.
enum class BookOpenFailure { none, missing, unreachable, cannot_open, damaged, in_use };

struct BookFile {
    RecordFile records;         // 128-byte records
    BookControlRecord control;  // record 1 as read under the lock, kept in step with writes
    BookAccess access = BookAccess::read;
    std::string name;  // the file name as messages show it ("QZ50BOOK.ABC")
    // Record 1 carried a record count below 1 while the file holds pages:
    // the count no longer tells which pages are in use, and a page added at
    // "count + 1" would land on page 1. The book reads as empty and nothing
    // is written to it.
    bool count_damaged = false;
    int pages_in_file = 0;  // records after record 1 (a cut-off last one included), at open
    BookOpenFailure failure = BookOpenFailure::none;
    std::string holder;  // with in_use: who holds the book ("process 12 (wqbook)") or ""

    bool is_open() const { return records.is_open(); }
    // Closes the file and with it the lock.
    void close() { records.close(); }
    // The file itself cannot be written (permissions, a read-only drive).
    bool read_only() const { return records.read_only(); }
    // Open for writing, the file writable and its count sound.
    bool writable() const {
        return is_open() && access == BookAccess::write && !read_only() && !count_damaged;
    }
};

constexpr std::string_view kBookStem = "QZ50BOOK.";
constexpr std::string_view kNotesStem = "QZ50NOTE.";

// Why a suffix cannot stand in a file name (blank, a dot, a blank inside,
// path, drive, wildcard or control characters), or "" when it can.
std::string suffix_characters_refusal(std::string_view suffix);
// The suffix of a book file name ("QZ50BOOK.ABC" -> "ABC", upper case), or
// "" when the name is not QZ50BOOK. followed by one to three characters that
// a suffix may hold: "QZ50BOOK.A B" cannot be named by a suffix without
// breaking the name, so it is no book of the program's.
std::string book_suffix_of(std::string_view file_name);

// "QZ50BOOK." + suffix, with the drive before it when one is given. A short
// suffix is stored blank-padded ("AB "); those blanks are no part of the
// name, nor are blanks after the drive (a blank drive is the current one).
std::string book_file_name(std::string_view suffix, std::string_view drive = "");
std::string notes_file_name(std::string_view suffix, std::string_view drive = "");
// The current book and its notes: data drive + stem + suffix.
std::string book_file_name(const SettingsRecord& s);
std::string notes_file_name(const SettingsRecord& s);
// The current book's name as the screens show it from the settings: the
// data drive and the suffix as stored, blanks included ("C:QZ50BOOK.AB ").
std::string stored_book_name(const SettingsRecord& s);

// The control record of a new book: the marker, the chain and letters of
// the settings, record count 1, note count 0, the settings' correction
// (hundredths) in degrees, the settings' start date and blanks.
BookControlRecord new_control_record(const SettingsRecord& s);

// Opens a book: `path` is a program file name ("C:QZ50BOOK.ABC",
// "QZ50BOOK.ABC") or, holding a '/', a path of the machine. The file is
// never made here. Takes the lock for `access`, then reads record 1. False
// with `error` (and book.failure) when the file is missing, cannot be
// opened, is in use by another program, or holds no whole control record.
// Whatever `book` held is closed first; on false it stays closed.
bool open_book_file(const std::string& path, BookAccess access, BookFile& book, std::string& error);

// How replace_book_file ended.
enum class BookReplace { done, in_use, failed };

// Writes `image` as the whole book file at `where` by the platform's rule
// for a file replaced whole (replace_file_bytes): it appears whole or not at
// all. With `replace` false an existing file is kept and the call fails. An
// existing file another program holds open (any advisory lock) is left
// alone: its pages would go on being written to the file that is replaced.
// in_use then, with `error` naming the holder where the system tells (else
// empty); failed with the reason in `error`.
BookReplace replace_book_file(const std::filesystem::path& where, std::span<const uint8_t> image,
                              bool replace, std::string& error);

// Makes a new book file holding `control` and `pages` (record count set to
// cover them) by replace_book_file. An existing book is kept and the call
// fails unless `replace`, and even then a book another program has open is
// left alone.
bool create_book_file(const std::string& path, const BookControlRecord& control,
                      std::span<const WaypointRecord> pages, bool replace, std::string& error);

// The number of pages (record count - 1, never below 0).
int page_count(const BookFile& book);

// Reads page `page` (1.., record page + 1). A page past the end of the file
// reads as a blank page with what bytes the file holds of it laid over it;
// false then (and for a page outside the book), which is no error to show.
bool read_page(const BookFile& book, int page, WaypointRecord& out);

// Reads every page in use with one read of the file; pages past its end
// read as read_page gives them. False on a failed read.
bool read_all_pages(const BookFile& book, std::vector<WaypointRecord>& pages, std::string& error);

// Writes page `page` (1 .. page count + 1). Pages between the end of a
// short file and the page are first written out as they read, so that the
// file never gets a run of zero bytes in their place. Refused, with nothing
// written, unless the book is writable().
bool write_page(BookFile& book, int page, const WaypointRecord& w, std::string& error);

// Appends `w` as page count + 1: the page first, then record 1 with the
// raised count, so that a failure or a stop between the two leaves the count
// describing only pages that are there. Refused when the book is full.
bool append_page(BookFile& book, const WaypointRecord& w, std::string& error);
// Appends `pages` as pages count + 1 on, all or none: the pages written
// past the count in one run and flushed to the disk with `notes` (the notes
// file the caller wrote their new records into, past the note count, or
// null), and only then record 1 with the raised record count and the note
// count book.control holds, in one write. A failure or a kill at any moment
// before that write leaves the book as it was (the records past its count
// are none of its pages); after it the book holds every page. Refused when
// the pages do not fit. False with `error` and book.control as it was, but
// when only the last flush failed: the count is then written and kept.
bool append_pages(BookFile& book, std::span<const WaypointRecord> pages, RecordFile* notes,
                  std::string& error);

// How add_note ended.
enum class NoteAdd { added, full, failed };

// Gives a page its first note, the one rule of every command that adds
// one: `note` (its owner the page's record) written as record `wanted` of
// `notes` or, with `wanted` 0, as the next record after control's note
// count (records between the end of the file and it read as blank notes),
// and control.note_count raised to cover it; `record` is then its number.
// Only the count in memory is raised: the caller writes record 1, at once
// or with the pages the notes belong to. full, with nothing written, when
// the book holds as many notes as it may; failed with the reason in
// `error`, control as it was.
NoteAdd add_note(RecordFile& notes, BookControlRecord& control, const NoteRecord& note, int wanted,
                 int& record, std::string& error);

// The note records the pages a list adds to `book` take (an import). Into
// a new book (no pages, no notes) a book's own export takes its notes in the
// records they had, blank ones too, so the pages come out byte for byte;
// into a book that has some, each note takes the next record as Edit gives
// it.
class NoteRecordsOfNewPages {
  public:
    explicit NoteRecordsOfNewPages(const BookFile& book);
    // The record for add_note of a page asking for record `asked` (0: none)
    // whose note is empty or not: in a new book the one asked for while no
    // other page has it, else the next one free after the note count; 0
    // elsewhere (add_note then takes the next record).
    int take(int asked, bool has_text);

  private:
    const BookFile& book_;
    bool new_book_;
    std::set<int> taken_;
};

// Removes page `page` (1 .. page count): every later page moves down one
// record and the count is lowered by one, the old last record staying in
// the file behind the new count, byte for byte as moving them in place
// would leave it. The moves are made in a new file without a name beside
// the book's own file (a link is followed to it), which is flushed to the
// disk and then renamed over it in one step: a kill or a power cut at any
// moment leaves the book as it was or as it is after, never a page twice or
// one lost. The notes file is not touched (the pages keep their links).
// The open book still holds the old file and its lock: close it. Refused
// unless the book is writable(); false with the reason, the book unchanged.
bool delete_page(BookFile& book, int page, std::string& error);

// Writes book.control to record 1. Refused unless the book is writable().
bool write_control(BookFile& book, std::string& error);

// Writes record `record` of a record file; records between the end of the
// file and it are first written as they read (a cut-off record over a blank
// one), so that a gap reads as blank records, never as zero bytes.
bool write_record_filling_gap(RecordFile& file, int record, std::span<const uint8_t> bytes,
                              std::span<const uint8_t> blank, std::string& error);

// Reads record `record` (1..) of `file` over `bytes` (which hold a blank
// record): what the file holds of it replaces the blank bytes. True when the
// whole record lay in the file.
bool read_record_over(const RecordFile& file, int record, std::span<uint8_t> bytes);

// The crossing reference of a book: the median latitude and the median
// longitude of the pages that have a position (the lower median for an even
// number, so that it is one of the values and a valid DMS number). False
// when no page has one.
bool median_position(std::span<const WaypointRecord> pages, double& latitude_dms,
                     double& longitude_dms);

}  // namespace wq
