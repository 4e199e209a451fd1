// The vicinity report on large books, scratch file included, on the
// scripted backend: the pass over the book (one run of pages per read, one
// inverse geodesic per page, scratch records written a run at a time), the
// heap sort of the two arrays, and the list or the composed sheet. The book
// lies in a fresh directory that is drive C: for the run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/bench_book.h"
#include "bench/bench_report.h"
#include "book/book.h"
#include "book/records.h"
#include "dialogs/shared.h"
#include "engine/format.h"
#include "reports/report_common.h"
#include "reports/vicinity_report.h"
#include "settings/settings.h"
#include "tests/support/script_backend.h"
#include "ui/toolkit.h"

namespace {

// Keys reach the program only when it waits: the pass's look at the
// keyboard finds none, the list's Exit gets its Enter.
class WaitingBackend : public wq::ScriptBackend {
  public:
    std::optional<wq::Event> next_event(bool wait) override {
        if (!wait) return std::nullopt;
        return wq::Event::of(wq::Key::Enter);
    }
};

class BookDirectory {
  public:
    BookDirectory(int pages, char centre_flag2) {
        ::unsetenv("WAVEQUILLBOOK_LPT1");
        write_book(pages, centre_flag2);
    }

  private:
    // Pages scattered over the northern Gulf; page 1 is the centre, a home
    // port when its second flag is "H".
    static void write_book(int pages, char centre_flag2) {
        std::vector<wq::WaypointRecord> book;
        book.reserve(static_cast<std::size_t>(pages));
        std::mt19937 rng(7980);
        std::uniform_int_distribution<int> seconds(0, 2 * 3600);
        for (int i = 0; i < pages; ++i) {
            wq::WaypointRecord w = wq::blank_waypoint();
            wq::set_text(w.name, "MARK " + std::to_string(i));
            wq::set_text(w.comments, "BENCH PAGE");
            const int s = seconds(rng), t = seconds(rng);
            const int s_degrees = s / 3600, t_degrees = t / 3600;
            w.latitude_dms = 28 + s_degrees + (s / 60 % 60) / 100.0 + (s % 60) / 10000.0;
            w.longitude_dms = 84 + t_degrees + (t / 60 % 60) / 100.0 + (t % 60) / 10000.0;
            w.td1 = 14000 + i * 0.01;
            w.td2 = 46000 + i * 0.01;
            wq::waypoint_dms_to_minutes(w);
            if (i == 0) w.flag2 = centre_flag2;
            book.push_back(w);
        }
        wq::bench::write_bench_book(book);
    }
    wq::bench::BenchDirectory dir_;  // made before the book is written into it
};

void run_report(benchmark::State& state, wq::VicinityOutput mode, char centre_flag2) {
    const int pages = static_cast<int>(state.range(0));
    BookDirectory dir(pages, centre_flag2);
    WaitingBackend backend;
    wq::Ui ui(backend);
    wq::window_system_start(ui);
    wq::menu_system_start(ui);
    wq::Shared sh(ui);
    if (!wq::bench::open_report_book(sh, state)) return;
    for (auto _ : state) {
        wq::window_open(ui, 1, 10, 20, 14, 60, 0, 7, 0, 7, 15, false, false, false, false, 1, "");
        std::string error;
        if (!wq::prepare_scratch_file(sh, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (wq::vicinity_report(sh, 2, mode) != wq::VicinityOutcome::done) {
            state.SkipWithError("the report did not run to its end");
            return;
        }
        state.PauseTiming();
        // A home port's sheet lists every neighbour: a shorter one means the
        // figure measured something else.
        if (mode == wq::VicinityOutput::printer && centre_flag2 == 'H' &&
            std::filesystem::file_size("LPT1.PRN") < static_cast<std::uintmax_t>(pages - 1) * 79) {
            state.SkipWithError("the home port's sheet does not list every neighbour");
            return;
        }
        std::filesystem::remove("LPT1.PRN");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * pages);
    state.SetComplexityN(pages);
}

void BM_VicinityScreen(benchmark::State& s) {
    run_report(s, wq::VicinityOutput::screen, ' ');
}
void BM_VicinityPrinter(benchmark::State& s) {
    run_report(s, wq::VicinityOutput::printer, ' ');
}
// A home port prints every neighbour: 32,765 entry lines on 585 pages.
void BM_VicinityPrinterHomePort(benchmark::State& s) {
    run_report(s, wq::VicinityOutput::printer, 'H');
}

}  // namespace

BENCHMARK(BM_VicinityScreen)->Arg(2000)->Arg(32766)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VicinityPrinter)->Arg(2000)->Arg(32766)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VicinityPrinterHomePort)->Arg(2000)->Arg(32766)->Unit(benchmark::kMillisecond);
