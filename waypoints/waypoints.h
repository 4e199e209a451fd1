#pragma once
// The Run menu's page commands: adding, editing and deleting pages.
#include "dialogs/shared.h"

namespace wq {

// Run 2 (F2), Run 1 (F1), Run 3 (F3).
void add_waypoints(Shared& sh);
void edit_waypoints(Shared& sh);
void delete_waypoint(Shared& sh);

// The "Add Data Record" dialog: fills sh.waypoint from the user's entry.
// sh.settings.dialog_status (settings/dialog_status.h): entry_mode::ask on
// entry asks for the entry mode; on return entry_mode::loran or lat_lon when
// a page was entered, entry_mode::left when the user left.
void add_waypoint_dialog(Shared& sh);

// The "Edit Data " dialog on sh.waypoint and sh.note. Ends with
// sh.settings.dialog_status one of edit_end (settings/dialog_status.h):
// saved (SAVE: the fields are in the buffers; a first non-empty note has
// been given its record), next, previous, search or left.
void edit_waypoint_dialog(Shared& sh);

}  // namespace wq
