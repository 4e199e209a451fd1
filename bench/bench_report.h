#pragma once
// The program's shared state made ready for a report benchmark: the
// colours, the bench settings with the printer on LPT1:, and the bench book
// open on them.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_book.h"
#include "book/book.h"
#include "dialogs/shared.h"
#include "settings/settings.h"
#include "util/fixed_text.h"

namespace wq::bench {

// False, with the benchmark skipped and the reason given, when the book
// does not open.
inline bool open_report_book(Shared& sh, benchmark::State& state) {
    sh.colours = colour_values();
    set_bench_settings(sh.settings);
    set_text(sh.settings.printer_port, "LPT1:");
    if (std::string why; !open_book(sh, why)) {
        state.SkipWithError("the bench book does not open");
        return false;
    }
    return true;
}

}  // namespace wq::bench
