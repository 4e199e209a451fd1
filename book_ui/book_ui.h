#pragma once
// The book commands: choosing and creating books, adding, editing, deleting
// pages, and the page selection they share.
#include <string_view>

#include "dialogs/shared.h"

namespace wq {

// Config "Data File ": choose the current book or make another. A choice
// enables the book commands of the menu bar again.
void book_selection_dialog(Shared& sh);
// Run 2 (F2), Run 1 (F1), Run 3 (F3).
void add_waypoints(Shared& sh);
void edit_waypoints(Shared& sh);
void delete_waypoint(Shared& sh);

// The chain and pair dialogs of book creation (also used by the conversion
// of old books): set chain_gri, chain_name, chain_index, secondary1 and
// secondary2 of sh.settings; Escape at a step keeps the previous values.
void chain_selection(Shared& sh);

// The number of files the directory search returns for `pattern`
// ("C:QZ50BOOK.*").
int count_matching_files(std::string_view pattern);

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
