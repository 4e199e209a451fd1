// Config "Ptr Port  " and "Data Drive": where printed output goes and on
// which drive the books are looked for.
#include <algorithm>
#include <string>

#include "config/config.h"
#include "dialogs/dialog_window.h"
#include "dialogs/status_row.h"
#include "platform/platform.h"
#include "ui/list_model.h"
#include "ui/toolkit.h"

namespace wq {

namespace {

constexpr const char* kPortNames[] = {"LPT1:", "LPT2:", "LPT3:"};

// The drive window has interior rows 6 to n + 7; row 24 is the lowest a
// window may reach, so at most 17 drive lines (A to Q) are shown at once.
// With more drives mapped the list scrolls to keep the selection in view.
constexpr int kMaxDriveLines = 17;

// Window handle and buttons of the drive list.
constexpr int kDriveWindow = 1;
constexpr int kDriveOk = 1;
constexpr int kDriveScroll = 3;
constexpr int kDriveList = 4;

// The keys of the drive list.
constexpr EventMove kDriveListKeys[] = {
    {kEvTab, Move::next},     {kEvDown, Move::next},  {kEvShiftTab, Move::previous},
    {kEvUp, Move::previous},  {kEvHome, Move::first}, {kEvPgUp, Move::first},
    {kEvEnd, Move::last},     {kEvPgDn, Move::last},  {kEvEnter, Move::accept},
    {kEvEscape, Move::leave},
};

}  // namespace

void printer_port_dialog(Shared& sh) {
    const int chosen = alert_box(sh.ui(), 4,
                                 "PRINTER PORT SELECTION|"
                                 "Select the parallel port to which|"
                                 "your printer is attached.",
                                 12, 20, 16, 60, kPortNames[0], kPortNames[1], kPortNames[2]);
    if (chosen < 1 || chosen > 3) return;
    sh.settings.printer_port_number = static_cast<int16_t>(chosen);
    set_text(sh.settings.printer_port, kPortNames[chosen - 1]);
    status_show_printer(sh);
}

void data_drive_dialog(Shared& sh) {
    Ui& ui = sh.ui();
    const ColourScheme& c = sh.colours;

    // Drives A through the highest one in use are offered, also those below
    // the current drive that do not exist: the list is the alphabet's start.
    const int n = std::clamp(highest_drive_letter() - 'A' + 1, 1, 26);
    const int lines = std::min(n, kMaxDriveLines);

    open_dialog_window(sh, kDriveWindow, 6, 33, lines + 7, 46, true, "Select One");
    window_hline(ui, lines + 1);
    open_push_button(sh, kDriveOk, 2, "OK", lines + 2, 5);
    button_open(ui, kDriveScroll, 1, "", 0, 15, lines + 1, 15, kScrollBar);
    button_open(ui, kDriveList, 1, "", 1, 2, lines, 13, kClickArea);

    // A stored code outside the list (a drive no longer mapped, or a file
    // that never held a choice) starts on the last drive offered, so that
    // "OK" can never store a drive letter that is not in the list.
    int start = sh.settings.drive_letter_code - 64;
    if (start < 1 || start > n) start = n;
    ListView list(n, lines, start);

    for (;;) {
        for (int i = 1; i <= lines; ++i) {
            const int drive = list.entry_at_row(i);
            window_locate(ui, i, 4);
            if (drive == list.selected())
                window_text_colour(ui, c.window_highlight, c.window_back);
            else
                window_text_colour(ui, c.window_fore, c.window_back);
            window_print(ui, 1, std::string("Drive ") + static_cast<char>('A' + drive - 1) + ":");
        }
        window_text_colour(ui, c.window_text_fore, c.window_text_back);

        window_do(ui, 0, 0);
        const int event = dialog_event(ui, 0);
        Move move = move_of(kDriveListKeys, event);
        if (event == kEvButton) {
            switch (dialog_event(ui, 1)) {
                case kDriveOk:
                    move = Move::accept;
                    break;
                case kDriveScroll:
                    if (dialog_event(ui, 19) == -1) move = Move::previous;
                    if (dialog_event(ui, 19) == -2) move = Move::next;
                    break;
                case kDriveList:
                    if (int drive = list.entry_at_row(dialog_event(ui, 17))) list.select(drive);
                    break;
                default:
                    break;
            }
        }
        if (move == Move::accept) break;
        if (move == Move::leave) {
            window_close(ui, kDriveWindow);
            return;
        }
        list.apply(move);
    }

    window_close(ui, kDriveWindow);
    const int s = list.selected();
    sh.settings.drive_letter_code = static_cast<int16_t>(64 + s);
    const char drive[3] = {static_cast<char>('A' + s - 1), ':', '\0'};
    set_text(sh.settings.data_drive, drive);
    status_show_drive(sh);
}

}  // namespace wq
