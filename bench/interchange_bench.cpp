// The interchange commands at full size: convert of 1,000,000 TD rows (CSV
// read, conversion and CSV written; also as a spreadsheet with a decimal
// comma writes them, with its positions in NAD27, and calibrated by 100
// spots) against the bare engine converting the same pairs, and WGS 84, in
// the same run, export of a book of 32,766 pages, and the export and import
// of such a book through gpsbabel's gdb (goal: under 3 s each).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/bench_book.h"
#include "book/records.h"
#include "engine/engine.h"
#include "engine/format.h"
#include "engine/triplet.h"
#include "geometry/calibration.h"
#include "geometry/td_batch.h"
#include "tools/wqbook/interchange_commands.h"

namespace {

using namespace wq;

// Shared by the pair builder, the bare loops and the row check in convert_rows, so one iteration
// covers the same rows in each and their times can be divided directly. It must stay at least
// kBookPages, because page i of the book takes pair i.
constexpr std::size_t kRows = 1000000;
// One page more would overflow the 16-bit fields: the last page has i = 32765, and its note owner
// number i + 2 is 32767, the largest int16_t.
constexpr int kBookPages = 32766;

struct Pairs {
    std::vector<double> td1, td2;
    std::string csv;
};

// TD pairs of positions over the Gulf of Mexico and the Florida coasts, as a
// receiver shows them (two decimals), and the same as CSV.
const Pairs& pairs() {
    // Built once, on the first call, and shared from then on. Callers fetch it before their timed
    // loop, so the cost of a million conversions stays out of the figures.
    static const Pairs p = [] {
        bench::set_bench_triplet();
        Pairs r;
        // The fixed seed gives the same pairs in every run, so figures from different runs stay
        // comparable.
        std::mt19937 rng(7980);
        std::uniform_real_distribution<double> lat(25.0, 30.5), lon(81.0, 89.0);
        r.td1.reserve(kRows);
        r.td2.reserve(kRows);
        r.csv = "name,td1,td2\n";
        char line[96];
        for (std::size_t i = 0; i < kRows; ++i) {
            int16_t mode = CALC_POSITION_TO_TD;
            // Only whole degrees are drawn, 25 to 30 and 81 to 88. The minutes are added below in
            // the two decimals of the DMS form, and the remainders stop at 58 and 52, so no value
            // reaches 60 minutes. For i = 100 they are 41 and 47: a drawn 28 becomes 28.41, or 28
            // degrees 41 minutes.
            double td1 = 0, td2 = 0, la = std::floor(lat(rng)), lo = std::floor(lon(rng));
            la += 0.01 * static_cast<double>(i % 59);
            lo += 0.01 * static_cast<double>(i % 53);
            loran_calc(mode, td1, td2, la, lo, "7980WY");
            // Rounding before storing keeps the vectors equal to the CSV text: 14070.126 becomes
            // 14070.13 in both. Without it the bare engine and the convert command would work on
            // different inputs.
            td1 = std::round(td1 * 100) / 100;
            td2 = std::round(td2 * 100) / 100;
            r.td1.push_back(td1);
            r.td2.push_back(td2);
            std::snprintf(line, sizeof line, "SPOT %zu,%.2f,%.2f\n", i, td1, td2);
            r.csv += line;
        }
        return r;
    }();
    return p;
}

// The engine alone: mode 2 on every pair.
void BM_MillionPairsBareMode2(benchmark::State& state) {
    // Fetched before the triplet is set and the reference cleared, since building the pairs calls
    // loran_calc itself and would disturb the state prepared here.
    const Pairs& p = pairs();
    bench::set_bench_triplet();
    // loran_calc keeps state between calls, so a reference left by an earlier benchmark could
    // otherwise influence the positions mode 2 returns here.
    loran_clear_reference();
    for (auto _ : state) {
        double sum = 0;
        for (std::size_t i = 0; i < kRows; ++i) {
            // Set again for every pair because loran_calc takes the mode by reference and changes
            // it when it can't answer.
            int16_t mode = CALC_TD_TO_POSITION;
            double a = p.td1[i], b = p.td2[i], c = 0, d = 0;
            loran_calc(mode, a, b, c, d, "7980WY");
            // Summing both results makes each call count towards a value that is kept, so the
            // compiler can't drop the work.
            sum += c + d;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
// The unit only affects the console table: the reporter in bench/main.cpp converts back to
// nanoseconds. That program finds the benchmark by its exact name, so a rename must be made there
// too.
BENCHMARK(BM_MillionPairsBareMode2)->Unit(benchmark::kMillisecond);

// The engine alone: the exact position of every pair.
void BM_MillionPairsBareExact(benchmark::State& state) {
    const Pairs& p = pairs();
    // value() throws if the code yields no triplet, so a bad code can't be timed as if it worked.
    const Triplet t = Triplet::make("7980WY", 0).value();
    for (auto _ : state) {
        double sum = 0;
        for (std::size_t i = 0; i < kRows; ++i) {
            const ExactFix f = t.exact_position({p.td1[i], p.td2[i]});
            sum += f.position.latitude_dms + f.position.longitude_dms;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_MillionPairsBareExact)->Unit(benchmark::kMillisecond);

// The same rows as a spreadsheet set to a decimal comma saves them:
// semicolons between the fields, commas in the numbers.
const std::string& spreadsheet_csv() {
    static const std::string csv = [] {
        std::string t = pairs().csv;
        for (char& c : t) {
            if (c == ',')
                c = ';';
            else if (c == '.')
                c = ',';
        }
        return t;
    }();
    return csv;
}

// wqbook convert's work on the same pairs: parse, convert (exact positions,
// or the closed form), write; the positions written in `datum` (set up once,
// as the tool sets it up once a run).
void convert_rows(benchmark::State& state, bool closed_form, const std::string& csv,
                  const char* datum = "WGS84") {
    interchange::BatchSettings settings;
    settings.triplet = "7980WY";
    settings.closed_form = closed_form;
    interchange::Datum moved;
    if (std::string why; !moved.set_up(datum, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    settings.datum = &moved;
    for (auto _ : state) {
        bench::CountingBuf buf;
        std::ostream out(&buf);
        interchange::BatchSummary summary;
        std::string error;
        if (!interchange::convert_td_rows(csv, settings, out, summary, error) ||
            summary.rows != static_cast<long>(kRows) || summary.outside_datum != 0)
            state.SkipWithError("the conversion failed");
        benchmark::DoNotOptimize(buf.bytes);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
void BM_MillionRowsConvert(benchmark::State& state) {
    convert_rows(state, false, pairs().csv);
}
BENCHMARK(BM_MillionRowsConvert)->Unit(benchmark::kMillisecond);
void BM_MillionRowsConvertClosedForm(benchmark::State& state) {
    convert_rows(state, true, pairs().csv);
}
BENCHMARK(BM_MillionRowsConvertClosedForm)->Unit(benchmark::kMillisecond);
// The closed form, where reading the rows weighs most: the spreadsheet's
// file against the comma-separated one above.
void BM_MillionRowsConvertClosedFormSemicolons(benchmark::State& state) {
    convert_rows(state, true, spreadsheet_csv());
}
BENCHMARK(BM_MillionRowsConvertClosedFormSemicolons)->Unit(benchmark::kMillisecond);
// Every position written in NAD27 (the Gulf's transformations by PROJ).
void BM_MillionRowsConvertNad27(benchmark::State& state) {
    convert_rows(state, false, pairs().csv, "NAD27");
}
BENCHMARK(BM_MillionRowsConvertNad27)->Unit(benchmark::kMillisecond);

// The same rows calibrated by 100 known spots over the same waters, read
// with a smooth land-path delay: the fit once, then per row the correction
// and the uncertainty.
const interchange::Calibration& hundred_spots() {
    static const interchange::Calibration cal = [] {
        std::mt19937 rng(100);
        std::uniform_real_distribution<double> lat(25.0, 30.5), lon(81.0, 89.0);
        std::normal_distribution<double> noise(0.0, 0.1);
        const Triplet t = Triplet::make("7980WY", 0).value();
        std::string csv = "td1,td2,latitude,longitude\n";
        char line[128];
        for (int i = 0; i < 100; ++i) {
            const double la = lat(rng), lo = lon(rng);
            const TdPair tds = t.tds_at({degrees_to_dms(la), degrees_to_dms(lo)});
            const double d1 = 0.6 + 0.5 * std::sin(lo * 1.3) + noise(rng);
            const double d2 = -0.8 + 0.3 * (la - 28.0) + noise(rng);
            std::snprintf(line, sizeof line, "%.1f,%.1f,%.6f,%.6f\n", tds.td1 + d1, tds.td2 + d2,
                          la, -lo);
            csv += line;
        }
        interchange::TripletFix fix;
        fix.set_up("7980WY");
        interchange::Calibration c;
        std::vector<std::string> refused;
        std::string error;
        if (!c.load(csv, fix, {}, refused, error)) std::fprintf(stderr, "%s\n", error.c_str());
        return c;
    }();
    return cal;
}

void BM_MillionRowsConvertCalibrated(benchmark::State& state) {
    const Pairs& p = pairs();
    interchange::BatchSettings settings;
    settings.triplet = "7980WY";
    settings.calibration = &hundred_spots();
    if (settings.calibration->mode() != interchange::Calibration::Mode::fitted)
        state.SkipWithError("the spots were not fitted");
    for (auto _ : state) {
        bench::CountingBuf buf;
        std::ostream out(&buf);
        interchange::BatchSummary summary;
        std::string error;
        if (!interchange::convert_td_rows(p.csv, settings, out, summary, error) ||
            summary.rows != static_cast<long>(kRows))
            state.SkipWithError("the conversion failed");
        benchmark::DoNotOptimize(buf.bytes);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_MillionRowsConvertCalibrated)->Unit(benchmark::kMillisecond);

// A scratch directory for the books, gone when the program ends.
const std::filesystem::path& scratch_dir() {
    static const struct Scratch {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("wq_bench_export_" + std::to_string(::getpid()));
        Scratch() { std::filesystem::create_directories(path); }
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } scratch;
    return scratch.path;
}

// A full book QZ50BOOK.<suffix> in the scratch directory, with a note on
// every tenth page; with `agreeing` each page's TDs are those of its
// position (as marks imported from a unit), else pairs of their own.
std::string write_full_book(const std::string& suffix, bool agreeing) {
    const std::filesystem::path& dir = scratch_dir();
    std::string book = (dir / ("QZ50BOOK." + suffix)).string();
    std::ofstream f(book, std::ios::binary | std::ios::trunc);
    std::ofstream n((dir / ("QZ50NOTE." + suffix)).string(), std::ios::binary | std::ios::trunc);
    BookControlRecord c;
    set_text(c.marker, kBookMarker);
    set_text(c.chain_code, "7980");
    c.secondary_1 = 'W';
    c.secondary_2 = 'Y';
    c.record_count = kBookPages + 1;
    c.note_count = kBookPages / 10;
    c.reserved_36.fill(' ');
    auto cb = encode(c);
    f.write(reinterpret_cast<const char*>(cb.data()), cb.size());
    const Pairs& p = pairs();
    for (int i = 0; i < kBookPages; ++i) {
        WaypointRecord w = blank_waypoint();
        set_text(w.name, "WAYPOINT " + std::to_string(i + 1));
        set_text(w.triplet_code, "7980WY");
        set_text(w.comments, "LEDGE & ROCKS <40 FT>");
        w.latitude_dms = 29.0 + 0.0001 * (i % 5959);
        w.longitude_dms = 85.0 + 0.0001 * (i % 5953);
        if (agreeing) {
            const test::Tds t = test::tds_on("7980WY", w.latitude_dms, w.longitude_dms);
            w.td1 = t.td1;
            w.td2 = t.td2;
        } else {
            w.td1 = p.td1[static_cast<std::size_t>(i)];
            w.td2 = p.td2[static_cast<std::size_t>(i)];
        }
        w.structure_type = static_cast<int16_t>(i % 10);
        waypoint_dms_to_minutes(w);
        if (i % 10 == 0) {
            w.note_record = static_cast<int16_t>(i / 10 + 1);
            NoteRecord note = blank_note();
            note.owner_record = static_cast<int16_t>(i + 2);
            set_text(note.text, "GOOD BOTTOM, \"SNAPPER\" HOLE");
            auto nb = encode(note);
            n.write(reinterpret_cast<const char*>(nb.data()), nb.size());
        }
        auto b = encode(w);
        f.write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    return book;
}

const std::string& full_book() {
    static const std::string path = write_full_book("BIG", false);
    return path;
}

void export_book(benchmark::State& state, bool gpx) {
    // Fetched outside the timed loop, so writing the book isn't counted as export time.
    const std::string& book = full_book();
    tool::ExportArgs args;
    args.book = book;
    (gpx ? args.gpx : args.csv) = "-";
    for (auto _ : state) {
        bench::CountingBuf buf;
        // Both streams share one buffer, so messages are counted along with the exported data. A
        // new buffer for each pass starts the count afresh.
        std::ostream out(&buf), err(&buf);
        if (tool::run_export(args, out, err) != tool::kDone) state.SkipWithError("export failed");
        benchmark::DoNotOptimize(buf.bytes);
    }
}

void BM_ExportFullBookGpx(benchmark::State& state) {
    export_book(state, true);
}
BENCHMARK(BM_ExportFullBookGpx)->Unit(benchmark::kMillisecond);

void BM_ExportFullBookCsv(benchmark::State& state) {
    export_book(state, false);
}
BENCHMARK(BM_ExportFullBookCsv)->Unit(benchmark::kMillisecond);

// Export of the full book through gpsbabel into a Garmin gdb file, and the
// import of that file into an empty book (its TDs and positions agreeing,
// as a unit's marks): the whole command each time, gpsbabel's run included.
const std::string& gdb_book() {
    static const std::string path = write_full_book("GDB", true);
    return path;
}

void BM_ExportFullBookGdb(benchmark::State& state) {
    tool::ExportArgs args;
    args.book = gdb_book();
    args.to = {"gdb", (scratch_dir() / "full.gdb").string()};
    for (auto _ : state) {
        bench::CountingBuf buf;
        std::ostream out(&buf);
        std::ostringstream err;
        if (tool::run_export(args, out, err) != tool::kDone) {
            state.SkipWithError(("export failed: " + err.str().substr(0, 300)).c_str());
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBookPages));
}
// Wall time: most of the work is gpsbabel's, in a process of its own.
BENCHMARK(BM_ExportFullBookGdb)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportFullBookGdb(benchmark::State& state) {
    const std::string gdb = (scratch_dir() / "import.gdb").string();
    {
        tool::ExportArgs args;
        args.book = gdb_book();
        args.to = {"gdb", gdb};
        std::ostringstream out, err;
        if (tool::run_export(args, out, err) != tool::kDone) {
            state.SkipWithError("the gdb file could not be made");
            return;
        }
    }
    const std::string book = (scratch_dir() / "QZ50BOOK.IMP").string();
    tool::ImportArgs args;
    args.book = book;
    args.input = gdb;
    args.from = "gdb";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(scratch_dir() / "QZ50NOTE.IMP");
        test::write_book_file(book, test::book_control("7980WY", 1, 0, "01-02-03"), {});
        state.ResumeTiming();
        bench::CountingBuf buf;
        std::ostream out(&buf);
        std::ostringstream err;
        if (tool::run_import(args, out, err) != tool::kDone) {
            state.SkipWithError(("import failed: " + err.str().substr(0, 300)).c_str());
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBookPages));
}
BENCHMARK(BM_ImportFullBookGdb)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
