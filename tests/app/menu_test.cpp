// The menu bar on the virtual screen: layout, drawing, the drop-down
// interaction and quick keys, driven by scripted input.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "dialogs/menu_items.h"
#include "tests/support/script_backend.h"
#include "ui/menu_state.h"
#include "ui/toolkit.h"
#include "util/fixed_text.h"

namespace wq {
namespace {

// Colours all different, so that every cell shows which role drew it.
constexpr int kFore = 0, kBack = 7, kHigh = 4, kDisabled = 8;
constexpr int kCurFore = 15, kCurBack = 1, kCurHigh = 14;

const std::string kF1 = std::string("\0;", 2);
const std::string kF2 = std::string("\0<", 2);

std::string line(uint8_t left, uint8_t fill, int n, uint8_t right) {
    return std::string(1, static_cast<char>(left)) +
           std::string(static_cast<std::size_t>(n), static_cast<char>(fill)) +
           std::string(1, static_cast<char>(right));
}

struct Choice {
    int menu = 0;
    int item = 0;
    bool operator==(const Choice&) const = default;
};

class MenuTest : public ::testing::Test {
  protected:
    ScriptBackend backend;
    Ui ui{backend};
    std::vector<std::string> fatals;

    void SetUp() override {
        ui.fatal = [this](const std::string& m) { fatals.push_back(m); };
        menu_system_start(ui);
        menu_colours(ui, kFore, kBack, kHigh, kDisabled, kCurFore, kCurBack, kCurHigh);
    }

    // The program's own menu table.
    void build_table() {
        define_command_menus(ui, 1);
        menu_set_state(ui, 2, 2, 2);  // "Color     " marked, as the colour scheme leaves it
        menu_layout(ui);
        menu_bar_draw(ui);
    }

    // As a start with the current book missing leaves them.
    void disable_book_commands() { set_book_commands_state(ui, 0); }

    // Feeds `script` and polls the menu bar until it is used up; returns what
    // the last poll returned.
    std::string run(const std::string& script) {
        backend.feed(script);
        std::string last;
        while (backend.remaining() > 0) last = menu_inkey(ui);
        return last;
    }

    // Takes the pending choice as the dispatcher does; {0, 0} when none.
    Choice take() {
        if (menu_check(ui, 2) != -1) return {};
        int m = menu_check(ui, 0);
        return {m, menu_check(ui, 1)};
    }

    const Screen& shown() const { return backend.presented(); }
};

TEST_F(MenuTest, BarShowsTitlesTwoBlanksApartWithAccessLetters) {
    build_table();
    menu_set_state(ui, 3, 0, 0);  // Files disabled
    menu_bar_draw(ui);
    EXPECT_EQ(ui.screen.row_text(1),
              std::string(" Run  Config      Files  Help") + std::string(51, ' '));
    EXPECT_EQ(menu_title_column(ui, 1), 2);
    EXPECT_EQ(menu_title_column(ui, 2), 7);
    EXPECT_EQ(menu_title_column(ui, 3), 19);
    EXPECT_EQ(menu_title_column(ui, 4), 26);
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(ui.screen.back(1, col), kBack) << "col " << col;
    EXPECT_EQ(ui.screen.fore(1, 2), kHigh);       // R
    EXPECT_EQ(ui.screen.fore(1, 3), kFore);       // u
    EXPECT_EQ(ui.screen.fore(1, 7), kHigh);       // C
    EXPECT_EQ(ui.screen.fore(1, 19), kDisabled);  // F of the disabled title
    EXPECT_EQ(ui.screen.fore(1, 23), kDisabled);
    EXPECT_EQ(ui.screen.fore(1, 26), kHigh);  // H
}

TEST_F(MenuTest, LayoutWiderThanScreenIsFatal) {
    struct TestCase {
        std::vector<int> widths;
        bool fatal;
    };
    // Titles start at column 2 and are two blanks apart; the last must end by
    // column 80.
    const TestCase cases[] = {
        {{79}, false},
        {{80}, true},
        {{38, 39}, false},
        {{38, 40}, true},
        {{10, 10, 10, 10, 10, 10, 7}, false},
        {{10, 10, 10, 10, 10, 10, 8}, true},
    };
    for (const TestCase& tc : cases) {
        fatals.clear();
        menu_system_start(ui);
        std::string desc;
        for (std::size_t m = 0; m < tc.widths.size(); ++m) {
            menu_set(ui, static_cast<int>(m) + 1, 0, 1,
                     std::string(static_cast<std::size_t>(tc.widths[m]), 'T'), 1);
            desc += std::to_string(tc.widths[m]) + " ";
        }
        menu_layout(ui);
        if (tc.fatal) {
            ASSERT_EQ(fatals.size(), 1u) << "widths " << desc;
            EXPECT_EQ(fatals[0], "Menu bar longer than screen!  Cannot function!");
        } else {
            EXPECT_TRUE(fatals.empty()) << "widths " << desc;
        }
        menu_bar_draw(ui);  // must stay within the screen either way
    }
}

TEST_F(MenuTest, RunDropDownContentsAndColours) {
    build_table();
    EXPECT_EQ(run("{A-R}{Esc}"), "");
    const Screen& s = shown();  // as shown while waiting for the Escape
    MenuBox box = menu_dropdown_box(ui, 1);
    EXPECT_EQ(box.row1, 2);
    EXPECT_EQ(box.row2, 14);  // eleven lines: item 9 takes none
    EXPECT_EQ(box.col1, 1);
    EXPECT_EQ(box.col2, 27);
    const std::vector<std::string> items = {
        "Edit a Waypoint      F1", "Add a Waypoint       F2", "Delete a Waypoint    F3",
        "Vicinity Info        F4", "Calculator           F5", "-",
        "Float Plan           F6", "Waypoint Register    F7", "-",
        "Shell to DOS        F10", "Exit to DOS      Ctrl-X"};
    EXPECT_EQ(s.text(2, 1, 27), line(218, 196, 25, 191));
    for (std::size_t k = 0; k < items.size(); ++k) {
        int row = 3 + static_cast<int>(k);
        std::string expect =
            items[k] == "-" ? line(195, 196, 25, 180)
                            : "\xB3 " + items[k] + std::string(24 - items[k].size(), ' ') + "\xB3";
        EXPECT_EQ(s.text(row, 1, 27), expect) << "row " << row;
    }
    EXPECT_EQ(s.text(14, 1, 27), line(192, 196, 25, 217));
    // The open title with one blank either side in the cursor colours.
    for (int col = 1; col <= 5; ++col) EXPECT_EQ(s.back(1, col), kCurBack) << "col " << col;
    EXPECT_EQ(s.fore(1, 2), kCurHigh);
    EXPECT_EQ(s.fore(1, 3), kCurFore);
    EXPECT_EQ(s.back(1, 6), kBack);
    // The cursor on the first item, its access letter highlighted.
    EXPECT_EQ(s.fore(3, 3), kCurHigh);
    EXPECT_EQ(s.fore(3, 4), kCurFore);
    for (int col = 2; col <= 26; ++col) EXPECT_EQ(s.back(3, col), kCurBack) << "col " << col;
    EXPECT_EQ(s.fore(3, 1), kFore);  // the frame stays in the menu colours
    EXPECT_EQ(s.back(3, 1), kBack);
    // Other items: access letters in the highlight colour; "Exit" at position 2.
    EXPECT_EQ(s.fore(4, 3), kHigh);
    EXPECT_EQ(s.back(4, 3), kBack);
    EXPECT_EQ(s.fore(4, 4), kFore);
    EXPECT_EQ(s.fore(13, 3), kFore);
    EXPECT_EQ(s.fore(13, 4), kHigh);
}

TEST_F(MenuTest, DropDownShowsMarkDisabledItemsAndKeepsToTheScreen) {
    build_table();
    menu_set_state(ui, 2, 3, 0);
    run("{A-C}{Esc}");
    const Screen& s = shown();
    MenuBox box = menu_dropdown_box(ui, 2);
    EXPECT_EQ(box.col1, 6);
    EXPECT_EQ(box.col2, 19);
    EXPECT_EQ(s.text(4, 6, 14),
              "\xB3\xAF"
              "Color      \xB3");  // state 2: the » mark
    EXPECT_EQ(s.text(5, 6, 14), "\xB3 Monochrome \xB3");
    for (int col = 8; col <= 17; ++col) EXPECT_EQ(s.fore(5, col), kDisabled) << "col " << col;

    // A title near the right edge: its box moves left to stay on the screen.
    menu_set(ui, 5, 0, 1, std::string(40, 'W'), 1);
    menu_set(ui, 5, 1, 1, "A long item text of thirty chars", 1);
    menu_layout(ui);
    ASSERT_TRUE(fatals.empty());
    EXPECT_EQ(menu_title_column(ui, 5), 32);
    box = menu_dropdown_box(ui, 5);
    EXPECT_EQ(box.col2 - box.col1, 35);
    EXPECT_EQ(box.col1, 31);
    menu_set(ui, 5, 1, 1, std::string(60, 'x'), 1);
    box = menu_dropdown_box(ui, 5);
    EXPECT_EQ(box.col2, 80);
    EXPECT_EQ(box.col1, 80 - 63);
}

TEST_F(MenuTest, InteractionPutsBackWhatItCovered) {
    build_table();
    // A desktop, a status field on row 1 and the cursor, all to come back.
    ui.screen.fill(2, 1, 25, 80, 234, 3, 1);
    screen_print(ui, 1, 55, "7980WY", kFore, kBack);
    ui.screen.put(5, 10, "covered text", 14, 4);
    ui.cursor = Cursor{12, 40};
    const Screen before = ui.screen;
    EXPECT_EQ(run("{A-R}{Down}{Right}{Right}{Left}{Up}{Esc}"), "");
    EXPECT_EQ(ui.screen, before);
    EXPECT_EQ(ui.cursor.row, 12);
    EXPECT_EQ(ui.cursor.col, 40);
    EXPECT_EQ(take(), Choice{});
    // While a drop-down is open the text cursor is hidden and the previous
    // title's box is gone.
    run("{A-R}{Right}{Esc}");
    EXPECT_EQ(backend.cursor().row, 0);
    EXPECT_EQ(shown().text(12, 1, 5), before.text(12, 1, 5));
    EXPECT_EQ(shown().text(2, 6, 1), "\xDA");
    // A choice puts the screen back too.
    run("{A-H}{Enter}");
    EXPECT_EQ(ui.screen, before);
    EXPECT_EQ(take(), (Choice{4, 1}));
}

TEST_F(MenuTest, KeysMoveAndChoose) {
    struct TestCase {
        const char* script;
        Choice expected;
    };
    const TestCase cases[] = {
        {"{A-R}{Enter}", {1, 1}},
        {"{A-R}{Down}{Enter}", {1, 2}},
        {"{A-R}{Down}{Down}{Down}{Down}{Down}{Enter}", {1, 7}},               // over the separator
        {"{A-R}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}", {1, 11}},  // over 9 and 10
        {"{A-R}{Up}{Enter}", {1, 12}},                                        // round the top
        {"{A-R}{Up}{Down}{Enter}", {1, 1}},                                   // round the bottom
        {"{A-R}{End}{Up}{Up}{Enter}", {1, 8}},
        {"{A-R}{Right}{Enter}", {2, 1}},
        {"{A-R}{Down}{Right}{Down}{Enter}", {2, 2}},  // a new title starts at its top
        {"{A-R}{Left}{Enter}", {4, 1}},               // round the bar
        {"{A-R}{Right}{Right}{Right}{Right}{Enter}", {1, 1}},
        {"{A-H}{Down}{Down}{Enter}", {4, 4}},
        {"{A-H}{Up}{Up}{Up}{Up}{Enter}", {4, 2}},
        {"{A-R}x", {1, 12}},  // access letters in either case
        {"{A-R}X", {1, 12}},
        {"{A-R}v", {1, 4}},
        {"{A-C}d", {2, 4}},
        {"{A-C}F", {2, 5}},
        {"{A-H}u", {4, 2}},
        {"{A-H}q", {4, 6}},
        {"{A-R}zq{Enter}", {1, 1}},         // no item has these letters
        {"{A-R}{A-H}{Enter}", {4, 1}},      // Alt+letter moves to that title
        {"{A-R}{F5}{Tab}{Enter}", {1, 1}},  // other keys do nothing
    };
    build_table();
    for (const TestCase& tc : cases) {
        EXPECT_EQ(run(tc.script), "menu") << tc.script;
        Choice got = take();
        EXPECT_EQ(got, tc.expected) << tc.script << " gave " << got.menu << "," << got.item;
        EXPECT_EQ(backend.beeps(), 0) << tc.script;
    }
}

TEST_F(MenuTest, EscapeAndClicksOutsideLeaveWithNothingPending) {
    build_table();
    for (const char* script : {"{A-R}{Esc}", "{A-R}{Down}{Right}{Esc}", "{A-R}{Click 20,40}",
                               "{A-R}{Click 1,60}", "{A-R}{Click 1,3}", "{A-C}{Click 5,30}"}) {
        EXPECT_EQ(run(script), "") << script;
        EXPECT_EQ(menu_check(ui, 2), 0) << script;
    }
    // Clicks on the frame and on a separator do nothing; the menu stays open.
    EXPECT_EQ(run("{A-R}{Click 2,5}{Click 8,5}{Click 5,1}{Enter}"), "menu");
    EXPECT_EQ(take(), (Choice{1, 1}));
}

TEST_F(MenuTest, ClicksOnTheBarAndOnItems) {
    struct TestCase {
        const char* script;
        Choice expected;
    };
    const TestCase cases[] = {
        {"{Click 1,2}{Enter}", {1, 1}},
        {"{Click 1,16}{Enter}", {2, 1}},  // the blanks of "Config    " are its title
        {"{Click 1,29}{Enter}", {4, 1}},
        {"{Click 1,3}{Click 4,20}", {1, 2}},
        {"{Click 1,3}{Click 10,2}", {1, 8}},  // the line after the separator
        {"{Click 1,3}{Click 13,26}", {1, 12}},
        {"{A-R}{Click 1,20}{Click 3,20}", {3, 1}},  // another title opens
    };
    build_table();
    for (const TestCase& tc : cases) {
        EXPECT_EQ(run(tc.script), "menu") << tc.script;
        EXPECT_EQ(take(), tc.expected) << tc.script;
    }
    // Between titles and right of the last one a click opens nothing.
    for (const char* script : {"{Click 1,5}", "{Click 1,1}", "{Click 1,40}"}) {
        EXPECT_EQ(run(script), "") << script;
        EXPECT_EQ(menu_check(ui, 2), 0) << script;
    }
}

TEST_F(MenuTest, DisabledItemsCarryTheCursorAndBeepWhenChosen) {
    build_table();
    disable_book_commands();
    // Up and Down skip only the separators: the cursor stops on disabled
    // items, and choosing one beeps and leaves the menu open.
    struct TestCase {
        const char* script;
        Choice expected;  // {0, 0}: nothing chosen
        int beeps;
    };
    const TestCase cases[] = {
        {"{A-R}{Enter}{Esc}", {}, 1},  // the cursor starts on item 1
        {"{A-R}{Down}{Enter}{Esc}", {}, 1},
        {"{A-R}{Down}{Down}{Down}{Down}{Down}{Enter}{Esc}", {}, 1},  // item 7, over the separator
        {"{A-R}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}", {1, 11}, 0},
        {"{A-R}{Up}{Enter}", {1, 12}, 0},
        {"{A-R}{End}{Up}{Enter}", {1, 11}, 0},
        {"{A-R}{End}{Up}{Up}{Enter}{Esc}", {}, 1},  // item 8
        {"{A-R}{Enter}{Up}{Enter}", {1, 12}, 1},    // still open after the beep
        {"{A-R}e{Esc}", {}, 1},                     // access letter of a disabled item
        {"{A-R}aD{Esc}", {}, 2},                    // in either case
        {"{A-R}{Click 3,5}{Esc}", {}, 1},           // a click on a disabled item
        {"{A-F}{Enter}{Esc}", {}, 1},               // the only item is disabled
        {"{A-F}c{Enter}{Esc}", {}, 2},
    };
    for (const TestCase& tc : cases) {
        int before = backend.beeps();
        bool chosen = tc.expected.menu != 0;
        EXPECT_EQ(run(tc.script), chosen ? "menu" : "") << tc.script;
        EXPECT_EQ(backend.beeps() - before, tc.beeps) << tc.script;
        Choice got = take();
        EXPECT_EQ(got, tc.expected) << tc.script << " gave " << got.menu << "," << got.item;
    }
    // A disabled item is drawn in the disabled colour, under the cursor too.
    run("{A-R}{Esc}");
    for (int col = 3; col <= 25; ++col) {
        EXPECT_EQ(shown().fore(3, col), kDisabled) << "col " << col;
        EXPECT_EQ(shown().back(3, col), kCurBack) << "col " << col;
        EXPECT_EQ(shown().fore(4, col), kDisabled) << "col " << col;
        EXPECT_EQ(shown().back(4, col), kBack) << "col " << col;
    }
    EXPECT_EQ(shown().back(12, 3), kBack);  // Shell is enabled, without the cursor
    EXPECT_EQ(shown().fore(12, 3), kHigh);
}

TEST_F(MenuTest, QuickKeysOfEnabledItemsMakeAChoice) {
    build_table();
    struct TestCase {
        const char* script;
        Choice expected;
    };
    const TestCase cases[] = {
        {"{F1}", {1, 1}}, {"{F2}", {1, 2}},   {"{F5}", {1, 5}},   {"{F6}", {1, 7}},
        {"{F7}", {1, 8}}, {"{F10}", {1, 11}}, {"{C-X}", {1, 12}},
    };
    for (const TestCase& tc : cases) {
        EXPECT_EQ(run(tc.script), "menu") << tc.script;
        EXPECT_EQ(take(), tc.expected) << tc.script;
    }
    // Unbound keys and keys of disabled items come back as read.
    disable_book_commands();
    EXPECT_EQ(run("{F2}"), kF2);
    EXPECT_EQ(run("{F8}"), std::string("\0B", 2));
    EXPECT_EQ(run("a"), "a");
    EXPECT_EQ(run("{Enter}"), "\r");
    EXPECT_EQ(run("{A-Z}"), std::string("\0,", 2));  // no title has Z
    EXPECT_EQ(menu_check(ui, 2), 0);
    EXPECT_EQ(run("{F10}"), "menu");
    EXPECT_EQ(take(), (Choice{1, 11}));
    // A disabled title turns its quick keys off too, and cannot be opened.
    menu_set_state(ui, 1, 0, 0);
    EXPECT_EQ(run("{F10}"), std::string("\0D", 2));
    EXPECT_EQ(run("{A-R}"), std::string("\0\x13", 2));
    EXPECT_EQ(run("{Click 1,3}"), "");
    EXPECT_EQ(menu_check(ui, 2), 0);
    // Nothing typed: nothing returned, nothing waits.
    EXPECT_EQ(menu_inkey(ui), "");
}

TEST_F(MenuTest, MenuCheckTakesTheChoiceAndKeepsItsItem) {
    build_table();
    EXPECT_EQ(menu_check(ui, 2), 0);
    EXPECT_EQ(menu_check(ui, 0), 0);
    run("{F2}");
    EXPECT_EQ(menu_check(ui, 2), -1);
    EXPECT_EQ(menu_check(ui, 1), 2);  // item before menu
    EXPECT_EQ(menu_check(ui, 2), -1);
    EXPECT_EQ(menu_check(ui, 0), 1);
    EXPECT_EQ(menu_check(ui, 2), 0);
    EXPECT_EQ(menu_check(ui, 1), 2);  // item after menu
    EXPECT_EQ(menu_check(ui, 0), 0);
    // A menu left with Escape while an older choice waits keeps that choice.
    run("{F3}{A-H}{Esc}");
    EXPECT_EQ(take(), (Choice{1, 3}));
}

TEST_F(MenuTest, TakeEventConsumesOnlyMenuEvents) {
    build_table();
    disable_book_commands();
    struct TestCase {
        Event event;
        bool consumed;
    };
    const TestCase cases[] = {
        {Event::fkey(10), true},      {Event::chr(24), true},         {Event::fkey(2), false},
        {Event::chr('a'), false},     {Event::of(Key::Enter), false}, {Event::click(5, 3), false},
        {Event::click(1, 45), false}, {Event::alt('Q'), false},
    };
    for (const TestCase& tc : cases) {
        EXPECT_EQ(menu_take_event(ui, tc.event), tc.consumed) << describe(tc.event);
        menu_check(ui, 0);
    }
    // Alt+letter and a title click run the interaction until it ends.
    backend.feed("{Down}{Enter}");
    EXPECT_TRUE(menu_take_event(ui, Event::alt('c')));
    EXPECT_EQ(backend.remaining(), 0u);
    EXPECT_EQ(take(), (Choice{2, 2}));
    backend.feed("{Esc}");
    EXPECT_TRUE(menu_take_event(ui, Event::click(1, 27)));
    EXPECT_EQ(take(), Choice{});
}

TEST_F(MenuTest, StatesAreStoredAndEmptyEntriesStayOffTheBar) {
    build_table();
    EXPECT_EQ(menu_get_state(ui, 2, 2), 2);
    EXPECT_EQ(menu_get_state(ui, 1, 9), -1);
    EXPECT_EQ(menu_get_state(ui, 5, 0), -1);
    EXPECT_EQ(menu_get_state(ui, 11, 0), -1);  // outside the table
    EXPECT_EQ(menu_get_state(ui, 1, 21), -1);
    menu_set(ui, 11, 1, 1, "ignored", 1);
    menu_set(ui, 0, 0, 1, "ignored", 1);
    menu_set_state(ui, 2, 7, 2);
    EXPECT_EQ(menu_get_state(ui, 2, 7), 2);
    // An empty title takes no room: the titles after it move left.
    menu_set_state(ui, 2, 0, -1);
    menu_layout(ui);
    menu_bar_draw(ui);
    EXPECT_EQ(ui.screen.text(1, 1, 14), " Run  Files  H");
    EXPECT_EQ(run("{A-R}{Right}{Enter}"), "menu");
    EXPECT_EQ(take(), (Choice{3, 1}));
}

// Cursor colours equal to the menu colours would hide the cursor: the entry
// under it is then shown in reverse video; other cursor colours are used as
// given, and what menu_colours was given is kept.
TEST_F(MenuTest, CursorEntryIsAlwaysToldApart) {
    struct Case {
        int fore, back, cursor_fore, cursor_back;
        int shown_fore, shown_back;  // the cursor entry's text
    };
    const Case cases[] = {
        {0, 3, 0, 3, 3, 0},    // equal: reverse video
        {15, 1, 15, 1, 1, 7},  // a bright foreground turns into a background of 8 colours
        {0, 7, 7, 0, 7, 0},    // distinct: as given
        {0, 3, 0, 2, 0, 2},    // another background alone tells it apart
    };
    for (const Case& c : cases) {
        menu_system_start(ui);
        menu_colours(ui, c.fore, c.back, 14, 8, c.cursor_fore, c.cursor_back, 14);
        build_table();
        run("{A-R}{Down}{Esc}");  // shown: the screen as Escape was read
        const std::string what =
            "menu " + std::to_string(c.fore) + " on " + std::to_string(c.back) + ", cursor " +
            std::to_string(c.cursor_fore) + " on " + std::to_string(c.cursor_back);
        const Screen& s = shown();
        // Row 4 holds the cursor ("Add a Waypoint"), rows 3 and 5 do not.
        EXPECT_EQ(s.fore(4, 5), c.shown_fore) << what;
        EXPECT_EQ(s.back(4, 5), c.shown_back) << what;
        for (int row : {3, 5}) {
            EXPECT_EQ(s.fore(row, 5), c.fore) << what << " row " << row;
            EXPECT_EQ(s.back(row, 5), c.back) << what << " row " << row;
        }
        // The open title on row 1 likewise.
        EXPECT_EQ(s.back(1, 3), c.shown_back) << what;
        EXPECT_EQ(s.fore(1, 3), c.shown_fore) << what;
        EXPECT_EQ(ui.menus->colours.cursor_fore, c.cursor_fore) << what;
        EXPECT_EQ(ui.menus->colours.cursor_back, c.cursor_back) << what;
    }
}

// Escape on the desktop stands in for the lone Alt that terminals never
// send: the first title opens, Left and Right move, Escape closes.
TEST_F(MenuTest, OpenBarRunsTheInteractionFromTheFirstTitle) {
    build_table();
    const Screen before = ui.screen;
    struct Case {
        std::string keys;
        Choice chosen;
    };
    const Case cases[] = {
        {"{Enter}", {1, 1}}, {"{Right}{Enter}", {2, 1}}, {"{Left}{Down}{Enter}", {4, 2}},
        {"{Esc}", {}},       {"{Right}{Esc}", {}},
    };
    for (const Case& c : cases) {
        backend.feed(c.keys);
        EXPECT_TRUE(menu_open_bar(ui)) << c.keys;
        EXPECT_EQ(backend.remaining(), 0u) << c.keys;
        EXPECT_EQ(take(), c.chosen) << c.keys;
        EXPECT_TRUE(ui.screen == before) << c.keys << ": what the menu covered is back";
    }
    // With Run disabled the next title opens; with none, nothing does.
    menu_set_state(ui, 1, 0, 0);
    backend.feed("{Enter}");
    EXPECT_TRUE(menu_open_bar(ui));
    EXPECT_EQ(take(), (Choice{2, 1}));
    for (int m = 1; m <= 4; ++m) menu_set_state(ui, m, 0, 0);
    EXPECT_FALSE(menu_open_bar(ui));
}

// ---- The command table and the menu bar --------------------------------------

// Every row of the command table is on the menu bar as written, and nothing
// else is: the bar, the quick keys and the dispatcher share one table.
TEST_F(MenuTest, CommandTableAndMenuBarAgree) {
    build_table();
    const MenuState& s = *ui.menus;
    for (const Command& c : command_table()) {
        const std::string where = "menu " + std::to_string(c.menu) + " item " +
                                  std::to_string(c.item) + " \"" + std::string(c.text) + "\"";
        const MenuEntry& e = s.menus[c.menu][c.item];
        EXPECT_EQ(e.text, c.text) << where;
        EXPECT_EQ(e.access, c.access) << where;
        EXPECT_EQ(e.quick_key, c.quick_key) << where;
        EXPECT_EQ(e.group, c.needs_book ? kBookCommandGroup : 0) << where;
        EXPECT_NE(e.state, kMenuEmpty) << where;
        EXPECT_EQ(find_command(c.menu, c.item), &c) << where << ": defined twice";
        // Titles and separators run nothing and have no quick key.
        if (c.item == 0 || c.text == "-") {
            EXPECT_TRUE(c.run.empty()) << where;
            EXPECT_TRUE(c.quick_key.empty()) << where;
        }
    }
    for (int m = 1; m <= kMenuCount; ++m)
        for (int i = 0; i <= kMenuItems; ++i)
            if (s.menus[m][i].state != kMenuEmpty) {
                EXPECT_NE(find_command(m, i), nullptr) << "menu " << m << " item " << i;
            }
}

// An access letter shared by two titles, or by two items of one menu, leaves
// the second out of reach from the keyboard; a quick key bound twice makes
// the first of them win for both.
TEST_F(MenuTest, AccessLettersAndQuickKeysOfTheTableAreDistinct) {
    std::map<int, std::set<char>> letters;  // per menu; key 0: the titles
    std::set<std::string_view> keys;
    for (const Command& c : command_table()) {
        const std::string where = "menu " + std::to_string(c.menu) + " item " +
                                  std::to_string(c.item) + " \"" + std::string(c.text) + "\"";
        if (c.text == "-") continue;
        ASSERT_GE(c.access, 1) << where;
        ASSERT_LE(c.access, static_cast<int>(c.text.size())) << where;
        const char letter = upper_ascii(c.text[static_cast<std::size_t>(c.access - 1)]);
        EXPECT_NE(letter, ' ') << where;
        EXPECT_TRUE(letters[c.item == 0 ? 0 : c.menu].insert(letter).second)
            << where << ": access letter " << letter << " taken twice";
        if (!c.quick_key.empty()) {
            EXPECT_TRUE(keys.insert(c.quick_key).second) << where << ": quick key bound twice";
        }
    }
}

// Every quick key of the table makes its own row's choice; with the book
// commands disabled only the others still do.
TEST_F(MenuTest, QuickKeysOfTheTableChooseTheirRows) {
    build_table();
    for (bool book_missing : {false, true}) {
        if (book_missing) disable_book_commands();
        for (const Command& c : command_table()) {
            if (c.quick_key.empty()) continue;
            const std::string key(c.quick_key);
            const Event e = key.size() == 2 ? Event::fkey(key[1] == 0x44 ? 10 : key[1] - 58)
                                            : Event::chr(static_cast<uint8_t>(key[0]));
            ASSERT_EQ(dos_key(e), key) << c.text;
            const bool expected = !(book_missing && c.needs_book);
            EXPECT_EQ(menu_take_event(ui, e), expected)
                << c.text << " book missing " << book_missing;
            EXPECT_EQ(take(), expected ? (Choice{c.menu, c.item}) : Choice{}) << c.text;
        }
    }
}

}  // namespace
}  // namespace wq
