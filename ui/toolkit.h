#pragma once
// The text-mode window toolkit: windows, buttons, edit fields, alert boxes,
// the menu bar, screen blocks and the mouse. Every screen of the program is
// built with these operations. Rows and columns count from 1; row 1 is the
// menu bar. All drawing writes cells of `Ui::screen`; the backend presents
// the screen whenever the toolkit waits for input.
//
// The operations take the toolkit context `Ui&` first and otherwise keep the
// arguments of the program's window system.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/backend.h"
#include "ui/screen.h"

namespace wq {

struct WindowState;  // ui/window_state.h
struct MenuState;    // ui/menu_state.h

struct Ui {
    explicit Ui(Backend& backend);
    ~Ui();
    Ui(const Ui&) = delete;
    Ui& operator=(const Ui&) = delete;

    Backend& backend;
    Screen screen;
    Cursor cursor;  // the text cursor shown at the next present (row 0 = hidden)
    bool mouse_visible = false;
    // Called for the toolkit's one fatal condition (a menu bar wider than
    // the screen). The default gives the terminal back, prints the message
    // on stderr and ends the program with status 1; tests replace it.
    std::function<void(const std::string&)> fatal;

    std::unique_ptr<WindowState> windows;
    std::unique_ptr<MenuState> menus;
};

// ---- Presenting and reading input ---------------------------------------

// Presents the screen through the backend.
void ui_present(Ui& ui);
// Presents, then waits for the next event (a resize only re-presents).
Event ui_wait_event(Ui& ui);
// Presents, then returns an event if one is ready.
std::optional<Event> ui_poll_event(Ui& ui);
void ui_beep(Ui& ui);
// Gives the terminal back / takes it again (the shell).
void ui_suspend(Ui& ui);
void ui_resume(Ui& ui);

// Direct screen output outside windows (status fields on row 1, the desktop).
void screen_print(Ui& ui, int row, int col, std::string_view text, int fore, int back);
void screen_clear(Ui& ui, int fore, int back);

// ---- Windows --------------------------------------------------------------

void window_system_start(Ui& ui);
// Opens window `handle` (1-10; one open under that handle is closed first) and
// makes it current. The corners give the interior, the frame lies one cell
// outside; nothing is opened unless row1 >= 3, col1 >= 2, row2 <= 24,
// col2 <= 79. Border 1 single line, 2 double line. A shadow falls right and
// below; what the window covers is put back when it closes.
void window_open(Ui& ui, int handle, int row1, int col1, int row2, int col2, int text_fore,
                 int text_back, int fore, int back, int highlight, bool movable, bool closable,
                 bool sizable, bool modal, int border, std::string_view title);
// Restores the covered screen, drops the window's buttons and edit fields and
// makes the previous window current; handle 0 closes all.
void window_close(Ui& ui, int handle);
// The current window's handle, 0 when none is open.
int window_current(const Ui& ui);
bool window_is_open(const Ui& ui, int handle);
void window_locate(Ui& ui, int row, int col);
// Modes 1 (print, next row, scroll at the bottom), 2 (continue on following
// rows cut at the window width), 3 (word wrap at the last blank that fits),
// 4 (centre on the row, move on); -1, -2, -3 as 1, 2, 3 without the move.
void window_print(Ui& ui, int mode, std::string_view text);
void window_hline(Ui& ui, int row);
void window_frame(Ui& ui, int row1, int col1, int row2, int col2);
void window_text_colour(Ui& ui, int fore, int back);
void window_clear(Ui& ui);

// ---- Buttons and edit fields (on the current window) ----------------------

// Kinds of button_open.
constexpr int kPushButton = 1;
constexpr int kCheckBox = 2;
constexpr int kOptionButton = 3;
constexpr int kClickArea = 4;
constexpr int kScrollBar = 6;

// Coordinates are interior coordinates of the current window. Handles 1-50.
void button_open(Ui& ui, int handle, int state, std::string_view title, int row1, int col1,
                 int row2, int col2, int kind);
int button_get_state(Ui& ui, int handle);
void button_put_state(Ui& ui, int handle, int state);
void button_flip(Ui& ui, int handle);
// Puts the text cursor on a push button's title (its first character), where
// it stays while the next window_do waits; that window_do hides it again.
void button_cursor(Ui& ui, int handle);

// Handles 1-20; row and col are interior coordinates.
void edit_field_open(Ui& ui, int handle, std::string_view text, int row, int col, int fore,
                     int back, int visible_length, int max_length);
std::string edit_field_text(Ui& ui, int handle);

// Event codes of window_do / dialog_event(0).
constexpr int kEvNone = 0;
constexpr int kEvButton = 1;
constexpr int kEvEditField = 2;
constexpr int kEvOtherWindow = 3;
constexpr int kEvEnter = 6;
constexpr int kEvTab = 7;
constexpr int kEvShiftTab = 8;
constexpr int kEvEscape = 9;
constexpr int kEvUp = 10;
constexpr int kEvDown = 11;
constexpr int kEvLeft = 12;
constexpr int kEvRight = 13;
constexpr int kEvSpace = 14;
constexpr int kEvHome = 16;
constexpr int kEvEnd = 17;
constexpr int kEvPgUp = 18;
constexpr int kEvPgDn = 19;
constexpr int kEvMenu = 20;

// Waits for one event on the current window and returns. Started on an edit
// field (start_edit_field > 0) the user edits it until a key that is an event.
// A quick key or a menu choice made meanwhile gives event 20 and stays pending.
void window_do(Ui& ui, int start_button, int start_edit_field);
// 0: the last event code; 1: the button clicked; 2: the edit field clicked;
// 17, 18: row and column of a click in a click area; 19: scroll bar -1 up
// arrow, -2 down arrow, otherwise the track position clicked.
int dialog_event(Ui& ui, int what);

// ---- Alert box ------------------------------------------------------------

// Returns 1-3, the button chosen, or 0 (Escape without a "Cancel" button, or
// a box that does not fit the acceptance rule and was never shown).
// row1..row2, col1..col2 are the interior; the frame lies one cell outside,
// so a box whose frame would leave the screen or cover row 1 is not shown
// either. The box is window handle 10, which dialogs must leave free; the
// window current before is current again afterwards, and dialog_event still
// reports the caller's last window_do. Menu quick keys are not active inside.
int alert_box(Ui& ui, int style, std::string_view text, int row1, int col1, int row2, int col2,
              std::string_view button1, std::string_view button2, std::string_view button3);

// ---- Menu bar -------------------------------------------------------------

void menu_system_start(Ui& ui);
void menu_set(Ui& ui, int menu, int item, int state, std::string_view text, int access_position);
void menu_set_state(Ui& ui, int menu, int item, int state);
int menu_get_state(const Ui& ui, int menu, int item);
// Puts an item in a numbered group (0: none) whose items change state
// together with menu_set_group_state; menu_set keeps the group.
void menu_set_group(Ui& ui, int menu, int item, int group);
void menu_set_group_state(Ui& ui, int group, int state);
void menu_layout(Ui& ui);
void menu_bar_draw(Ui& ui);
void menu_colours(Ui& ui, int fore, int back, int highlight, int disabled, int cursor_fore,
                  int cursor_back, int cursor_highlight);
// `key` in the form of dos_key (ui/event.h): "\x00;" is F1, "\x18" Ctrl-X.
void quick_key_set(Ui& ui, int menu, int item, std::string_view key);
// Reads one key without waiting. Returns "menu" when a choice became
// pending, "" when no key was ready, otherwise the key as read (dos_key).
std::string menu_inkey(Ui& ui);
// 2: TRUE (-1) while a choice is pending, else 0; 0: its menu number (the
// choice is then taken); 1: its item number.
int menu_check(Ui& ui, int what);
// Offers an event to the menu bar: a quick key of an enabled item, Alt+letter
// or a click on row 1 (which run the drop-down interaction). Returns true when
// the menu bar consumed the event. window_do uses this for its event 20.
bool menu_take_event(Ui& ui, const Event& e);
// Opens the first title that can be opened and runs the drop-down
// interaction as Alt+letter does (Left and Right move between the titles,
// Escape closes). False when no title can be opened. For the keyboards of
// terminals, which never report a lone Alt.
bool menu_open_bar(Ui& ui);

// ---- Screen blocks, boxes, mouse -----------------------------------------

struct ScreenBlock {
    int rows = 0;
    int cols = 0;
    std::vector<Cell> cells;
};
void save_screen_block(Ui& ui, int row1, int col1, int row2, int col2, ScreenBlock& buffer);
void restore_screen_block(Ui& ui, int row, int col, const ScreenBlock& buffer);
// `border` has nine characters: top-left, top, top-right, left, fill, right,
// bottom-left, bottom, bottom-right. The interior is filled when fill is true.
void screen_box(Ui& ui, int row1, int col1, int row2, int col2, int fore, int back,
                std::string_view border, bool fill);
void mouse_show(Ui& ui);
void mouse_hide(Ui& ui);

}  // namespace wq
