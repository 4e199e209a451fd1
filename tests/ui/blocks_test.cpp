// Screen blocks, plain boxes and the mouse flag.
#include <gtest/gtest.h>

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
