// Windows on the virtual screen: frame, title, shadow, the corner rule, what
// a stack of windows covers, and the print modes.
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"

namespace wq::test {
namespace {

using WindowTest = UiFixture;

// The corners given to open are those of the interior, and the frame lies one cell outside them.
// Interior rows 5 to 8 and columns 10 to 20 therefore put the frame on rows 4 to 9 and columns 9
// to 21, and every position checked below follows from that.
TEST_F(WindowTest, FrameTitleAndShadowLieAroundTheInterior) {
    pattern();
    // The copy has to be taken after the pattern is laid and before the window opens, since the
    // shadow checks at the end compare against the cells the window found there.
    Screen before = ui.screen;
    open(1, 5, 10, 8, 20, 1, "AB");  // interior 4 rows x 11 columns
    EXPECT_EQ(window_current(ui), 1);
    // Single-line frame one cell outside the interior.
    EXPECT_EQ(ch(4, 9), 218);
    EXPECT_EQ(ch(4, 21), 191);
    EXPECT_EQ(ch(9, 9), 192);
    EXPECT_EQ(ch(9, 21), 217);
    EXPECT_EQ(ch(6, 9), 179);
    EXPECT_EQ(ch(6, 21), 179);
    EXPECT_EQ(ch(9, 15), 196);
    EXPECT_EQ(ui.screen.fore(6, 9), kFore);
    EXPECT_EQ(ui.screen.back(6, 9), kBack);
    // Interior blank in the window colours.
    EXPECT_EQ(text(5, 10, 11), std::string(11, ' '));
    EXPECT_EQ(ui.screen.back(8, 20), kBack);
    // Title centred in the top frame line in the highlight colour.
    EXPECT_EQ(text(4, 9, 13),
              bytes({218, 196, 196, 196, 196}) + "AB" + bytes({196, 196, 196, 196, 196, 191}));
    // The title has 2 of the 11 cells between the corners. The odd cell left over goes to the
    // right, 4 line cells before and 5 after, so the "A" stands at column 9 + 1 + 4 = 14.
    EXPECT_EQ(ui.screen.fore(4, 14), kHighlight);
    EXPECT_EQ(ui.screen.back(4, 14), kBack);
    // Shadow: two columns right from the frame's second row, one row below
    // from the frame's third column; the characters stay.
    for (Cell expect_shadow : {ui.screen.get(5, 22), ui.screen.get(10, 23), ui.screen.get(10, 11),
                               ui.screen.get(7, 23)}) {
        EXPECT_EQ(expect_shadow.fore, 8);
        EXPECT_EQ(expect_shadow.back, 0);
    }
    EXPECT_EQ(ch(10, 11), before.get(10, 11).ch);
    EXPECT_EQ(ch(5, 23), before.get(5, 23).ch);
    // Just outside the shadow nothing changed.
    for (auto [r, c] : {std::pair{4, 22}, {4, 23}, {10, 10}, {11, 15}, {6, 24}})
        EXPECT_EQ(ui.screen.get(r, c), before.get(r, c)) << r << "," << c;
}

TEST_F(WindowTest, DoubleBorderAndSeparatorJoinTheFrame) {
    open(2, 5, 10, 8, 20, 2);
    EXPECT_EQ(text(4, 9, 3), bytes({201, 205, 205}));
    EXPECT_EQ(ch(4, 21), 187);
    EXPECT_EQ(ch(9, 9), 200);
    EXPECT_EQ(ch(9, 21), 188);
    EXPECT_EQ(ch(5, 9), 186);
    // The row counts from 1 inside the interior, so row 2 is screen row 5 + 2 - 1 = 6. The
    // separator replaces the frame cells at both ends with joining glyphs, and these depend on the
    // border: 199 and 182 on a double frame, 195 and 180 on a single one.
    window_hline(ui, 2);
    EXPECT_EQ(text(6, 9, 13), bytes({199}) + std::string(11, '\xc4') + bytes({182}));

    open(1, 12, 10, 15, 20, 1);
    window_hline(ui, 4);
    EXPECT_EQ(text(15, 9, 13), bytes({195}) + std::string(11, '\xc4') + bytes({180}));
}

TEST_F(WindowTest, ShadowIsClippedAtTheScreenEdge) {
    pattern();
    // The frame fills rows 2 to 25 and columns 1 to 80, so the shadow would fall on row 26 and
    // columns 81 and 82, wholly off the screen. Neither drawing nor closing may carry it round to
    // other cells.
    open(1, 3, 2, 24, 79);  // the largest window
    EXPECT_EQ(ch(2, 1), 218);
    EXPECT_EQ(ch(25, 80), 217);
    EXPECT_EQ(ui.screen.get(25, 80).fore, kFore);  // the frame, not shadow
    window_close(ui, 1);
}

TEST_F(WindowTest, CornersOutsideTheRuleOpenNothing) {
    struct Case {
        int row1, col1, row2, col2;
        bool opens;
    };
    // A window opens only when its first corner is at row 3, column 2 or beyond, its last corner
    // is at row 24, column 79 or before, and the corners are in order. Equal corners are allowed
    // and give an interior of one cell. A first row of 2 is refused although its frame would still
    // fit on screen row 1.
    const Case cases[] = {
        {3, 2, 24, 79, true},   {3, 2, 3, 2, true},     {2, 2, 10, 10, false},
        {3, 1, 10, 10, false},  {3, 2, 25, 10, false},  {3, 2, 10, 80, false},
        {10, 10, 5, 20, false}, {5, 20, 10, 10, false}, {0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Without the restart a window from an earlier case would still hold handle 1, and opening
        // that handle again closes it first, which would disturb the fresh pattern.
        window_system_start(ui);
        pattern();
        Screen before = ui.screen;
        open(1, c.row1, c.col1, c.row2, c.col2);
        EXPECT_EQ(window_is_open(ui, 1), c.opens)
            << c.row1 << "," << c.col1 << "," << c.row2 << "," << c.col2;
        if (!c.opens) {
            EXPECT_TRUE(ui.screen == before) << c.row1 << "," << c.col1;
        }
    }
    // Copied ahead of the restart, so the last check also requires that window_system_start leaves
    // the screen alone.
    Screen before = ui.screen;
    window_system_start(ui);
    // The corners are good here, so only the handle can be the reason for refusal. Handle 0 cannot
    // name a window: window_current returns it when none is open, and window_close takes it as all
    // of them.
    open(0, 5, 5, 10, 10);
    open(11, 5, 5, 10, 10);
    EXPECT_EQ(window_current(ui), 0);
    EXPECT_TRUE(ui.screen == before);
}

TEST_F(WindowTest, StackOfWindowsPutsBackExactlyWhatItCovered) {
    pattern();
    Screen s0 = ui.screen;
    open(1, 4, 5, 12, 40, 1, "ONE");
    window_print(ui, 1, "first window");
    Screen s1 = ui.screen;
    open(2, 8, 20, 18, 60, 2, "TWO");
    window_print(ui, 1, "second");
    Screen s2 = ui.screen;
    open(3, 10, 30, 23, 77, 1, "THREE");
    EXPECT_EQ(window_current(ui), 3);

    // Closing from the top down must pass back through each earlier picture, text and shadows
    // included, and hand the current window to the one opened before.
    window_close(ui, 3);
    EXPECT_TRUE(ui.screen == s2);
    EXPECT_EQ(window_current(ui), 2);
    window_close(ui, 2);
    EXPECT_TRUE(ui.screen == s1);
    EXPECT_EQ(window_current(ui), 1);
    window_close(ui, 1);
    EXPECT_TRUE(ui.screen == s0);
    EXPECT_EQ(window_current(ui), 0);

    open(1, 4, 5, 12, 40);
    open(2, 8, 20, 18, 60);
    open(3, 10, 30, 23, 77);
    // Handle 0 closes the whole stack in one call, with the same result as closing 3, 2 and 1 in
    // turn.
    window_close(ui, 0);
    EXPECT_TRUE(ui.screen == s0);
    EXPECT_EQ(window_current(ui), 0);
}

TEST_F(WindowTest, ClosingALowerWindowKeepsTheOnesAbove) {
    pattern();
    Screen s0 = ui.screen;
    open(1, 4, 5, 12, 40);
    window_print(ui, 1, "lower");
    open(2, 8, 20, 18, 60);
    window_print(ui, 1, "upper");
    Screen s2 = ui.screen;
    // The closed window is not the current one, so window 2 must stay current.
    window_close(ui, 1);
    EXPECT_EQ(window_current(ui), 2);
    for (int r = 1; r <= kScreenRows; ++r)
        for (int c = 1; c <= kScreenCols; ++c) {
            // The upper window's interior is rows 8 to 18 and columns 20 to 60; its face adds the
            // frame, giving rows 7 to 19 and columns 19 to 61. These cells must be untouched by
            // the close, while cells outside face and shadow must show the bare pattern again.
            bool in_face = r >= 7 && r <= 19 && c >= 19 && c <= 61;
            bool in_shadow =
                (r >= 8 && r <= 20 && c >= 62 && c <= 63) || (r == 20 && c >= 21 && c <= 61);
            Cell expected = in_face ? s2.get(r, c) : s0.get(r, c);
            // The shadow now falls on what lies under the upper window, not
            // on the lower window that is gone.
            if (in_shadow) expected = Cell{s0.get(r, c).ch, 8, 0};
            EXPECT_EQ(ui.screen.get(r, c), expected) << r << "," << c;
        }
    // When window 2 opened, part of what it covered was window 1. Closing it must not bring that
    // back, so what it puts back has to have been brought up to date when window 1 closed.
    window_close(ui, 2);
    EXPECT_TRUE(ui.screen == s0);
}

// Closing the bottom one of three overlapping windows must leave the screen
// as if the other two had been opened alone, and each must still put back
// exactly what it covers.
TEST_F(WindowTest, ClosingTheBottomOfThreeOverlappingWindows) {
    // Builds the same middle and top windows on a fresh pattern, with or without the bottom one,
    // so that the two screens may differ only through the bottom window.
    auto lay = [&](bool with_bottom) {
        window_system_start(ui);
        pattern();
        if (with_bottom) {
            open(1, 4, 5, 14, 45, 1, "BOTTOM");
            window_print(ui, 1, "bottom text");
        }
        open(2, 6, 20, 16, 60, 2, "MIDDLE");
        window_print(ui, 1, "middle text");
        open(3, 9, 10, 20, 50, 1, "TOP");
        window_print(ui, 1, "top text");
    };
    lay(false);
    const Screen reference = ui.screen;
    window_close(ui, 3);
    const Screen middle_alone = ui.screen;

    lay(true);
    window_close(ui, 1);
    EXPECT_EQ(window_current(ui), 3);
    EXPECT_EQ(ui.screen.dump(), reference.dump());
    EXPECT_EQ(ui.screen.colour_dump(), reference.colour_dump());
    window_close(ui, 3);
    EXPECT_EQ(ui.screen.dump(), middle_alone.dump());
    EXPECT_EQ(ui.screen.colour_dump(), middle_alone.colour_dump());
    window_close(ui, 2);
    pattern();
    Screen s0 = ui.screen;
    lay(true);
    // The middle window has a neighbour below and one above, so its removal affects both what is
    // shown and what the top window will put back. Closing the rest must then leave only the
    // pattern.
    window_close(ui, 2);  // the middle one this time
    window_close(ui, 0);
    EXPECT_TRUE(ui.screen == s0);
}

TEST_F(WindowTest, ReopeningAHandleClosesItFirstAndClosingTwiceDoesNothing) {
    pattern();
    Screen s0 = ui.screen;
    open(1, 4, 5, 12, 40);
    // The second place does not touch the first, so the old frame corner at row 3, column 4 can
    // only be restored by the implied close.
    open(1, 10, 30, 20, 70);
    EXPECT_EQ(ch(3, 4), s0.get(3, 4).ch);  // the first place is back
    window_close(ui, 1);
    EXPECT_TRUE(ui.screen == s0);
    // Three closes with nothing to close: a handle already closed, one never opened, and all
    // windows when none is open.
    window_close(ui, 1);
    window_close(ui, 7);
    window_close(ui, 0);
    EXPECT_TRUE(ui.screen == s0);
}

TEST_F(WindowTest, PrintingGoesToThePreviousWindowAfterAClose) {
    open(1, 4, 5, 8, 20);
    open(2, 12, 30, 16, 50);
    window_close(ui, 2);
    window_print(ui, 1, "BACK");
    EXPECT_EQ(text(4, 5, 4), "BACK");
    EXPECT_EQ(ui.screen.fore(4, 5), kTextFore);
    EXPECT_EQ(ui.screen.back(4, 5), kTextBack);
}

// One print in the given mode from a located position in a window of 3 rows
// and `width` columns, then "#" printed without a move to show where the
// print position went.
struct PrintCase {
    int width;
    // The size picks the layout: 1 cuts at the right edge, 2 breaks at the edge, 3 breaks between
    // words, 4 centres. A positive mode then moves to the start of the next row, while a negative
    // one stays just after the text.
    int mode;
    int row, col;
    const char* text;
    // Expected rows including the "#", written without trailing blanks; the test pads them to the
    // width.
    const char* rows[3];
};

TEST_F(WindowTest, PrintModes) {
    // Mode 3 moves a word that does not fit to the next row, but splits one longer than a whole
    // row. Mode 4 ignores the located column and works out a start column, halves going to the
    // even number. Ten characters in width 10 give 5 - 5 = 0, which becomes column 1; longer text
    // is cut. The escape sequence is stored as plain characters, not obeyed.
    const PrintCase cases[] = {
        {10, 1, 1, 1, "HELLO", {"HELLO", "#", ""}},
        {10, 1, 1, 1, "ABCDEFGHIJKLM", {"ABCDEFGHIJ", "#", ""}},
        {10, 1, 1, 8, "XYZW", {"       XYZ", "#", ""}},
        {10, -1, 2, 3, "AB", {"", "  AB#", ""}},
        {10, 2, 1, 1, "ABCDEFGHIJKLM", {"ABCDEFGHIJ", "KLM", "#"}},
        {10, -2, 1, 1, "ABCDEFGHIJKLM", {"ABCDEFGHIJ", "KLM#", ""}},
        {10, 2, 1, 6, "ABCDEFGH", {"     ABCDE", "FGH", "#"}},
        {10, -2, 1, 1, "ABCDEFGHIJ", {"ABCDEFGHIJ", "", ""}},  // "#" no longer fits
        {10, 3, 1, 1, "THE QUICK BROWN FOX", {"THE QUICK", "BROWN FOX", "#"}},
        {10, 3, 1, 1, "ABCDEFGHIJ KLM", {"ABCDEFGHIJ", "KLM", "#"}},
        {10, 3, 1, 1, "ABCDEFGHIJKLMN OP", {"ABCDEFGHIJ", "KLMN OP", "#"}},
        {10, -3, 1, 1, "ONE TWO THREE", {"ONE TWO", "THREE#", ""}},
        {10, 3, 1, 6, "AB CDEFGH", {"     AB", "CDEFGH", "#"}},
        {10, 3, 1, 8, "ABCDEF", {"", "ABCDEF", "#"}},
        {10, 4, 1, 1, "AB", {"   AB", "#", ""}},
        {10, 4, 1, 1, "ABC", {"   ABC", "#", ""}},    // 5 - 1.5 = 3.5 -> 4
        {10, 4, 1, 1, "ABCDE", {" ABCDE", "#", ""}},  // 5 - 2.5 = 2.5 -> 2
        {10, 4, 1, 1, "A", {"   A", "#", ""}},        // 5 - 0.5 = 4.5 -> 4
        {10, 4, 2, 7, "ABCDEFGHIJ", {"", "ABCDEFGHIJ", "#"}},
        {10, 4, 1, 1, "ABCDEFGHIJKL", {"ABCDEFGHIJ", "#", ""}},
        {11, 4, 1, 1, "AB", {"    AB", "#", ""}},   // INT(5.5 + 0.9) = 6; 6 - 1 = 5
        {11, 4, 1, 1, "ABC", {"   ABC", "#", ""}},  // 6 - 1.5 = 4.5 -> 4
        {11, 4, 1, 1, "", {"", "#", ""}},
        {10, 1, 1, 1, "\x1b[2J", {"\x1b[2J", "#", ""}},
    };
    for (const PrintCase& c : cases) {
        window_system_start(ui);
        ui.screen.clear(7, 0);
        open(1, 5, 11, 7, 10 + c.width);
        window_locate(ui, c.row, c.col);
        window_print(ui, c.mode, c.text);
        window_print(ui, -1, "#");
        for (int r = 0; r < 3; ++r) {
            std::string expected = c.rows[r];
            // Padding to the full width makes the comparison catch stray characters to the right
            // of the text as well.
            expected.resize(static_cast<std::size_t>(c.width), ' ');
            EXPECT_EQ(text(5 + r, 11, c.width), expected)
                << "mode " << c.mode << " at " << c.row << "," << c.col << " text \"" << c.text
                << "\" width " << c.width << ", row " << r + 1;
        }
    }
}

TEST_F(WindowTest, ModeOneScrollsOnlyWhenARowIsPrintedBelowTheLast) {
    open(1, 5, 11, 7, 20);
    for (const char* line : {"L1", "L2", "L3"}) window_print(ui, 1, line);
    EXPECT_EQ(text(5, 11, 2) + text(6, 11, 2) + text(7, 11, 2), "L1L2L3");
    // After "L3" the print position is already below the last row, yet nothing has moved. The
    // scroll waits for this print, so a full window keeps its first row until then.
    window_print(ui, 1, "L4");
    EXPECT_EQ(text(5, 11, 2) + text(6, 11, 2) + text(7, 11, 2), "L2L3L4");
    EXPECT_EQ(ch(4, 10), 218);  // the frame does not move
    EXPECT_EQ(ch(8, 21), 217);

    window_clear(ui);
    window_locate(ui, 3, 1);
    // Twelve characters from the last row need one more row, so the wrap scrolls once: the first
    // ten end up on row 2 and "KL" on row 3. The move to the next row afterwards does not scroll
    // again.
    window_print(ui, 2, "ABCDEFGHIJKL");
    EXPECT_EQ(text(6, 11, 10), "ABCDEFGHIJ");
    EXPECT_EQ(text(7, 11, 10), "KL        ");
}

TEST_F(WindowTest, TextColourClearAndInnerFrame) {
    open(1, 5, 11, 9, 30);
    window_text_colour(ui, 4, 3);
    window_print(ui, 1, "RED");
    EXPECT_EQ(ui.screen.fore(5, 11), 4);
    EXPECT_EQ(ui.screen.back(5, 11), 3);
    // Clearing uses the window's own colours, not the text colours set above, and sends the print
    // position home.
    window_clear(ui);
    EXPECT_EQ(text(5, 11, 20), std::string(20, ' '));
    EXPECT_EQ(ui.screen.back(5, 11), kBack);
    window_print(ui, -1, "X");  // the print position went home
    EXPECT_EQ(ch(5, 11), 'X');

    // Unlike the corners given to open, these are cells of the box line itself, counted from 1 in
    // the interior: row 2, column 2 is screen row 6, column 12.
    window_frame(ui, 2, 2, 4, 6);
    EXPECT_EQ(text(6, 12, 5), bytes({218, 196, 196, 196, 191}));
    EXPECT_EQ(text(7, 12, 5), bytes({179, 32, 32, 32, 179}));
    EXPECT_EQ(text(8, 12, 5), bytes({192, 196, 196, 196, 217}));
    // A box reaching past the interior never draws over the window frame.
    window_frame(ui, 0, 0, 6, 25);
    // Row 6 of this five-row interior is screen row 10, the window's bottom frame line. Drawn
    // without clipping, the box would run along it past column 31 and turn the corner there from
    // 217 into 196.
    EXPECT_EQ(ch(4, 10), 218);
    EXPECT_EQ(ch(6, 10), 179);
    EXPECT_EQ(ch(10, 31), 217);
}

TEST_F(WindowTest, OperationsWithoutAWindowDoNothing) {
    Screen before = ui.screen;
    window_print(ui, 1, "nowhere");
    window_locate(ui, 3, 3);
    window_hline(ui, 1);
    window_frame(ui, 1, 1, 3, 3);
    window_clear(ui);
    // Buttons and edit fields need a current window too. With none open they are not created, so
    // reading them back below gives an empty text and state 0.
    button_open(ui, 1, 1, "OK", 1, 1, 1, 6, kPushButton);
    edit_field_open(ui, 1, "x", 1, 1, 0, 7, 5, 5);
    EXPECT_TRUE(ui.screen == before);
    EXPECT_EQ(edit_field_text(ui, 1), "");
    EXPECT_EQ(button_get_state(ui, 1), 0);
}

}  // namespace
}  // namespace wq::test
