// Screen blocks, plain boxes and the mouse pointer.
#include <algorithm>

#include "ui/window_state.h"

namespace wq {

void save_screen_block(Ui& ui, int row1, int col1, int row2, int col2, ScreenBlock& buffer) {
    row1 = std::max(row1, 1);
    col1 = std::max(col1, 1);
    row2 = std::min(row2, kScreenRows);
    col2 = std::min(col2, kScreenCols);
    buffer = ScreenBlock{};
    if (row2 < row1 || col2 < col1) return;
    buffer.rows = row2 - row1 + 1;
    buffer.cols = col2 - col1 + 1;
    buffer.cells.reserve(static_cast<std::size_t>(buffer.rows * buffer.cols));
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c) buffer.cells.push_back(ui.screen.get(r, c));
}

void restore_screen_block(Ui& ui, int row, int col, const ScreenBlock& buffer) {
    // A buffer that does not hold rows x cols cells is not a saved block.
    if (buffer.rows <= 0 || buffer.cols <= 0 ||
        buffer.cells.size() != static_cast<std::size_t>(buffer.rows * buffer.cols))
        return;
    std::size_t i = 0;
    for (int r = 0; r < buffer.rows; ++r)
        for (int c = 0; c < buffer.cols; ++c) ui.screen.set(row + r, col + c, buffer.cells[i++]);
}

void screen_box(Ui& ui, int row1, int col1, int row2, int col2, int fore, int back,
                std::string_view border, bool fill) {
    if (row2 < row1 || col2 < col1) return;
    // Missing characters of a short border string draw as blanks.
    auto glyph = [&](std::size_t i) {
        return static_cast<uint8_t>(i < border.size() ? border[i] : ' ');
    };
    auto put = [&](int r, int c, std::size_t i) {
        ui.screen.set(
            r, c, Cell{glyph(i), static_cast<uint8_t>(fore & 15), static_cast<uint8_t>(back & 7)});
    };
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            int v = r == row1 ? 0 : r == row2 ? 2 : 1;  // top, middle, bottom
            int h = c == col1 ? 0 : c == col2 ? 2 : 1;  // left, middle, right
            std::size_t i = static_cast<std::size_t>(v * 3 + h);
            if (i == 4 && !fill) continue;
            put(r, c, i);
        }
    }
}

void mouse_show(Ui& ui) {
    ui.mouse_visible = true;
}
void mouse_hide(Ui& ui) {
    ui.mouse_visible = false;
}

}  // namespace wq
