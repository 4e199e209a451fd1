/*
 * Asks the questions that come before a report's output and readies the scratch file that its
 * passes work on. The dialogs turn alert-box button numbers into answers, while the file step
 * hands failures back as text for the caller to show.
 */
#include "reports/report_common.h"

#include <filesystem>
#include <optional>

#include "platform/platform.h"
#include "reports/vicinity.h"
#include "ui/toolkit.h"
#include "util/text.h"

namespace wq {

OutputChoice output_choice_dialog(Shared& sh, int row, int col) {
    const int button = alert_box(
        sh.ui(), 3, "  Should the output be directed to the |            SCREEN or PRINTER?", row,
        col, row + 3, col + 40, "Screen", "Printer", "Exit");
    switch (button) {
        case 1:
            return OutputChoice::screen;
        case 2:
            return OutputChoice::printer;
        case 3:
            return OutputChoice::exit;
        // Any result other than the three buttons counts as leaving the box, so callers need no
        // further case.
        default:
            return OutputChoice::escaped;
    }
}

bool paper_prompt(Shared& sh) {
    return alert_box(sh.ui(), 4, " | Adjust paper to top of form and make printer ready.", 10, 14,
                     14, 66, "OK", "Cancel", "") == 1;
}

std::string scratch_file_name(const SettingsRecord& s) {
    // No separator is added: a data drive of "C:" gives "C:QZ50RELA.DAT".
    return trimmed(s.data_drive) + kScratchFileName;
}

bool prepare_scratch_file(Shared& sh, std::string& error) {
    // Closing first means that even the early return below leaves no earlier scratch file open.
    sh.scratch.close();
    const std::string name = scratch_file_name(sh.settings);
    // Only the directory is taken from the name: a file called QZ50RELA.DAT
    // there, or a link of that name, is nobody's scratch file any more and
    // stays as it is.
    const std::optional<std::filesystem::path> where = resolve_file(name);
    if (!where) {
        error = "The scratch file " + name + " cannot be made: the data drive is not mapped";
        return false;
    }
    std::string why;
    if (!sh.scratch.open_unnamed(where->parent_path(), kVicinityRecordSize, false, why)) {
        // An empty reason gets a general wording, so the message never ends at the colon.
        error = "The scratch file " + name +
                " cannot be made: " + (why.empty() ? std::string("the drive refuses it") : why);
        sh.scratch.close();
        return false;
    }
    return true;
}

}  // namespace wq
