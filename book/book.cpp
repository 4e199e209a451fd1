// The dialogs' entry points to the current book: the book file value of
// book_file.h under the shared buffers, the notes file beside it, and the
// crossing reference the engine takes from a book's pages.
#include "book/book.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "book/book_reader.h"
#include "engine/chains.h"
#include "engine/engine.h"
#include "util/number.h"

namespace wq {

bool open_book(BookState& sh, BookAccess access, std::string& error) {
    if (!open_book_file(book_file_name(sh.settings), access, sh.book_file, error)) return false;

    set_text(sh.settings.chain_gri, text_of(sh.control.chain_code));
    sh.settings.secondary1 = sh.control.secondary_1;
    sh.settings.secondary2 = sh.control.secondary_2;
    // The TD limits are looked up by the chain's place in the chain list:
    // it follows the book's chain, whatever chain a dialog chose last.
    if (const int index = chain_list_index(trimmed(sh.settings.chain_gri)); index > 0)
        sh.settings.chain_index = static_cast<int16_t>(index);
    // round_to_int16 rounds halves to even and keeps a damaged correction
    // (huge, NaN) inside the 16-bit field.
    sh.settings.magnetic_correction = round_to_int16(sh.control.magnetic_correction * 100.0);

    // A triplet that cannot be set up has stopped the program by then.
    if (std::optional<Triplet> t =
            loran_book_triplet(triplet_code(sh.settings), sh.control.magnetic_correction))
        sh.triplet = t;
    update_crossing_reference(sh);
    return true;
}

bool open_book(BookState& sh, std::string& error) {
    return open_book(sh, BookAccess::read, error);
}

bool read_waypoint(BookState& sh, int record) {
    return read_page(sh.book_file, record - 1, sh.waypoint);
}

bool write_waypoint(BookState& sh, int record, std::string& error) {
    return write_page(sh.book_file, record - 1, sh.waypoint, error);
}

bool write_control_record(BookState& sh, std::string& error) {
    // The count in memory is the one read under the lock, changed only by
    // this program since.
    return write_control(sh.book_file, error);
}

bool append_waypoint(BookState& sh, std::string& error) {
    const bool ok = append_page(sh.book_file, sh.waypoint, error);
    if (ok) {
        sh.crossing.add(sh.waypoint);
        sh.reference = sh.crossing.position();
    }
    return ok;
}

bool open_notes(BookState& sh, std::string& error) {
    sh.notes_file.close();
    const std::string name = notes_file_name(sh.settings);
    // Beside the book's own file, which a link under the book's name may
    // lead elsewhere.
    const std::filesystem::path beside =
        sh.book_file.is_open() ? notes_beside_book(sh.book_file.records.path()) : "";
    std::string reason;
    const auto open_notes_file = [&](RecordFile::Own how) {
        return beside.empty() ? sh.notes_file.open_own(name, kNoteRecordSize, how, reason)
                              : sh.notes_file.open_own_path(beside, kNoteRecordSize, how, reason);
    };
    auto fail = [&](const std::string& why) {
        error = why;
        sh.notes_file.close();
        return false;
    };
    // The book's lock guards its notes already; the notes' own lock keeps a
    // program that reaches the notes file alone from writing under a reader.
    const bool writing = sh.book_file.is_open() && sh.book_file.access == BookAccess::write;
    if (!writing) {
        // Reading never makes a file: a book without notes reads with blank
        // notes and leaves its directory as it was.
        std::error_code ec;
        if (beside.empty() ? !file_exists(name) : !std::filesystem::exists(beside, ec)) return true;
        if (!open_notes_file(RecordFile::Own::existing_only)) return fail(reason);
    } else if (!open_notes_file(RecordFile::Own::create_or_own)) {
        // The notes are made and written only as a file of their own: a
        // link planted under the name, in a directory others can write, is
        // refused instead of followed into whatever file it points at.
        return fail(reason);
    }
    if (!sh.notes_file.try_lock(writing ? RecordFile::Lock::exclusive : RecordFile::Lock::shared,
                                reason))
        return fail(reason);
    return true;
}

bool read_note(BookState& sh, int record) {
    std::array<uint8_t, kNoteRecordSize> bytes = encode(blank_note());
    bool whole = read_record_over(sh.notes_file, record, bytes);
    sh.note = decode_note(bytes);
    return whole;
}

bool write_note(BookState& sh, int record, std::string& error) {
    // A page links its note through a 16-bit field; notes change only with
    // a book open for writing.
    if (record < 1 || record > 32767) {
        error = "note " + std::to_string(record) + " is not a note of this book";
        return false;
    }
    if (!sh.book_file.writable()) {
        error = "the book is open for reading only";
        return false;
    }
    return write_record_filling_gap(sh.notes_file, record, encode(sh.note), encode(blank_note()),
                                    error);
}

PageNote add_blank_note(BookState& sh, int owner, int& record, std::string& error) {
    if (sh.control.note_count >= kMaxBookRecords) return PageNote::full;
    sh.note.owner_record = static_cast<int16_t>(owner);
    set_text(sh.note.text, "");
    // The refusals of write_note, in its order.
    if (const int next = sh.control.note_count + 1; next < 1) {
        error = "note " + std::to_string(next) + " is not a note of this book";
        return PageNote::notes_failed;
    }
    if (!sh.book_file.writable()) {
        error = "the book is open for reading only";
        return PageNote::notes_failed;
    }
    const int16_t before = sh.control.note_count;
    if (add_note(sh.notes_file, sh.control, sh.note, 0, record, error) != NoteAdd::added)
        return PageNote::notes_failed;
    if (!write_control_record(sh, error)) {
        sh.control.note_count = before;
        return PageNote::book_failed;
    }
    return PageNote::added;
}

int page_count(const BookState& sh) {
    return std::max(0, sh.control.record_count - 1);
}

bool book_median_position(const BookState& sh, double& latitude_dms, double& longitude_dms) {
    std::vector<WaypointRecord> pages;
    std::string error;
    if (!read_all_pages(sh.book_file, pages, error)) return false;
    return median_position(pages, latitude_dms, longitude_dms);
}

void update_crossing_reference(BookState& sh) {
    std::vector<WaypointRecord> pages;
    std::string error;
    if (!read_all_pages(sh.book_file, pages, error)) pages.clear();
    sh.crossing.set(pages);
    sh.reference = sh.crossing.position();
}

}  // namespace wq
