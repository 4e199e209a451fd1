// The magnetic correction and file name prompts.
#include "dialogs/prompts.h"

#include "fixture.h"

namespace wq::test {
namespace {

using Prompts = BookUiTest;

struct CorrectionCase {
    std::string typed;
    // Hundredths of a degree, so 12.34 is expected as 1234. The type ends at 32767, which puts the
    // 327.6 case (32760) just under its upper limit.
    int16_t hundredths;
};

TEST_F(Prompts, CorrectionTakesTheNextWholeHundredthBelow) {
    // Towards minus infinity: 1.239 gives 123 and -.239 gives -24. The
    // field takes five characters, so "12.345" arrives as "12.34".
    const CorrectionCase cases[] = {
        {"-3.5", -350},   {"4", 400},      {"", 0},          {"1.239", 123},
        {"-.239", -24},   {"12.34", 1234}, {"12.345", 1234}, {"-1.23", -123},
        {"-12.5", -1250}, {"abc", 0},      {"9E9", 900},     {"327.6", 32760},
    };
    for (const CorrectionCase& c : cases) {
        // No case expects 77, so the 0 wanted for "" and "abc" can only pass if the prompt really
        // stored it over the old value.
        sh.settings.magnetic_correction = 77;
        ASSERT_TRUE(run(c.typed + "{Enter}", [&] { magnetic_correction_prompt(sh); })) << c.typed;
        EXPECT_EQ(sh.settings.magnetic_correction, c.hundredths) << "typed \"" << c.typed << "\"";
    }
}

TEST_F(Prompts, CorrectionFieldTakesFiveCharacters) {
    // Six characters are typed. The field is full at "-12.5", so the sixth key has to beep and
    // leave the text alone.
    ASSERT_TRUE(run("-12.50{Enter}", [&] { magnetic_correction_prompt(sh); }));
    EXPECT_EQ(sh.settings.magnetic_correction, -1250);  // the 0 was refused
    EXPECT_GE(backend.beeps(), 1);
}

TEST_F(Prompts, CorrectionBeyondTheFieldIsRefusedAndAskedAgain) {
    sh.settings.magnetic_correction = 77;
    // 99999 degrees would be 9999900 hundredths: refused, the prompt stays.
    ASSERT_TRUE(run("99999{Enter}{Enter}{BS}{BS}{BS}{BS}{BS}-2{Enter}",
                    [&] { magnetic_correction_prompt(sh); }));
    // The first Enter submits 99999 and brings up the message, the second answers it. Five
    // backspaces then empty the field of the same prompt, and -2 is stored as -200.
    EXPECT_EQ(backend.screens_with("The correction does not fit."), 1);
    EXPECT_EQ(sh.settings.magnetic_correction, -200);
}

TEST_F(Prompts, EscapeKeepsTheCorrection) {
    sh.settings.magnetic_correction = 77;
    ASSERT_TRUE(run("5{Esc}", [&] { magnetic_correction_prompt(sh); }));
    EXPECT_EQ(sh.settings.magnetic_correction, 77);
    // The title must also be gone from the screen: leaving by Esc takes the window down as well as
    // dropping the typed 5.
    EXPECT_EQ(ui.screen.dump().find("REQUEST FOR MAGNETIC CORRECTION"), std::string::npos);
}

TEST_F(Prompts, CorrectionWindowText) {
    // With no keys the prompt is still waiting when the script ends, so run gives false and the
    // window stays on the screen for the dump below.
    EXPECT_FALSE(run("", [&] { magnetic_correction_prompt(sh); }));
    const std::string screen = ui.screen.dump();
    EXPECT_NE(screen.find("REQUEST FOR MAGNETIC CORRECTION"), std::string::npos);
    EXPECT_NE(screen.find("make the cor-"), std::string::npos);
    EXPECT_NE(screen.find("Enter as degrees and decimal degrees.(DD.dd)"), std::string::npos);
}

TEST_F(Prompts, FileNameComesBackInCapitals) {
    std::string name = "BEFORE";
    ASSERT_TRUE(run("c:\\old\\location.dat{Enter}", [&] { file_name_prompt(sh, name); }));
    EXPECT_EQ(name, "C:\\OLD\\LOCATION.DAT");
    // Esc after typing must leave the caller's string as the previous run set it, not "OTHER" and
    // not empty.
    ASSERT_TRUE(run("other{Esc}", [&] { file_name_prompt(sh, name); }));
    EXPECT_EQ(name, "C:\\OLD\\LOCATION.DAT");
    EXPECT_FALSE(run("", [&] { file_name_prompt(sh, name); }));
    EXPECT_NE(ui.screen.dump().find("[drive][path]filename"), std::string::npos);
}

}  // namespace
}  // namespace wq::test
