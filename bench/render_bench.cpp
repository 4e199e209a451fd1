// Printer streams as pages: splitting a register-sized stream and drawing
// it as a PDF into memory, at 10 and 100 condensed pages of 56 lines, so
// that a cost growing faster than the pages shows.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "render/pages.h"
#include "render/pdf.h"
#include "reports/printout.h"

namespace wq {
namespace {

constexpr int kLinesPerPage = 56;

// Condensed pages of full 132-column lines with degree signs, each ended by
// the page eject without a line end, as the register prints them.
std::string register_stream(int pages) {
    Printout p;
    for (int page = 0; page < pages; ++page) {
        print_control(p, std::string(1, kCondensedOn));
        print_text(p, "WAYPOINT REGISTER  PAGE " + std::to_string(page + 1));
        print_control(p, std::string(1, kCondensedOff));
        print_line_end(p);
        for (int line = 1; line < kLinesPerPage; ++line) {
            std::string text =
                "PAGE " + std::to_string(line) + "  29\xf8 17' 30\" N  085\xf8 00' W";
            text.resize(132, '.');
            print_line(p, text);
        }
        print_page_eject(p, false);
    }
    return p.bytes;
}

void BM_SplitPrinterStream(benchmark::State& state) {
    const std::string stream = register_stream(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(split_printer_stream(stream));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(stream.size()));
}

void BM_PagesAsPdf(benchmark::State& state) {
    const std::vector<PrintedPage> pages =
        split_printer_stream(register_stream(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::ostringstream out;
        std::string error;
        if (!write_pages_pdf(pages, Paper::letter, out, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(out.str().size());
    }
}

BENCHMARK(BM_SplitPrinterStream)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PagesAsPdf)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wq
