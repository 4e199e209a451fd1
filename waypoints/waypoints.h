#pragma once
// The Run menu's page commands: adding, editing and deleting pages, and
// the page selection they share with the vicinity report.
#include "dialogs/shared.h"

namespace wq {

// Run 2 (F2), Run 1 (F1), Run 3 (F3).
void add_waypoints(Shared& sh);
void edit_waypoints(Shared& sh);
void delete_waypoint(Shared& sh);

// The "SELECT RECORD" dialog. Expects sh.control to hold record 1 of the
// current book. Sets sh.settings.dialog_status to 0 and `record` to the
// record number of the chosen page (2 .. record_count), or dialog_status to
// 4 when the user gave up.
void page_selection_dialog(Shared& sh, int& record);
// How many digits a page-number field takes in a book of `pages` pages: as
// many as its last page has, and never fewer than four.
int page_field_digits(int pages);

// The "Add Data Record" dialog: fills sh.waypoint from the user's entry.
// sh.settings.dialog_status: 4 on entry asks for the entry mode; on return 1
// (LORAN) or 2 (LAT/LON) when a page was entered, 99 when the user left.
void add_waypoint_dialog(Shared& sh);

// The "Edit Data " dialog on sh.waypoint and sh.note. Ends with
// sh.settings.dialog_status 0 (SAVE: the fields are in the buffers; a first
// non-empty note has been given its record), 4 Next, 8 Prev, 12 Search or
// 99 left.
void edit_waypoint_dialog(Shared& sh);

}  // namespace wq
