#pragma once
// The book commands: choosing and creating books, adding, editing, deleting
// pages, and the page selection they share.
#include "book/shared.h"

namespace wq {

// Config "Data File ": choose the current book or make another. A choice
// enables the book commands of the menu bar again.
void book_selection_dialog(Shared& sh);
// Run 2 (F2), Run 1 (F1), Run 3 (F3).
void add_waypoints(Shared& sh);
void edit_waypoints(Shared& sh);
void delete_waypoint(Shared& sh);

}  // namespace wq
