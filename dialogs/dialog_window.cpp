/*
 * Thin wrappers that spare the dialogs the toolkit's long argument lists: they fill in the
 * scheme's colours from sh and work out a button's last column from its title.
 */
#include "dialogs/dialog_window.h"

#include "ui/toolkit.h"

namespace wq {

void open_dialog_window(Shared& sh, int handle, int row1, int col1, int row2, int col2, bool modal,
                        std::string_view title) {
    const ColourScheme& c = sh.colours;
    window_open(sh.ui(), handle, row1, col1, row2, col2, c.window_text_fore, c.window_text_back,
                c.window_fore, c.window_back, c.window_highlight, false, false, false, modal, 1,
                title);
}

void open_push_button(Shared& sh, int handle, int state, std::string_view title, int row, int col) {
    // "< " title " >"
    int width = static_cast<int>(title.size()) + 4;
    // The last column is inclusive, hence the minus one: "Save" at column 16 is 8 wide and ends at
    // column 23.
    button_open(sh.ui(), handle, state, title, row, col, row, col + width - 1, kPushButton);
}

void open_check_box(Shared& sh, int handle, int state, std::string_view title, int row, int col) {
    // "[ ] " title
    int width = static_cast<int>(title.size()) + 4;
    button_open(sh.ui(), handle, state, title, row, col, row, col + width - 1, kCheckBox);
}

void print_at(Shared& sh, int row, int col, std::string_view text) {
    // The position must be set first, since window_print is given none of its own.
    window_locate(sh.ui(), row, col);
    window_print(sh.ui(), 2, text);
}

}  // namespace wq
