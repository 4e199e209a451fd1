// Config "Ptr Port  " and "Data Drive" on the virtual screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "config/config.h"
#include "dialogs/status_row.h"
#include "tests/support/scenario.h"

namespace wq {
namespace {

class SettingsDialogsTest : public test::ScenarioTest {
  protected:
    // A fresh toolkit on `script` with the sample settings and colours.
    void start(const std::string& script) {
        make_ui(script);
        window_system_start(*ui_);
        menu_system_start(*ui_);
        sh_->settings = test::sample_settings(2);
        sh_->colours = colour_values();
    }
    // Runs `dialog`; false when the script ran out while it waited.
    template <typename F>
    bool finish(F dialog) {
        try {
            dialog(*sh_);
        } catch (const ScriptExhausted&) {
            return false;
        }
        return true;
    }
    void map_drive(char letter) {
        const auto d = dir_ / std::string(1, letter);
        std::filesystem::create_directory(d);
        const std::string name = std::string("WAVEQUILLBOOK_DRIVE_") + letter;
        setenv(name.c_str(), d.c_str(), 1);
    }
};

// ---- Printer port -------------------------------------------------------------

TEST_F(SettingsDialogsTest, PrinterBoxShowsItsTextAndButtons) {
    start("");
    EXPECT_FALSE(finish(printer_port_dialog));
    // Interior rows 12-16, columns 20-60, lines centred.
    EXPECT_EQ(screen().get(11, 19).ch, test::kTopLeft);
    EXPECT_EQ(screen().get(17, 61).ch, test::kBottomRight);
    EXPECT_EQ(text(12, 29, 22), "PRINTER PORT SELECTION");
    EXPECT_TRUE(on_screen("Select the parallel port to which"));
    EXPECT_TRUE(on_screen("your printer is attached."));
    const std::string buttons = screen().row_text(16);
    const auto p1 = buttons.find("LPT1:"), p2 = buttons.find("LPT2:"), p3 = buttons.find("LPT3:");
    ASSERT_NE(p1, std::string::npos);
    ASSERT_NE(p2, std::string::npos);
    ASSERT_NE(p3, std::string::npos);
    EXPECT_LT(p1, p2);
    EXPECT_LT(p2, p3);
}

struct PortCase {
    std::string script;
    std::string port;  // expected afterwards
    int number;
};

TEST_F(SettingsDialogsTest, PrinterChoiceStoresPortNumberAndStatus) {
    const PortCase cases[] = {
        {"{Enter}", "LPT1:", 1},
        {"{Tab}{Enter}", "LPT2:", 2},
        {"{Tab}{Tab}{Space}", "LPT3:", 3},
        {"{S-Tab}{Enter}", "LPT3:", 3},
        {"{Esc}", "LPT9:", 7},  // nothing chosen: the old values stay
        {"{Tab}{Esc}", "LPT9:", 7},
    };
    for (const PortCase& c : cases) {
        start(c.script);
        set_text(sh_->settings.printer_port, "LPT9:");
        sh_->settings.printer_port_number = 7;
        status_show_printer(*sh_);
        ASSERT_TRUE(finish(printer_port_dialog)) << c.script;
        EXPECT_EQ(text_of(sh_->settings.printer_port), c.port) << c.script;
        EXPECT_EQ(sh_->settings.printer_port_number, c.number) << c.script;
        EXPECT_EQ(text(1, 63, 5), c.port) << c.script;
        EXPECT_EQ(screen().fore(1, 63), sh_->colours.menu_fore) << c.script;
        EXPECT_EQ(screen().back(1, 67), sh_->colours.menu_back) << c.script;
    }
}

// ---- Data drive ---------------------------------------------------------------

TEST_F(SettingsDialogsTest, DriveListOffersDrivesUpToTheHighestMapped) {
    map_drive('D');
    start("");
    sh_->settings.drive_letter_code = 'B';
    EXPECT_FALSE(finish(data_drive_dialog));
    // n = 4: interior rows 6 to 11, columns 33 to 46, titled "Select One".
    EXPECT_EQ(screen().get(5, 32).ch, test::kTopLeft);
    EXPECT_EQ(screen().get(12, 47).ch, test::kBottomRight);
    EXPECT_TRUE(screen().row_text(5).find("Select One") != std::string::npos);
    for (int i = 0; i < 4; ++i) {
        const std::string line = std::string("Drive ") + static_cast<char>('A' + i) + ":";
        EXPECT_EQ(text(6 + i, 36, 8), line);
        const int expected = i == 1 ? sh_->colours.window_highlight : sh_->colours.window_fore;
        EXPECT_EQ(screen().fore(6 + i, 36), expected) << line;
        EXPECT_EQ(screen().back(6 + i, 36), sh_->colours.window_back) << line;
    }
    EXPECT_EQ(screen().get(10, 36).ch, 196) << "the separator follows the last drive";
    EXPECT_EQ(screen().get(10, 32).ch, 195) << "joined to the frame";
    EXPECT_TRUE(screen().row_text(11).find("OK") != std::string::npos);
}

TEST_F(SettingsDialogsTest, ThreeDrivesWithoutMappings) {
    start("");
    EXPECT_FALSE(finish(data_drive_dialog));
    // A machine whose drives end at C: offers three lines in rows 6 to 10.
    EXPECT_EQ(text(8, 36, 8), "Drive C:");
    EXPECT_EQ(screen().get(11, 47).ch, test::kBottomRight);
}

struct DriveCase {
    std::string script;
    int start_code;  // drive_letter_code before the dialog
    char expected;   // drive letter afterwards; 0 when nothing may change
};

TEST_F(SettingsDialogsTest, DriveKeysMoveTheSelectionWithinTheList) {
    // Drives A-D; interior row i is screen row 5 + i; the OK button sits on
    // interior row 6 (screen row 11) from column 5 (screen column 37); the
    // scroll bar is the right frame, column 47, arrows at rows 5 and 10.
    const DriveCase cases[] = {
        {"{Enter}", 'C', 'C'},
        {"{Down}{Enter}", 'C', 'D'},
        {"{Down}{Down}{Down}{Enter}", 'C', 'D'},  // Down on the last drive stays
        {"{Tab}{Enter}", 'A', 'B'},
        {"{Up}{Enter}", 'A', 'A'},  // Up on the first drive stays
        {"{S-Tab}{Enter}", 'D', 'C'},
        {"{Home}{Enter}", 'C', 'A'},
        {"{PgUp}{Enter}", 'D', 'A'},
        {"{End}{Enter}", 'A', 'D'},
        {"{PgDn}{Enter}", 'B', 'D'},
        {"{Click 7,38}{Enter}", 'D', 'B'},        // a click only selects
        {"{Click 9,40}{Click 11,38}", 'A', 'D'},  // and OK takes it
        {"{Click 10,47}{Enter}", 'A', 'B'},       // scroll bar down arrow
        {"{Click 5,47}{Enter}", 'C', 'B'},        // scroll bar up arrow
        {"{Esc}", 'B', 0},
        {"{Down}{Down}{Esc}", 'B', 0},
        // A stored code outside the list starts on the last drive offered.
        {"{Enter}", 0, 'D'},
        {"{Enter}", 'Z', 'D'},
        {"{Up}{Enter}", -5, 'C'},
    };
    map_drive('D');
    for (const DriveCase& c : cases) {
        start(c.script);
        sh_->settings.drive_letter_code = static_cast<int16_t>(c.start_code);
        set_text(sh_->settings.data_drive, "X:");
        ASSERT_TRUE(finish(data_drive_dialog)) << c.script;
        if (c.expected == 0) {
            EXPECT_EQ(sh_->settings.drive_letter_code, c.start_code) << c.script;
            EXPECT_EQ(text_of(sh_->settings.data_drive), "X:") << c.script;
            continue;
        }
        const std::string drive = std::string(1, c.expected) + ":";
        EXPECT_EQ(sh_->settings.drive_letter_code, c.expected) << c.script;
        EXPECT_EQ(text_of(sh_->settings.data_drive), drive) << c.script;
        EXPECT_EQ(text(1, 69, 2), drive) << c.script;
        EXPECT_EQ(screen().back(1, 69), sh_->colours.menu_back) << c.script;
        EXPECT_FALSE(on_screen("Select One")) << c.script << ": the window closes";
    }
}

TEST_F(SettingsDialogsTest, MoreDrivesThanTheWindowHoldsScroll) {
    map_drive('Z');
    start("");
    sh_->settings.drive_letter_code = 0;
    EXPECT_FALSE(finish(data_drive_dialog));
    // Seventeen lines at most (interior rows 6 to 24), the selection in view.
    EXPECT_EQ(screen().get(25, 47).ch, test::kBottomRight);
    EXPECT_EQ(text(22, 36, 8), "Drive Z:");
    EXPECT_EQ(screen().fore(22, 36), sh_->colours.window_highlight);
    EXPECT_EQ(text(6, 36, 8), "Drive J:");

    start("{Home}");
    sh_->settings.drive_letter_code = 'Y';
    EXPECT_FALSE(finish(data_drive_dialog));
    EXPECT_EQ(text(6, 36, 8), "Drive A:");
    EXPECT_EQ(screen().fore(6, 36), sh_->colours.window_highlight);

    start("{End}{Up}{Enter}");
    ASSERT_TRUE(finish(data_drive_dialog));
    EXPECT_EQ(sh_->settings.drive_letter_code, 'Y');
}

}  // namespace
}  // namespace wq
