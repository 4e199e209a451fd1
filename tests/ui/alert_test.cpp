// Alert boxes: the acceptance rule, the layout of text, separator and
// buttons, and the keys and clicks that choose a button.
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"

namespace wq::test {
namespace {

struct AlertTest : UiFixture {
    int alert(std::string_view script, std::string_view text, int r1, int c1, int r2, int c2,
              std::string_view b1 = "", std::string_view b2 = "", std::string_view b3 = "",
              int style = 1) {
        backend.feed(script);
        return alert_box(ui, style, text, r1, c1, r2, c2, b1, b2, b3);
    }
    // The box as it was presented while it waited.
    const Screen& shown() const { return backend.presented(); }
};

// The corners given to alert_box are those of the interior; the frame lies
// one cell outside.
struct LayoutCase {
    int row1, col1, row2, col2;
    const char *b1, *b2, *b3;
    int columns[3];  // screen columns of the buttons' "<", 0 = no button
    const char* titles[3];
};

TEST_F(AlertTest, ButtonPlacement) {
    const LayoutCase cases[] = {
        // width 61, s = INT((61 - (11 + 12)) / 4) = 9
        {5, 10, 11, 70, "Yes", "No", "Cancel", {19, 35, 50}, {"Yes", "No", "Cancel"}},
        // no button given: one "OK"; width 29, s = INT((29 - 6) / 2) = 11
        {3, 2, 6, 30, "", "", "", {13, 0, 0}, {"OK", "", ""}},
        // width 41, s = INT((41 - 19) / 3) = 7
        {3, 5, 9, 45, "Save", "Discard", "", {12, 27, 0}, {"Save", "Discard", ""}},
        // an empty second button drops the third
        {3, 5, 9, 45, "Go", "", "Cancel", {22, 0, 0}, {"Go", "", ""}},
        // the narrowest box for "OK": width 3 + 2 + 7 = 12, s = 3
        {3, 2, 5, 13, "OK", "", "", {5, 0, 0}, {"OK", "", ""}},
        // the largest box: width 78, s = INT(68 / 3) = 22
        {3, 2, 24, 79, "A", "B", "", {24, 51, 0}, {"A", "B", ""}},
    };
    for (const LayoutCase& c : cases) {
        Screen before = ui.screen;
        std::string where = std::to_string(c.row1) + "," + std::to_string(c.col1) + "," +
                            std::to_string(c.row2) + "," + std::to_string(c.col2);
        EXPECT_EQ(alert("{Enter}", "Text", c.row1, c.col1, c.row2, c.col2, c.b1, c.b2, c.b3), 1)
            << where;
        const Screen& s = shown();
        // Single frame around the interior, no title.
        EXPECT_EQ(s.get(c.row1 - 1, c.col1 - 1).ch, 218) << where;
        EXPECT_EQ(s.text(c.row1 - 1, c.col1, c.col2 - c.col1 + 1),
                  std::string(static_cast<std::size_t>(c.col2 - c.col1 + 1), '\xc4'))
            << where;
        EXPECT_EQ(s.get(c.row2 + 1, c.col2 + 1).ch, 217) << where;
        // Black on white inside.
        EXPECT_EQ(s.text(c.row1, c.col1, 4), "Text") << where;
        EXPECT_EQ(s.fore(c.row1, c.col1), 0) << where;
        EXPECT_EQ(s.back(c.row1, c.col1), 7) << where;
        EXPECT_EQ(s.back(c.row2, c.col2), 7) << where;
        // Separator on the second-last interior row, joined to the frame.
        EXPECT_EQ(s.get(c.row2 - 1, c.col1 - 1).ch, 195) << where;
        EXPECT_EQ(s.get(c.row2 - 1, c.col1).ch, 196) << where;
        EXPECT_EQ(s.get(c.row2 - 1, c.col2 + 1).ch, 180) << where;
        // Buttons on the last interior row, and nothing else there.
        std::string row = s.text(c.row2, c.col1, c.col2 - c.col1 + 1);
        std::string expected(row.size(), ' ');
        for (int i = 0; i < 3; ++i) {
            if (c.columns[i] == 0) continue;
            std::string label = std::string("< ") + c.titles[i] + " >";
            expected.replace(static_cast<std::size_t>(c.columns[i] - c.col1), label.size(), label);
        }
        EXPECT_EQ(row, expected) << where;
        // Button 1 starts focused; the box is gone afterwards.
        EXPECT_EQ(s.fore(c.row2, c.columns[0]), 4) << where;
        EXPECT_TRUE(ui.screen == before) << where;
    }
}

TEST_F(AlertTest, BoxesOutsideTheRuleAreNeverShown) {
    struct Case {
        int row1, col1, row2, col2;
        const char *b1, *b2, *b3;
    };
    const Case cases[] = {
        {3, 2, 5, 12, "OK", "", ""},             // width 11 < 3 + 2 + 7
        {3, 2, 4, 30, "OK", "", ""},             // only 2 interior rows
        {1, 2, 5, 30, "OK", "", ""},             // over the menu bar
        {3, 2, 26, 30, "OK", "", ""},            // below the screen
        {3, 0, 6, 30, "OK", "", ""},             // left of the screen
        {3, 2, 6, 81, "OK", "", ""},             // right of the screen
        {5, 10, 11, 43, "Yes", "No", "Cancel"},  // width 34 < 3 + 11 + 21 = 35
        {5, 10, 11, 24, "Cancel", "", ""},       // width 15 < 16
        {11, 10, 5, 30, "OK", "", ""},           // upside down
        // Within the rule, but the frame would cover the menu bar or fall off
        // the screen: a window cannot open there, so nothing shows.
        {2, 2, 6, 30, "OK", "", ""},
        {5, 1, 9, 30, "OK", "", ""},
        {20, 2, 25, 30, "OK", "", ""},
    };
    for (const Case& c : cases) {
        std::string where = std::to_string(c.row1) + "," + std::to_string(c.col1) + "," +
                            std::to_string(c.row2) + "," + std::to_string(c.col2);
        Screen before = ui.screen;
        int presents = backend.presents();
        int result = -1;
        // A box that were shown would wait for a key and exhaust the empty script.
        EXPECT_NO_THROW(result =
                            alert_box(ui, 1, "x", c.row1, c.col1, c.row2, c.col2, c.b1, c.b2, c.b3))
            << where;
        EXPECT_EQ(result, 0) << where;
        EXPECT_EQ(backend.presents(), presents) << where;
        EXPECT_TRUE(ui.screen == before) << where;
        EXPECT_EQ(window_current(ui), 0) << where;
    }
    // The narrowest width that fits is shown.
    EXPECT_EQ(alert("{Enter}", "x", 5, 10, 11, 30, "Cancel", "", ""), 1);
}

TEST_F(AlertTest, KeysAndClicksChooseAButton) {
    struct Case {
        const char* script;
        int chosen;
    };
    // Box 5,10 - 11,70 with Yes (cols 19-25), No (35-40), Cancel (50-59) on row 11.
    const Case cases[] = {
        {"{Enter}", 1},
        {"{Space}", 1},
        {"{Tab}{Enter}", 2},
        {"{Tab}{Tab}{Space}", 3},
        {"{Tab}{Tab}{Tab}{Enter}", 1},
        {"{S-Tab}{Enter}", 3},
        {"{S-Tab}{S-Tab}{Enter}", 2},
        {"{Esc}", 3},
        {"{Click 11,35}", 2},
        {"{Click 11,59}", 3},
        {"{Click 11,19}", 1},
        // keys and clicks that choose nothing are ignored
        {"x{Up}{Left}{F2}{PgDn}{Click 11,30}{Click 20,20}{Click 6,15}{Click 4,9}{Tab}{Enter}", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(alert(c.script, "Choose", 5, 10, 11, 70, "Yes", "No", "Cancel"), c.chosen)
            << c.script;
        EXPECT_EQ(backend.remaining(), 0u) << c.script;
    }
}

TEST_F(AlertTest, TabMovesTheHighlightedBrackets) {
    alert("{Tab}{Enter}", "Choose", 5, 10, 11, 70, "Yes", "No", "Cancel");
    EXPECT_EQ(shown().fore(11, 19), 0);  // Yes no longer focused
    EXPECT_EQ(shown().fore(11, 35), 4);  // No focused
    EXPECT_EQ(shown().fore(11, 40), 4);
    EXPECT_EQ(shown().fore(11, 37), 0);
}

TEST_F(AlertTest, EscapeGivesTheCancelButtonInAnyCase) {
    struct Case {
        const char *b1, *b2, *b3;
        int chosen;
    };
    const Case cases[] = {
        {"OK", "cAnCeL", "", 2}, {"CANCEL", "", "", 1},   {"Yes", "No", "", 0},
        {"", "", "", 0},         {"A", "B", "cancel", 3}, {"Cancelled", "", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(alert("{Esc}", "Really?", 5, 10, 11, 70, c.b1, c.b2, c.b3), c.chosen)
            << c.b1 << "/" << c.b2 << "/" << c.b3;
}

TEST_F(AlertTest, TextLinesSplitAtBars) {
    alert("{Enter}", "Line one||Line three", 5, 10, 12, 50);
    EXPECT_EQ(shown().text(5, 10, 8), "Line one");
    EXPECT_EQ(shown().text(6, 10, 41), std::string(41, ' '));
    EXPECT_EQ(shown().text(7, 10, 10), "Line three");
    // Style 4 centres each line: width 41, INT(20.5 + 0.9) - 1 = 20.
    alert("{Enter}", "AB|CDEF", 5, 10, 12, 50, "OK", "", "", 4);
    EXPECT_EQ(shown().text(5, 29, 2), "AB");
    EXPECT_EQ(shown().text(6, 28, 4), "CDEF");  // 21 - 2 = 19
    // Style 3 wraps a long line at its last blank that fits.
    alert("{Enter}", "one two three four five six seven eight nine ten", 5, 10, 12, 50, "OK", "",
          "", 3);
    EXPECT_EQ(shown().text(5, 10, 41), "one two three four five six seven eight  ");
    EXPECT_EQ(shown().text(6, 10, 8), "nine ten");
    // More lines than rows never run over the separator and the buttons.
    alert("{Enter}", "1|2|3|4|5|6|7|8", 5, 10, 10, 50);
    std::string column;
    for (int r = 5; r <= 8; ++r) column += shown().text(r, 10, 1);
    EXPECT_EQ(column, "1234");
    EXPECT_EQ(shown().get(9, 10).ch, 196);
    EXPECT_EQ(shown().text(10, 27, 6), "< OK >");
    // Nor does a line that wraps or continues past the last text row: it is
    // cut there, and the first rows are not scrolled away.
    for (int style : {2, 3}) {
        alert("{Enter}", "head|" + std::string(60, 'w') + " " + std::string(100, 'z'), 5, 10, 9, 29,
              "OK", "", "", style);  // three text rows of 20
        EXPECT_EQ(shown().text(5, 10, 20), "head                ") << "style " << style;
        EXPECT_EQ(shown().text(6, 10, 20), std::string(20, 'w')) << "style " << style;
        EXPECT_EQ(shown().text(7, 10, 20), std::string(20, 'w')) << "style " << style;
        EXPECT_EQ(shown().text(8, 10, 20), std::string(20, '\xc4')) << "style " << style;
        EXPECT_EQ(shown().text(9, 17, 6), "< OK >") << "style " << style;
    }
}

TEST_F(AlertTest, TheCallingDialogGetsItsWindowAndEventBack) {
    open(1, 4, 5, 20, 60);
    button_open(ui, 3, 1, "Go", 2, 2, 2, 7, kPushButton);
    backend.feed("{Click 5,6}");
    window_do(ui, 0, 0);
    ASSERT_EQ(dialog_event(ui, 1), 3);
    Screen before = ui.screen;
    EXPECT_EQ(alert("{Tab}{Enter}", "Sure?", 8, 10, 14, 60, "Yes", "No", ""), 2);
    EXPECT_TRUE(ui.screen == before);
    EXPECT_EQ(window_current(ui), 1);
    EXPECT_EQ(dialog_event(ui, 0), kEvButton);
    EXPECT_EQ(dialog_event(ui, 1), 3);
    EXPECT_EQ(button_get_state(ui, 3), 1);
    window_print(ui, 1, "still here");
    EXPECT_EQ(text(4, 5, 10), "still here");
}

TEST_F(AlertTest, MenuQuickKeysAreNotActiveInside) {
    menu_set(ui, 1, 0, 1, "File", 1);
    menu_set(ui, 1, 1, 1, "Open", 1);
    quick_key_set(ui, 1, 1, dos_key(Event::fkey(2)));
    menu_layout(ui);
    EXPECT_EQ(alert("{F2}{A-F}{Enter}", "Wait", 5, 10, 11, 70), 1);
    EXPECT_EQ(menu_check(ui, 2), 0);
    EXPECT_EQ(backend.remaining(), 0u);
}

}  // namespace
}  // namespace wq::test
