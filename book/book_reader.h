#pragma once
// A book read whole from its path (QZ50BOOK.xxx anywhere on the disk), with
// the notes of its pages from QZ50NOTE.xxx beside it, for the commands that
// only read a book (export, plot, the tool's checks).
#include <filesystem>
#include <string>
#include <vector>

#include "book/records.h"

namespace wq {

struct BookPages {
    std::filesystem::path path;
    std::string suffix;  // the xxx of QZ50BOOK.xxx, "" for another name
    BookControlRecord control;
    std::vector<WaypointRecord> pages;  // page n is pages[n - 1]
    std::vector<std::string> notes;     // the note text (PC bytes, trimmed) of each page, or ""
};

// The triplet code of a control record ("7980WY").
std::string book_triplet(const BookControlRecord& control);

// Reads the book at `path` under a shared advisory lock (a writer holding
// the book makes this fail). Pages past the end of a cut-off file read as
// blank pages. False when the file cannot be read, is held by a writer, or
// is no book (no whole control record, no "QZ50CTRL" marker); `error` then
// says why, and `book` and `warnings` are as they were. Problems with the
// notes file (missing is no problem) are added to `warnings`, one line
// each.
bool load_book(const std::filesystem::path& path, BookPages& book,
               std::vector<std::string>& warnings, std::string& error);

// The texts (PC bytes, trimmed) of notes 1 to `note_count` of the notes
// file at `path`, read whole; a note lying beyond the end of the file is
// missing from `notes` (which holds as many as the file does). False with
// `error` when the file cannot be read or is not a plain file.
bool read_note_texts(const std::filesystem::path& path, int note_count,
                     std::vector<std::string>& notes, std::string& error);

// The file in `dir` whose name equals `name` without regard to case, or
// `dir / name` when there is none.
std::filesystem::path find_beside(const std::filesystem::path& dir, const std::string& name);

// The notes file of the book at `book`: QZ50NOTE. with the book's suffix,
// beside the book's own file, so that a book reached through a symbolic
// link has its notes beside the file the link leads to (with that file's
// suffix when its name is a book's too). Empty when the book's name is not
// QZ50BOOK.xxx.
std::filesystem::path notes_beside_book(const std::filesystem::path& book);

}  // namespace wq
