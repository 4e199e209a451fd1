// Runs every benchmark, then sets the engine's figures beside the reference
// geodesic library measured in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The console report, keeping each benchmark's CPU time per iteration (ns).
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colour only when standard output is a terminal, so that a redirected report holds no escape
    // codes; the table form is kept either way.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class prints the usual table. The rest of this method only stores figures for
        // the summary lines that main prints after the run.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Aggregates such as a mean or a deviation over repetitions are passed over, and so
            // are runs with no iterations, which have no time per iteration.
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            // The adjusted time is in the benchmark's own unit, so it is brought to nanoseconds,
            // the one unit the summary functions expect. For a benchmark reported in milliseconds,
            // 80 becomes 80 * 1e9 / 1e3 = 8e7 ns.
            double ns = r.GetAdjustedCPUTime() *
                        benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                        benchmark::GetTimeUnitMultiplier(r.time_unit);
            // The key is the full name, with suffixes such as "/2000" or "/real_time", and lookups
            // must spell it the same way. With repetitions the last run overwrites those before
            // it.
            times[r.benchmark_name()] = ns;
            real_times[r.benchmark_name()] =
                r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
    }
    std::map<std::string, double> times;
    std::map<std::string, double> real_times;  // wall time, for work done by another program
};

// Speed of `ours` relative to `theirs`, their time over ours: 100 ns against 450 ns prints 4.50x.
// A benchmark that did not run, say because of a filter, drops the line without a message, as in
// the other summary functions.
void ratio_line(const RatioReporter& rep, const char* ours, const char* theirs, const char* what) {
    auto a = rep.times.find(ours);
    auto b = rep.times.find(theirs);
    if (a == rep.times.end() || b == rep.times.end() || a->second <= 0) return;
    std::printf("%-44s %6.2fx faster (%.0f ns against %.0f ns)\n", what, b->second / a->second,
                a->second, b->second);
}

// Calls per second from the time of one iteration, so it suits only benchmarks that make one call
// per iteration: 250 ns gives 4,000,000. A goal of 0 means none is printed.
void rate_line(const RatioReporter& rep, const char* name, const char* what, double goal) {
    auto a = rep.times.find(name);
    if (a == rep.times.end() || a->second <= 0) return;
    double per_second = 1e9 / a->second;
    if (goal > 0)
        std::printf("%-44s %10.0f calls/s (goal %.0f)\n", what, per_second, goal);
    else
        std::printf("%-44s %10.0f calls/s\n", what, per_second);
}

// A large run against a small one of the same benchmark: the time it took
// for the size it had, so that a cost growing faster than the size shows.
void growth_line(const RatioReporter& rep, const char* small, const char* large, double sizes,
                 const char* what, double goal_ms) {
    auto a = rep.times.find(small);
    auto b = rep.times.find(large);
    if (a == rep.times.end() || b == rep.times.end() || a->second <= 0) return;
    // With 2,000 and 32,766 pages `sizes` prints as 16.4, so linear cost shows a time ratio near
    // 16.4 and quadratic cost one near 268. The bracket stays open here and is closed by one of
    // the two branches below.
    std::printf("%-44s %6.2fx the time for %.1fx the pages (%.1f ms", what, b->second / a->second,
                sizes, b->second / 1e6);
    if (goal_ms > 0)
        std::printf(", goal %.0f ms)\n", goal_ms);
    else
        std::printf(")\n");
}

// One benchmark's rate as a share of another's of the same run.
void share_line(const RatioReporter& rep, const char* ours, const char* theirs, const char* what,
                double goal_percent) {
    auto a = rep.times.find(ours);
    auto b = rep.times.find(theirs);
    if (a == rep.times.end() || b == rep.times.end() || a->second <= 0) return;
    // Rate is the inverse of time, hence theirs over ours: 500 ms against 300 ms is 60 %. This
    // holds only if both benchmarks handle the same number of items per iteration.
    std::printf("%-44s %6.1f %% of its rate (goal %.0f %%)\n", what, 100.0 * b->second / a->second,
                goal_percent);
}

// One benchmark's time as a multiple of another's of the same run.
void cost_line(const RatioReporter& rep, const char* ours, const char* theirs, const char* what,
               double goal) {
    auto a = rep.times.find(ours);
    auto b = rep.times.find(theirs);
    // Here `theirs` is the divisor, so it is the one that must be above zero. Lower is better,
    // unlike in ratio_line: 110 ns against 500 ns gives 0.22x.
    if (a == rep.times.end() || b == rep.times.end() || b->second <= 0) return;
    std::printf("%-44s %6.2fx its time (%.0f ns against %.0f ns; goal at most %gx)\n", what,
                a->second / b->second, a->second, b->second, goal);
}

// One benchmark's time per iteration in milliseconds, against a goal.
void time_line(const RatioReporter& rep, const char* name, const char* what, double goal_ms) {
    auto a = rep.times.find(name);
    if (a == rep.times.end()) return;
    // Stored times are nanoseconds, so 1e6 brings them to milliseconds.
    std::printf("%-44s %8.1f ms (goal %.0f ms)\n", what, a->second / 1e6, goal_ms);
}

// The same by the wall clock, for a benchmark whose work is mostly another
// program's (gpsbabel), which the process's CPU time does not count.
void wall_time_line(const RatioReporter& rep, const char* name, const char* what, double goal_ms) {
    auto a = rep.real_times.find(name);
    if (a == rep.real_times.end()) return;
    std::printf("%-44s %8.1f ms by the clock (goal %.0f ms)\n", what, a->second / 1e6, goal_ms);
}

}  // namespace

int main(int argc, char** argv) {
    // Initialize takes the library's own flags out of argv, so whatever is left for the next check
    // is a mistake and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    // This fills the reporter's maps, so it has to come before the summary lines, which read
    // nothing else.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    cost_line(reporter, "BM_LoranCalcMode3", "BM_GeographicLibInverse",
              "loran_calc mode 3 against Geodesic::Inverse:", 0.22);
    ratio_line(reporter, "BM_EngineGeodesicDirect", "BM_GeographicLibDirect",
               "geodesic_direct against Geodesic::Direct:");
    rate_line(reporter, "BM_LoranCalcMode4", "loran_calc mode 4, one core:", 1e6);
    rate_line(reporter, "BM_LoranCalcMode2", "loran_calc mode 2, one core:", 0);
    growth_line(reporter, "BM_VicinityScreen/2000", "BM_VicinityScreen/32766", 32766.0 / 2000,
                "vicinity list, 32,766 against 2,000 pages:", 80);
    growth_line(reporter, "BM_VicinityPrinter/2000", "BM_VicinityPrinter/32766", 32766.0 / 2000,
                "vicinity sheet, 32,766 against 2,000 pages:", 80);
    growth_line(reporter, "BM_VicinityPrinterHomePort/2000", "BM_VicinityPrinterHomePort/32766",
                32766.0 / 2000, "home-port sheet, 32,766 against 2,000:", 0);
    ratio_line(reporter, "BM_RegisterByMemory/32766", "BM_RegisterLoopByMemory/32766",
               "register sort by memory, 32,766 pages, against the loop:");
    cost_line(reporter, "BM_TripletExactPosition", "BM_TripletPosition",
              "exact position against the closed form:", 1.5);
    cost_line(reporter, "BM_TripletExactPositionReadTds", "BM_TripletPosition",
              "exact position of read TDs against it:", 1.5);
    share_line(reporter, "BM_MillionRowsConvert", "BM_MillionPairsBareExact",
               "convert of 1,000,000 rows against bare exact:", 60);
    share_line(reporter, "BM_MillionRowsConvertCalibrated", "BM_MillionPairsBareExact",
               "convert calibrated by 100 spots against bare exact:", 70);
    share_line(reporter, "BM_MillionRowsConvertClosedForm", "BM_MillionPairsBareMode2",
               "convert --closed-form against mode 2:", 60);
    share_line(reporter, "BM_MillionRowsConvertNad27", "BM_MillionRowsConvert",
               "convert --datum NAD27 against WGS 84:", 50);
    time_line(reporter, "BM_ExportFullBookGpx", "export of 32,766 pages to GPX:", 200);
    time_line(reporter, "BM_ExportFullBookCsv", "export of 32,766 pages to CSV:", 200);
    // UseRealTime adds "/real_time" to the benchmark's name, and without that suffix the lookup
    // would find nothing.
    wall_time_line(reporter, "BM_ExportFullBookGdb/real_time",
                   "export of 32,766 pages through gdb:", 3000);
    wall_time_line(reporter, "BM_ImportFullBookGdb/real_time",
                   "import of 32,766 pages through gdb:", 3000);
    time_line(reporter, "BM_ChartFullBookPng", "chart of 32,766 pages with shorelines, PNG:", 1500);
    time_line(reporter, "BM_ChartFullBookPdf", "chart of 32,766 pages with shorelines, PDF:", 1500);
    time_line(reporter, "BM_ChartSampleBookPng", "chart of the sample book, PNG:", 500);
    time_line(reporter, "BM_ChartSampleBookPdf", "chart of the sample book, PDF:", 500);
    growth_line(reporter, "BM_PagesAsPdf/10", "BM_PagesAsPdf/100", 10,
                "PDF of 100 against 10 condensed pages:", 0);
    // The goals are only printed: a missed one does not change the exit code.
    return 0;
}
