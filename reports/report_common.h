#pragma once
// What every report shares: the frame of its boxes, the choice of screen or
// printer, the paper prompt and the scratch file of the vicinity passes.
#include <string>
#include <string_view>

#include "dialogs/shared.h"

namespace wq {

// The double-line frame of the reports' boxes in the PC character set:
// corners, sides and fill, as screen_box takes them.
inline constexpr std::string_view kDoubleFrame = "\xc9\xcd\xbb\xba \xba\xc8\xcd\xbc";

// The answer to the output choice.
enum class OutputChoice { screen, printer, exit, escaped };

// "SCREEN or PRINTER?" with its interior at (row, col) .. (row + 3, col + 40).
OutputChoice output_choice_dialog(Shared& sh, int row, int col);
// "Adjust paper to top of form and make printer ready.": true for OK, false
// for Cancel (Escape too).
bool paper_prompt(Shared& sh);

// The scratch file of the vicinity report and the float plan, as messages
// name it: the data drive followed by QZ50RELA.DAT.
std::string scratch_file_name(const SettingsRecord& s);
// Opens a fresh scratch file into sh.scratch (130-byte records): a file
// without a name in the data drive's directory, private to this process, so
// that neither a link planted under the name nor a second program running a
// report in the same directory can reach it, and nothing is left behind
// when the program is killed. False with the reason when it cannot be made.
bool prepare_scratch_file(Shared& sh, std::string& error);

}  // namespace wq
