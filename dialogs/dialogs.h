#pragma once
// The settings dialogs and the prompts shared by several commands.
#include <string>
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

// Asks for the magnetic correction; stores it in hundredths of a degree in
// sh.settings.magnetic_correction.
void magnetic_correction_prompt(Shared& sh);
// Asks for a file name; returns it in capitals in `name`, which Escape
// leaves as it was (callers that need to know set it to "" first).
void file_name_prompt(Shared& sh, std::string& name);

}  // namespace wq
