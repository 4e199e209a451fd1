// The five help boxes: corners, line counts, first and last lines, closing.
#include "help/help.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scenario.h"

namespace wq {
namespace {

// Shows each help box on a test screen driven by a script, and checks it against one table row per
// box. With an empty script the box draws itself and then throws ScriptExhausted while waiting for
// input, which leaves it on the screen to be measured. With a single closing action in the script,
// the screen must afterwards equal the one saved before the box opened. Both tests call start()
// before each box, so that it meets its own script.
struct HelpCase {
    const char* name;
    void (*show)(Shared&);
    // The frame lies one cell outside this rectangle. Row row2 holds the button and row2 - 1 the
    // separator, so text may fill row1 to row2 - 2: rows 5 to 17 for the program box.
    int row1, col1, row2, col2;  // interior
    int lines;
    int empty_lines;  // lines of the text that are empty ("||")
    std::string first;
    std::string last;
};

const HelpCase kCases[] = {
    {"program", help_about_program, 5, 9, 19, 69, 12, 1,
     "                   About the Wavequillbook",
     " same thing.... A place on the water where fish abound."},
    {"interface", help_user_interface, 6, 9, 18, 69, 11, 2,
     "                 About the User Interface",
     " will have to delete unwanted characters manually."},
    {"mouse", help_mouse, 7, 9, 19, 69, 11, 1, "                      Using the Mouse",
     "  left button and the item will be selected."},
    {"access keys", help_access_keys, 7, 9, 20, 71, 12, 3, "                         Access Keys",
     " A terminal sends no lone Alt: press Esc to open the menu bar."},
    {"quick keys", help_quick_keys, 7, 10, 19, 69, 10, 2, "                         QUICK KEYS",
     " the Quick key that exits the Wavequillbook."},
};

class HelpTest : public test::ScenarioTest {
  protected:
    void start(const std::string& script) {
        make_ui(script);
        window_system_start(*ui_);
        menu_system_start(*ui_);
        sh_->colours = colour_values();
        screen_clear(*ui_, 15, 1);
    }
};

TEST_F(HelpTest, EachBoxHasItsCornersLinesAndOneOkButton) {
    for (const HelpCase& c : kCases) {
        start("");
        // A normal return means that the box closed without any input, so it is reported and its
        // screen is not measured.
        try {
            c.show(*sh_);
            ADD_FAILURE() << c.name << ": the box did not wait for its button";
            continue;
        } catch (const ScriptExhausted&) {
        }
        const int width = c.col2 - c.col1 + 1;
        EXPECT_EQ(screen().get(c.row1 - 1, c.col1 - 1).ch, test::kTopLeft) << c.name;
        EXPECT_EQ(screen().get(c.row1 - 1, c.col2 + 1).ch, test::kTopRight) << c.name;
        EXPECT_EQ(screen().get(c.row2 + 1, c.col1 - 1).ch, test::kBottomLeft) << c.name;
        EXPECT_EQ(screen().get(c.row2 + 1, c.col2 + 1).ch, test::kBottomRight) << c.name;
        EXPECT_EQ(rtrim(text(c.row1, c.col1, width)), c.first) << c.name;
        EXPECT_EQ(rtrim(text(c.row1 + 1, c.col1, width)), "") << c.name << ": empty second line";
        EXPECT_EQ(rtrim(text(c.row1 + c.lines - 1, c.col1, width)), c.last) << c.name;
        // The rows between the last line and the separator are empty.
        for (int r = c.row1 + c.lines; r <= c.row2 - 2; ++r)
            EXPECT_EQ(rtrim(text(r, c.col1, width)), "") << c.name << " row " << r;
        // Every line of the text was printed, each on its own row.
        int printed = 0;
        // Blank rows are not counted, so the mouse box, with 11 lines of which 1 is empty, must
        // give 10.
        for (int r = c.row1; r <= c.row2 - 2; ++r)
            if (!rtrim(text(r, c.col1, width)).empty()) ++printed;
        EXPECT_EQ(printed, c.lines - c.empty_lines) << c.name;
        EXPECT_EQ(screen().get(c.row2 - 1, c.col1 + 3).ch, 196) << c.name << ": separator";
        const std::string buttons = text(c.row2, c.col1, width);
        EXPECT_NE(buttons.find("OK"), std::string::npos) << c.name;
        // Equal first and last finds mean a single OK; the check above rules out both being npos.
        EXPECT_EQ(buttons.find("OK"), buttons.rfind("OK")) << c.name << ": one button";
        EXPECT_EQ(screen().fore(c.row1, c.col1 + 25), 0) << c.name << ": black text";
        EXPECT_EQ(screen().back(c.row1, c.col1 + 25), 7) << c.name << ": on white";
    }
}

TEST_F(HelpTest, OkEnterSpaceClickAndEscapeAllCloseTheBox) {
    for (const char* script : {"{Enter}", "{Space}", "{Esc}", "{Click 17,39}"}) {
        for (const HelpCase& c : kCases) {
            std::string s = script;
            // The coordinates in the list only mark the click case, as each box has its button
            // elsewhere.
            if (s.rfind("{Click", 0) == 0) {
                // Find the OK button of this box and click its middle.
                start("");
                try {
                    c.show(*sh_);
                } catch (const ScriptExhausted&) {
                }
                // The find gives an index from 0 and screen columns count from 1, so index 38
                // becomes column 39.
                const int col = static_cast<int>(screen().row_text(c.row2).find("OK")) + 1;
                s = "{Click " + std::to_string(c.row2) + "," + std::to_string(col) + "}";
            }
            start(s);
            const Screen before = screen();
            c.show(*sh_);
            EXPECT_TRUE(screen() == before) << c.name << " with " << s;
            // Nothing may be left in the script: the box itself must have taken the action.
            EXPECT_EQ(backend_->remaining(), 0u) << c.name << " with " << s;
        }
    }
}

}  // namespace
}  // namespace wq
