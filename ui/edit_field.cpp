// Edit fields, window_do and dialog_event: the one place where the toolkit
// waits for the user inside a window.
#include <algorithm>

#include "ui/window_state.h"
#include "util/text.h"

namespace wq {

namespace {

EditFieldInfo* find_field(Ui& ui, int handle) {
    WindowInfo* w = detail::current_window(ui);
    if (!w || handle < 1 || handle > kEditFieldCount) return nullptr;
    EditFieldInfo& f = w->fields[static_cast<std::size_t>(handle)];
    return f.open ? &f : nullptr;
}

bool in_range(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

// Sets the details of a click on window `w` and returns its event code;
// 0 when the click hit nothing that reports (keep waiting).
int decode_click(WindowState& st, const WindowInfo* w, const Event& e) {
    if (!w) return kEvOtherWindow;
    int r = e.row - w->row1 + 1;
    int c = e.col - w->col1 + 1;
    // The frame belongs to the window (a scroll bar may lie on it).
    if (!in_range(r, 0, w->height() + 1) || !in_range(c, 0, w->width() + 1)) return kEvOtherWindow;
    for (int h = 1; h <= kButtonCount; ++h) {
        const ButtonInfo& b = w->buttons[static_cast<std::size_t>(h)];
        if (!b.open) continue;
        if (b.kind == kPushButton || b.kind == kCheckBox || b.kind == kOptionButton) {
            // "< title >", "[ ] title" and "( ) title" are all four wider.
            int length = static_cast<int>(b.title.size()) + 4;
            if (r == b.row1 && in_range(c, b.col1, b.col1 + length - 1)) {
                st.event_button = h;
                return kEvButton;
            }
        } else if (b.kind == kScrollBar) {
            if (c == b.col1 && in_range(r, b.row1, b.row2)) {
                st.event_button = h;
                st.event_scroll = r == b.row1 ? -1 : r == b.row2 ? -2 : r - b.row1;
                return kEvButton;
            }
        }
    }
    for (int h = 1; h <= kEditFieldCount; ++h) {
        const EditFieldInfo& f = w->fields[static_cast<std::size_t>(h)];
        if (f.open && r == f.row && in_range(c, f.col, f.col + f.visible - 1)) {
            st.event_field = h;
            return kEvEditField;
        }
    }
    // Click areas lie under everything else (a list under its buttons).
    for (int h = 1; h <= kButtonCount; ++h) {
        const ButtonInfo& b = w->buttons[static_cast<std::size_t>(h)];
        if (b.open && b.kind == kClickArea && in_range(r, b.row1, b.row2) &&
            in_range(c, b.col1, b.col2)) {
            st.event_button = h;
            st.event_row = r - b.row1 + 1;
            st.event_col = c - b.col1 + 1;
            return kEvButton;
        }
    }
    return kEvNone;
}

// The keys that end window_do in every case.
int key_event(Key k) {
    switch (k) {
        case Key::Enter:
            return kEvEnter;
        case Key::Tab:
            return kEvTab;
        case Key::ShiftTab:
            return kEvShiftTab;
        case Key::Escape:
            return kEvEscape;
        case Key::Up:
            return kEvUp;
        case Key::Down:
            return kEvDown;
        case Key::PgUp:
            return kEvPgUp;
        case Key::PgDn:
            return kEvPgDn;
        default:
            return kEvNone;
    }
}

// Keys that are events only when no edit field is being edited.
int plain_key_event(const Event& e) {
    switch (e.key) {
        case Key::Left:
            return kEvLeft;
        case Key::Right:
            return kEvRight;
        case Key::Home:
            return kEvHome;
        case Key::End:
            return kEvEnd;
        case Key::Char:
            return e.ch == ' ' ? kEvSpace : kEvNone;
        default:
            return kEvNone;
    }
}

// One editing key on field `f` with the cursor at `pos`.
void edit_key(Ui& ui, EditFieldInfo& f, std::size_t& pos, const Event& e) {
    std::string& t = f.text;
    std::size_t max = static_cast<std::size_t>(std::max(f.max, 0));
    switch (e.key) {
        case Key::Left:
            if (pos > 0) --pos;
            break;
        case Key::Right:
            if (pos < t.size()) ++pos;
            break;
        case Key::Home:
            pos = 0;
            break;
        case Key::End:
            pos = t.size();
            break;
        case Key::Backspace:
            if (pos > 0) t.erase(--pos, 1);
            break;
        case Key::Del:
            if (pos < t.size()) t.erase(pos, 1);
            break;
        case Key::CtrlEnd:
            t.erase(pos);
            break;
        case Key::Ins:
            ui.windows->overwrite = !ui.windows->overwrite;
            break;
        case Key::Char: {
            if (e.ch < 32) break;  // control characters are not text
            char ch = static_cast<char>(e.ch);
            if (ui.windows->overwrite && pos < t.size()) {
                t[pos++] = ch;
            } else if (t.size() >= max) {
                ui_beep(ui);
            } else {
                t.insert(pos++, 1, ch);
            }
            break;
        }
        default:
            break;
    }
}

// The first character shown so that the cursor stays in the visible part.
int scroll_offset(const EditFieldInfo& f, std::size_t pos, int offset) {
    if (f.max <= f.visible) return 0;  // the whole field is always in view
    int p = static_cast<int>(pos);
    if (p < offset) return p;
    if (p > offset + f.visible - 1) return p - f.visible + 1;
    return offset;
}

}  // namespace

namespace detail {

void draw_edit_field(Ui& ui, const WindowInfo& w, const EditFieldInfo& f, int offset) {
    if (f.visible <= 0) return;
    std::string shown = f.text.substr(std::min(f.text.size(), static_cast<std::size_t>(offset)));
    shown.resize(static_cast<std::size_t>(f.visible), ' ');
    window_put(ui, w, f.row, f.col, shown, f.fore, f.back, true);
}

int window_event(Ui& ui, int field, bool menus) {
    WindowState& st = *ui.windows;
    st.event_code = st.event_button = st.event_field = 0;
    st.event_row = st.event_col = st.event_scroll = 0;
    WindowInfo* w = current_window(ui);
    EditFieldInfo* f = field > 0 ? find_field(ui, field) : nullptr;
    std::size_t pos = f ? f->text.size() : 0;
    int offset = 0;
    int code = kEvNone;
    while (code == kEvNone) {
        if (f) {
            offset = scroll_offset(*f, pos, offset);
            draw_edit_field(ui, *w, *f, offset);
            ui.cursor =
                Cursor{w->row1 + f->row - 1, w->col1 + f->col - 1 + static_cast<int>(pos) - offset};
        }
        Event e = ui_wait_event(ui);
        if (menus) {
            // The menu bar sees every event first (quick keys, Alt, row 1);
            // its drop-down works on a screen without the field cursor.
            Cursor keep = ui.cursor;
            ui.cursor = Cursor{};
            bool taken = menu_take_event(ui, e);
            ui.cursor = keep;
            if (taken) {
                // A choice waits for the dispatcher; a menu left with Escape
                // just goes back to waiting.
                if (menu_check(ui, 2) != 0) code = kEvMenu;
                continue;
            }
        }
        if (e.key == Key::Click) {
            code = decode_click(st, w, e);
            continue;
        }
        code = key_event(e.key);
        if (code != kEvNone) continue;
        if (f)
            edit_key(ui, *f, pos, e);
        else
            code = plain_key_event(e);
    }
    if (f) draw_edit_field(ui, *w, *f, 0);
    ui.cursor = Cursor{};
    st.event_code = code;
    return code;
}

}  // namespace detail

void edit_field_open(Ui& ui, int handle, std::string_view text, int row, int col, int fore,
                     int back, int visible_length, int max_length) {
    WindowInfo* w = detail::current_window(ui);
    if (!w || handle < 1 || handle > kEditFieldCount) return;
    EditFieldInfo& f = w->fields[static_cast<std::size_t>(handle)];
    f = EditFieldInfo{};
    f.open = true;
    f.row = row;
    f.col = col;
    f.fore = fore;
    f.back = back;
    f.visible = std::max(visible_length, 0);
    f.max = std::max(max_length, 0);
    // Texts from records come padded with blanks; the padding is not text the
    // user typed, and kept it would fill the field and put the cursor past it.
    f.text = std::string(trim_right(text.substr(0, static_cast<std::size_t>(f.max)), kSpaces));
    detail::draw_edit_field(ui, *w, f, 0);
}

std::string edit_field_text(Ui& ui, int handle) {
    EditFieldInfo* f = find_field(ui, handle);
    return f ? f->text : std::string();
}

void window_do(Ui& ui, int /*start_button*/, int start_edit_field) {
    detail::window_event(ui, start_edit_field, true);
}

int dialog_event(Ui& ui, int what) {
    const WindowState& st = *ui.windows;
    switch (what) {
        case 0:
            return st.event_code;
        case 1:
            return st.event_button;
        case 2:
            return st.event_field;
        case 17:
            return st.event_row;
        case 18:
            return st.event_col;
        case 19:
            return st.event_scroll;
        default:
            return 0;
    }
}

}  // namespace wq
