#pragma once
// The virtual screen: 25 rows x 80 columns of cells, each a PC character set
// (code page 437) code with a foreground (0-15) and background (0-7) colour.
// Every drawing operation writes cells here; only a backend turns the cells
// into terminal output. Rows and columns count from 1.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace wq {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

struct Cell {
    uint8_t ch = ' ';
    uint8_t fore = 7;
    uint8_t back = 0;
    bool operator==(const Cell&) const = default;
};

// A cell in any colours the callers pass: the text screen has 16 foreground
// and 8 background colours, so the higher bits (blink, bright background)
// are dropped here and nowhere else.
constexpr Cell make_cell(uint8_t ch, int fore, int back) {
    return Cell{ch, static_cast<uint8_t>(fore & 15), static_cast<uint8_t>(back & 7)};
}

// The nine characters of a box in reading order: the corners and sides of
// its frame and the fill of its interior.
struct BoxGlyphs {
    uint8_t top_left, top, top_right, left, fill, right, bottom_left, bottom, bottom_right;
};
// The single-line and double-line frames of the PC character set.
constexpr BoxGlyphs kSingleBox{218, 196, 191, 179, ' ', 179, 192, 196, 217};
constexpr BoxGlyphs kDoubleBox{201, 205, 187, 186, ' ', 186, 200, 205, 188};

// Rows top..bottom, columns left..right.
struct Rect {
    int top = 1, left = 1, bottom = 0, right = 0;
    bool contains(int row, int col) const {
        return row >= top && row <= bottom && col >= left && col <= right;
    }
};

class Screen {
  public:
    Screen() { clear(7, 0); }

    static bool inside(int row, int col) {
        return row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols;
    }
    // Cells outside the screen are ignored on write and read as a blank.
    Cell get(int row, int col) const { return inside(row, col) ? cells_[idx(row, col)] : Cell{}; }
    void set(int row, int col, Cell c) {
        if (inside(row, col)) cells_[idx(row, col)] = c;
    }
    // Writes the bytes of `text` from (row, col) on, cut at the right edge.
    void put(int row, int col, std::string_view text, int fore, int back);
    void fill(int row1, int col1, int row2, int col2, uint8_t ch, int fore, int back);
    void clear(int fore, int back) { fill(1, 1, kScreenRows, kScreenCols, ' ', fore, back); }
    // A box on rows top..bottom and columns left..right, its interior filled
    // too when `fill_interior`; cells outside `clip` are left as they are. A
    // box one row high shows the bottom glyphs, one column wide the right.
    void box(const Rect& box, const BoxGlyphs& g, int fore, int back, bool fill_interior,
             const Rect& clip = Rect{1, 1, kScreenRows, kScreenCols});

    // Reading for tests and for the backends.
    std::string text(int row, int col, int length) const;  // raw CP437 bytes
    std::string row_text(int row) const { return text(row, 1, kScreenCols); }
    int fore(int row, int col) const { return get(row, col).fore; }
    int back(int row, int col) const { return get(row, col).back; }
    // 25 lines of 80 bytes joined by '\n'.
    std::string dump() const;
    // The same rows, each line with trailing blanks removed.
    std::string dump_trimmed() const;
    // One line per row of "fb" hex digit pairs (foreground, background) per cell.
    std::string colour_dump() const;

    bool operator==(const Screen&) const = default;

  private:
    static std::size_t idx(int row, int col) {
        return static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1));
    }
    std::array<Cell, kScreenRows * kScreenCols> cells_{};
};

}  // namespace wq
