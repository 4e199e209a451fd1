/*
 * Turns text, rectangles and frames into cells, and cells back into strings. The writers store
 * through set, which drops positions off the screen, so none of them checks the screen edges
 * itself. The readers go through get, which answers with a blank there.
 */
#include "ui/screen.h"

#include "util/text.h"

namespace wq {

void Screen::put(int row, int col, std::string_view text, int fore, int back) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        set(row, col + static_cast<int>(i), make_cell(static_cast<uint8_t>(text[i]), fore, back));
    }
}

void Screen::fill(int row1, int col1, int row2, int col2, uint8_t ch, int fore, int back) {
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c) set(r, c, make_cell(ch, fore, back));
}

void Screen::box(const Rect& b, const BoxGlyphs& g, int fore, int back, bool fill_interior,
                 const Rect& clip) {
    // The reading order makes v * 3 + h the index: the right side of a middle row is 1 * 3 + 2 =
    // 5, g.right.
    const uint8_t glyphs[9] = {g.top_left, g.top,         g.top_right, g.left,        g.fill,
                               g.right,    g.bottom_left, g.bottom,    g.bottom_right};
    auto put = [&](int r, int c, int v, int h) {
        if (clip.contains(r, c)) set(r, c, make_cell(glyphs[v * 3 + h], fore, back));
    };
    for (int r = b.top; r <= b.bottom; ++r) {
        // The bottom is tested before the top, so with both on row 5 that row gets v = 2.
        const int v = r == b.bottom ? 2 : r == b.top ? 0 : 1;  // top, middle, bottom
        if (v == 1 && !fill_interior) {
            // Only the sides; a box one column wide shows its right glyph.
            put(r, b.left, v, 0);
            // Written after the left side, so it wins when both fall on one column.
            put(r, b.right, v, 2);
            continue;
        }
        for (int c = b.left; c <= b.right; ++c)
            put(r, c, v, c == b.right ? 2 : c == b.left ? 0 : 1);  // left, middle, right
    }
}

std::string Screen::text(int row, int col, int length) const {
    std::string s;
    // Past the right edge blanks fill up the count; a length of 0 or less gives an empty string.
    for (int i = 0; i < length; ++i) s.push_back(static_cast<char>(get(row, col + i).ch));
    return s;
}

std::string Screen::dump() const {
    std::string s;
    for (int r = 1; r <= kScreenRows; ++r) {
        s += row_text(r);
        if (r < kScreenRows) s += '\n';
    }
    return s;
}

std::string Screen::dump_trimmed() const {
    std::string s;
    for (int r = 1; r <= kScreenRows; ++r) {
        s += trim_right(row_text(r), kSpaces);
        if (r < kScreenRows) s += '\n';
    }
    return s;
}

std::string Screen::colour_dump() const {
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenCols; ++c) {
            Cell cell = get(r, c);
            // set stores a Cell unmasked, so the masks keep the index within the digits; 14 on 1
            // gives "e1".
            s += hex[cell.fore & 15];
            s += hex[cell.back & 7];
        }
        if (r < kScreenRows) s += '\n';
    }
    return s;
}

}  // namespace wq
