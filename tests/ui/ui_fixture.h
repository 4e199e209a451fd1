#pragma once
// A toolkit over the scripted backend, and helpers to open the windows the
// tests look at.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/script_backend.h"
#include "ui/toolkit.h"

namespace wq::test {

// Window colours used by the tests: text 15 on 1, frame and fill 7 on 1,
// highlight 14.
constexpr int kTextFore = 15, kTextBack = 1, kFore = 7, kBack = 1, kHighlight = 14;

struct UiFixture : ::testing::Test {
    ScriptBackend backend;
    Ui ui{backend};

    UiFixture() {
        window_system_start(ui);
        menu_system_start(ui);
    }

    void open(int handle, int row1, int col1, int row2, int col2, int border = 1,
              std::string_view title = "") {
        window_open(ui, handle, row1, col1, row2, col2, kTextFore, kTextBack, kFore, kBack,
                    kHighlight, false, false, false, true, border, title);
    }
    // Fills the screen with a pattern so that restoring can be told from blanking.
    void pattern() {
        for (int r = 1; r <= kScreenRows; ++r)
            for (int c = 1; c <= kScreenCols; ++c)
                ui.screen.set(
                    r, c,
                    Cell{static_cast<uint8_t>('a' + (r * 7 + c) % 26),
                         static_cast<uint8_t>((r + c) % 16), static_cast<uint8_t>(r % 8)});
    }
    std::string text(int row, int col, int length) const {
        return ui.screen.text(row, col, length);
    }
    uint8_t ch(int row, int col) const { return ui.screen.get(row, col).ch; }
};

inline std::string bytes(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s.push_back(static_cast<char>(c));
    return s;
}

}  // namespace wq::test
