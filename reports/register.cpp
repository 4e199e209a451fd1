// The waypoint register command: its dialogs, the progress box and the two
// ways out, the browse display and the printer.
#include "reports/register.h"

#include <chrono>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/book_file.h"
#include "dialogs/book_dialogs.h"
#include "dialogs/dialog_window.h"
#include "dialogs/explanations.h"
#include "reports/browse.h"
#include "reports/deliver.h"
#include "reports/report_common.h"
#include "reports/vicinity_report.h"
#include "ui/list_model.h"
#include "ui/toolkit.h"
#include "util/fixed_text.h"

namespace wq {

namespace {

constexpr int kSortWindow = 1;
constexpr int kOkButton = 1;
constexpr int kChoiceArea = 4;

// A number as the progress lines write it: a blank before and after.
std::string spaced(int n) {
    return " " + std::to_string(n) + " ";
}

// The keys of the sort choices, a list that stops at its ends.
constexpr EventMove kSortKeys[] = {
    {kEvTab, Move::next},    {kEvDown, Move::next},  {kEvShiftTab, Move::previous},
    {kEvUp, Move::previous}, {kEvHome, Move::first}, {kEvPgUp, Move::first},
    {kEvEnd, Move::last},    {kEvPgDn, Move::last},
};

// The SORT SEQUENCE SELECTION window. False when it was left with Escape.
bool sort_choice_dialog(Shared& sh, RegisterOrder& order) {
    Ui& ui = sh.ui();
    const ColourScheme& c = sh.colours;
    open_dialog_window(sh, kSortWindow, 6, 23, 13, 56, true, "");
    window_locate(ui, 1, 1);
    window_print(ui, 4, "SORT SEQUENCE SELECTION");
    window_hline(ui, 2);
    window_hline(ui, 7);
    open_push_button(sh, kOkButton, 2, "OK", 8, 15);
    button_open(ui, kChoiceArea, 1, "", 3, 2, 7, 30, kClickArea);
    const char* choices[] = {"1. Sort by waypoint name.    ", "2. Sort by Time Delay #1.    ",
                             "3. Sort by Loran unit memory.", "4. Sort by page number.      "};
    ListView list(4, 4);
    for (;;) {
        const int choice = list.selected();
        for (int i = 1; i <= 4; ++i) {
            window_text_colour(ui, i == choice ? c.window_highlight : c.window_fore, c.window_back);
            window_locate(ui, 2 + i, 3);
            window_print(ui, 1, choices[i - 1]);
        }
        window_do(ui, 0, 0);
        const int event = dialog_event(ui, 0);
        const int button = event == kEvButton ? dialog_event(ui, 1) : 0;
        if (button == kOkButton || event == kEvEnter) break;
        if (event == kEvEscape) {
            window_close(ui, kSortWindow);
            return false;
        }
        if (button == kChoiceArea) {
            const int row = dialog_event(ui, 17);  // 5 is the separator line
            if (row >= 1 && row <= 4) list.select(row);
        } else {
            list.apply(move_of(kSortKeys, event));
        }
    }
    window_close(ui, kSortWindow);
    order = static_cast<RegisterOrder>(list.selected());
    return true;
}

// True when a key was pressed; clicks and resizes are not keys.
bool key_pressed(Ui& ui) {
    for (;;) {
        const std::optional<Event> e = ui_poll_event(ui);
        if (!e) return false;
        if (e->key != Key::Click && e->key != Key::Resize && e->key != Key::None) return true;
    }
}

}  // namespace

void print_register(Shared& sh, const std::vector<int16_t>& records) {
    Ui& ui = sh.ui();
    const ColourScheme& c = sh.colours;
    screen_print(ui, 13, 28, "PRINTING WAYPOINT REGISTER....", c.box_fore, c.box_back);
    screen_print(ui, 15, 25, "PRESS ANY KEY TO CANCEL PRINTING", c.box_fore, c.box_back);
    std::vector<RegisterEntry> entries;
    entries.reserve(records.size());
    // The keyboard is looked at after the first entry and then at most once
    // every kKeyLookInterval: a terminal's look rests a little when no key
    // is waiting, which once per entry would set the pace of the whole
    // register instead of the disk. The time is the printing's clock.
    Clock& clock = sh.printer.clock();
    auto last_look = clock.now();
    bool first_look = true;
    for (int16_t record : records) {
        read_waypoint(sh, record);
        entries.push_back(RegisterEntry{record - 1, sh.waypoint});
        const auto now = clock.now();
        if (!first_look && now - last_look < kKeyLookInterval) continue;
        first_look = false;
        last_look = now;
        if (key_pressed(ui)) break;
    }
    Printout p;
    compose_register(p, sh.settings, entries);
    deliver_or_alert(sh, p);
}

void waypoint_register(Shared& sh) {
    Ui& ui = sh.ui();
    const ColourScheme& c = sh.colours;
    if (!open_current_book(sh, BookAccess::read, false)) return;

    if (!explain_command(sh, Explanation::waypoint_register)) return;
    if (page_count(sh) < 1) {
        alert_box(ui, 4, "This book is empty. Nothing to print!", 10, 20, 12, 60, "Exit", "", "");
        return;
    }

    // Escape in the output choice ends the register as Exit does.
    const OutputChoice choice = output_choice_dialog(sh, 10, 20);
    if (choice != OutputChoice::screen && choice != OutputChoice::printer) return;
    if (choice == OutputChoice::printer && !paper_prompt(sh)) return;
    RegisterOrder order = RegisterOrder::by_name;
    if (!sort_choice_dialog(sh, order)) return;

    mouse_hide(ui);
    ScreenBlock saved;
    save_screen_block(ui, 2, 1, 25, 80, saved);
    screen_box(ui, 8, 10, 16, 70, c.box_fore, c.box_back, kDoubleFrame, true);
    screen_print(ui, 9, 32, "WAYPOINT REGISTER", c.box_fore, c.box_back);

    // One read of the book, then the arrays filled page by page.
    RegisterArrays arrays;
    std::vector<WaypointRecord> pages;
    std::string error;
    if (!read_all_pages(sh.book_file, pages, error)) {
        restore_screen_block(ui, 2, 1, saved);
        mouse_show(ui);
        notice_box(sh, "The data book could not be read:|" + error.substr(0, 72));
        return;
    }
    const int count = static_cast<int>(pages.size()) + 1;
    for (int r = 2; r <= count; ++r) {
        screen_print(ui, 11, 28, "PROCESSING RECORD #" + spaced(r - 1), c.box_fore, c.box_back);
        register_add_entry(arrays, static_cast<int16_t>(r), pages[static_cast<std::size_t>(r - 2)]);
    }
    pages = {};
    if (order != RegisterOrder::by_page) {
        screen_print(ui, 12, 28, "SORTING RECORD--- #", c.box_fore, c.box_back);
        register_sort(arrays, order);
        // The loop's counter ends at t = N + 1, which shows N.
        screen_print(ui, 12, 47, spaced(count - 1), c.box_fore, c.box_back);
    }

    if (choice == OutputChoice::screen)
        register_browse(sh, arrays.record);
    else
        print_register(sh, arrays.record);

    restore_screen_block(ui, 2, 1, saved);
    mouse_show(ui);
}

}  // namespace wq
