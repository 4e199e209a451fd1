// Screen blocks, plain boxes and the mouse flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"

namespace wq::test {
namespace {

using BlocksTest = UiFixture;

TEST_F(BlocksTest, SavedBlockComesBackWhereverItIsPut) {
    pattern();
    Screen s0 = ui.screen;
    ScreenBlock block;
    save_screen_block(ui, 3, 4, 6, 10, block);
    EXPECT_EQ(block.rows, 4);
    EXPECT_EQ(block.cols, 7);
    ui.screen.fill(3, 4, 6, 10, 'Z', 1, 2);
    restore_screen_block(ui, 3, 4, block);
    EXPECT_TRUE(ui.screen == s0);
    restore_screen_block(ui, 20, 76, block);  // cut at the screen edge
    EXPECT_EQ(ui.screen.get(20, 76), s0.get(3, 4));
    EXPECT_EQ(ui.screen.get(23, 80), s0.get(6, 8));
    // A block reaching past the screen keeps only what lies on it.
    save_screen_block(ui, 24, 79, 26, 82, block);
    EXPECT_EQ(block.rows, 2);
    EXPECT_EQ(block.cols, 2);
    // An empty or damaged buffer changes nothing.
    Screen s1 = ui.screen;
    restore_screen_block(ui, 1, 1, ScreenBlock{});
    restore_screen_block(ui, 1, 1, ScreenBlock{3, 3, {}});
    EXPECT_TRUE(ui.screen == s1);
}

TEST_F(BlocksTest, BoxFromANineCharacterBorder) {
    pattern();
    Screen s0 = ui.screen;
    screen_box(ui, 3, 3, 6, 8, 14, 4, "ABCDEFGHI", true);
    EXPECT_EQ(text(3, 3, 6), "ABBBBC");
    EXPECT_EQ(text(4, 3, 6), "DEEEEF");
    EXPECT_EQ(text(5, 3, 6), "DEEEEF");
    EXPECT_EQ(text(6, 3, 6), "GHHHHI");
    EXPECT_EQ(ui.screen.fore(4, 4), 14);
    EXPECT_EQ(ui.screen.back(6, 8), 4);
    EXPECT_EQ(ui.screen.get(3, 9), s0.get(3, 9));
    EXPECT_EQ(ui.screen.get(7, 3), s0.get(7, 3));

    screen_box(ui, 10, 10, 12, 13, 14, 4, "ABCDEFGHI", false);
    EXPECT_EQ(text(10, 10, 4), "ABBC");
    EXPECT_EQ(ch(11, 10), 'D');
    EXPECT_EQ(ui.screen.get(11, 11), s0.get(11, 11));  // not filled
    EXPECT_EQ(ch(11, 13), 'F');
    // A short border string draws blanks for what it lacks.
    screen_box(ui, 15, 10, 17, 12, 7, 0, "+-+", true);
    EXPECT_EQ(text(15, 10, 3), "+-+");
    EXPECT_EQ(text(16, 10, 3), "   ");
}

// The one box drawer behind windows, drop-downs, inner frames and plain
// boxes: what it draws row by row, inside its clip only.
TEST_F(BlocksTest, BoxDrawerRowsClipAndThinBoxes) {
    const BoxGlyphs g{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'};
    struct Case {
        Rect box;
        bool fill;
        Rect clip;
        std::vector<std::string> rows;  // from box.top, columns from 10; '.' untouched
    };
    const Rect all{1, 1, kScreenRows, kScreenCols};
    const Case cases[] = {
        {{5, 10, 7, 13}, true, all, {"ABBC", "DEEF", "GHHI"}},
        {{5, 10, 7, 13}, false, all, {"ABBC", "D..F", "GHHI"}},
        // One row high shows the bottom glyphs, one column wide the right.
        {{5, 10, 5, 13}, true, all, {"GHHI"}},
        {{5, 10, 7, 10}, true, all, {"C", "F", "I"}},
        // The clip keeps the box inside a window's interior.
        {{5, 10, 7, 13}, true, {6, 11, 9, 20}, {"....", ".EEF", ".HHI"}},
        // Reaching past the screen: what lies on it is drawn.
        {{24, 10, 26, 12}, false, all, {"ABC", "D.F"}},
    };
    for (const Case& c : cases) {
        ui.screen.clear(0, 0);
        ui.screen.fill(1, 1, kScreenRows, kScreenCols, '.', 0, 0);
        ui.screen.box(c.box, g, 31, 12, c.fill, c.clip);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const int row = c.box.top + static_cast<int>(i);
            EXPECT_EQ(text(row, 10, static_cast<int>(c.rows[i].size())), c.rows[i])
                << "box rows " << c.box.top << "-" << c.box.bottom << " cols " << c.box.left << "-"
                << c.box.right << ", row " << row;
        }
        EXPECT_EQ(ch(c.box.top, 9), '.') << "left of the box";
        EXPECT_EQ(ch(c.box.top - 1, 10), '.') << "above the box";
    }
    // Colours are kept to the screen's 16 foreground and 8 background colours.
    EXPECT_EQ(ui.screen.fore(25, 10), 15);
    EXPECT_EQ(ui.screen.back(25, 10), 4);
}

TEST_F(BlocksTest, MouseShowAndHideOnlySetTheFlag) {
    Screen s0 = ui.screen;
    mouse_show(ui);
    EXPECT_TRUE(ui.mouse_visible);
    mouse_hide(ui);
    EXPECT_FALSE(ui.mouse_visible);
    EXPECT_TRUE(ui.screen == s0);
}

}  // namespace
}  // namespace wq::test
