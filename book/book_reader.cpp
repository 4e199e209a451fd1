/*
 * Loads a book and the notes of its pages into plain values in memory. load_book lets read_book
 * fill values of its own through the book layer, and read_book then finds the notes file and joins
 * each linked page to its note text. A book that cannot be opened or read, or that lacks the
 * marker, ends the load with an error, while trouble with the notes only adds a warning and leaves
 * texts empty. The caller's book and warnings change only after the whole load has succeeded.
 */
#include "book/book_reader.h"

#include <algorithm>
#include <cmath>

#include "book/book_file.h"
#include "util/ascii.h"

namespace wq {

// Only the chain code is trimmed, so a secondary that is blank stays in the result as a space.
std::string book_triplet(const BookControlRecord& control) {
    return trimmed(control.chain_code) + control.secondary_1 + control.secondary_2;
}

std::filesystem::path find_beside(const std::filesystem::path& dir, const std::string& name) {
    // With no match the plain path still comes back, so a later open fails on a path that a
    // warning can name.
    return find_ignoring_case(dir, name, EntryKinds::any).value_or(dir / name);
}

std::filesystem::path notes_beside_book(const std::filesystem::path& book) {
    std::error_code ec;
    // canonical follows symbolic links and sets ec when the file does not exist; the path as given
    // then serves for both the suffix and the directory.
    const std::filesystem::path real = std::filesystem::canonical(book, ec);
    std::string suffix = ec ? "" : book_suffix_of(real.filename().string());
    // A link named like a book may lead to a file that is not: the suffix then comes from the
    // link's name, while the directory stays that of the target.
    if (suffix.empty()) suffix = book_suffix_of(book.filename().string());
    if (suffix.empty()) return {};
    return find_beside(ec ? book.parent_path() : real.parent_path(),
                       std::string(kNotesStem) + suffix);
}

bool read_note_texts(const std::filesystem::path& path, int note_count,
                     std::vector<std::string>& notes, std::string& error) {
    // Read only, never made, and refused unless a plain file: a FIFO put in
    // its place neither holds the read nor gives bytes.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "not a plain file";
        return false;
    }
    RecordFile file;
    if (!file.open_path(path, kNoteRecordSize, false, error)) return false;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(file.file_size()));
    std::size_t got = 0;
    if (!file.read_at(0, bytes, got, error)) return false;
    // The division drops a partial last record: 600 bytes read hold 2 whole notes, so a note count
    // of 5 is cut to 2. A negative count is raised to 0 first, as it would turn into a huge
    // unsigned number.
    const std::size_t whole = std::min<std::size_t>(
        got / kNoteRecordSize, static_cast<std::size_t>(std::max(note_count, 0)));
    std::vector<std::string> texts;
    texts.reserve(whole);
    for (std::size_t r = 0; r < whole; ++r) {
        const NoteRecord note = decode_note(std::span<const uint8_t, kNoteRecordSize>(
            bytes.data() + r * kNoteRecordSize, kNoteRecordSize));
        texts.push_back(trimmed(note.text));
    }
    // The caller's list is replaced only here, so each failure above leaves it as it was.
    notes = std::move(texts);
    return true;
}

namespace {

// load_book's work on values of its own, handed out only when it succeeds.
bool read_book(const std::filesystem::path& path, BookPages& book,
               std::vector<std::string>& warnings, std::string& error) {
    book.path = path;
    book.suffix = book_suffix_of(path.filename().string());
    const std::string shown = path.string();
    // Through the book layer: a shared lock for as long as the book is
    // read, so a program writing it (which holds it exclusively) makes
    // this fail instead of giving half its pages.
    BookFile file;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (!open_book_file(ec ? shown : absolute.string(), BookAccess::read, file, error))
        return false;
    book.control = file.control;
    if (text_of(book.control.marker) != kBookMarker) {
        error = shown + " is no book: its first record does not start with " + kBookMarker;
        return false;
    }
    if (file.count_damaged)
        warnings.push_back("the book " + shown +
                           " has a record count below 1 while it holds "
                           "pages: it reads as empty");
    if (!read_all_pages(file, book.pages, error)) return false;
    // Both numbers in the message add 1 for the control record: 10 pages expected and 7 in the
    // file read as a count of 11 against 8 records.
    if (file.pages_in_file < static_cast<int>(book.pages.size()))
        warnings.push_back("the book " + shown + " is cut off: its record count is " +
                           std::to_string(book.pages.size() + 1) + " but it holds " +
                           std::to_string(file.pages_in_file + 1) +
                           " records; the missing pages read blank");
    // One entry per page from here on, so notes[i] belongs to pages[i] even when a return below
    // leaves the texts out.
    book.notes.assign(book.pages.size(), "");
    bool any_note = false;
    for (const WaypointRecord& w : book.pages) any_note = any_note || w.note_record > 0;
    // A book without links never looks for its notes file, so a missing one gives no warning.
    if (!any_note) return true;
    if (book.suffix.empty()) {
        warnings.push_back(
            "the book's file name is not QZ50BOOK.xxx, so its notes file "
            "cannot be found; notes are left out");
        return true;
    }
    const std::filesystem::path notes_path = notes_beside_book(path);
    std::vector<std::string> notes;
    std::string why;
    if (!read_note_texts(notes_path, book.control.note_count, notes, why)) {
        warnings.push_back("the notes file " + notes_path.string() +
                           " cannot be read; notes are left out");
        return true;
    }
    for (std::size_t i = 0; i < book.pages.size(); ++i) {
        const int n = book.pages[i].note_record;
        if (n <= 0) continue;
        // Only records 1 to the note count are in use; a link beyond them or
        // beyond the file is a damaged link and gives no note.
        if (static_cast<std::size_t>(n) > notes.size()) {
            warnings.push_back("page " + std::to_string(i + 1) + " links note " +
                               std::to_string(n) + ", which the notes file does not hold");
            continue;
        }
        // Note links count from 1: link 3 is notes[2]. The checks above keep n between 1 and the
        // size of the list.
        book.notes[i] = notes[static_cast<std::size_t>(n - 1)];
    }
    return true;
}

}  // namespace

bool load_book(const std::filesystem::path& path, BookPages& book,
               std::vector<std::string>& warnings, std::string& error) {
    BookPages read;
    std::vector<std::string> found;
    std::string why;
    if (!read_book(path, read, found, why)) {
        error = std::move(why);
        return false;
    }
    book = std::move(read);
    // Appended, so warnings the caller had already gathered stay in front.
    warnings.insert(warnings.end(), std::make_move_iterator(found.begin()),
                    std::make_move_iterator(found.end()));
    return true;
}

}  // namespace wq
