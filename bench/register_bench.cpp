// The waypoint register's collect-and-sort on large books: the four arrays
// filled from the pages, then the exchange sort by name, TD1 and memory
// position. The book has names from a few common prefixes, TDs on a 0.1
// microsecond grid and memory positions that are mostly 0, the case in
// which the exchange loop's chains run the length of the book. And the
// browse display paged through on a small and on a full book: a redraw
// reads only the lines it shows, so both take the same time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_book.h"
#include "bench/bench_report.h"
#include "book/book.h"
#include "book/records.h"
#include "dialogs/shared.h"
#include "reports/browse.h"
#include "reports/register.h"
#include "settings/settings.h"
#include "tests/support/script_backend.h"
#include "ui/toolkit.h"
#include "util/fixed_text.h"

namespace {

std::vector<wq::WaypointRecord> make_book(int pages) {
    std::mt19937 rng(7980);
    std::uniform_int_distribution<int> prefix(0, 5);
    std::uniform_int_distribution<int> grid(0, 200000);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> memory(1, 99);
    const char* prefixes[] = {"WRECK ", "REEF ", "LEDGE ", "BUOY ", "Rock ", "TOWER "};
    std::vector<wq::WaypointRecord> book;
    book.reserve(static_cast<std::size_t>(pages));
    for (int i = 0; i < pages; ++i) {
        wq::WaypointRecord w = wq::blank_waypoint();
        wq::set_text(w.name, prefixes[prefix(rng)] + std::to_string(i));
        w.td1 = 13000.0 + grid(rng) * 0.1;
        w.td2 = 45000.0 + grid(rng) * 0.1;
        w.loran_memory = static_cast<int16_t>(percent(rng) < 90 ? 0 : memory(rng));
        book.push_back(w);
    }
    return book;
}

void collect_and_sort(benchmark::State& state, wq::RegisterOrder order) {
    const std::vector<wq::WaypointRecord> book = make_book(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        wq::RegisterArrays a;
        for (std::size_t i = 0; i < book.size(); ++i)
            wq::register_add_entry(a, static_cast<int16_t>(i + 2), book[i]);
        wq::register_sort(a, order);
        benchmark::DoNotOptimize(a.record.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RegisterByName(benchmark::State& s) {
    collect_and_sort(s, wq::RegisterOrder::by_name);
}
void BM_RegisterByTd1(benchmark::State& s) {
    collect_and_sort(s, wq::RegisterOrder::by_td1);
}
void BM_RegisterByMemory(benchmark::State& s) {
    collect_and_sort(s, wq::RegisterOrder::by_memory);
}

}  // namespace

BENCHMARK(BM_RegisterByName)->Arg(2000)->Arg(32766)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterByTd1)->Arg(2000)->Arg(32766)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterByMemory)->Arg(2000)->Arg(32766)->Unit(benchmark::kMillisecond);

namespace {

// The loop as it stands, for the figure it is measured against.
void BM_RegisterLoopByMemory(benchmark::State& state) {
    const std::vector<wq::WaypointRecord> book = make_book(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<int16_t> key, record;
        for (std::size_t i = 0; i < book.size(); ++i) {
            key.push_back(book[i].loran_memory);
            record.push_back(static_cast<int16_t>(i + 2));
        }
        const std::size_t n = key.size();
        for (std::size_t t = 0; t < n; ++t)
            for (std::size_t u = n - 1; u > t; --u)
                if (key[u] <= key[t]) {
                    std::swap(key[u], key[t]);
                    std::swap(record[u], record[t]);
                }
        benchmark::DoNotOptimize(record.data());
    }
}

// Half the pages without TDs (0), the rest all different.
void BM_RegisterByTd1HalfZero(benchmark::State& state) {
    std::vector<wq::WaypointRecord> book = make_book(static_cast<int>(state.range(0)));
    for (std::size_t i = 0; i < book.size(); i += 2) book[i].td1 = 0;
    for (auto _ : state) {
        wq::RegisterArrays a;
        for (std::size_t i = 0; i < book.size(); ++i)
            wq::register_add_entry(a, static_cast<int16_t>(i + 2), book[i]);
        wq::register_sort(a, wq::RegisterOrder::by_td1);
        benchmark::DoNotOptimize(a.record.data());
    }
}

}  // namespace

BENCHMARK(BM_RegisterLoopByMemory)->Arg(2000)->Arg(32766)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterByTd1HalfZero)->Arg(32766)->Unit(benchmark::kMillisecond);

namespace {

// The bench book written as QZ50BOOK.ABC into a fresh directory that is
// drive C: while it lives.
class BrowseBook {
  public:
    explicit BrowseBook(int pages) { wq::bench::write_bench_book(make_book(pages)); }

  private:
    wq::bench::BenchDirectory dir_;
};

// One visit of the browse display: the first screen, 20 times "Dn 15", the
// last entry, the first, and Escape; 23 redraws of 15 lines each.
constexpr int kBrowseRedraws = 23;

void BM_BrowsePaging(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    BrowseBook book(pages);
    wq::ScriptBackend backend;
    wq::Ui ui(backend);
    wq::window_system_start(ui);
    wq::Shared sh(ui);
    sh.colours = wq::colour_values();
    wq::bench::set_bench_settings(sh.settings);
    if (std::string why; !wq::open_book(sh, why)) {
        state.SkipWithError("the bench book does not open");
        return;
    }
    std::vector<int16_t> records;
    for (int r = 2; r <= pages + 1; ++r) records.push_back(static_cast<int16_t>(r));
    std::string keys;
    for (int i = 0; i < kBrowseRedraws - 3; ++i) keys += "{PgDn}";
    keys += "{End}{Home}{Esc}";
    for (auto _ : state) {
        backend.feed(keys);
        wq::register_browse(sh, records);
        if (backend.remaining() != 0) {
            state.SkipWithError("the display did not take every key");
            return;
        }
    }
    sh.close_all_files();
    state.SetItemsProcessed(state.iterations() * kBrowseRedraws);
}

}  // namespace

BENCHMARK(BM_BrowsePaging)->Arg(100)->Arg(32766)->Unit(benchmark::kMicrosecond);

namespace {

// A terminal's look at the keyboard: when no key is waiting it rests
// 10 ms before it says so, as the curses backend's look does. Nothing is
// ever pressed.
class RestingKeyboard : public wq::ScriptBackend {
  public:
    std::optional<wq::Event> next_event(bool wait) override {
        if (!wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::nullopt;
    }
};

// The register of a full book (32,766 pages, in register order by page)
// printed to LPT1.PRN: every entry read from the book, the printout composed
// and appended to the file, looking at a resting keyboard meanwhile.
void BM_RegisterPrintToFile(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    BrowseBook book(pages);
    ::unsetenv("WAVEQUILLBOOK_LPT1");
    RestingKeyboard backend;
    wq::Ui ui(backend);
    wq::window_system_start(ui);
    wq::Shared sh(ui);
    if (!wq::bench::open_report_book(sh, state)) return;
    std::vector<int16_t> records;
    for (int r = 2; r <= pages + 1; ++r) records.push_back(static_cast<int16_t>(r));
    // 46 entry lines of 134 bytes a page, at the least.
    const auto least = static_cast<std::uintmax_t>(pages) * 134;
    for (auto _ : state) {
        wq::print_register(sh, records);
        state.PauseTiming();
        std::error_code ec;
        if (std::filesystem::file_size("LPT1.PRN", ec) < least) {
            state.SkipWithError("the register was not printed whole");
            return;
        }
        std::filesystem::remove("LPT1.PRN");
        state.ResumeTiming();
    }
    sh.close_all_files();
    state.SetItemsProcessed(state.iterations() * pages);
}

}  // namespace

BENCHMARK(BM_RegisterPrintToFile)->Arg(32766)->Unit(benchmark::kMillisecond)->UseRealTime();
