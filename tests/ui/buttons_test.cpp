// Buttons: how each kind looks in each state, and which click reports what.
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"

namespace wq::test {
namespace {

// Interior rows 5-12, columns 11-50: interior (r, c) is screen (4 + r, 10 + c).
struct ButtonTest : UiFixture {
    ButtonTest() { open(1, 5, 11, 12, 50); }
};

TEST_F(ButtonTest, PushButtonStates) {
    button_open(ui, 1, 1, "OK", 2, 3, 2, 8, kPushButton);
    EXPECT_EQ(text(6, 13, 6), "< OK >");
    for (int c = 13; c <= 18; ++c) {
        EXPECT_EQ(ui.screen.fore(6, c), kTextFore) << c;
        EXPECT_EQ(ui.screen.back(6, c), kTextBack) << c;
    }
    button_put_state(ui, 1, 2);  // focused: brackets in the highlight colour
    EXPECT_EQ(button_get_state(ui, 1), 2);
    EXPECT_EQ(text(6, 13, 6), "< OK >");
    EXPECT_EQ(ui.screen.fore(6, 13), kHighlight);
    EXPECT_EQ(ui.screen.fore(6, 18), kHighlight);
    EXPECT_EQ(ui.screen.fore(6, 15), kTextFore);
    EXPECT_EQ(ui.screen.back(6, 13), kTextBack);
    button_put_state(ui, 1, 3);  // pressed: inverse
    EXPECT_EQ(ui.screen.fore(6, 15), kTextBack);
    EXPECT_EQ(ui.screen.back(6, 15), kTextFore & 7);
    EXPECT_EQ(ui.screen.fore(6, 13), kTextBack);
    button_put_state(ui, 1, 1);
    EXPECT_EQ(ui.screen.fore(6, 13), kTextFore);
    EXPECT_EQ(ui.screen.back(6, 15), kTextBack);
}

TEST_F(ButtonTest, TitlesAreCutAtThirtyCharacters) {
    button_open(ui, 1, 1, std::string(35, 'W'), 1, 1, 1, 40, kPushButton);
    EXPECT_EQ(text(5, 11, 35), "< " + std::string(30, 'W') + " > ");
}

TEST_F(ButtonTest, CheckBoxAndOptionButtonMarksFlip) {
    button_open(ui, 2, 1, "Print", 3, 3, 3, 11, kCheckBox);
    button_open(ui, 3, 2, "LPT1", 4, 3, 4, 10, kOptionButton);
    button_open(ui, 4, 1, "LPT2", 5, 3, 5, 10, kOptionButton);
    EXPECT_EQ(text(7, 13, 9), "[ ] Print");
    EXPECT_EQ(text(8, 13, 8), "(" + bytes({4}) + ") LPT1");
    EXPECT_EQ(text(9, 13, 8), "( ) LPT2");
    button_flip(ui, 2);
    button_flip(ui, 3);
    button_flip(ui, 4);
    EXPECT_EQ(text(7, 13, 9), "[X] Print");
    EXPECT_EQ(button_get_state(ui, 2), 2);
    EXPECT_EQ(text(8, 13, 8), "( ) LPT1");
    EXPECT_EQ(button_get_state(ui, 3), 1);
    EXPECT_EQ(text(9, 13, 8), "(" + bytes({4}) + ") LPT2");
    // A push button has no mark to flip.
    button_open(ui, 1, 1, "OK", 1, 3, 1, 8, kPushButton);
    button_flip(ui, 1);
    EXPECT_EQ(button_get_state(ui, 1), 1);
    // Buttons that were never opened read as state 0 and ignore changes.
    button_put_state(ui, 9, 2);
    EXPECT_EQ(button_get_state(ui, 9), 0);
    EXPECT_EQ(button_get_state(ui, 51), 0);
}

TEST_F(ButtonTest, ClickAreaIsInvisibleAndScrollBarShowsItsThumb) {
    Screen before = ui.screen;
    button_open(ui, 4, 1, "", 5, 3, 7, 20, kClickArea);
    EXPECT_TRUE(ui.screen == before);

    button_open(ui, 5, 3, "", 1, 40, 6, 40, kScrollBar);  // track positions 1-4
    std::string column;
    for (int r = 5; r <= 10; ++r) column += static_cast<char>(ch(r, 50));
    EXPECT_EQ(column, bytes({24, 176, 176, 219, 176, 25}));
    button_put_state(ui, 5, 1);
    column.clear();
    for (int r = 5; r <= 10; ++r) column += static_cast<char>(ch(r, 50));
    EXPECT_EQ(column, bytes({24, 219, 176, 176, 176, 25}));
    // On the right frame (column width + 1), from the frame's top row down.
    button_open(ui, 6, 2, "", 0, 41, 5, 41, kScrollBar);
    EXPECT_EQ(ch(4, 51), 24);
    EXPECT_EQ(ch(6, 51), 219);
    EXPECT_EQ(ch(9, 51), 25);
}

// What one click reports through window_do and dialog_event. A click that
// hits nothing is ignored, so every script ends with Escape (event 9).
struct ClickCase {
    const char* script;
    int event, button, field, row, col, scroll;
};

TEST_F(ButtonTest, ClickDecoding) {
    button_open(ui, 1, 1, "OK", 2, 3, 2, 8, kPushButton);    // row 6, cols 13-18
    button_open(ui, 2, 1, "Print", 3, 3, 3, 11, kCheckBox);  // row 7, cols 13-21
    button_open(ui, 3, 1, "A", 4, 3, 4, 7, kOptionButton);   // row 8, cols 13-17
    button_open(ui, 4, 1, "", 5, 3, 7, 20, kClickArea);      // rows 9-11, cols 13-30
    button_open(ui, 5, 2, "", 1, 40, 6, 40, kScrollBar);     // col 50, rows 5-10
    edit_field_open(ui, 1, "abc", 8, 3, 0, 7, 10, 20);       // row 12, cols 13-22
    const ClickCase cases[] = {
        {"{Click 6,13}", 1, 1, 0, 0, 0, 0},
        {"{Click 6,18}", 1, 1, 0, 0, 0, 0},
        {"{Click 6,19}{Esc}", 9, 0, 0, 0, 0, 0},
        {"{Click 7,21}", 1, 2, 0, 0, 0, 0},
        {"{Click 8,17}", 1, 3, 0, 0, 0, 0},
        {"{Click 9,13}", 1, 4, 0, 1, 1, 0},
        {"{Click 11,30}", 1, 4, 0, 3, 18, 0},
        {"{Click 10,20}", 1, 4, 0, 2, 8, 0},
        {"{Click 5,50}", 1, 5, 0, 0, 0, -1},
        {"{Click 10,50}", 1, 5, 0, 0, 0, -2},
        {"{Click 6,50}", 1, 5, 0, 0, 0, 1},
        {"{Click 9,50}", 1, 5, 0, 0, 0, 4},
        {"{Click 12,13}", 2, 0, 1, 0, 0, 0},
        {"{Click 12,22}", 2, 0, 1, 0, 0, 0},
        {"{Click 12,23}{Esc}", 9, 0, 0, 0, 0, 0},
        {"{Click 4,20}{Esc}", 9, 0, 0, 0, 0, 0},  // the frame
        {"{Click 2,5}", 3, 0, 0, 0, 0, 0},
        {"{Click 1,40}", 3, 0, 0, 0, 0, 0},
        {"{Click 14,20}", 3, 0, 0, 0, 0, 0},  // the shadow row
        {"{Click 20,70}", 3, 0, 0, 0, 0, 0},
    };
    for (const ClickCase& c : cases) {
        backend.feed(c.script);
        window_do(ui, 0, 0);
        EXPECT_EQ(dialog_event(ui, 0), c.event) << c.script;
        EXPECT_EQ(dialog_event(ui, 1), c.button) << c.script;
        EXPECT_EQ(dialog_event(ui, 2), c.field) << c.script;
        EXPECT_EQ(dialog_event(ui, 17), c.row) << c.script;
        EXPECT_EQ(dialog_event(ui, 18), c.col) << c.script;
        EXPECT_EQ(dialog_event(ui, 19), c.scroll) << c.script;
        EXPECT_EQ(backend.remaining(), 0u) << c.script;
    }
}

TEST_F(ButtonTest, ButtonsBelongToTheirWindow) {
    button_open(ui, 1, 2, "LOWER", 1, 1, 1, 9, kPushButton);
    open(2, 15, 11, 18, 50);
    EXPECT_EQ(button_get_state(ui, 1), 0);
    button_open(ui, 1, 1, "UPPER", 1, 1, 1, 9, kPushButton);
    window_close(ui, 2);
    EXPECT_EQ(button_get_state(ui, 1), 2);
    // A click where the closed window's button was is outside window 1.
    backend.feed("{Click 15,13}");
    window_do(ui, 0, 0);
    EXPECT_EQ(dialog_event(ui, 0), kEvOtherWindow);
}

}  // namespace
}  // namespace wq::test
