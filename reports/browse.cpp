// The register browse display: a frame over rows 1 to 20 drawn straight on
// the screen, a "Browse Commands" window below it, and a line cursor that
// moves one line, 15 lines or to either end.
#include "reports/browse.h"

#include <string>

#include "book/book.h"
#include "dialogs/number_fields.h"
#include "reports/report_common.h"
#include "reports/vicinity_report.h"
#include "settings/settings.h"
#include "ui/toolkit.h"
#include "util/fixed_text.h"

namespace wq {

namespace {

constexpr int kCommandWindow = 1;
// The 15 list lines fill rows 5 to 19, between the headings on row 4 and the frame's bottom edge
// on row 20.
constexpr int kListTopRow = 5;  // screen row of the first list line

// Buttons of the command window.
constexpr int kUp1 = 1;
constexpr int kUp15 = 2;
constexpr int kFirst = 4;
constexpr int kDown1 = 5;
constexpr int kDown15 = 6;
constexpr int kLast = 8;
constexpr int kEsc = 9;

// Drawn once per display: show_list repaints only the list rows, so the border and headings stay
// put while the cursor moves.
void draw_frame(Shared& sh) {
    Ui& ui = sh.ui();
    const ColourScheme& c = sh.colours;
    const SettingsRecord& s = sh.settings;
    screen_box(ui, 1, 1, 20, 80, c.browse_fore, c.browse_back, kDoubleFrame, true);
    screen_print(ui, 2, 3, "WAVEQUILLBOOK Ver 5.0", c.browse_fore, c.browse_back);
    screen_print(ui, 2, 65, stored_book_name(s), c.browse_fore, c.browse_back);
    screen_print(ui, 3, 28, " WAYPOINT REGISTER DISPLAY ", c.box_fore, c.box_back);
    const std::string gri = text_of(s.chain_gri);
    screen_print(ui, 4, 2,
                 " PAGE      NAME       (MEM)    " + gri + s.secondary1 + "    " + gri +
                     s.secondary2 + "  FLAG TYPE         COMMENTS     ",
                 c.box_fore, c.box_back);
}

void open_command_window(Shared& sh) {
    Ui& ui = sh.ui();
    const ColourScheme& c = sh.colours;
    window_open(ui, kCommandWindow, 22, 2, 24, 79, c.window_text_fore, c.window_text_back,
                c.window_fore, c.window_back, c.window_highlight, false, false, false, true, 2,
                "Browse Commands");
    window_locate(ui, 1, 1);
    window_print(ui, 1, " Mouse:");
    window_print(ui, 1,
                 std::string(" Keybd:      ") + '\x18' + "        PgUp        Home          " +
                     '\x19' + "         PgDn        End");
    struct Button {
        // Compared in register_browse with the handle of a button event, so it must be unique and
        // not 0, which stands there for no button.
        int handle;
        const char* title;
        int state;
        int row;
        int col;
    };
    const Button buttons[] = {{kUp1, "UP 1", 1, 1, 10},     {kUp15, "UP 15", 1, 1, 21},
                              {kFirst, "First", 1, 1, 33},  {kDown1, "Dn 1", 1, 1, 46},
                              {kDown15, "Dn 15", 1, 1, 57}, {kLast, "Last", 1, 1, 69},
                              {kEsc, "Esc", 2, 3, 36}};
    for (const Button& b : buttons) {
        // Four columns more than the title, both ends counted: "UP 15" is 9 wide and takes columns
        // 21 to 29, clear of "First" at 33.
        const int width = static_cast<int>(std::string(b.title).size()) + 4;
        button_open(ui, b.handle, b.state, b.title, b.row, b.col, b.row, b.col + width - 1,
                    kPushButton);
    }
}

// Needs a cursor from 1 to the size of a non-empty `records`, as it indexes with cursor - 1.
// `first` and `last` carry the visible range from one call to the next. The number of rows drawn
// stays the same for a given list, so no old row is left to blank out.
void show_list(Shared& sh, const std::vector<int16_t>& records, int cursor, int& first, int& last) {
    Ui& ui = sh.ui();
    const ColourScheme& c = sh.colours;
    const int n = static_cast<int>(records.size());
    browse_clamp(cursor, n, first, last);
    const int16_t cursor_record = records[static_cast<std::size_t>(cursor - 1)];
    for (int g = first; g <= last; ++g) {
        const int16_t record = records[static_cast<std::size_t>(g - 1)];
        // Must come before browse_line, which takes its fields from sh.waypoint. The page number
        // shown is one less than the record number: record 2 is page 1.
        read_waypoint(sh, record);
        const bool at_cursor = record == cursor_record;
        screen_print(ui, kListTopRow + g - first, 2, browse_line(record - 1, sh.waypoint),
                     at_cursor ? c.browse_cursor_fore : c.browse_fore,
                     at_cursor ? c.browse_cursor_back : c.browse_back);
    }
}

}  // namespace

void browse_clamp(int cursor, int n, int& first, int& last) {
    if (cursor < first) {
        first = cursor;
        last = cursor + kBrowseLines - 1;
    }
    if (last < cursor) {
        first = cursor - (kBrowseLines - 1);
        last = cursor;
    }
    // Reached when the range passed in was shorter than a full one: cursor 3 with `last` 2 gives a
    // `first` of -11, put back to 1.
    if (first <= 0) {
        first = 1;
        last = kBrowseLines;
    }
    if (n < last) {
        last = n;
        first = n - (kBrowseLines - 1);
    }
    // A list shorter than the display ends here: 5 records give `last` 5 and `first` -9, which
    // becomes 1.
    if (first <= 0) first = 1;
}

std::string browse_line(int page_number, const WaypointRecord& page) {
    // 78 blanks span columns 2 to 79 inside the frame, so printing the line also wipes what the
    // row held before.
    std::string line(78, ' ');
    put_at(line, 2, int_field(page_number, 4));
    put_at(line, 8, text_of(page.name));
    // No memory number is shown for zero or less. The text is cut to four characters: 12 gives
    // "(12)", but 123 gives "(123" without its closing bracket.
    if (page.loran_memory > 0)
        put_at(line, 23, ("(" + std::to_string(page.loran_memory) + ")").substr(0, 4));
    put_at(line, 30, fixed_field(page.td1, 5, 2));
    put_at(line, 39, fixed_field(page.td2, 5, 2));
    put_at(line, 48, std::string{page.flag1, page.flag2, page.flag3, page.flag4, page.flag5});
    put_at(line, 55, int_field(page.structure_type, 1));
    put_at(line, 58, text_of(page.comments).substr(0, 20));
    return line;
}

void register_browse(Shared& sh, const std::vector<int16_t>& records) {
    const int n = static_cast<int>(records.size());
    // An empty list has no line for the cursor to stand on, so nothing is drawn.
    if (n < 1) return;
    Ui& ui = sh.ui();
    mouse_hide(ui);
    ScreenBlock saved;
    // The whole screen is kept, as the frame and the command window together reach from row 1 to
    // row 24.
    save_screen_block(ui, 1, 1, 25, 80, saved);
    mouse_show(ui);

    draw_frame(sh);
    open_command_window(sh);

    int cursor = 1, first = 1, last = kBrowseLines;
    show_list(sh, records, cursor, first, last);
    for (;;) {
        window_do(ui, 0, 0);
        const int event = dialog_event(ui, 0);
        // The second value is read as a handle only for a button event; otherwise 0 matches no
        // button and the key tests decide.
        const int button = event == kEvButton ? dialog_event(ui, 1) : 0;
        if (event == kEvEscape || button == kEsc) break;
        if (button == kUp1 || event == kEvUp || event == kEvShiftTab) {
            if (cursor == 1)
                ui_beep(ui);
            else
                --cursor;
        } else if (button == kDown1 || event == kEvDown || event == kEvTab) {
            if (cursor == n)
                ui_beep(ui);
            else
                ++cursor;
        } else if (button == kUp15 || event == kEvPgUp) {
            cursor = cursor > kBrowseLines ? cursor - kBrowseLines : 1;
        } else if (button == kDown15 || event == kEvPgDn) {
            // The step stops at the last record: of 40, cursor 24 goes to 39 and cursor 30 to 40.
            cursor = cursor < n - kBrowseLines ? cursor + kBrowseLines : n;
        } else if (button == kFirst || event == kEvHome) {
            cursor = 1;
        } else if (button == kLast || event == kEvEnd) {
            cursor = n;
        } else {
            continue;  // Enter and every other event change nothing
        }
        show_list(sh, records, cursor, first, last);
    }

    // The window is closed before the saved screen goes back, so the restored picture is the last
    // thing drawn.
    window_close(ui, kCommandWindow);
    restore_screen_block(ui, 1, 1, saved);
    mouse_show(ui);
}

}  // namespace wq
