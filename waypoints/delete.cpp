// Run 3 (F3): deleting a page.
#include <algorithm>
#include <cmath>

#include "book/book.h"
#include "dialogs/book_dialogs.h"
#include "dialogs/explanations.h"
#include "dialogs/page_dialog.h"
#include "dialogs/status_row.h"
#include "settings/dialog_status.h"
#include "ui/field_dialog.h"
#include "ui/toolkit.h"
#include "util/number.h"
#include "waypoints/waypoints.h"

namespace wq {

void delete_waypoint(Shared& sh) {
    SettingsRecord& st = sh.settings;
    if (!open_current_book(sh, BookAccess::write, true)) return;
    if (!explain_command(sh, Explanation::delete_page)) {
        sh.book_file.close();
        return;
    }
    if (sh.control.record_count < 2) {
        alert_box(sh.ui(), 4, "There are no waypoints in this book to delete!", 11, 15, 13, 65,
                  "OK", "", "");
        sh.close_all_files();
        return;
    }
    int p = 0;
    page_selection_dialog(sh, p);
    if (st.dialog_status != page_choice::chosen) {
        sh.close_all_files();
        return;
    }

    // The book is written anew with the page gone and put in the old one's
    // place in one rename (delete_page): stopped at any moment, by a kill or
    // a power cut, the book is whole as it was or whole as it is after.
    std::string why;
    if (!delete_page(sh.book_file, p - 1, why)) {
        write_failure_box(sh, current_book_name(sh), why.empty() ? "the write failed" : why,
                          "The page was not deleted; the book is as it was.");
        sh.close_all_files();
        return;
    }
    sh.control.record_count = sh.book_file.control.record_count;
    sh.book_file.close();
    alert_box(sh.ui(), 4, "Record Deleted!", 11, 30, 13, 50, "OK", "", "");
}

}  // namespace wq
