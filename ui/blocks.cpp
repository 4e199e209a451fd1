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
    // Missing characters of a short border string draw as blanks.
    auto glyph = [&](std::size_t i) {
        return static_cast<uint8_t>(i < border.size() ? border[i] : ' ');
    };
    const BoxGlyphs g{glyph(0), glyph(1), glyph(2), glyph(3), glyph(4),
                      glyph(5), glyph(6), glyph(7), glyph(8)};
    ui.screen.box(Rect{row1, col1, row2, col2}, g, fore, back, fill);
}

void mouse_show(Ui& ui) {
    ui.mouse_visible = true;
}
void mouse_hide(Ui& ui) {
    ui.mouse_visible = false;
}

}  // namespace wq
