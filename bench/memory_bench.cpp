// Peak memory of the tool on large inputs: each run is the wqbook program
// itself started as a child process, and its peak resident size comes from
// getrusage (ru_maxrss, as wait4 reports it for that child). A process
// keeps the peak of the image it replaced at exec, so the tool is started
// by a small launcher (bench/peak_launcher.cpp) and not from the benchmark
// process with its own memory. The goal is under 100 MB whatever
// the input's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_book.h"

extern char** environ;

namespace wq {
namespace {

// A million TD rows near the sample waters, about 26 MB.
void write_td_rows(const char* path, long rows) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << "name,td1,td2\n";
    char line[96];
    for (long i = 0; i < rows; ++i) {
        const int n = std::snprintf(line, sizeof line, "P%ld,%.2f,%.2f\n", i,
                                    14070.0 + static_cast<double>(i % 997) * 0.01,
                                    46975.0 + static_cast<double>(i % 991) * 0.01);
        f.write(line, n);
    }
}

// A million positions near the sample waters, for import.
void write_position_rows(const char* path, long rows) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << "name,latitude,longitude\n";
    char line[96];
    for (long i = 0; i < rows; ++i) {
        const int n = std::snprintf(line, sizeof line, "P%ld,%.4f,%.4f\n", i,
                                    29.5 + static_cast<double>(i % 100) * 0.001,
                                    -85.0 - static_cast<double>(i % 97) * 0.001);
        f.write(line, n);
    }
}

// A million waypoints near the sample waters as a GPX, about 61 MB (under
// the 64 MB import takes).
void write_gpx_waypoints(const char* path, long points) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\">\n";
    char line[128];
    for (long i = 0; i < points; ++i) {
        const int n = std::snprintf(line, sizeof line,
                                    "<wpt lat=\"%.4f\" lon=\"%.4f\"><name>P%ld</name></wpt>\n",
                                    29.5 + static_cast<double>(i % 100) * 0.001,
                                    -85.0 - static_cast<double>(i % 97) * 0.001, i);
        f.write(line, n);
    }
    f << "</gpx>\n";
}

void write_repeated(const char* path, const std::string& piece, std::size_t bytes,
                    const std::string& tail = "") {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    for (std::size_t done = 0; done + piece.size() <= bytes; done += piece.size()) f << piece;
    f << tail;
}

// Runs wqbook with `args` through the launcher, its standard output into
// `out`; the tool's peak resident size in MB, or -1 when it could not be
// started.
double run_peak_mb(const std::vector<std::string>& args, const char* out, int& status) {
    std::vector<std::string> words = {WQ_PEAK_LAUNCHER_PATH, WQ_WQBOOK_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    const std::string self = words[0];
    for (std::string& a : words) argv.push_back(a.data());
    argv.push_back(nullptr);
    int report[2];
    if (::pipe(report) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, report[1], 3);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(report[1]);
    long peak_kb = -1;
    int child_status = 0;
    if (started == 0) {
        char text[64] = {};
        const ssize_t got = ::read(report[0], text, sizeof text - 1);
        if (got > 0) std::sscanf(text, "%ld %d", &peak_kb, &child_status);
        ::waitpid(pid, nullptr, 0);
    }
    ::close(report[0]);
    status = child_status;
    return peak_kb < 0 ? -1 : static_cast<double>(peak_kb) / 1024.0;
}

void peak_memory(benchmark::State& state, const std::vector<std::string>& args, void (*prepare)()) {
    bench::BenchDirectory dir;
    prepare();
    double peak = 0;
    int status = 0;
    for (auto _ : state) {
        peak = run_peak_mb(args, "stdout.out", status);
        if (peak < 0) state.SkipWithError("wqbook could not be started");
    }
    state.counters["peak_MB"] = peak;
    state.counters["exit"] = status;
}

void million_rows() {
    write_td_rows("rows.csv", 1'000'000);
}
// 10 MB of page ejects as the reports send them, each at the start of a
// line (3.5 million pages), and a last page of text.
void line_ejects() {
    write_repeated("ejects.prn", "\r\n\x8c", 10'000'000, "END\r\n");
}
// 10 MB of the byte 140 alone: one eject, then a line of î.
void bare_ejects() {
    write_repeated("bare.prn", "\x8c", 10'000'000);
}
// 100 MB of 60-line pages of full 80-column lines.
void big_stream() {
    std::string line = "WAYPOINT 12345  29\xf8 17' 30\" N  085\xf8 00' W  SOME NAME";
    line.resize(78, ' ');
    line += "\r\n";
    std::string page;
    for (int i = 0; i < 60; ++i) page += line;
    page += "\x8c";
    write_repeated("big.prn", page, 100'000'000);
}

// The tool doing nothing: the libraries it loads, the floor under the rest.
void BM_PeakToolAlone(benchmark::State& state) {
    peak_memory(state, {"--version"}, [] {});
}
// Endless input that is not text, refused at once.
void BM_PeakConvertDevZero(benchmark::State& state) {
    peak_memory(state, {"convert", "--triplet", "7980WY", "/dev/zero"}, [] {});
}
void BM_PeakConvertMillionRows(benchmark::State& state) {
    peak_memory(state, {"convert", "--triplet", "7980WY", "rows.csv"}, million_rows);
}
void BM_PeakConvertMillionRowsGpx(benchmark::State& state) {
    peak_memory(state, {"convert", "--triplet", "7980WY", "--gpx", "rows.gpx", "rows.csv"},
                million_rows);
}
void BM_PeakImportMillionRowsDryRun(benchmark::State& state) {
    peak_memory(state, {"import", "QZ50BOOK.ABC", "positions.csv", "--dry-run"}, [] {
        write_position_rows("positions.csv", 1'000'000);
        bench::write_bench_book({});
    });
}
// Into an empty book: it fills at 32,766 pages, the rest left out.
void BM_PeakImportMillionRows(benchmark::State& state) {
    peak_memory(state, {"import", "QZ50BOOK.ABC", "positions.csv"}, [] {
        write_position_rows("positions.csv", 1'000'000);
        bench::write_bench_book({});
    });
}
// The same as a GPX: read a waypoint at a time.
void BM_PeakImportMillionWaypointsGpxDryRun(benchmark::State& state) {
    peak_memory(state, {"import", "QZ50BOOK.ABC", "points.gpx", "--dry-run"}, [] {
        write_gpx_waypoints("points.gpx", 1'000'000);
        bench::write_bench_book({});
    });
}
void BM_PeakImportMillionWaypointsGpx(benchmark::State& state) {
    peak_memory(state, {"import", "QZ50BOOK.ABC", "points.gpx"}, [] {
        write_gpx_waypoints("points.gpx", 1'000'000);
        bench::write_bench_book({});
    });
}
// 63 MB of empty waypoints (10.5 million), each told and left out.
void BM_PeakImportEmptyWaypointsGpx(benchmark::State& state) {
    peak_memory(state, {"import", "QZ50BOOK.ABC", "empty.gpx"}, [] {
        std::ofstream f("empty.gpx", std::ios::binary | std::ios::trunc);
        f << "<gpx>";
        std::string block;
        for (int i = 0; i < 10'000; ++i) block += "<wpt/>";
        for (std::size_t done = 0; done + block.size() <= 63'000'000; done += block.size())
            f << block;
        f << "</gpx>\n";
        f.close();
        bench::write_bench_book({});
    });
}
void BM_PeakRenderLineEjectsText(benchmark::State& state) {
    peak_memory(state, {"render", "ejects.prn", "--text", "ejects.txt"}, line_ejects);
}
void BM_PeakRenderLineEjectsPdf(benchmark::State& state) {
    peak_memory(state, {"render", "ejects.prn", "--pdf", "ejects.pdf"}, line_ejects);
}
void BM_PeakRenderBareEjectsPdf(benchmark::State& state) {
    peak_memory(state, {"render", "bare.prn", "--pdf", "bare.pdf"}, bare_ejects);
}
void BM_PeakRender100MbText(benchmark::State& state) {
    peak_memory(state, {"render", "big.prn", "--text", "big.txt"}, big_stream);
}
void BM_PeakRender100MbPdf(benchmark::State& state) {
    peak_memory(state, {"render", "big.prn", "--pdf", "big.pdf"}, big_stream);
}

#define WQ_PEAK(name) BENCHMARK(name)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime()
WQ_PEAK(BM_PeakToolAlone);
WQ_PEAK(BM_PeakConvertDevZero);
WQ_PEAK(BM_PeakConvertMillionRows);
WQ_PEAK(BM_PeakConvertMillionRowsGpx);
WQ_PEAK(BM_PeakImportMillionRowsDryRun);
WQ_PEAK(BM_PeakImportMillionRows);
WQ_PEAK(BM_PeakImportMillionWaypointsGpxDryRun);
WQ_PEAK(BM_PeakImportMillionWaypointsGpx);
WQ_PEAK(BM_PeakImportEmptyWaypointsGpx);
WQ_PEAK(BM_PeakRenderLineEjectsText);
WQ_PEAK(BM_PeakRenderLineEjectsPdf);
WQ_PEAK(BM_PeakRenderBareEjectsPdf);
WQ_PEAK(BM_PeakRender100MbText);
WQ_PEAK(BM_PeakRender100MbPdf);

}  // namespace
}  // namespace wq
