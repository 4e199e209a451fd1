// Opening a damaged book: the input is a book file image, optionally followed
// by a notes file image after the separator "NOTES!". The book is opened with
// open_book and every page and every linked note is read, as the edit
// command would; the engine is asked for the position of the first pages.
//
// A control record whose triplet the engine does not know ends the program by
// design (the fatal stop), so such an image gets a known triplet patched in,
// chosen by the image's first byte; everything else stays as fuzzed.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "engine/engine.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string scratch_dir;

void write_file(const char* name, const uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen((scratch_dir + "/" + name).c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// The book lives on drive F:, mapped to a scratch directory, so that the
// fuzzer's own relative paths (corpus, artifacts) stay as they are.
void map_scratch_drive() {
    if (!scratch_dir.empty()) return;
    std::string tmpl = (std::filesystem::temp_directory_path() / "wqfuzz.XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    scratch_dir = tmpl;
    ::setenv("WAVEQUILLBOOK_DRIVE_F", scratch_dir.c_str(), 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace wq;
    static const std::vector<std::string> triplets = wq::fuzz::known_triplets();
    map_scratch_drive();

    std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t cut = all.find("NOTES!");
    std::vector<uint8_t> book(data, data + (cut == std::string_view::npos ? size : cut));
    std::vector<uint8_t> notes;
    if (cut != std::string_view::npos) notes.assign(data + cut + 6, data + size);
    // Keep the harness quick: a 16-bit count never reaches past this many
    // records, and bigger images only repeat the same paths.
    if (book.size() > 64 * kBookRecordSize) book.resize(64 * kBookRecordSize);
    if (notes.size() > 16 * kNoteRecordSize) notes.resize(16 * kNoteRecordSize);
    if (book.size() >= 14) {
        std::string raw(reinterpret_cast<const char*>(book.data()) + 8, 6);
        if (!loran_triplet_known(raw)) {
            const std::string& t = triplets[book[0] % triplets.size()];
            std::memcpy(book.data() + 8, t.data(), 6);
        }
    }
    write_file("QZ50BOOK.FZZ", book.data(), book.size());
    ::unlink((scratch_dir + "/QZ50NOTE.FZZ").c_str());
    if (cut != std::string_view::npos) write_file("QZ50NOTE.FZZ", notes.data(), notes.size());

    BookState sh;
    set_text(sh.settings.data_drive, "F:");
    set_text(sh.settings.book_suffix, "FZZ");
    std::string error;
    if (!open_book(sh, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (sh.control.record_count < 1 || page_count(sh) < 0) std::abort();
    if (!open_notes(sh, error)) std::abort();
    const int last = std::min(sh.control.record_count, static_cast<int16_t>(200));
    for (int r = 2; r <= last; ++r) {
        read_waypoint(sh, r);
        if (sh.waypoint.note_record > 0) read_note(sh, sh.waypoint.note_record);
        if (r <= 6) {
            if (sh.triplet)
                (void)sh.triplet->position({sh.waypoint.td1, sh.waypoint.td2}, sh.reference);
        }
    }
    update_crossing_reference(sh);

    // One read of all pages gives what the page-by-page reads give.
    std::vector<WaypointRecord> pages;
    if (!read_all_pages(sh.book_file, pages, error)) std::abort();
    if (pages.size() != static_cast<std::size_t>(page_count(sh.book_file))) std::abort();
    for (std::size_t i = 0; i < pages.size() && i < 200; ++i) {
        WaypointRecord one;
        read_page(sh.book_file, static_cast<int>(i) + 1, one);
        if (!(encode(one) == encode(pages[i]))) std::abort();
    }
    // A reader's lock keeps a writer out; a damaged count refuses writes.
    BookFile writer;
    if (open_book_file("F:QZ50BOOK.FZZ", BookAccess::write, writer, error)) std::abort();
    if (writer.failure != BookOpenFailure::in_use) std::abort();
    sh.close_book_files();
    if (!open_book_file("F:QZ50BOOK.FZZ", BookAccess::write, writer, error)) std::abort();
    if (writer.count_damaged &&
        append_page(writer, pages.empty() ? blank_waypoint() : pages[0], error))
        std::abort();
    writer.close();
    return 0;
}
