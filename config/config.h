#pragma once
// The Config menu's dialogs: the printer port, the data drive, the current
// book (choosing one or making another) and the user's particulars. The
// colour, monochrome and expert switches are the start-up's own
// (app/app.h), since the program applies them when it starts.
#include <string_view>

#include "dialogs/shared.h"

namespace wq {

// Config "Ptr Port  ", "Data Drive", "User Info ".
void printer_port_dialog(Shared& sh);
void data_drive_dialog(Shared& sh);
void personalization_dialog(Shared& sh);

// Config "Data File ": choose the current book or make another. A choice
// enables the book commands of the menu bar again.
void book_selection_dialog(Shared& sh);

// The number of files the directory search returns for `pattern`
// ("C:QZ50BOOK.*").
int count_matching_files(std::string_view pattern);

}  // namespace wq
