// The page selection dialog ("SELECT RECORD") shared by the commands that
// work on one page: Edit, Delete and the vicinity report.
#include "dialogs/page_dialog.h"

#include <algorithm>

#include "dialogs/dialog_window.h"
#include "dialogs/page_number.h"
#include "dialogs/status_row.h"
#include "settings/dialog_status.h"
#include "ui/field_dialog.h"
#include "ui/toolkit.h"

namespace wq {

namespace {

constexpr int kSelectionPageCol = 76;

// The frame, the empty field and "OK" of the page selection window. The
// field takes as many digits as the book's last page has (at least four), so
// that every page can be chosen by number: a four-character field in a book
// of 12,000 pages would cut 11000 to 1100 without a word. One column more
// than the digits is shown, for the cursor after the last one.
void open_page_field(Shared& sh, int pages) {
    Ui& ui = sh.ui();
    const int digits = page_field_digits(pages);
    window_frame(ui, 4, 20, 6, 28);
    edit_field_open(ui, 1, "", 5, 22, sh.colours.edit_fore, sh.colours.edit_back, digits + 1,
                    digits);
    window_hline(ui, 7);
    open_push_button(sh, 1, 2, "OK", 8, 21);
}

}  // namespace

int page_field_digits(int pages) {
    int digits = 1;
    for (int n = pages; n >= 10; n /= 10) ++digits;
    return std::max(4, digits);
}

void page_selection_dialog(Shared& sh, int& record) {
    Ui& ui = sh.ui();
    SettingsRecord& st = sh.settings;
    const int pages = std::max(0, sh.control.record_count - 1);

    open_dialog_window(sh, 1, 8, 18, 15, 62, true, "");
    window_locate(ui, 1, 1);
    window_print(ui, 4, "SELECT RECORD");
    window_print(ui, 3, "Enter the page number of the desired record.");
    window_print(ui, 3,
                 "   This number must be between 1 and " + (" " + std::to_string(pages)) + ".");
    open_page_field(sh, pages);

    // The focus: the page field (place 1) or the OK button (place 2).
    FocusRing focus(2);
    for (;;) {
        const PromptKey key = prompt_key(ui, focus, false);
        if (key == PromptKey::leave) {
            window_close(ui, 1);
            st.dialog_status = page_choice::given_up;
            return;
        }
        if (key != PromptKey::take) continue;

        const int n = typed_page_record(edit_field_text(ui, 1), PageEntry::field);
        st.dialog_status = page_choice::chosen;
        record = n;
        if (page_check(n, sh.control) == PageCheck::in_book) break;

        int answer =
            alert_box(ui, 3, "<--<<< Invalid Record Number", 12, 46, 14, 74, "Re-Try", "Exit", "");
        if (answer == 1) {
            open_page_field(sh, pages);
            focus.focus(1);
            continue;
        }
        st.dialog_status = page_choice::given_up;
        break;
    }
    status_show_page(sh, record - 1, kSelectionPageCol);
    window_close(ui, 1);
}

}  // namespace wq
