// What the reports share: the two small dialogs.
#include "fixture.h"
#include "tests/support/golden.h"
#include "tests/support/screen_picture.h"

namespace wq::test {
namespace {

class SharedDialogs : public ReportTest {};

TEST_F(SharedDialogs, OutputChoiceAnswersWithTheButtonOrZeroForEscape) {
    const std::pair<const char*, OutputChoice> cases[] = {{"{Enter}", OutputChoice::screen},
                                                          {"{Tab}{Enter}", OutputChoice::printer},
                                                          {"{Tab}{Tab}{Enter}", OutputChoice::exit},
                                                          {"{Esc}", OutputChoice::escaped}};
    for (auto [keys, want] : cases) {
        std::optional<OutputChoice> choice;
        ASSERT_TRUE(run(keys, [&] { choice = output_choice_dialog(sh, 10, 20); })) << keys;
        EXPECT_EQ(choice, want) << keys;
    }
    // The box's interior runs from (10, 20) to (13, 60), its frame one cell
    // outside.
    ASSERT_FALSE(run("", [&] { output_choice_dialog(sh, 10, 20); }));
    EXPECT_EQ(screen_picture(ui.screen, 9, 19, 14, 61), golden_text("output_choice.screen"));
}

TEST_F(SharedDialogs, PaperPromptIsOkOrCancelAndEscapeCancels) {
    const std::pair<const char*, bool> cases[] = {
        {"{Enter}", true}, {"{Tab}{Enter}", false}, {"{Esc}", false}};
    for (auto [keys, want] : cases) {
        std::optional<bool> ok;
        ASSERT_TRUE(run(keys, [&] { ok = paper_prompt(sh); })) << keys;
        EXPECT_EQ(ok, want) << keys;
    }
    // The interior runs from (10, 14) to (14, 66), its frame one cell outside.
    ASSERT_FALSE(run("", [&] { paper_prompt(sh); }));
    EXPECT_EQ(screen_picture(ui.screen, 9, 13, 15, 67), golden_text("paper_prompt.screen"));
}

}  // namespace
}  // namespace wq::test
