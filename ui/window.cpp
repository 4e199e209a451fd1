// Windows: opening with frame, title and shadow, closing with the covered
// screen put back, the print position and the print modes, separators, inner
// frames and clearing.
#include <algorithm>
#include <cmath>

#include "ui/window_state.h"

namespace wq {

namespace {

// PC character set codes of the frames.
struct FrameGlyphs {
    BoxGlyphs box;
    uint8_t tee_left, tee_right;  // a single separator line joined to this frame
};
constexpr FrameGlyphs kSingle{kSingleBox, 195, 180};
constexpr FrameGlyphs kDouble{kDoubleBox, 199, 182};
constexpr uint8_t kSeparator = 196;

// The shadow darkens what lies under it but keeps the character.
constexpr uint8_t kShadowFore = 8, kShadowBack = 0;

const FrameGlyphs& glyphs(int border) {
    return border == 2 ? kDouble : kSingle;
}

void shade(Screen& s, int row, int col) {
    if (!Screen::inside(row, col)) return;
    Cell c = s.get(row, col);
    c.fore = kShadowFore;
    c.back = kShadowBack;
    s.set(row, col, c);
}

// The screen rectangle a window's frame and shadow take, clipped to the screen.
void covered_area(const WindowInfo& w, int& top, int& left, int& bottom, int& right) {
    top = w.row1 - 1;
    left = w.col1 - 1;
    bottom = std::min(w.row2 + 2, kScreenRows);
    right = std::min(w.col2 + 3, kScreenCols);
}

void save_covered(Ui& ui, WindowInfo& w) {
    int top, left, bottom, right;
    covered_area(w, top, left, bottom, right);
    w.cover_row = top;
    w.cover_col = left;
    save_screen_block(ui, top, left, bottom, right, w.covered);
}

// Shadow: the column pair right of the frame from its second row down, and
// the row below the frame from its third column on.
void draw_shadow(Ui& ui, const WindowInfo& w) {
    Screen& s = ui.screen;
    int top = w.row1 - 1, left = w.col1 - 1, bottom = w.row2 + 1, right = w.col2 + 1;
    for (int r = top + 1; r <= bottom + 1; ++r)
        for (int c = right + 1; c <= right + 2; ++c) shade(s, r, c);
    for (int c = left + 2; c <= right; ++c) shade(s, bottom + 1, c);
}

void draw_window(Ui& ui, const WindowInfo& w) {
    Screen& s = ui.screen;
    int top = w.row1 - 1, left = w.col1 - 1, bottom = w.row2 + 1, right = w.col2 + 1;
    s.fill(w.row1, w.col1, w.row2, w.col2, ' ', w.fore, w.back);
    s.box(Rect{top, left, bottom, right}, glyphs(w.border).box, w.fore, w.back, false);
    if (!w.title.empty()) {
        std::string t = w.title.substr(0, static_cast<std::size_t>(w.width()));
        int col = w.col1 + (w.width() - static_cast<int>(t.size())) / 2;
        s.put(top, col, t, w.highlight, w.back);
    }
    draw_shadow(ui, w);
}

// The window's own look: interior and frame, without the shadow. The corner
// rule keeps this rectangle on the screen.
void save_face(Ui& ui, const WindowInfo& w, ScreenBlock& face) {
    save_screen_block(ui, w.row1 - 1, w.col1 - 1, w.row2 + 1, w.col2 + 1, face);
}

// Moves the interior up one row and blanks the last row in the window colours.
void scroll_up(Ui& ui, const WindowInfo& w) {
    Screen& s = ui.screen;
    for (int r = w.row1; r < w.row2; ++r)
        for (int c = w.col1; c <= w.col2; ++c) s.set(r, c, s.get(r + 1, c));
    s.fill(w.row2, w.col1, w.row2, w.col2, ' ', w.fore, w.back);
}

// Makes sure the print row lies in the interior: a print below the last row
// scrolls the interior first. With a print limit the rows below it are not
// for text; the print is dropped there instead (false).
bool ensure_row(Ui& ui, WindowInfo& w) {
    if (w.print_limit > 0) return w.print_row <= w.print_limit;
    if (w.print_row > w.height()) {
        scroll_up(ui, w);
        w.print_row = w.height();
    }
    return true;
}

void next_row(WindowInfo& w) {
    ++w.print_row;
    w.print_col = 1;
}

// Round half to even, for the centring column.
int round_half_even(double x) {
    return static_cast<int>(std::nearbyint(x));
}

// Mode 1: what fits on the row from the print position.
void print_fit(Ui& ui, WindowInfo& w, std::string_view text) {
    if (!ensure_row(ui, w)) return;
    int room = std::max(0, w.width() - w.print_col + 1);
    std::string_view part = text.substr(0, std::min<std::size_t>(text.size(), room));
    detail::window_put(ui, w, w.print_row, w.print_col, part, w.print_fore, w.print_back, false);
    w.print_col += static_cast<int>(part.size());
}

// Mode 2: the text continues on the following rows, each piece cut at the width.
void print_continue(Ui& ui, WindowInfo& w, std::string_view text) {
    do {
        if (w.print_col > w.width() && !text.empty()) next_row(w);
        if (!ensure_row(ui, w)) return;
        std::size_t room = static_cast<std::size_t>(w.width() - w.print_col + 1);
        std::string_view part = text.substr(0, std::min(text.size(), room));
        detail::window_put(ui, w, w.print_row, w.print_col, part, w.print_fore, w.print_back,
                           false);
        w.print_col += static_cast<int>(part.size());
        text.remove_prefix(part.size());
    } while (!text.empty());
}

// Mode 3: word wrap. A row takes as much as fits; a longer rest breaks at the
// last blank that fits (the blank itself is dropped), a word longer than the
// row is cut.
void print_wrap(Ui& ui, WindowInfo& w, std::string_view text) {
    do {
        if (w.print_col > w.width() && !text.empty()) next_row(w);
        if (!ensure_row(ui, w)) return;
        std::size_t room = static_cast<std::size_t>(w.width() - w.print_col + 1);
        std::string_view part = text;
        std::size_t skip = 0;
        if (text.size() > room) {
            // A blank right after the part that fits breaks the line too.
            std::size_t blank = text.substr(0, room + 1).rfind(' ');
            if (blank != std::string_view::npos && blank > 0) {
                part = text.substr(0, blank);
                skip = 1;
            } else if (w.print_col > 1) {
                // The first word does not fit after what the row holds
                // already: it starts on a fresh row.
                part = std::string_view{};
                skip = blank == 0 ? 1 : 0;
            } else {
                part = text.substr(0, room);
            }
        }
        detail::window_put(ui, w, w.print_row, w.print_col, part, w.print_fore, w.print_back,
                           false);
        w.print_col += static_cast<int>(part.size());
        text.remove_prefix(part.size() + skip);
        if (!text.empty()) next_row(w);
    } while (!text.empty());
}

// Mode 4: centred on the print row.
void print_centre(Ui& ui, WindowInfo& w, std::string_view text) {
    if (!ensure_row(ui, w)) return;
    int width = w.width();
    int length = static_cast<int>(text.size());
    int col = 1;
    if (length < width) {
        col = round_half_even(std::floor(width / 2.0 + 0.9) - length / 2.0);
        col = std::clamp(col, 1, width - length + 1);
    }
    std::string_view part = text.substr(0, static_cast<std::size_t>(std::min(length, width)));
    detail::window_put(ui, w, w.print_row, col, part, w.print_fore, w.print_back, false);
}

}  // namespace

namespace detail {

WindowInfo* current_window(Ui& ui) {
    WindowState& st = *ui.windows;
    if (st.order.empty()) return nullptr;
    return &st.windows[static_cast<std::size_t>(st.order.back())];
}

void window_put(Ui& ui, const WindowInfo& w, int row, int col, std::string_view text, int fore,
                int back, bool frame) {
    int margin = frame ? 1 : 0;
    if (row < 1 - margin || row > w.height() + margin) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int c = col + static_cast<int>(i);
        if (c < 1 - margin || c > w.width() + margin) continue;
        ui.screen.set(w.row1 + row - 1, w.col1 + c - 1,
                      make_cell(static_cast<uint8_t>(text[i]), fore, back));
    }
}

}  // namespace detail

void window_system_start(Ui& ui) {
    *ui.windows = WindowState{};
}

void window_open(Ui& ui, int handle, int row1, int col1, int row2, int col2, int text_fore,
                 int text_back, int fore, int back, int highlight, bool /*movable*/,
                 bool /*closable*/, bool /*sizable*/, bool /*modal*/, int border,
                 std::string_view title) {
    if (handle < 1 || handle > kWindowCount) return;
    if (row1 < 3 || col1 < 2 || row2 > 24 || col2 > 79) return;
    if (row2 < row1 || col2 < col1) return;  // no interior
    window_close(ui, handle);
    WindowInfo& w = ui.windows->windows[static_cast<std::size_t>(handle)];
    w = WindowInfo{};
    w.open = true;
    w.row1 = row1;
    w.col1 = col1;
    w.row2 = row2;
    w.col2 = col2;
    w.text_fore = w.print_fore = text_fore;
    w.text_back = w.print_back = text_back;
    w.fore = fore;
    w.back = back;
    w.highlight = highlight;
    w.border = border == 2 ? 2 : 1;
    w.title = std::string(title);
    save_covered(ui, w);
    draw_window(ui, w);
    ui.windows->order.push_back(handle);
    // Every dialog starts typing in insert mode, whatever Ins did in the last.
    ui.windows->overwrite = false;
}

void window_close(Ui& ui, int handle) {
    WindowState& st = *ui.windows;
    if (handle == 0) {
        while (!st.order.empty()) window_close(ui, st.order.back());
        return;
    }
    auto it = std::find(st.order.begin(), st.order.end(), handle);
    if (it == st.order.end()) return;
    std::size_t pos = static_cast<std::size_t>(it - st.order.begin());

    // Windows opened after this one keep their look. Peel them off from the
    // top: each, once it is the top one, shows exactly its own face (frame
    // and interior), which is kept before what it covered is put back. With
    // this window gone too, lay them on again from the bottom, each saving
    // what now lies under it and casting its shadow on that.
    std::vector<ScreenBlock> faces(st.order.size());
    for (std::size_t i = st.order.size(); i-- > pos;) {
        const WindowInfo& w = st.windows[static_cast<std::size_t>(st.order[i])];
        if (i > pos) save_face(ui, w, faces[i]);
        restore_screen_block(ui, w.cover_row, w.cover_col, w.covered);
    }
    for (std::size_t i = pos + 1; i < st.order.size(); ++i) {
        WindowInfo& w = st.windows[static_cast<std::size_t>(st.order[i])];
        save_covered(ui, w);
        restore_screen_block(ui, w.row1 - 1, w.col1 - 1, faces[i]);
        draw_shadow(ui, w);
    }
    st.windows[static_cast<std::size_t>(handle)] = WindowInfo{};
    st.order.erase(st.order.begin() + static_cast<std::ptrdiff_t>(pos));
}

int window_current(const Ui& ui) {
    return ui.windows->order.empty() ? 0 : ui.windows->order.back();
}

bool window_is_open(const Ui& ui, int handle) {
    if (handle < 1 || handle > kWindowCount) return false;
    return ui.windows->windows[static_cast<std::size_t>(handle)].open;
}

void window_locate(Ui& ui, int row, int col) {
    WindowInfo* w = detail::current_window(ui);
    if (!w) return;
    w->print_row = std::clamp(row, 1, w->height());
    w->print_col = std::clamp(col, 1, w->width() + 1);
}

void window_print(Ui& ui, int mode, std::string_view text) {
    WindowInfo* w = detail::current_window(ui);
    if (!w) return;
    switch (mode) {
        case 1:
        case -1:
            print_fit(ui, *w, text);
            break;
        case 2:
        case -2:
            print_continue(ui, *w, text);
            break;
        case 3:
        case -3:
            print_wrap(ui, *w, text);
            break;
        case 4:
            print_centre(ui, *w, text);
            break;
        default:
            return;
    }
    if (mode > 0) next_row(*w);
}

void window_hline(Ui& ui, int row) {
    WindowInfo* w = detail::current_window(ui);
    if (!w || row < 1 || row > w->height()) return;
    const FrameGlyphs& g = glyphs(w->border);
    int r = w->row1 + row - 1;
    ui.screen.set(r, w->col1 - 1, make_cell(g.tee_left, w->fore, w->back));
    ui.screen.fill(r, w->col1, r, w->col2, kSeparator, w->fore, w->back);
    ui.screen.set(r, w->col2 + 1, make_cell(g.tee_right, w->fore, w->back));
}

void window_frame(Ui& ui, int row1, int col1, int row2, int col2) {
    WindowInfo* w = detail::current_window(ui);
    if (!w || row2 < row1 || col2 < col1) return;
    // Clip to the interior: a box never runs over the window's own frame.
    int top = w->row1 + row1 - 1, left = w->col1 + col1 - 1;
    int bottom = w->row1 + row2 - 1, right = w->col1 + col2 - 1;
    ui.screen.box(Rect{top, left, bottom, right}, kSingleBox, w->fore, w->back, false,
                  Rect{w->row1, w->col1, w->row2, w->col2});
}

void window_text_colour(Ui& ui, int fore, int back) {
    WindowInfo* w = detail::current_window(ui);
    if (!w) return;
    w->print_fore = fore;
    w->print_back = back;
}

void window_clear(Ui& ui) {
    WindowInfo* w = detail::current_window(ui);
    if (!w) return;
    ui.screen.fill(w->row1, w->col1, w->row2, w->col2, ' ', w->fore, w->back);
    w->print_row = 1;
    w->print_col = 1;
}

}  // namespace wq
