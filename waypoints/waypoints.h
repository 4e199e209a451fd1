#pragma once
// The Run menu's page commands: adding, editing and deleting pages.
#include "dialogs/shared.h"

namespace wq {

// Run 2 (F2), Run 1 (F1), Run 3 (F3).
void add_waypoints(Shared& sh);
void edit_waypoints(Shared& sh);
void delete_waypoint(Shared& sh);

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
