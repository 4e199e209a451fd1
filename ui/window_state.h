#pragma once
// Inner state of windows, buttons and edit fields.
//
// Geometry: a window's interior is rows row1..row2, columns col1..col2 of the
// screen; the frame lies one cell outside it and the shadow one row below and
// two columns to the right of the frame. Interior coordinates (window_locate,
// button_open, edit_field_open) count from 1 at the interior's top-left; row 0
// and column width+1 address the frame, so a scroll bar may sit on it.
#include <array>
#include <string>
#include <vector>

#include "ui/toolkit.h"

namespace wq {

constexpr int kWindowCount = 10;
constexpr int kButtonCount = 50;
constexpr int kEditFieldCount = 20;
constexpr int kButtonTitleMax = 30;
// The handle alert_box opens its window under; the program's dialogs use 1-9.
constexpr int kAlertHandle = 10;

struct ButtonInfo {
    bool open = false;
    int state = 0;
    std::string title;
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;  // interior coordinates
    int kind = 0;
};

struct EditFieldInfo {
    bool open = false;
    std::string text;
    int row = 0, col = 0;  // interior coordinates
    int fore = 7, back = 0;
    int visible = 0;
    int max = 0;
};

struct WindowInfo {
    bool open = false;
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;  // interior, screen coordinates
    int text_fore = 7, text_back = 0;            // as opened
    int fore = 7, back = 0, highlight = 15;
    int border = 1;
    std::string title;
    // What the frame and shadow cover, saved from screen (cover_row, cover_col).
    ScreenBlock covered;
    int cover_row = 0, cover_col = 0;
    // Print position (interior coordinates) and the colours of printed text.
    int print_row = 1, print_col = 1;
    int print_fore = 7, print_back = 0;
    // Rows 1..print_limit take printed text and nothing prints below them
    // (no scrolling); 0: the whole interior, scrolling at the bottom. The
    // alert box keeps its separator and button rows this way.
    int print_limit = 0;
    std::array<ButtonInfo, kButtonCount + 1> buttons{};       // index 0 unused
    std::array<EditFieldInfo, kEditFieldCount + 1> fields{};  // index 0 unused

    int height() const { return row2 - row1 + 1; }
    int width() const { return col2 - col1 + 1; }
};

struct WindowState {
    std::array<WindowInfo, kWindowCount + 1> windows{};  // index 0 unused
    std::vector<int> order;  // open windows, first opened first; the last is current
    // Details of the last window_do event (dialog_event).
    int event_code = 0;
    int event_button = 0;
    int event_field = 0;
    int event_row = 0;
    int event_col = 0;
    int event_scroll = 0;
    bool overwrite = false;  // Ins toggles between insert and overwrite
};

// Internals shared by the toolkit's source files.
namespace detail {
// The current window, nullptr when none is open.
WindowInfo* current_window(Ui& ui);
// Writes text at interior (row, col) of `w`, clipped to the interior and the
// frame around it (frame == true) or to the interior alone.
void window_put(Ui& ui, const WindowInfo& w, int row, int col, std::string_view text, int fore,
                int back, bool frame);
void draw_button(Ui& ui, const WindowInfo& w, const ButtonInfo& b);
void draw_edit_field(Ui& ui, const WindowInfo& w, const EditFieldInfo& f, int offset);
// Waits for one event of window `w` and returns its code, filling the
// dialog_event details. `field` > 0 edits that field; `menus` offers every
// key and click to the menu bar first.
int window_event(Ui& ui, int field, bool menus);
}  // namespace detail

}  // namespace wq
