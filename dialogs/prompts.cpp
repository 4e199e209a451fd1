// The two one-value prompts: the magnetic correction of a new book and the
// name of a file to read.
#include "dialogs/prompts.h"

#include <cmath>

#include "dialogs/dialog_window.h"
#include "ui/toolkit.h"
#include "util/fixed_text.h"
#include "util/number.h"

namespace wq {

namespace {

void open_prompt_window(Shared& sh, int col1, int col2) {
    open_dialog_window(sh, 1, 8, col1, 17, col2, false, "");
}

// Runs window_do on field 1 until Enter or a button (true) or Escape (false).
bool wait_for_entry(Ui& ui) {
    for (;;) {
        window_do(ui, 0, 1);
        int event = dialog_event(ui, 0);
        if (event == kEvEnter || event == kEvButton) return true;
        if (event == kEvEscape) return false;
    }
}

}  // namespace

void magnetic_correction_prompt(Shared& sh) {
    Ui& ui = sh.ui();
    open_prompt_window(sh, 15, 65);
    window_locate(ui, 1, 2);
    window_print(ui, 4, "REQUEST FOR MAGNETIC CORRECTION");
    window_print(ui, 3,
                 "   Enter the signed correction factor in degrees to convert "
                 "the TRUE headings given using this data file to MAGNETIC headings.");
    window_print(ui, 3, "   If you want TRUE headings given, make the cor-  rection factor ZERO.");
    window_print(ui, 3,
                 "   Area correction factors are published on the compass rose of most "
                 "nautical charts.");
    window_print(ui, 3, "  Enter as degrees and decimal degrees.(DD.dd)");
    const ColourScheme& c = sh.colours;
    edit_field_open(ui, 1, "", 10, 23, c.edit_fore, c.edit_back, 6, 5);

    for (;;) {
        if (!wait_for_entry(ui)) {
            window_close(ui, 1);
            return;
        }
        // Hundredths of a degree, the next whole number below (towards minus
        // infinity), in the 16-bit field. Five characters reach beyond it
        // ("99999"): such a value is refused and the field stays for another
        // try rather than being stored wrapped around.
        double hundredths = std::floor(read_number(edit_field_text(ui, 1)) * 100.0);
        if (hundredths >= -32768.0 && hundredths <= 32767.0) {
            sh.settings.magnetic_correction = static_cast<int16_t>(hundredths);
            window_close(ui, 1);
            return;
        }
        alert_box(ui, 4,
                  "The correction does not fit.|Enter a value from -327.68 to 327.67 degrees.", 20,
                  15, 23, 65, "OK", "", "");
    }
}

void file_name_prompt(Shared& sh, std::string& name) {
    Ui& ui = sh.ui();
    open_prompt_window(sh, 13, 67);
    window_locate(ui, 1, 1);
    window_print(ui, 4, "REQUEST FOR FILENAME");
    window_print(ui, 3, " Enter the filename and extension of the file desired.");
    window_locate(ui, 4, 2);
    window_print(ui, 3, "  Include optional drive and path information if the");
    window_print(ui, 3, "file is not on the current drive and directory.");
    window_locate(ui, 7, 18);
    window_print(ui, 3, "[drive][path]filename");
    const ColourScheme& c = sh.colours;
    edit_field_open(ui, 1, "", 9, 18, c.edit_fore, c.edit_back, 21, 50);

    if (wait_for_entry(ui)) {
        name = upper_ascii(edit_field_text(ui, 1));
    }
    window_close(ui, 1);
}

}  // namespace wq
