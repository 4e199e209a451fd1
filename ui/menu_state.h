#pragma once
// Inner state of the menu bar: ten menus of a title (item 0) and twenty
// items, their states, access letters and quick keys, the bar layout, the
// colours, and the choice waiting for the dispatcher.
#include <array>
#include <string>

namespace wq {

struct Ui;

constexpr int kMenuCount = 10;
constexpr int kMenuItems = 20;

// Title states: -1 empty (not on the bar), 0 disabled, 1 enabled.
// Item states: -1 empty (not in the drop-down), 0 disabled, 1 enabled,
// 2 enabled and marked with the "»" sign.
constexpr int kMenuEmpty = -1;
constexpr int kMenuDisabled = 0;
constexpr int kMenuEnabled = 1;
constexpr int kMenuMarked = 2;

struct MenuEntry {
    int state = kMenuEmpty;
    std::string text;       // CP437 bytes as given
    int access = 0;         // 1-based position of the access letter, 0 = none
    std::string quick_key;  // dos_key form, empty = none
    int group = 0;          // items of one group change state together, 0 = none
};

struct MenuColours {
    int fore = 0, back = 7, highlight = 4, disabled = 8;
    int cursor_fore = 15, cursor_back = 0, cursor_highlight = 14;
};

struct MenuState {
    // menus[m][i]: menu m (1-10), item i (0 title, 1-20 items); index 0 unused.
    std::array<std::array<MenuEntry, kMenuItems + 1>, kMenuCount + 1> menus{};
    // Screen column of each title's first character on row 1; 0 = not on the bar.
    std::array<int, kMenuCount + 1> title_col{};
    bool laid_out = false;
    MenuColours colours;

    bool pending = false;  // a choice waits for menu_check(0)
    int chosen_menu = 0;   // the last choice, kept after menu_check(0) takes it
    int chosen_item = 0;
};

// Where a menu's drop-down box lies on the screen (frame included), for the
// drawing and for tests. An empty box (rows == 0) when the menu is not on the
// bar or has no items.
struct MenuBox {
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool empty() const { return row2 == 0; }
};
MenuBox menu_dropdown_box(const Ui& ui, int menu);
// The column of a title on row 1 after layout, 0 when it is not on the bar.
int menu_title_column(const Ui& ui, int menu);

}  // namespace wq
