// The menu bar on row 1 and its drop-down menus.
//
// Titles sit on row 1 from column 2, two blanks apart. Opening a title
// highlights it (with one blank either side) and draws its drop-down box
// below: a single frame starting one column left of the title, one line per
// defined item (undefined items take no line), a mark column for the "»"
// sign, the item text and one blank. The interaction draws straight onto the
// screen cells and puts the whole screen back as it found it when it ends, so
// whatever the box covered -- windows, status fields -- comes back exactly.
#include <algorithm>
#include <vector>

#include "ui/menu_state.h"
#include "ui/toolkit.h"
#include "util/ascii.h"

namespace wq {

namespace {

// PC character set codes of the drop-down frame and the mark.
constexpr uint8_t kHorizontal = 196, kTeeLeft = 195, kTeeRight = 180;
constexpr uint8_t kMarkSign = 175;  // »

// The widest item text a drop-down shows: frame, mark column, text and the
// trailing blank must fit in 80 columns.
constexpr int kMaxItemWidth = kScreenCols - 4;

bool valid_menu(int m) {
    return m >= 1 && m <= kMenuCount;
}
bool valid_item(int i) {
    return i >= 0 && i <= kMenuItems;
}

bool is_separator(const MenuEntry& e) {
    return e.text == "-";
}
bool selectable(const MenuEntry& e) {
    return (e.state == kMenuEnabled || e.state == kMenuMarked) && !is_separator(e);
}

// The access letter in upper case, 0 when the position lies outside the text
// or on a blank.
uint8_t access_letter(const MenuEntry& e) {
    if (e.access < 1 || e.access > static_cast<int>(e.text.size())) return 0;
    auto c = static_cast<uint8_t>(e.text[static_cast<std::size_t>(e.access - 1)]);
    return c == ' ' ? 0 : upper_ascii(c);
}

int text_width(const MenuEntry& e) {
    return static_cast<int>(e.text.size());
}

// Lays the titles out; false when the bar does not fit in 80 columns (the
// titles that fit keep their places, the rest stay off the bar).
bool compute_layout(MenuState& s) {
    s.title_col.fill(0);
    s.laid_out = true;
    int col = 2;
    for (int m = 1; m <= kMenuCount; ++m) {
        const MenuEntry& t = s.menus[m][0];
        if (t.state == kMenuEmpty) continue;
        int last = col + text_width(t) - 1;
        if (last > kScreenCols) return false;
        s.title_col[m] = col;
        col = last + 3;
    }
    return true;
}

MenuState& state(Ui& ui) {
    MenuState& s = *ui.menus;
    if (!s.laid_out) compute_layout(s);
    return s;
}

// The defined items of a menu in drop-down order.
std::vector<int> item_lines(const MenuState& s, int m) {
    std::vector<int> lines;
    for (int i = 1; i <= kMenuItems; ++i)
        if (s.menus[m][i].state != kMenuEmpty) lines.push_back(i);
    return lines;
}

bool on_bar(const MenuState& s, int m) {
    return valid_menu(m) && s.title_col[m] > 0;
}
bool title_open_able(const MenuState& s, int m) {
    return on_bar(s, m) && s.menus[m][0].state == kMenuEnabled;
}

MenuBox dropdown_box(const MenuState& s, int m) {
    MenuBox box;
    if (!on_bar(s, m)) return box;
    auto lines = item_lines(s, m);
    if (lines.empty()) return box;
    int width = 0;
    for (int i : lines) width = std::max(width, std::min(text_width(s.menus[m][i]), kMaxItemWidth));
    int interior = width + 2;  // mark column, text, trailing blank
    box.row1 = 2;
    box.row2 = 2 + static_cast<int>(lines.size()) + 1;
    box.col1 = s.title_col[m] - 1;
    box.col2 = box.col1 + interior + 1;
    if (box.col2 > kScreenCols) {
        box.col1 -= box.col2 - kScreenCols;
        box.col2 = kScreenCols;
    }
    return box;
}

void put_cell(Ui& ui, int row, int col, uint8_t ch, int fore, int back) {
    ui.screen.set(row, col, make_cell(ch, fore, back));
}

// Writes `text` cut to `width` columns, its access letter (1-based, 0 none)
// in `highlight`.
void put_entry_text(Ui& ui, int row, int col, const std::string& text, int width, int access,
                    int fore, int back, int highlight) {
    int n = std::min(static_cast<int>(text.size()), width);
    for (int k = 0; k < n; ++k) {
        int f = (k + 1 == access) ? highlight : fore;
        put_cell(ui, row, col + k, static_cast<uint8_t>(text[static_cast<std::size_t>(k)]), f,
                 back);
    }
}

// The colours the bar and its drop-downs are drawn in. A scheme whose cursor
// colours equal the menu colours would leave the entry under the cursor
// looking like every other; it is then shown in reverse video. The colours
// given to menu_colours stay as they were given.
MenuColours shown_colours(const MenuColours& given) {
    MenuColours c = given;
    if ((c.cursor_fore & 15) == (c.fore & 15) && (c.cursor_back & 7) == (c.back & 7)) {
        c.cursor_fore = c.back & 7;
        c.cursor_back = c.fore & 7;
    }
    return c;
}

void draw_title(Ui& ui, const MenuState& s, int m, bool cursor) {
    const MenuEntry& t = s.menus[m][0];
    const MenuColours c = shown_colours(s.colours);
    int col = s.title_col[m];
    int w = text_width(t);
    if (cursor) {
        for (int k = col - 1; k <= col + w; ++k)
            put_cell(ui, 1, k, ' ', c.cursor_fore, c.cursor_back);
        put_entry_text(ui, 1, col, t.text, w, t.access, c.cursor_fore, c.cursor_back,
                       c.cursor_highlight);
    } else if (t.state == kMenuEnabled) {
        put_entry_text(ui, 1, col, t.text, w, t.access, c.fore, c.back, c.highlight);
    } else {
        put_entry_text(ui, 1, col, t.text, w, 0, c.disabled, c.back, c.disabled);
    }
}

void draw_dropdown(Ui& ui, const MenuState& s, int m, int cursor_item) {
    MenuBox box = dropdown_box(s, m);
    if (box.empty()) return;
    const MenuColours c = shown_colours(s.colours);
    ui.screen.box(Rect{box.row1, box.col1, box.row2, box.col2}, kSingleBox, c.fore, c.back, false);
    int text_col = box.col1 + 2;
    int text_room = box.col2 - 1 - text_col;  // leaves the trailing blank
    int row = box.row1 + 1;
    for (int i : item_lines(s, m)) {
        const MenuEntry& e = s.menus[m][i];
        if (is_separator(e)) {
            put_cell(ui, row, box.col1, kTeeLeft, c.fore, c.back);
            for (int col = box.col1 + 1; col < box.col2; ++col)
                put_cell(ui, row, col, kHorizontal, c.fore, c.back);
            put_cell(ui, row, box.col2, kTeeRight, c.fore, c.back);
        } else {
            bool on = (i == cursor_item);
            bool enabled = selectable(e);
            int back = on ? c.cursor_back : c.back;
            int fore = !enabled ? c.disabled : on ? c.cursor_fore : c.fore;
            int hl = !enabled ? fore : on ? c.cursor_highlight : c.highlight;
            for (int col = box.col1 + 1; col < box.col2; ++col)
                put_cell(ui, row, col, ' ', fore, back);
            if (e.state == kMenuMarked) put_cell(ui, row, box.col1 + 1, kMarkSign, fore, back);
            put_entry_text(ui, row, text_col, e.text, text_room, enabled ? e.access : 0, fore, back,
                           hl);
        }
        ++row;
    }
}

// The cursor moves over every line but the separators: a disabled item can
// carry it (drawn in the disabled colour) and beeps when it is chosen.
bool cursor_line(const MenuEntry& e) {
    return e.state != kMenuEmpty && !is_separator(e);
}

// Where the cursor starts: the first line that is not a separator; 0 for none.
int first_cursor(const MenuState& s, int m) {
    for (int i : item_lines(s, m))
        if (cursor_line(s.menus[m][i])) return i;
    return 0;
}

// The next line from `cur` in direction `dir` that is not a separator, round
// the ends; `cur` itself when there is no other.
int step_cursor(const MenuState& s, int m, int cur, int dir) {
    auto lines = item_lines(s, m);
    int n = static_cast<int>(lines.size());
    if (n == 0) return cur;
    int pos = static_cast<int>(std::find(lines.begin(), lines.end(), cur) - lines.begin());
    if (pos == n) pos = dir > 0 ? n - 1 : 0;
    for (int k = 1; k <= n; ++k) {
        int i = lines[static_cast<std::size_t>(((pos + dir * k) % n + n) % n)];
        if (cursor_line(s.menus[m][i])) return i;
    }
    return cur;
}

int edge_cursor(const MenuState& s, int m, bool last) {
    auto lines = item_lines(s, m);
    if (last) std::reverse(lines.begin(), lines.end());
    for (int i : lines)
        if (cursor_line(s.menus[m][i])) return i;
    return 0;
}

// The next title that can be opened from `m` in direction `dir`, round the
// ends of the bar.
int step_title(const MenuState& s, int m, int dir) {
    for (int k = 1; k <= kMenuCount; ++k) {
        int t = ((m - 1 + dir * k) % kMenuCount + kMenuCount) % kMenuCount + 1;
        if (title_open_able(s, t)) return t;
    }
    return m;
}

int title_by_letter(const MenuState& s, uint8_t letter) {
    for (int m = 1; m <= kMenuCount; ++m)
        if (title_open_able(s, m) && access_letter(s.menus[m][0]) == upper_ascii(letter)) return m;
    return 0;
}

// The menu whose title text covers column `col` of row 1, 0 for none.
int title_at(const MenuState& s, int col) {
    for (int m = 1; m <= kMenuCount; ++m) {
        if (!on_bar(s, m)) continue;
        int first = s.title_col[m];
        if (col >= first && col < first + text_width(s.menus[m][0])) return m;
    }
    return 0;
}

void choose(MenuState& s, int m, int i) {
    s.pending = true;
    s.chosen_menu = m;
    s.chosen_item = i;
}

// Result of an access letter in an open drop-down.
enum class LetterResult { NoMatch, Chosen, Disabled };

LetterResult choose_by_letter(MenuState& s, int m, uint8_t letter) {
    bool disabled_match = false;
    for (int i : item_lines(s, m)) {
        const MenuEntry& e = s.menus[m][i];
        if (is_separator(e) || access_letter(e) != upper_ascii(letter)) continue;
        if (selectable(e)) {
            choose(s, m, i);
            return LetterResult::Chosen;
        }
        disabled_match = true;
    }
    return disabled_match ? LetterResult::Disabled : LetterResult::NoMatch;
}

// An open drop-down: the title open, its cursor, and the screen it is
// drawn over.
class DropDown {
  public:
    DropDown(Ui& ui, MenuState& s, int menu, const Screen& under)
        : ui_(ui), s_(s), under_(under), m_(menu), cur_(first_cursor(s, menu)) {}

    void show() {
        ui_.screen = under_;
        draw_title(ui_, s_, m_, true);
        draw_dropdown(ui_, s_, m_, cur_);
    }

    // Handles one event; true when the interaction ends.
    bool handle(const Event& e) {
        switch (e.key) {
            case Key::Left:
                open(step_title(s_, m_, -1));
                return false;
            case Key::Right:
                open(step_title(s_, m_, +1));
                return false;
            case Key::Up:
                move_to(step_cursor(s_, m_, cur_, -1));
                return false;
            case Key::Down:
                move_to(step_cursor(s_, m_, cur_, +1));
                return false;
            case Key::Home:
            case Key::PgUp:
                move_to(edge_cursor(s_, m_, false));
                return false;
            case Key::End:
            case Key::PgDn:
                move_to(edge_cursor(s_, m_, true));
                return false;
            case Key::Enter:
                return take(cur_);
            case Key::Escape:
                return true;
            case Key::Alt:
                if (int t = title_by_letter(s_, e.ch)) {
                    open(t);
                    return false;
                }
                return letter(e.ch);  // not a title: an item's access letter
            case Key::Char:
                return letter(e.ch);
            case Key::Click:
                return click(e.row, e.col);
            default:
                return false;  // function keys, Tab and the rest do nothing here
        }
    }

  private:
    void open(int t) {
        if (t == m_) return;
        m_ = t;
        cur_ = first_cursor(s_, m_);
        show();
    }
    // The cursor on item `i` (0 keeps it where it is), shown.
    void move_to(int i) {
        if (i) cur_ = i;
        show();
    }
    // Item `i` chosen, or a beep for none or one that cannot be.
    bool take(int i) {
        if (i > 0 && selectable(s_.menus[m_][i])) {
            choose(s_, m_, i);
            return true;
        }
        ui_beep(ui_);
        return false;
    }
    bool letter(uint8_t ch) {
        const LetterResult r = choose_by_letter(s_, m_, ch);
        if (r == LetterResult::Disabled) ui_beep(ui_);
        return r == LetterResult::Chosen;
    }
    bool click(int row, int col) {
        if (row == 1) {
            const int t = title_at(s_, col);
            // Another title opens; the open title or anything else on
            // row 1 closes the menu.
            if (t != m_ && title_open_able(s_, t)) {
                open(t);
                return false;
            }
            return true;
        }
        const MenuBox box = dropdown_box(s_, m_);
        const bool inside = !box.empty() && row >= box.row1 && row <= box.row2 && col >= box.col1 &&
                            col <= box.col2;
        if (!inside) return true;
        if (row == box.row1 || row == box.row2 || col == box.col1 || col == box.col2)
            return false;  // the frame
        const auto lines = item_lines(s_, m_);
        const int i = lines[static_cast<std::size_t>(row - box.row1 - 1)];
        if (is_separator(s_.menus[m_][i])) return false;
        return take(i);
    }

    Ui& ui_;
    MenuState& s_;
    const Screen& under_;
    int m_, cur_;
};

// Runs the drop-down interaction starting on title `menu` until a choice,
// Escape or a click outside. The screen and the text cursor are put back.
void run_interaction(Ui& ui, int menu) {
    MenuState& s = state(ui);
    const Screen saved = ui.screen;
    const Cursor saved_cursor = ui.cursor;
    ui.cursor = Cursor{};
    DropDown drop_down(ui, s, menu, saved);
    drop_down.show();
    while (!drop_down.handle(ui_wait_event(ui))) {
    }
    ui.screen = saved;
    ui.cursor = saved_cursor;
}

}  // namespace

MenuBox menu_dropdown_box(const Ui& ui, int menu) {
    MenuState& s = *ui.menus;
    if (!s.laid_out) compute_layout(s);
    return dropdown_box(s, menu);
}

int menu_title_column(const Ui& ui, int menu) {
    MenuState& s = *ui.menus;
    if (!s.laid_out) compute_layout(s);
    return valid_menu(menu) ? s.title_col[menu] : 0;
}

void menu_system_start(Ui& ui) {
    *ui.menus = MenuState{};
}

void menu_set(Ui& ui, int menu, int item, int state_value, std::string_view text,
              int access_position) {
    if (!valid_menu(menu) || !valid_item(item)) return;
    MenuEntry& e = ui.menus->menus[menu][item];
    e.state = state_value;
    e.text = std::string(text);
    e.access = access_position;
    if (item == 0) ui.menus->laid_out = false;
}

void menu_set_state(Ui& ui, int menu, int item, int state_value) {
    if (!valid_menu(menu) || !valid_item(item)) return;
    ui.menus->menus[menu][item].state = state_value;
    if (item == 0) ui.menus->laid_out = false;
}

int menu_get_state(const Ui& ui, int menu, int item) {
    if (!valid_menu(menu) || !valid_item(item)) return kMenuEmpty;
    return ui.menus->menus[menu][item].state;
}

void menu_set_group(Ui& ui, int menu, int item, int group) {
    if (!valid_menu(menu) || !valid_item(item)) return;
    ui.menus->menus[menu][item].group = group;
}

void menu_set_group_state(Ui& ui, int group, int state_value) {
    if (group == 0) return;
    for (int m = 1; m <= kMenuCount; ++m)
        for (int i = 0; i <= kMenuItems; ++i)
            if (ui.menus->menus[m][i].group == group) menu_set_state(ui, m, i, state_value);
}

void menu_layout(Ui& ui) {
    if (!compute_layout(*ui.menus)) ui.fatal("Menu bar longer than screen!  Cannot function!");
}

void menu_bar_draw(Ui& ui) {
    MenuState& s = state(ui);
    ui.screen.fill(1, 1, 1, kScreenCols, ' ', s.colours.fore, s.colours.back);
    for (int m = 1; m <= kMenuCount; ++m)
        if (on_bar(s, m)) draw_title(ui, s, m, false);
}

void menu_colours(Ui& ui, int fore, int back, int highlight, int disabled, int cursor_fore,
                  int cursor_back, int cursor_highlight) {
    ui.menus->colours =
        MenuColours{fore, back, highlight, disabled, cursor_fore, cursor_back, cursor_highlight};
}

void quick_key_set(Ui& ui, int menu, int item, std::string_view key) {
    if (!valid_menu(menu) || item < 1 || item > kMenuItems) return;
    ui.menus->menus[menu][item].quick_key = std::string(key);
}

bool menu_take_event(Ui& ui, const Event& e) {
    MenuState& s = state(ui);
    if (e.key == Key::Alt) {
        int m = title_by_letter(s, e.ch);
        if (m == 0) return false;
        run_interaction(ui, m);
        return true;
    }
    if (e.key == Key::Click) {
        if (e.row != 1) return false;
        int m = title_at(s, e.col);
        if (!title_open_able(s, m)) return false;
        run_interaction(ui, m);
        return true;
    }
    std::string key = dos_key(e);
    if (key.empty()) return false;
    for (int m = 1; m <= kMenuCount; ++m) {
        if (s.menus[m][0].state != kMenuEnabled) continue;
        for (int i = 1; i <= kMenuItems; ++i) {
            const MenuEntry& item = s.menus[m][i];
            if (item.quick_key == key && selectable(item)) {
                choose(s, m, i);
                return true;
            }
        }
    }
    return false;
}

bool menu_open_bar(Ui& ui) {
    MenuState& s = state(ui);
    for (int m = 1; m <= kMenuCount; ++m) {
        if (!title_open_able(s, m)) continue;
        run_interaction(ui, m);
        return true;
    }
    return false;
}

std::string menu_inkey(Ui& ui) {
    std::optional<Event> e = ui_poll_event(ui);
    if (!e) return "";
    // A choice made by this event is told apart from one still waiting from
    // before (the main loop normally takes every choice before it polls).
    MenuState& s = *ui.menus;
    bool was_pending = s.pending;
    s.pending = false;
    bool consumed = menu_take_event(ui, *e);
    bool chosen = s.pending;
    if (!chosen) s.pending = was_pending;
    if (consumed) return chosen ? "menu" : "";
    return dos_key(*e);
}

int menu_check(Ui& ui, int what) {
    MenuState& s = *ui.menus;
    switch (what) {
        case 2:
            return s.pending ? -1 : 0;
        case 0:
            if (!s.pending) return 0;
            s.pending = false;
            return s.chosen_menu;
        case 1:
            return s.chosen_item;
        default:
            return 0;
    }
}

}  // namespace wq
