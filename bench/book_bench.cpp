// Opening a book: a full book of 32,766 pages against a two-page one, each
// open including the crossing reference (the median position of the
// pages), and reading all pages of the full book in one read. The books are
// made once in a scratch directory mapped as drive B:. The goal for the full
// book's open is 20 ms. And Delete of page 1 of the full book.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "book/book.h"

namespace wq {
namespace {

namespace fs = std::filesystem;

// A scratch directory with QZ50BOOK.BIG (every page a book can hold) and
// QZ50BOOK.TWO, removed at the end of the program.
class ScratchBooks {
  public:
    ScratchBooks() {
        std::string tmpl = (fs::temp_directory_path() / "wqbench.XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) return;
        dir_ = tmpl;
        ::setenv("WAVEQUILLBOOK_DRIVE_B", dir_.c_str(), 1);
        SettingsRecord s{};
        set_text(s.chain_gri, "7980");
        s.secondary1 = 'W';
        s.secondary2 = 'Y';
        set_text(s.start_date, "12-23-26");
        const BookControlRecord control = new_control_record(s);
        std::vector<WaypointRecord> pages;
        for (int i = 0; i < kMaxBookRecords - 1; ++i) {
            WaypointRecord w = blank_waypoint();
            // Spread over the Gulf: 27-30 N, 81-88 W in DMS form.
            w.latitude_dms = 27.0 + (i % 3000) * 0.0001 + (i % 3);
            w.longitude_dms = 81.0 + (i % 5000) * 0.0001 + (i % 7);
            set_text(w.name, "PAGE " + std::to_string(i + 1));
            set_text(w.triplet_code, "7980WY");
            pages.push_back(w);
        }
        std::string error;
        ok_ = create_book_file("B:QZ50BOOK.BIG", control, pages, true, error) &&
              create_book_file("B:QZ50BOOK.TWO", control, std::span(pages).first(2), true, error);
    }
    ~ScratchBooks() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    bool ok() const { return ok_; }

  private:
    std::string dir_;
    bool ok_ = false;
};

ScratchBooks& books() {
    static ScratchBooks b;
    return b;
}

void open_suffix(benchmark::State& state, const char* suffix) {
    if (!books().ok()) {
        state.SkipWithError("the scratch books could not be made");
        return;
    }
    BookState sh;
    set_text(sh.settings.data_drive, "B:");
    set_text(sh.settings.book_suffix, suffix);
    for (auto _ : state) {
        if (std::string why; !open_book(sh, why)) {
            state.SkipWithError("the book did not open");
            return;
        }
        benchmark::DoNotOptimize(sh.control.record_count);
        sh.close_book_files();
    }
}

void BM_OpenBookFullWithReference(benchmark::State& state) {
    open_suffix(state, "BIG");
}
BENCHMARK(BM_OpenBookFullWithReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenBookTwoPagesWithReference(benchmark::State& state) {
    open_suffix(state, "TWO");
}
BENCHMARK(BM_OpenBookTwoPagesWithReference)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReadAllPagesFullBook(benchmark::State& state) {
    BookFile book;
    std::string error;
    if (!books().ok() || !open_book_file("B:QZ50BOOK.BIG", BookAccess::read, book, error)) {
        state.SkipWithError("the book did not open");
        return;
    }
    std::vector<WaypointRecord> pages;
    for (auto _ : state) {
        if (!read_all_pages(book, pages, error)) {
            state.SkipWithError("the pages could not be read");
            return;
        }
        benchmark::DoNotOptimize(pages.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pages.size()));
}
BENCHMARK(BM_ReadAllPagesFullBook)->Unit(benchmark::kMillisecond)->UseRealTime();

// Deleting page 1 of a full book, the Delete that moves every page: the
// book copied whole into a new file beside it, the 32,765 moves made there,
// the new file flushed to the disk and renamed over the book.
void BM_DeletePageOneFullBook(benchmark::State& state) {
    if (!books().ok()) {
        state.SkipWithError("the scratch books could not be made");
        return;
    }
    const std::optional<fs::path> big = resolve_file("B:QZ50BOOK.BIG");
    const std::optional<fs::path> del = resolve_file("B:QZ50BOOK.DEL");
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::copy_file(*big, *del, fs::copy_options::overwrite_existing, ec);
        BookFile book;
        std::string error;
        if (ec || !open_book_file("B:QZ50BOOK.DEL", BookAccess::write, book, error)) {
            state.SkipWithError("the book to delete from could not be made");
            return;
        }
        state.ResumeTiming();
        if (!delete_page(book, 1, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        book.close();
    }
    state.SetItemsProcessed(state.iterations() * (kMaxBookRecords - 2));
}
BENCHMARK(BM_DeletePageOneFullBook)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace wq
