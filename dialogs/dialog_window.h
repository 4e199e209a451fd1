#pragma once
// The windows of the commands' dialogs in the colours of the scheme, their
// buttons, and text printed into them.
#include <string_view>

#include "dialogs/shared.h"

namespace wq {

// A dialog window in the colours of the scheme, fixed in place, with a
// single-line border (window_open with the scheme's five colours).
void open_dialog_window(Shared& sh, int handle, int row1, int col1, int row2, int col2, bool modal,
                        std::string_view title);
// A push button ("< title >") or check box ("[ ] title") as wide as its
// title, at `row`, `col` of the current window.
void open_push_button(Shared& sh, int handle, int state, std::string_view title, int row, int col);
void open_check_box(Shared& sh, int handle, int state, std::string_view title, int row, int col);

// Prints `text` at `row`, `col` of the current window, going on over the
// following rows when it is longer than the window is wide.
void print_at(Shared& sh, int row, int col, std::string_view text);

}  // namespace wq
