// Drawing and presenting a full screen: the desktop, the menu bar and two
// windows full of text, presented through the scripted backend; opening and
// leaving a drop-down menu; and turning a full screen of PC character set
// codes into the UTF-8 text a terminal receives.
#include <benchmark/benchmark.h>

#include <string>

#include "tests/support/script_backend.h"
#include "ui/toolkit.h"
#include "util/cp437.h"

namespace wq {
namespace {

// Sets up the bar both drawing and menu benchmarks use: item 0 of each menu carries its title and
// the numbers from 1 its entries. The first menu is the long one, twelve entries with "-" in
// places 6 and 10.
void build_menu(Ui& ui) {
    menu_system_start(ui);
    menu_set(ui, 1, 0, 1, "Run", 1);
    for (int i = 1; i <= 12; ++i)
        menu_set(ui, 1, i, 1, i == 6 || i == 10 ? "-" : "Some Command        F1", 1);
    menu_set(ui, 2, 0, 1, "Config    ", 1);
    menu_set(ui, 2, 1, 1, "Ptr Port  ", 1);
    menu_set(ui, 3, 0, 1, "Files", 1);
    menu_set(ui, 3, 1, 1, "Convert", 1);
    menu_set(ui, 4, 0, 1, "Help", 1);
    menu_set(ui, 4, 1, 1, "About This Program", 12);
    menu_colours(ui, 0, 7, 4, 8, 15, 0, 14);
    menu_layout(ui);
}

// Every pass repaints from a cleared screen, so no pass depends on what the one before left. The
// menu is built once, outside the timing.
void BM_DrawAndPresentFullScreen(benchmark::State& state) {
    ScriptBackend backend;
    Ui ui{backend};
    window_system_start(ui);
    build_menu(ui);
    // As wide as the first window's span: columns 2 to 79 are 78 characters, and rows 3 to 24 are
    // the 22 lines printed below.
    const std::string text(78, 'W');
    for (auto _ : state) {
        screen_clear(ui, 7, 1);
        for (int row = 2; row <= 24; row += 2)
            for (int col = 2; col <= 78; col += 4) screen_print(ui, row, col, "\xEA", 7, 1);
        menu_bar_draw(ui);
        window_open(ui, 1, 3, 2, 24, 79, 0, 7, 0, 7, 15, false, false, false, true, 2, "Register");
        for (int row = 1; row <= 22; ++row) {
            window_locate(ui, row, 1);
            window_print(ui, -1, text);
        }
        window_open(ui, 2, 8, 12, 14, 68, 0, 7, 0, 7, 15, false, false, false, true, 1, "");
        window_locate(ui, 2, 2);
        window_print(ui, 4, "The Wavequillbook is awaiting your command.");
        ui_present(ui);
        // Comes after the present, so the presented screen still shows the windows; the closing
        // counts in the measured time.
        window_close(ui, 0);
        benchmark::DoNotOptimize(backend.presented());
    }
}
BENCHMARK(BM_DrawAndPresentFullScreen);

void BM_MenuDropDownOpenAndLeave(benchmark::State& state) {
    ScriptBackend backend;
    Ui ui{backend};
    build_menu(ui);
    menu_bar_draw(ui);
    for (auto _ : state) {
        // The pass ends only when all four keys are taken, so none is left over for the next one.
        backend.feed("{A-R}{Down}{Right}{Esc}");
        while (backend.remaining() > 0) benchmark::DoNotOptimize(menu_inkey(ui));
    }
}
BENCHMARK(BM_MenuDropDownOpenAndLeave);

void BM_Cp437ToUtf8FullScreen(benchmark::State& state) {
    // Codes run on across row ends and wrap from 255 to 0: the last cell of row r gets (r + 1) *
    // kScreenCols, the next row's first cell one more. Filled before the timing starts.
    Screen screen;
    for (int r = 1; r <= kScreenRows; ++r)
        for (int c = 1; c <= kScreenCols; ++c)
            screen.set(r, c, Cell{static_cast<uint8_t>((r * kScreenCols + c) & 0xFF), 7, 0});
    for (auto _ : state) {
        std::string out;
        for (int r = 1; r <= kScreenRows; ++r) out += cp437_to_utf8(screen.row_text(r));
        benchmark::DoNotOptimize(out);
    }
    // Counts cells, so the rate reads as characters converted per second.
    state.SetItemsProcessed(state.iterations() * kScreenRows * kScreenCols);
}
BENCHMARK(BM_Cp437ToUtf8FullScreen);

}  // namespace
}  // namespace wq
