// Config "User Info ": the personalization dialog on the virtual screen.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "config/config.h"
#include "tests/support/scenario.h"

namespace wq {
namespace {

// Stored values as the dialog finds them; the vessel name has one blank
// before and two after its text.
constexpr const char* kVessel = " Sea Hawk  ";
// The key scripts below count on these lengths: three backspaces empty "Ann" and eight empty
// "555-1212". A longer or shorter text here needs its scripts changed too.
constexpr const char* kCaptain = "Ann";
constexpr const char* kRegistration = "FL1234AB";
constexpr const char* kCall = "WXY1234";
constexpr const char* kPhone = "555-1212";

// Each test calls start with a key script, may then alter the settings, and calls finish to run
// the dialog. After that it reads the virtual screen or the stored texts.
class PersonalizationTest : public test::ScenarioTest {
  protected:
    // May be called again within one test, as the case loops do, so no edit carries over from one
    // script to the next. Expert mode 2 goes straight to the fields; mode 1 puts the explanation
    // first.
    void start(const std::string& script, int expert_mode = 2) {
        make_ui(script);
        window_system_start(*ui_);
        menu_system_start(*ui_);
        sh_->settings = test::sample_settings(expert_mode);
        sh_->colours = colour_values();
        SettingsRecord& s = sh_->settings;
        set_text(s.vessel_name, kVessel);
        set_text(s.captain, kCaptain);
        set_text(s.vessel_registration, kRegistration);
        set_text(s.vhf_call_letters, kCall);
        set_text(s.telephone_min, kPhone);
        // Taken after the five texts are set, so that a cancelled dialog can be compared with
        // exactly what it was given, the blanks around the vessel name included.
        original_ = s;
    }
    // False means the keys ran out while the dialog still waited, which leaves its window on the
    // screen for the test to look at. True means the dialog returned by itself, by a save or a
    // cancel.
    bool finish() {
        try {
            personalization_dialog(*sh_);
        } catch (const ScriptExhausted&) {
            return false;
        }
        return true;
    }
    // The texts come at their full stored width, trailing blanks included, in the order of the
    // fields on the screen.
    std::array<std::string, 5> stored() const {
        const SettingsRecord& s = sh_->settings;
        return {text_of(s.vessel_name), text_of(s.captain), text_of(s.vessel_registration),
                text_of(s.vhf_call_letters), text_of(s.telephone_min)};
    }
    SettingsRecord original_;
};

TEST_F(PersonalizationTest, WindowShowsLabelsFieldsAndButtons) {
    start("");
    EXPECT_FALSE(finish());
    // Window interior rows 5-18, columns 12-68; labels from interior
    // column 7, fields from column 28, buttons on interior row 14.
    EXPECT_EQ(screen().get(4, 11).ch, test::kTopLeft);
    EXPECT_EQ(screen().get(19, 69).ch, test::kBottomRight);
    EXPECT_NE(screen().row_text(4).find("Personalization"), std::string::npos);
    EXPECT_FALSE(on_screen("USER PERSONALIZATION")) << "no explanation in expert mode 2";
    // Each label is 21 characters, right-aligned, so from column 18 it ends at column 38 and the
    // field starts directly after it at column 39.
    const char* labels[] = {
        "     Name of Vessel: ", "            Captain: ", "Vessel Registration: ",
        "   VHF Call Letters: ", "      Telephone MIN: "};
    // The vessel name is expected without its leading blank: the dialog offers the text trimmed
    // although the record still holds the blank.
    const char* values[] = {"Sea Hawk", kCaptain, kRegistration, kCall, kPhone};
    // Widths on the screen, not storage limits: the vessel name shows 26 cells but stores 25
    // characters, and the telephone shows 16 but stores 12.
    const int visible[] = {26, 26, 11, 11, 16};
    for (int i = 0; i < 5; ++i) {
        const int row = 6 + 2 * i;
        EXPECT_EQ(text(row, 18, 21), labels[i]) << "row " << row;
        std::string shown = values[i];
        shown.resize(static_cast<std::size_t>(visible[i]), ' ');
        EXPECT_EQ(text(row, 39, visible[i]), shown) << "row " << row;
        EXPECT_EQ(screen().fore(row, 39), sh_->colours.edit_fore) << "row " << row;
        EXPECT_EQ(screen().back(row, 39 + visible[i] - 1), sh_->colours.edit_back) << "row " << row;
        // The cell just past the field must have another background; without this check a field
        // drawn too wide would pass.
        EXPECT_NE(screen().back(row, 39 + visible[i]), sh_->colours.edit_back)
            << "row " << row << ": the field is " << visible[i] << " wide";
    }
    EXPECT_EQ(text(18, 27, 8), "< Save >");
    EXPECT_EQ(text(18, 47, 10), "< Cancel >");
}

TEST_F(PersonalizationTest, ExpertModeOneExplainsFirst) {
    start("", 1);
    EXPECT_FALSE(finish());
    EXPECT_TRUE(on_screen("USER PERSONALIZATION"));
    EXPECT_TRUE(on_screen("<OK> will save the data as it appears in the change boxes."));
    EXPECT_EQ(screen().get(6, 8).ch, test::kTopLeft);
    EXPECT_EQ(screen().get(16, 70).ch, test::kBottomRight);

    // Whatever ends the explanation, the dialog goes on.
    for (const char* script : {"{Enter}", "{Esc}"}) {
        // One key ends the explanation and none is left for the dialog, so finish is false again,
        // this time with the personalization window waiting.
        start(script, 1);
        EXPECT_FALSE(finish()) << script;
        EXPECT_FALSE(on_screen("USER PERSONALIZATION")) << script;
        EXPECT_NE(screen().row_text(4).find("Personalization"), std::string::npos) << script;
    }
}

struct NavCase {
    std::string script;
    std::array<std::string, 5> expected;  // trimmed stored values; {} = unchanged
};

TEST_F(PersonalizationTest, KeysAndClicksMoveTheFocusSaveAndCancel) {
    // Save is at screen row 18 columns 27-34, Cancel at 47-56; field 3 at
    // row 10 from column 39.
    const std::array<std::string, 5> unchanged{};
    // Builds the texts expected after a save, with field counted from 1; field 0 means saved
    // without an edit. That still differs from unchanged, because saving drops the leading blank
    // of the vessel name.
    auto with = [](int field, const std::string& value) {
        std::array<std::string, 5> v{"Sea Hawk", kCaptain, kRegistration, kCall, kPhone};
        if (field > 0) v[static_cast<std::size_t>(field - 1)] = value;
        return v;
    };
    // The focus runs in a ring of seven stops: five fields, Save, Cancel. Seven Tabs therefore
    // return to field 1, where Q is added at the end of the text; five Enters then reach Save and
    // the sixth saves.
    const NavCase cases[] = {
        // Enter walks the fields, then Save, then saves: left-aligned.
        {"{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}", with(0, "")},
        {"X{Esc}", unchanged},
        {"X{Down}{Down}{Down}{Down}{Down}{Tab}{Enter}", unchanged},  // Cancel by Enter
        {"X{Click 18,50}", unchanged},                               // Cancel by click
        {"X{Click 18,29}", with(1, "Sea HawkX")},                    // Save by click
        {"{Up}Y{Down}{Down}{Down}{Down}{Down}{Enter}", with(1, "Sea HawkY")},
        {"{S-Tab}{Enter}", unchanged},  // before field 1 comes Cancel
        {"{Down}{Down}{Down}{Down}{Down}{Right}{Enter}", unchanged},
        {"{Down}{Down}{Down}{Down}{Down}{Right}{Left}{Enter}", with(0, "")},
        {"{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}Q{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}",
         with(1, "Sea HawkQ")},
        {"{Down}{Down}{Down}{Down}{Down}{Up}9{Down}{Enter}", with(5, "555-12129")},
        {"{Down}{Down}{Down}{Down}{Down}{S-Tab}8{Down}{Enter}", with(5, "555-12128")},
        {"{S-Tab}{Down}W{Down}{Down}{Down}{Down}{Down}{Enter}", with(1, "Sea HawkW")},
        {"{S-Tab}{S-Tab}{Enter}", with(0, "")},  // Cancel, then Save
        {"{Click 10,41}R{Down}{Down}{Down}{Enter}", with(3, "FL1234ABR")},
        {"{Enter}{BS}{BS}{BS}Bo{Down}{Down}{Down}{Down}{Enter}", with(2, "Bo")},
    };
    for (const NavCase& c : cases) {
        start(c.script);
        ASSERT_TRUE(finish()) << c.script;
        EXPECT_FALSE(on_screen("Personalization")) << c.script << ": the window closes";
        if (c.expected == unchanged) {
            // Compares the whole record, so a cancel that touched any other setting would fail as
            // well.
            EXPECT_TRUE(sh_->settings == original_) << c.script;
            continue;
        }
        const auto got = stored();
        for (std::size_t i = 0; i < 5; ++i) {
            std::string want = c.expected[i];
            // Pads the expected text to the stored width, for example "Bo" to the captain's 25
            // characters.
            want.resize(got[i].size(), ' ');
            EXPECT_EQ(got[i], want) << c.script << " field " << i + 1;
        }
    }
}

TEST_F(PersonalizationTest, TheCursorAloneShowsTheFocus) {
    // "Save" is at screen row 18 from column 27, "Cancel" from column 47;
    // on a button the cursor rests on its title's first letter. The
    // buttons keep the looks they were opened with: "Save" with bright
    // brackets, "Cancel" plain, wherever the focus goes.
    struct FocusCase {
        std::string keys;
        int row, col;  // where the cursor is
    };
    const FocusCase cases[] = {
        {"", 6, 47},                 // after "Sea Hawk" in field 1
        {"{S-Tab}", 18, 49},         // before field 1 comes Cancel
        {"{S-Tab}{S-Tab}", 18, 29},  // then Save
        {"{S-Tab}{Left}", 18, 29},   // Left from Cancel to Save
        {"{S-Tab}{Right}", 18, 29},  // and Right
        {"{S-Tab}{Up}", 14, 47},     // back in field 5, after "555-1212"
        {"{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}", 18, 49},
        {"{Tab}{Tab}{Tab}{Tab}{Tab}{Right}", 18, 49},
    };
    for (const FocusCase& c : cases) {
        start(c.keys);
        EXPECT_FALSE(finish()) << c.keys;
        EXPECT_EQ(backend_->cursor().row, c.row) << c.keys;
        EXPECT_EQ(backend_->cursor().col, c.col) << c.keys;
        const int highlight = sh_->colours.window_highlight;
        EXPECT_EQ(screen().fore(18, 27), highlight) << c.keys;
        EXPECT_EQ(screen().fore(18, 34), highlight) << c.keys;
        EXPECT_NE(screen().fore(18, 47), highlight) << c.keys;
        EXPECT_NE(screen().fore(18, 56), highlight) << c.keys;
    }
}

TEST_F(PersonalizationTest, FieldsOfZeroBytesAreOfferedEmpty) {
    // A settings file whose texts were never set holds zero bytes there.
    start("{Enter}Ann Lee{Down}{Down}{Down}{Down}{Enter}");
    // Has to follow start, which fills these texts. Zero bytes counted as text would leave the
    // field full, and the typed name would be refused with beeps.
    sh_->settings.vessel_name.fill('\0');
    sh_->settings.captain.fill('\0');
    ASSERT_TRUE(finish());
    EXPECT_EQ(text_of(sh_->settings.captain), "Ann Lee" + std::string(18, ' '));
    EXPECT_EQ(text_of(sh_->settings.vessel_name), std::string(25, ' '));
    EXPECT_EQ(backend_->beeps(), 0);
}

TEST_F(PersonalizationTest, TelephoneRefusesMoreThanItsTwelveStoredCharacters) {
    // Eight backspaces empty the field, then fifteen digits are typed: twelve fit and three are
    // refused, hence at least three beeps. The box is 16 cells wide, so the limit comes from the
    // stored length.
    start(
        "{Down}{Down}{Down}{Down}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}"
        "123456789012345{Down}{Enter}");
    ASSERT_TRUE(finish());
    EXPECT_EQ(text_of(sh_->settings.telephone_min), "123456789012");
    EXPECT_GE(backend_->beeps(), 3) << "each refused character beeps";
}

TEST_F(PersonalizationTest, LongerTextsAreRefusedAtTheirFieldLength) {
    // Thirty characters are typed into the emptied vessel name and 25 stay, ending at Y. In the
    // registration, Home and then C-End clear the old text, and ten of the twelve characters typed
    // are kept. The captain is only passed through and must stay as it was.
    start(
        "{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}ABCDEFGHIJKLMNOPQRSTUVWXYZ0123{Tab}"
        "{Tab}{C-End}{Home}{C-End}0123456789AB{Tab}{Tab}{Tab}{Enter}");
    ASSERT_TRUE(finish());
    EXPECT_EQ(text_of(sh_->settings.vessel_name), "ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(text_of(sh_->settings.vessel_registration), "0123456789");
    EXPECT_EQ(trimmed(sh_->settings.captain), kCaptain);
}

}  // namespace
}  // namespace wq
