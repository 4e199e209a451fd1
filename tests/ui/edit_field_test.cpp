// Edit fields and window_do: the editing keys, the full field, the cursor,
// horizontal scrolling, the event codes and the menu bar's event 20.
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"

namespace wq::test {
namespace {

// Window interior rows 5-10, columns 11-50; field 1 at interior (2, 5),
// which is screen (6, 15).
struct EditTest : UiFixture {
    EditTest() { open(1, 5, 11, 10, 50); }
    // Keeps the shown width and the capacity apart: visible is how many columns the field takes on
    // screen, max how many characters it can hold. A test of scrolling makes max the larger, a
    // test of the full field sets it to 8.
    void field(std::string_view text, int visible, int max) {
        edit_field_open(ui, 1, text, 2, 5, 0, 7, visible, max);
    }
    // Plays the script into field 1 and returns the text left there. The script has to end with a
    // key that ends window_do, such as Enter or Tab; otherwise the wait outlasts the script and
    // the backend throws. The text stays in the field, so a second call edits on from the first
    // one's result.
    std::string edit(std::string_view script) {
        backend.feed(script);
        window_do(ui, 0, 1);
        return edit_field_text(ui, 1);
    }
};

// The initial text may be longer than the field's limit, and beeps counts the keys refused while
// this one script plays.
struct EditCase {
    const char* initial;
    const char* script;
    const char* text;
    int beeps;
};

TEST_F(EditTest, EditingKeys) {
    // The limit is 8 characters. From "ABCDEFG", X takes the eighth place and Y is refused with
    // one beep. From a full "ABCDEFGH", X and Y at the start both beep, Del makes room by removing
    // A, and Z then goes in. Overwriting inside a full field is silent, but past its end it would
    // lengthen the text, so it beeps. Trailing blanks of the initial text take up no room: "AB"
    // with six blanks still accepts C. Control codes are dropped without a beep.
    const EditCase cases[] = {
        {"ABC", "D{Enter}", "ABCD", 0},
        {"ABC", "{Home}X{Enter}", "XABC", 0},
        {"ABC", "{Left}{BS}{Enter}", "AC", 0},
        {"ABC", "{Home}{Del}{Enter}", "BC", 0},
        {"ABC", "{End}{Del}{Enter}", "ABC", 0},
        {"ABC", "{Home}{Right}{C-End}{Enter}", "A", 0},
        {"ABC", "{Home}{Ins}XY{Enter}", "XYC", 0},
        {"ABC", "{Home}{Ins}XYZW{Enter}", "XYZW", 0},
        {"ABC", "{Ins}{Ins}{Home}X{Enter}", "XABC", 0},
        {"ABC", "{Space}D{Enter}", "ABC D", 0},
        {"ABC", "{End}{Right}{Right}D{Enter}", "ABCD", 0},
        {"ABC", "{Home}{Left}{BS}X{Enter}", "XABC", 0},
        {"", "{BS}{Del}{C-End}A{Enter}", "A", 0},
        {"ABCDEFGH", "X{Enter}", "ABCDEFGH", 1},
        {"ABCDEFG", "XY{Enter}", "ABCDEFGX", 1},
        {"ABCDEFGH", "{Home}XY{Del}Z{Enter}", "ZBCDEFGH", 2},
        {"ABCDEFGH", "{Home}{Ins}Z{Enter}", "ZBCDEFGH", 0},
        {"ABCDEFGH", "{Ins}Z{Enter}", "ABCDEFGH", 1},
        {"AB      ", "C{Enter}", "ABC", 0},
        {"ABCDEFGHIJK", "{Enter}", "ABCDEFGH", 0},
        {"ABC", "{C-X}{Char 7}{Char 27}D{Enter}", "ABCD", 0},
        {"ABC", "{Char 130}{Char 255}{Enter}", "ABC\x82\xff", 0},
        {"ABC", "\x1b[2J{Tab}", "ABC[2J", 0},  // a raw control byte is no text
    };
    for (const EditCase& c : cases) {
        window_system_start(ui);  // insert mode again
        open(1, 5, 11, 10, 50);
        field(c.initial, 10, 8);
        // The backend is shared by the whole table and its count runs on, so a case is judged by
        // the difference.
        int beeps_before = backend.beeps();
        EXPECT_EQ(edit(c.script), c.text) << "\"" << c.initial << "\" + " << c.script;
        EXPECT_EQ(backend.beeps() - beeps_before, c.beeps)
            << "\"" << c.initial << "\" + " << c.script;
        // Events left over would be played by the next case, as feed adds to the end of the queue.
        EXPECT_EQ(backend.remaining(), 0u) << c.script;
    }
}

TEST_F(EditTest, OverwriteLastsForTheDialogOnly) {
    field("ABC", 10, 8);
    EXPECT_EQ(edit("{Home}{Ins}X{Tab}"), "XBC");
    // No second Ins is typed here. Had insert mode come back between the two calls, the result
    // would be "YXBC".
    EXPECT_EQ(edit("{Home}Y{Tab}"), "YBC");  // still overwriting in the same window
    open(2, 12, 11, 14, 50);
    // The number 1 is used again, now for a field of window 2. Overwriting would give "ZBC" below.
    edit_field_open(ui, 1, "ABC", 1, 1, 0, 7, 10, 8);
    EXPECT_EQ(edit("{Home}Z{Tab}"), "ZABC");  // a new dialog inserts again
}

TEST_F(EditTest, FieldShowsItsTextPaddedInItsColours) {
    edit_field_open(ui, 1, "ABCDEFGHIJ", 2, 5, 0, 7, 6, 20);
    // Seven columns are read for a field six wide, so the check also covers column 21, the first
    // one past it.
    EXPECT_EQ(text(6, 15, 7), "ABCDEF ");
    EXPECT_EQ(ui.screen.fore(6, 15), 0);
    EXPECT_EQ(ui.screen.back(6, 20), 7);
    EXPECT_EQ(ui.screen.back(6, 21), kBack);  // the field ends there
    edit_field_open(ui, 2, "XY", 3, 5, 0, 7, 6, 20);
    EXPECT_EQ(text(7, 15, 6), "XY    ");
    EXPECT_EQ(ui.screen.back(7, 20), 7);
}

TEST_F(EditTest, CursorStartsAfterTheTextAndHidesOnReturn) {
    // The cursor belongs just after the text: column 15 plus three characters is 18.
    field("ABC", 10, 20);
    backend.feed("{Enter}");
    window_do(ui, 0, 1);
    EXPECT_EQ(backend.cursor().row, 6);  // as presented while waiting
    EXPECT_EQ(backend.cursor().col, 18);
    // Row 0 means a hidden cursor. window_do has already hidden it by the time it returns, which
    // is why the position during the wait is read from the backend instead.
    EXPECT_EQ(ui.cursor.row, 0);
    backend.feed("{Home}{Right}{Enter}");
    window_do(ui, 0, 1);
    EXPECT_EQ(backend.cursor().col, 16);
}

TEST_F(EditTest, LongTextScrollsInTheVisiblePart) {
    // The cursor after the text needs a column of its own. With eight characters and five columns
    // the view therefore starts at E, showing "EFGH" and a blank, and the cursor stands in the
    // last column, 15 + 4 = 19.
    field("ABCDEFGH", 5, 20);
    EXPECT_EQ(text(6, 15, 5), "ABCDE");
    backend.feed("{Enter}");
    window_do(ui, 0, 1);
    // While editing, the end of the text and the cursor after it are in view.
    EXPECT_EQ(backend.presented().text(6, 15, 5), "EFGH ");
    EXPECT_EQ(backend.cursor().col, 19);
    // Back at rest the field shows its start.
    EXPECT_EQ(text(6, 15, 5), "ABCDE");
    backend.feed("{Home}{Right}{Enter}");
    window_do(ui, 0, 1);
    EXPECT_EQ(backend.presented().text(6, 15, 5), "ABCDE");
    EXPECT_EQ(backend.cursor().col, 16);
    // The text grows to eleven characters at its end, then Home must scroll the view all the way
    // back to the first one.
    backend.feed("{End}XYZ{Home}{Enter}");
    window_do(ui, 0, 1);
    EXPECT_EQ(edit_field_text(ui, 1), "ABCDEFGHXYZ");
    EXPECT_EQ(backend.presented().text(6, 15, 5), "ABCDE");
}

struct KeyCase {
    const char* script;
    int event;
};

// Field number 0 means no field is edited, so Left, Right, Home, End and Space come back as events
// here, while inside a field they edit or move the cursor.
TEST_F(EditTest, EventKeysWithoutAField) {
    const KeyCase cases[] = {
        {"{Enter}", kEvEnter},
        {"{Tab}", kEvTab},
        {"{S-Tab}", kEvShiftTab},
        {"{Esc}", kEvEscape},
        {"{Up}", kEvUp},
        {"{Down}", kEvDown},
        {"{Left}", kEvLeft},
        {"{Right}", kEvRight},
        {"{Space}", kEvSpace},
        {"{Home}", kEvHome},
        {"{End}", kEvEnd},
        {"{PgUp}", kEvPgUp},
        {"{PgDn}", kEvPgDn},
        // Other keys are no events: window_do keeps waiting.
        {"x{Ins}{Del}{BS}{C-End}{F9}{A-Q}{C-X}{Resize}{Enter}", kEvEnter},
    };
    for (const KeyCase& c : cases) {
        backend.feed(c.script);
        window_do(ui, 0, 0);
        EXPECT_EQ(dialog_event(ui, 0), c.event) << c.script;
        // Shows that window_do read the keys that are no events and went on to the Enter behind
        // them.
        EXPECT_EQ(backend.remaining(), 0u) << c.script;
    }
}

// Left, Right, Home and End move the cursor without ending the wait, so the last script returns
// only at its Tab.
TEST_F(EditTest, EventKeysInAField) {
    field("ABC", 10, 20);
    const KeyCase cases[] = {
        {"{Enter}", kEvEnter}, {"{Tab}", kEvTab},   {"{S-Tab}", kEvShiftTab},
        {"{Esc}", kEvEscape},  {"{Up}", kEvUp},     {"{Down}", kEvDown},
        {"{PgUp}", kEvPgUp},   {"{PgDn}", kEvPgDn}, {"{Left}{Right}{Home}{End}{Tab}", kEvTab},
    };
    for (const KeyCase& c : cases) {
        backend.feed(c.script);
        window_do(ui, 0, 1);
        EXPECT_EQ(dialog_event(ui, 0), c.event) << c.script;
        EXPECT_EQ(backend.remaining(), 0u) << c.script;
    }
    // "ABC " proves two things: the event keys before it left the text alone, and the cursor
    // starts after the text again on a new call, although the script before had moved it. A typed
    // trailing blank is kept.
    backend.feed("{Space}{Enter}");
    window_do(ui, 0, 1);
    EXPECT_EQ(edit_field_text(ui, 1), "ABC ");
    // A field number that is not open edits nothing.
    backend.feed("x{Enter}");
    window_do(ui, 0, 7);
    EXPECT_EQ(dialog_event(ui, 0), kEvEnter);
    EXPECT_EQ(edit_field_text(ui, 1), "ABC ");
}

// Adds a menu "File" whose item 1 is enabled and item 2 disabled, with F2 and F3 as their quick
// keys. Item 0 is the menu's title.
struct MenuEditTest : EditTest {
    MenuEditTest() {
        menu_set(ui, 1, 0, 1, "File", 1);
        menu_set(ui, 1, 1, 1, "Open", 1);
        menu_set(ui, 1, 2, 0, "Shut", 1);
        quick_key_set(ui, 1, 1, dos_key(Event::fkey(2)));
        quick_key_set(ui, 1, 2, dos_key(Event::fkey(3)));
        menu_layout(ui);
        menu_bar_draw(ui);
    }
};

TEST_F(MenuEditTest, QuickKeyGivesEventTwentyAndStaysPending) {
    field("ABC", 10, 20);
    backend.feed("x{F2}");
    window_do(ui, 0, 1);
    EXPECT_EQ(dialog_event(ui, 0), kEvMenu);
    // The x typed before the quick key is kept although a menu choice, not a field key, ended the
    // wait.
    EXPECT_EQ(edit_field_text(ui, 1), "ABCx");
    // -1 reports a pending choice. Asking for it must not use it up, since the menu and item
    // numbers are read afterwards.
    EXPECT_EQ(menu_check(ui, 2), -1);
    EXPECT_EQ(menu_check(ui, 0), 1);
    EXPECT_EQ(menu_check(ui, 1), 1);
    EXPECT_EQ(ui.cursor.row, 0);
}

TEST_F(MenuEditTest, MenuLeftWithoutAChoiceKeepsWaiting) {
    // Taken before the drop-down opens, to show that leaving it puts back what it covered.
    Screen before = ui.screen;
    // A disabled item's quick key does nothing; Alt opens the menu and
    // Escape leaves it; the window then still waits.
    backend.feed("{F3}{A-F}{Esc}{Tab}");
    window_do(ui, 0, 0);
    EXPECT_EQ(dialog_event(ui, 0), kEvTab);
    EXPECT_EQ(menu_check(ui, 2), 0);
    EXPECT_TRUE(ui.screen == before);
    EXPECT_EQ(backend.remaining(), 0u);
}

}  // namespace
}  // namespace wq::test
