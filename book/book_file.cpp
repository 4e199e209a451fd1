// The book file as a value: opening it under its lock, reading its pages in
// one pass, writing them in the safe order, making a new book whole.
//
// Damaged files are read, never trusted to be whole: a record that lies past
// the end of its file, wholly or in part, reads as a blank record with what
// bytes the file does hold laid over it, so a truncated book shows its last
// pages blank instead of stopping the program.
#include "book/book_file.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "book/crossing_reference.h"

namespace wq {

namespace fs = std::filesystem;

namespace {

// Where a book name points: a program file name through the drives, or a
// path of the machine as it stands.
std::optional<fs::path> book_path(const std::string& name) {
    if (name.find('/') != std::string::npos) return fs::path(name);
    return resolve_file(name);
}

// The name messages show: the file name without drive or directory.
std::string shown_name(const std::string& name) {
    if (name.find('/') != std::string::npos) return fs::path(name).filename().string();
    if (name.size() >= 2 && name[1] == ':') return name.substr(2);
    return name;
}

std::array<uint8_t, kBookRecordSize> blank_page_bytes() {
    return encode(blank_waypoint());
}

bool refuse_unwritable(const BookFile& book, std::string& error) {
    if (book.writable()) return true;
    if (!book.is_open())
        error = "the book is not open";
    else if (book.count_damaged)
        error = "its record count is damaged; it is open for reading only";
    else if (book.access != BookAccess::write)
        error = "it is open for reading only";
    else
        error = "the file is read-only";
    return false;
}

}  // namespace

std::string book_suffix_of(std::string_view file_name) {
    if (file_name.size() <= kBookStem.size() || file_name.size() > kBookStem.size() + 3 ||
        !starts_with_ignoring_case(file_name, kBookStem))
        return "";
    std::string suffix = upper_ascii(file_name.substr(kBookStem.size()));
    // A name the suffix check would refuse cannot be named by a suffix
    // without leaving or breaking the name (a blank, a second dot...).
    if (!suffix_characters_refusal(suffix).empty()) return "";
    return suffix;
}

std::string suffix_characters_refusal(std::string_view suffix) {
    std::string s = rtrim(suffix);
    if (s.empty()) return "blank";
    for (unsigned char c : s) {
        // The suffix becomes part of a file name: nothing that leaves the
        // directory (separators, a drive colon), matches other files
        // (wildcards), ends the name early or splits it (dot, blank,
        // control characters).
        if (c < 32 || c == 127) return "control character";
        if (c == '/' || c == '\\' || c == ':') return "path character";
        if (c == '*' || c == '?') return "wildcard";
        if (c == '.' || c == ' ') return "dot or blank";
    }
    return "";
}

std::string book_file_name(std::string_view suffix, std::string_view drive) {
    return rtrim(drive) + std::string(kBookStem) + rtrim(suffix);
}

std::string notes_file_name(std::string_view suffix, std::string_view drive) {
    return rtrim(drive) + std::string(kNotesStem) + rtrim(suffix);
}

std::string book_file_name(const SettingsRecord& s) {
    return book_file_name(text_of(s.book_suffix), text_of(s.data_drive));
}

std::string notes_file_name(const SettingsRecord& s) {
    return notes_file_name(text_of(s.book_suffix), text_of(s.data_drive));
}

std::string stored_book_name(const SettingsRecord& s) {
    return text_of(s.data_drive) + std::string(kBookStem) + text_of(s.book_suffix);
}

BookControlRecord new_control_record(const SettingsRecord& s) {
    BookControlRecord c;
    set_text(c.marker, kBookMarker);
    c.chain_code = s.chain_gri;
    c.secondary_1 = s.secondary1;
    c.secondary_2 = s.secondary2;
    c.record_count = 1;
    c.reserved_16 = 0;
    c.note_count = 0;
    c.magnetic_correction = s.magnetic_correction / 100.0;
    c.created = s.start_date;
    c.reserved_36.fill(' ');
    return c;
}

bool open_book_file(const std::string& path, BookAccess access, BookFile& book,
                    std::string& error) {
    book.close();
    book.access = access;
    book.name = shown_name(path);
    book.count_damaged = false;
    book.pages_in_file = 0;
    book.holder.clear();
    auto fail = [&](BookOpenFailure why, std::string text) {
        book.close();
        book.failure = why;
        error = std::move(text);
        return false;
    };
    std::optional<fs::path> where = book_path(path);
    // A book that has gone (deleted from the shell, a drive mapping changed)
    // is not made again empty.
    if (!where)
        return fail(BookOpenFailure::unreachable, "The book file " + path + " cannot be reached.");
    std::error_code ec;
    if (!fs::exists(*where, ec))
        return fail(BookOpenFailure::missing, "The book file " + path + " cannot be found.");
    const auto kind =
        access == BookAccess::write ? RecordFile::Lock::exclusive : RecordFile::Lock::shared;
    // A Delete puts a new file in the book's place while it holds the lock.
    // A file opened just before that and locked after it is the old one,
    // which nothing reads any more: the lock counts only on the file the
    // name holds once it is taken, and the open is tried again otherwise.
    for (int attempt = 0;; ++attempt) {
        std::string why;
        if (!book.records.open_path(*where, kBookRecordSize, false, why))
            return fail(BookOpenFailure::cannot_open,
                        ("The book file " + path + " cannot be opened: ") += why);
        if (!book.records.try_lock(kind, why)) {
            book.holder = lock_holder(*where);
            return fail(BookOpenFailure::in_use,
                        book.name + " is in use by another Wavequillbook" +
                            (book.holder.empty() ? std::string() : " (" + book.holder + ")") +
                            "; try again when it is done.");
        }
        if (book.records.is_at(*where)) break;
        if (attempt >= 8)
            return fail(BookOpenFailure::in_use,
                        book.name + " keeps being replaced by another program; try again.");
    }
    // Read under the lock: no other program changes the count while it is
    // held, so every count written later comes from this one read.
    const std::uint64_t size = book.records.file_size();
    // Without a whole control record there is no triplet to set the engine
    // up with; that is a damaged file, not a book the engine cannot serve.
    if (size < kBookRecordSize)
        return fail(BookOpenFailure::damaged,
                    "The book file " + path + " is damaged: it holds no control record.");
    std::array<uint8_t, kBookRecordSize> bytes{};
    book.records.read(1, bytes);
    book.control = decode_control(bytes);
    const std::uint64_t after = size - kBookRecordSize;
    book.pages_in_file = static_cast<int>(
        std::min<std::uint64_t>((after + kBookRecordSize - 1) / kBookRecordSize, 0x7FFFFFFF));
    if (book.control.record_count < 1) {
        book.count_damaged = book.pages_in_file > 0;
        book.control.record_count = 1;
    }
    book.failure = BookOpenFailure::none;
    return true;
}

BookReplace replace_book_file(const fs::path& where, std::span<const uint8_t> image, bool replace,
                              std::string& error) {
    // The lock is held until the new file stands in its place.
    RecordFile old;
    std::error_code ec;
    std::string why;
    if (replace && fs::exists(where, ec) && old.open_path(where, kBookRecordSize, false, why) &&
        !old.try_lock(RecordFile::Lock::exclusive, why)) {
        error = lock_holder(where);
        return BookReplace::in_use;
    }
    return replace_file_bytes(where, image, replace, error) ? BookReplace::done
                                                            : BookReplace::failed;
}

bool create_book_file(const std::string& path, const BookControlRecord& control,
                      std::span<const WaypointRecord> pages, bool replace, std::string& error) {
    if (pages.size() + 1 > static_cast<std::size_t>(kMaxBookRecords)) {
        error = "a book holds at most " + std::to_string(kMaxBookRecords - 1) + " pages";
        return false;
    }
    std::optional<fs::path> where = book_path(path);
    if (!where) {
        error = "not a valid file name or drive";
        return false;
    }
    BookControlRecord first = control;
    first.record_count = static_cast<int16_t>(pages.size() + 1);
    std::vector<uint8_t> image;
    image.reserve((pages.size() + 1) * kBookRecordSize);
    auto add = [&](const std::array<uint8_t, kBookRecordSize>& r) {
        image.insert(image.end(), r.begin(), r.end());
    };
    add(encode(first));
    for (const WaypointRecord& w : pages) add(encode(w));

    std::string why;
    switch (replace_book_file(*where, image, replace, why)) {
        case BookReplace::done:
            return true;
        case BookReplace::in_use:
            error = shown_name(path) + " is in use by another Wavequillbook" +
                    (why.empty() ? std::string() : " (" + why + ")") +
                    "; try again when it is done.";
            return false;
        case BookReplace::failed:
            break;
    }
    error = why;
    return false;
}

int page_count(const BookFile& book) {
    return std::max(0, book.control.record_count - 1);
}

bool read_record_over(const RecordFile& file, int record, std::span<uint8_t> bytes) {
    if (!file.is_open() || record < 1) return false;
    std::vector<uint8_t> got(bytes.size());
    std::size_t held = 0;
    std::string unused;
    file.read_at(static_cast<std::uint64_t>(record - 1) * bytes.size(), got, held, unused);
    std::copy_n(got.begin(), held, bytes.begin());
    return held == bytes.size();
}

bool read_page(const BookFile& book, int page, WaypointRecord& out) {
    std::array<uint8_t, kBookRecordSize> bytes = blank_page_bytes();
    const bool whole =
        page >= 1 && page < kMaxBookRecords && read_record_over(book.records, page + 1, bytes);
    out = decode_waypoint(bytes);
    return whole;
}

bool read_all_pages(const BookFile& book, std::vector<WaypointRecord>& pages, std::string& error) {
    pages.clear();
    const std::size_t n = static_cast<std::size_t>(page_count(book));
    if (n == 0) return true;
    // One read of what the file holds of the pages in use; a count beyond
    // the end of the file asks for no more than is there.
    const std::uint64_t size = book.records.file_size();
    const std::uint64_t after = size > kBookRecordSize ? size - kBookRecordSize : 0;
    const std::size_t held = static_cast<std::size_t>(
        std::min<std::uint64_t>(n, (after + kBookRecordSize - 1) / kBookRecordSize));
    std::vector<uint8_t> bytes(held * kBookRecordSize);
    std::size_t got = 0;
    std::string why;
    if (!book.records.read_at(kBookRecordSize, bytes, got, why)) {
        error = "The book file " + book.name + " cannot be read: " + why;
        return false;
    }
    pages.reserve(n);
    const std::array<uint8_t, kBookRecordSize> blank = blank_page_bytes();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t start = i * kBookRecordSize;
        if (start + kBookRecordSize <= got) {
            pages.push_back(decode_waypoint(
                std::span<const uint8_t, kBookRecordSize>(bytes.data() + start, kBookRecordSize)));
        } else if (start < got) {
            // The cut-off last record: its bytes over a blank page.
            std::array<uint8_t, kBookRecordSize> cut = blank;
            std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                      bytes.begin() + static_cast<std::ptrdiff_t>(got), cut.begin());
            pages.push_back(decode_waypoint(cut));
        } else {
            // Past the end of the file every page is the same blank one.
            pages.resize(n, blank_waypoint());
            break;
        }
    }
    return true;
}

bool write_record_filling_gap(RecordFile& file, int record, std::span<const uint8_t> bytes,
                              std::span<const uint8_t> blank, std::string& error) {
    std::vector<uint8_t> between(blank.begin(), blank.end());
    for (int r = std::max(1, file.records_in_file() + 1); r < record; ++r) {
        std::copy(blank.begin(), blank.end(), between.begin());
        read_record_over(file, r, between);
        if (!file.write(r, between, error)) return false;
    }
    if (!file.write(record, bytes, error)) return false;
    return true;
}

bool write_page(BookFile& book, int page, const WaypointRecord& w, std::string& error) {
    if (!refuse_unwritable(book, error)) return false;
    // Record 1 is the control record; the 16-bit count bounds the rest.
    if (page < 1 || page > page_count(book) + 1 || page + 1 > kMaxBookRecords) {
        error = "page " + std::to_string(page) + " is not a page of this book";
        return false;
    }
    const std::array<uint8_t, kBookRecordSize> blank = blank_page_bytes();
    return write_record_filling_gap(book.records, page + 1, encode(w), blank, error);
}

bool append_page(BookFile& book, const WaypointRecord& w, std::string& error) {
    if (!refuse_unwritable(book, error)) return false;
    if (book.control.record_count >= kMaxBookRecords) {
        error = "the book is full: it holds " + std::to_string(kMaxBookRecords - 1) + " pages";
        return false;
    }
    const int page = page_count(book) + 1;
    if (!write_page(book, page, w, error)) return false;
    book.control.record_count = static_cast<int16_t>(page + 1);
    if (!write_control(book, error)) {
        book.control.record_count = static_cast<int16_t>(page);
        return false;
    }
    return true;
}

bool append_pages(BookFile& book, std::span<const WaypointRecord> pages, RecordFile* notes,
                  std::string& error) {
    if (!refuse_unwritable(book, error)) return false;
    const int first = page_count(book) + 1;
    // The last page's record is first + size.
    if (static_cast<std::size_t>(first) + pages.size() >
        static_cast<std::size_t>(kMaxBookRecords)) {
        error = "the book is full: it holds " + std::to_string(kMaxBookRecords - 1) + " pages";
        return false;
    }
    if (!pages.empty()) {
        std::vector<uint8_t> run;
        run.reserve(pages.size() * kBookRecordSize);
        for (const WaypointRecord& w : pages) {
            const std::array<uint8_t, kBookRecordSize> r = encode(w);
            run.insert(run.end(), r.begin(), r.end());
        }
        // The first page fills a gap after a cut-off file; the rest follow
        // it in one write.
        const std::span<const uint8_t> all(run);
        if (!write_record_filling_gap(book.records, first + 1, all.first(kBookRecordSize),
                                      blank_page_bytes(), error) ||
            (pages.size() > 1 &&
             !book.records.write_records(first + 2, all.subspan(kBookRecordSize), error)))
            return false;
    }
    if ((notes != nullptr && notes->is_open() && !notes->sync(error)) || !book.records.sync(error))
        return false;
    BookControlRecord next = book.control;
    next.record_count = static_cast<int16_t>(first + static_cast<int>(pages.size()));
    if (!book.records.write(1, encode(next), error)) return false;
    book.control = next;
    return book.records.sync(error);
}

NoteAdd add_note(RecordFile& notes, BookControlRecord& control, const NoteRecord& note, int wanted,
                 int& record, std::string& error) {
    if (control.note_count >= kMaxBookRecords) return NoteAdd::full;
    const int n = wanted > 0 ? wanted : control.note_count + 1;
    if (!write_record_filling_gap(notes, n, encode(note), encode(blank_note()), error))
        return NoteAdd::failed;
    control.note_count = static_cast<int16_t>(std::max<int>(control.note_count, n));
    record = n;
    return NoteAdd::added;
}

bool write_control(BookFile& book, std::string& error) {
    if (!refuse_unwritable(book, error)) return false;
    if (!book.records.write(1, encode(book.control), error)) return false;
    return true;
}

bool delete_page(BookFile& book, int page, std::string& error) {
    if (!refuse_unwritable(book, error)) return false;
    const int count = book.control.record_count;
    if (page < 1 || page + 1 > count) {
        error = "page " + std::to_string(page) + " is not a page of this book";
        return false;
    }
    auto fail = [&](std::string why) {
        error = std::move(why);
        return false;
    };
    // The new file goes beside the file itself, so that the rename stays on
    // one file system and a book reached through a link stays a link.
    std::error_code ec;
    const fs::path real = fs::canonical(book.records.path(), ec);
    if (ec) return fail("the book's file cannot be found: " + ec.message());
    remove_stale_link_names(real);

    BookFile next;
    next.name = book.name;
    next.access = BookAccess::write;
    next.control = book.control;
    std::string reason;
    if (!next.records.open_unnamed(real.parent_path(), kBookRecordSize, true, reason))
        return fail("no new copy of the book can be made beside it: " + reason);

    // The file as it is, whole (a cut-off last record and the records past
    // the count included), a run at a time.
    constexpr std::size_t kCopyRun = 512 * kBookRecordSize;
    const std::uint64_t size = book.records.file_size();
    std::vector<uint8_t> run(kCopyRun);
    for (std::uint64_t at = 0; at < size; at += kCopyRun) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(kCopyRun, size - at));
        std::size_t got = 0;
        const std::span<uint8_t> part(run.data(), n);
        if (!book.records.read_at(at, part, got, reason) || got != n)
            return fail("the book cannot be read: " + reason);
        if (!next.records.write_at(at, part, reason))
            return fail("the new copy cannot be written: " + reason);
    }
    // Then the moves, as they would be made in place: every later page one
    // record down in rising order (a page past the end of a short file as a
    // blank one), the count lowered last, and the old last record left
    // behind the new count.
    WaypointRecord w;
    for (int from = page + 1; from <= count - 1; ++from) {
        read_page(book, from, w);
        if (!write_page(next, from - 1, w, error))
            return fail("the new copy cannot be written: " + error);
    }
    next.control.record_count = static_cast<int16_t>(count - 1);
    if (!write_control(next, error)) return fail("the new copy cannot be written: " + error);
    if (!next.records.take_mode_of(real, error))
        return fail("the new copy cannot take the book's permissions: " + error);
    if (!next.records.link_over(real, error))
        return fail("the new copy cannot take the book's place: " + error);
    book.control = next.control;
    return true;
}

bool median_position(std::span<const WaypointRecord> pages, double& latitude_dms,
                     double& longitude_dms) {
    CrossingReference reference;
    reference.set(pages);
    const std::optional<Position> p = reference.position();
    if (!p) return false;
    latitude_dms = p->latitude_dms;
    longitude_dms = p->longitude_dms;
    return true;
}

NoteRecordsOfNewPages::NoteRecordsOfNewPages(const BookFile& book)
    : book_(book), new_book_(page_count(book) == 0 && book.control.note_count == 0) {}

int NoteRecordsOfNewPages::take(int asked, bool has_text) {
    int number = 0;
    if (!new_book_) return number;
    if (asked > 0 && taken_.count(asked) == 0) {
        number = asked;
    } else if (has_text) {
        number = book_.control.note_count + 1;
        while (taken_.count(number) > 0) ++number;
    }
    if (number > 0) taken_.insert(number);
    return number;
}

}  // namespace wq
