// wqbook plot: the chart of a full book of 32,766 pages spread over the
// north-eastern Gulf of Mexico, with its shorelines, as PNG and as PDF; and
// the chart of the sample book that wqbook init writes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "bench/bench_book.h"
#include "book/records.h"
#include "engine/format.h"
#include "tools/wqbook/interchange_commands.h"
#include "tools/wqbook/subcommands.h"

namespace wq {
namespace {

constexpr int kBookPages = 32766;

// The books, written once into a directory that lives as long as the
// program: QZ50BOOK.ABC, the full book (pages on a jittered grid from 28 to
// 30.3 N and 83 to 88.5 W, every structure type), and QZ50BOOK.DEM, the
// sample book. The working directory is the one it was before.
class ChartBooks {
  public:
    ChartBooks() {
        char pattern[] = "/tmp/wq-bench-chart-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        const std::filesystem::path old = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        std::vector<WaypointRecord> pages;
        pages.reserve(kBookPages);
        for (int i = 0; i < kBookPages; ++i) {
            WaypointRecord w = blank_waypoint();
            set_text(w.name, "SPOT " + std::to_string(i + 1));
            set_text(w.triplet_code, "7980WY");
            const int row = i / 182, col = i % 182;
            const double lat = 28.0 + 2.3 * row / 180.0 + 0.001 * (i % 7);
            const double lon = 83.0 + 5.5 * col / 182.0 + 0.001 * (i % 11);
            w.latitude_dms = dms(lat);
            w.longitude_dms = dms(lon);
            w.structure_type = static_cast<int16_t>(i % 10);
            waypoint_dms_to_minutes(w);
            pages.push_back(w);
        }
        bench::write_bench_book(pages);
        tool::InitArgs init;
        std::ostringstream quiet;
        tool::run_init(init, quiet, quiet);
        std::filesystem::current_path(old);
    }
    ~ChartBooks() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ChartBooks(const ChartBooks&) = delete;
    ChartBooks& operator=(const ChartBooks&) = delete;
    std::string path(const char* name) const { return (dir_ / name).string(); }

  private:
    // Degrees to the book's DMS form DD.MMSSss.
    static double dms(double d) {
        const double whole = static_cast<int>(d);
        const double minutes = (d - whole) * 60;
        const double m = static_cast<int>(minutes);
        return whole + m / 100 + (minutes - m) * 60 / 10000;
    }
    std::filesystem::path dir_;
};

void plot(benchmark::State& state, const char* book, bool png) {
    static const ChartBooks books;
    tool::PlotArgs args;
    args.book = books.path(book);
    (png ? args.png : args.pdf) = "-";
    for (auto _ : state) {
        bench::CountingBuf buf;
        std::ostream out(&buf), err(&buf);
        if (tool::run_plot(args, out, err) != tool::kDone) state.SkipWithError("plot failed");
        benchmark::DoNotOptimize(buf.bytes);
    }
}

void BM_ChartFullBookPng(benchmark::State& state) {
    plot(state, "QZ50BOOK.ABC", true);
}
BENCHMARK(BM_ChartFullBookPng)->Unit(benchmark::kMillisecond);

void BM_ChartFullBookPdf(benchmark::State& state) {
    plot(state, "QZ50BOOK.ABC", false);
}
BENCHMARK(BM_ChartFullBookPdf)->Unit(benchmark::kMillisecond);

void BM_ChartSampleBookPng(benchmark::State& state) {
    plot(state, "QZ50BOOK.DEM", true);
}
BENCHMARK(BM_ChartSampleBookPng)->Unit(benchmark::kMillisecond);

void BM_ChartSampleBookPdf(benchmark::State& state) {
    plot(state, "QZ50BOOK.DEM", false);
}
BENCHMARK(BM_ChartSampleBookPdf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wq
