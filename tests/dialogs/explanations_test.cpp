// The explanation boxes of expert mode 1 on the virtual screen: each
// command gets its own box, only the second button ends the command, and
// expert mode 2 shows none.
#include "dialogs/explanations.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scenario.h"
#include "ui/toolkit.h"

namespace wq {
namespace {

struct BoxCase {
    Explanation command;
    std::string first_line;  // the box's title line, trimmed
    bool can_leave;          // a second button that ends the command
};

const BoxCase kCases[] = {
    {Explanation::add_page, "ADD NEW DATA RECORD", false},
    {Explanation::edit_page, "EDIT DATA RECORD", false},
    {Explanation::delete_page, "DELETE WAYPOINT RECORD", true},
    {Explanation::personalization, "USER PERSONALIZATION", false},
    {Explanation::calculator, "HEADING AND DISTANCE CALCULATIONS", true},
    {Explanation::vicinity, "Show Vicinity Information", true},
    {Explanation::waypoint_register, "WAYPOINT REGISTER", true},
    {Explanation::old_book, "CONVERT DATA FILE TO V5 FORMAT", true},
    {Explanation::float_plan, "Float Plan Generation", false},
};

class ExplanationTest : public test::ScenarioTest {
  protected:
    // Runs the box of `command` on `script`; the screen is left as the
    // script's last key found it. Returns whether the command goes on.
    bool explain(const std::string& script, Explanation command, int expert_mode) {
        make_ui(script);
        window_system_start(*ui_);
        sh_->settings = test::sample_settings(expert_mode);
        sh_->colours = colour_values();
        return explain_command(*sh_, command);
    }
    // What the box shows while it waits for a key.
    bool shown(Explanation command, const std::string& line) {
        make_ui("");
        window_system_start(*ui_);
        sh_->settings = test::sample_settings(1);
        sh_->colours = colour_values();
        try {
            explain_command(*sh_, command);
        } catch (const ScriptExhausted&) {
            return on_screen(line);
        }
        ADD_FAILURE() << "the box took no key";
        return false;
    }
};

TEST_F(ExplanationTest, EachCommandShowsItsOwnBoxInExpertModeOne) {
    for (const BoxCase& c : kCases) {
        EXPECT_TRUE(shown(c.command, c.first_line)) << c.first_line;
        for (const BoxCase& other : kCases) {
            if (other.first_line != c.first_line) {
                EXPECT_FALSE(on_screen(other.first_line)) << c.first_line << " shows another box";
            }
        }
    }
}

TEST_F(ExplanationTest, ExpertModeTwoShowsNothingAndGoesOn) {
    for (const BoxCase& c : kCases) {
        EXPECT_TRUE(explain("", c.command, 2)) << c.first_line;
        EXPECT_FALSE(on_screen(c.first_line)) << c.first_line;
    }
}

TEST_F(ExplanationTest, OnlyTheSecondButtonEndsTheCommand) {
    for (const BoxCase& c : kCases) {
        // The first button and Escape go on.
        EXPECT_TRUE(explain("{Enter}", c.command, 1)) << c.first_line;
        EXPECT_FALSE(on_screen(c.first_line)) << c.first_line << ": the box is closed";
        EXPECT_TRUE(explain("{Esc}", c.command, 1)) << c.first_line;
        if (c.can_leave) {
            EXPECT_FALSE(explain("{Tab}{Enter}", c.command, 1)) << c.first_line;
        }
    }
}

}  // namespace
}  // namespace wq
