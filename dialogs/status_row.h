#pragma once
// The status fields on screen row 1 (the menu bar row), in the menu colours:
// triplet at column 55, printer port at 63, data drive at 69, book suffix at
// 72, the page number on screen at 75 (76 in the page selection dialog).
#include <string>

#include "dialogs/shared.h"

namespace wq {

constexpr int kStatusTripletCol = 55;
constexpr int kStatusPrinterCol = 63;
constexpr int kStatusDriveCol = 69;
constexpr int kStatusSuffixCol = 72;
constexpr int kStatusPageCol = 75;

// A number as this row shows it: a blank (or the minus sign), the digits and
// a trailing blank: 12 -> " 12 ", -3 -> "-3 ".
std::string status_number_text(int value);

void status_show_triplet(Shared& sh);  // chain_gri + secondary1 + secondary2
void status_show_gri(Shared& sh);      // the chain dialog shows the GRI alone
void status_show_printer(Shared& sh);
void status_show_drive(Shared& sh);
void status_show_suffix(Shared& sh);
void status_show_all(Shared& sh);  // the four fields of start-up
void status_show_page(Shared& sh, int page, int col = kStatusPageCol);
void status_clear_page(Shared& sh);  // blanks from column 75 to the edge
// Any text at a column of row 1 in the menu colours.
void status_write(Shared& sh, int col, const std::string& text);

}  // namespace wq
