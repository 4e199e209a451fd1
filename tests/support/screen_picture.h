#pragma once
// A part of the virtual screen as text a reviewer reads: rows row1..row2,
// columns col1..col2, a line a row, the PC character set as UTF-8 (the
// frames' lines as they are drawn). A dialog's window is compared against
// its picture in tests/golden/ (NAME.screen) in place of checks cell by
// cell.
#include <string>

#include "ui/screen.h"
#include "util/cp437.h"

namespace wq::test {

inline std::string screen_picture(const Screen& screen, int row1, int col1, int row2, int col2) {
    std::string out;
    for (int r = row1; r <= row2; ++r) {
        out += cp437_to_utf8(screen.text(r, col1, col2 - col1 + 1));
        if (r < row2) out.push_back('\n');
    }
    return out;
}

}  // namespace wq::test
