#include "dialogs/status_row.h"

#include "ui/toolkit.h"

namespace wq {

std::string status_number_text(int value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    return (value < 0 ? "-" : " ") + digits + " ";
}

void status_write(Shared& sh, int col, const std::string& text) {
    screen_print(sh.ui(), 1, col, text, sh.colours.menu_fore, sh.colours.menu_back);
}

void status_show_triplet(Shared& sh) {
    status_write(sh, kStatusTripletCol, triplet_code(sh.settings));
}
void status_show_gri(Shared& sh) {
    status_write(sh, kStatusTripletCol, text_of(sh.settings.chain_gri));
}
void status_show_printer(Shared& sh) {
    status_write(sh, kStatusPrinterCol, text_of(sh.settings.printer_port));
}
void status_show_drive(Shared& sh) {
    status_write(sh, kStatusDriveCol, text_of(sh.settings.data_drive));
}
void status_show_suffix(Shared& sh) {
    status_write(sh, kStatusSuffixCol, text_of(sh.settings.book_suffix));
}

void status_show_all(Shared& sh) {
    status_show_triplet(sh);
    status_show_printer(sh);
    status_show_drive(sh);
    status_show_suffix(sh);
}

void status_show_page(Shared& sh, int page, int col) {
    status_write(sh, col, status_number_text(page));
}

// Five blanks at column 75 clear a page number written there; the page
// selection dialog writes its number one column further right, so a
// five-digit page would leave its last digit at column 80: clear to the edge.
void status_clear_page(Shared& sh) {
    status_write(sh, kStatusPageCol, "      ");
}

}  // namespace wq
