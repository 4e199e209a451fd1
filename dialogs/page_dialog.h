#pragma once
// The page selection dialog of the commands that work on one page (Edit,
// Delete, the vicinity report); the number it reads goes through
// dialogs/page_number.h.
#include "dialogs/shared.h"

namespace wq {

// The "SELECT RECORD" dialog. Expects sh.control to hold record 1 of the
// current book. Sets sh.settings.dialog_status to page_choice::chosen and
// `record` to the record number of the chosen page (2 .. record_count), or
// dialog_status to page_choice::given_up (settings/dialog_status.h).
void page_selection_dialog(Shared& sh, int& record);
// How many digits a page-number field takes in a book of `pages` pages: as
// many as its last page has, and never fewer than four.
int page_field_digits(int pages);

}  // namespace wq
