// Buttons of the current window: push buttons, check boxes, option buttons,
// invisible click areas and vertical scroll bars. Buttons never change state
// by themselves; dialogs set focus and marks with button_put_state.
#include <algorithm>

#include "ui/window_state.h"

namespace wq {

namespace {

constexpr char kDiamond = 4;
constexpr char kArrowUp = 24, kArrowDown = 25;
constexpr char kTrack = static_cast<char>(176), kThumb = static_cast<char>(219);

// Yields null without a current window, for a handle outside 1 to kButtonCount, or for a slot that
// is not open. The functions built on it therefore ignore such handles. The handle itself is the
// index, so slot 0 goes unused here.
ButtonInfo* find_button(Ui& ui, int handle) {
    WindowInfo* w = detail::current_window(ui);
    if (!w || handle < 1 || handle > kButtonCount) return nullptr;
    ButtonInfo& b = w->buttons[static_cast<std::size_t>(handle)];
    return b.open ? &b : nullptr;
}

// The drawn text is four cells wider than the title: "OK" at column 5 fills columns 5 to 10.
void draw_push_button(Ui& ui, const WindowInfo& w, const ButtonInfo& b) {
    int fore = w.text_fore, back = w.text_back;
    std::string text = "< " + b.title + " >";
    if (b.state == 3) {
        // Pressed: shown in inverse.
        detail::window_put(ui, w, b.row1, b.col1, text, back, fore, true);
        return;
    }
    detail::window_put(ui, w, b.row1, b.col1, text, fore, back, true);
    // Only the two brackets are repainted over the plain text, so redrawing with state 1 is enough
    // to take the focus colour away again.
    if (b.state == 2) {
        detail::window_put(ui, w, b.row1, b.col1, "<", w.highlight, back, true);
        detail::window_put(ui, w, b.row1, b.col1 + static_cast<int>(text.size()) - 1, ">",
                           w.highlight, back, true);
    }
}

void draw_scroll_bar(Ui& ui, const WindowInfo& w, const ButtonInfo& b) {
    int fore = w.text_fore, back = w.text_back;
    // The cells between the two arrows: rows 2 to 10 leave a track of 7.
    int track = b.row2 - b.row1 - 1;
    detail::window_put(ui, w, b.row1, b.col1, std::string(1, kArrowUp), fore, back, true);
    for (int p = 1; p <= track; ++p) {
        // State is the thumb's place on the track, clamped only for drawing; with a track of 7,
        // state 0 shows at 1 and state 20 at 7. The loop runs only when track is at least 1, which
        // keeps the clamp bounds in order.
        char ch = p == std::clamp(b.state, 1, track) ? kThumb : kTrack;
        detail::window_put(ui, w, b.row1 + p, b.col1, std::string(1, ch), fore, back, true);
    }
    // On a one-row bar the down arrow would overwrite the up arrow.
    if (b.row2 > b.row1)
        detail::window_put(ui, w, b.row2, b.col1, std::string(1, kArrowDown), fore, back, true);
}

}  // namespace

namespace detail {

void draw_button(Ui& ui, const WindowInfo& w, const ButtonInfo& b) {
    int fore = w.text_fore, back = w.text_back;
    switch (b.kind) {
        case kPushButton:
            draw_push_button(ui, w, b);
            break;
        case kCheckBox:
            window_put(ui, w, b.row1, b.col1, (b.state == 2 ? "[X] " : "[ ] ") + b.title, fore,
                       back, true);
            break;
        case kOptionButton: {
            // The std::string is needed: adding a char to a bare literal would move a pointer
            // instead of joining text.
            std::string mark = b.state == 2 ? std::string("(") + kDiamond + ") " : "( ) ";
            window_put(ui, w, b.row1, b.col1, mark + b.title, fore, back, true);
            break;
        }
        case kScrollBar:
            draw_scroll_bar(ui, w, b);
            break;
        default:
            break;  // a click area shows nothing
    }
}

}  // namespace detail

void button_open(Ui& ui, int handle, int state, std::string_view title, int row1, int col1,
                 int row2, int col2, int kind) {
    WindowInfo* w = detail::current_window(ui);
    if (!w || handle < 1 || handle > kButtonCount) return;
    if (kind != kPushButton && kind != kCheckBox && kind != kOptionButton && kind != kClickArea &&
        kind != kScrollBar)
        return;
    // The checks come first, so a rejected call leaves the slot's earlier button intact; an
    // accepted one replaces it whole.
    ButtonInfo& b = w->buttons[static_cast<std::size_t>(handle)];
    b = ButtonInfo{true, state, std::string(title.substr(0, kButtonTitleMax)), row1, col1, row2,
                   col2, kind};
    detail::draw_button(ui, *w, b);
}

// Returns 0 when there is no such open button.
int button_get_state(Ui& ui, int handle) {
    ButtonInfo* b = find_button(ui, handle);
    return b ? b->state : 0;
}

void button_put_state(Ui& ui, int handle, int state) {
    ButtonInfo* b = find_button(ui, handle);
    if (!b) return;
    b->state = state;
    detail::draw_button(ui, *detail::current_window(ui), *b);
}

void button_cursor(Ui& ui, int handle) {
    const ButtonInfo* b = find_button(ui, handle);
    const WindowInfo* w = detail::current_window(ui);
    // Window and button positions both count from 1, hence the row's minus 1. Window column 20 and
    // button column 5 put the cursor at 26, on the title's first character.
    if (!b || !w || b->kind != kPushButton) return;
    // "< " comes before the title.
    ui.cursor = Cursor{w->row1 + b->row1 - 1, w->col1 + b->col1 + 1};
}

// State 2 becomes 1 and any other state becomes 2. Other option buttons are not touched, so a
// caller wanting a single choice must clear them itself.
void button_flip(Ui& ui, int handle) {
    ButtonInfo* b = find_button(ui, handle);
    if (!b || (b->kind != kCheckBox && b->kind != kOptionButton)) return;
    button_put_state(ui, handle, b->state == 2 ? 1 : 2);
}

}  // namespace wq
