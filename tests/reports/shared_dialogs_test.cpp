// What the reports share: the two small dialogs.
#include "fixture.h"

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
    // The box's interior runs from (10, 20) to (13, 60): its frame one cell
    // outside, the text on its first rows.
    ASSERT_FALSE(run("", [&] { output_choice_dialog(sh, 10, 20); }));
    EXPECT_EQ(static_cast<uint8_t>(row_text(9, 19, 1)[0]), 218);
    EXPECT_EQ(static_cast<uint8_t>(row_text(14, 61, 1)[0]), 217);
    EXPECT_EQ(row_text(10, 20, 39), "  Should the output be directed to the ");
    EXPECT_EQ(row_text(11, 20, 30), "            SCREEN or PRINTER?");
    EXPECT_NE(find_row("< Screen >"), 0);
    EXPECT_EQ(find_row("< Screen >"), find_row("< Exit >"));
}

TEST_F(SharedDialogs, PaperPromptIsOkOrCancelAndEscapeCancels) {
    const std::pair<const char*, bool> cases[] = {
        {"{Enter}", true}, {"{Tab}{Enter}", false}, {"{Esc}", false}};
    for (auto [keys, want] : cases) {
        std::optional<bool> ok;
        ASSERT_TRUE(run(keys, [&] { ok = paper_prompt(sh); })) << keys;
        EXPECT_EQ(ok, want) << keys;
    }
    ASSERT_FALSE(run("", [&] { paper_prompt(sh); }));
    EXPECT_EQ(static_cast<uint8_t>(row_text(9, 13, 1)[0]), 218);
    EXPECT_EQ(static_cast<uint8_t>(row_text(15, 67, 1)[0]), 217);
    EXPECT_NE(find_row("Adjust paper to top of form and make printer ready."), 0);
    EXPECT_NE(find_row("< Cancel >"), 0);
}

}  // namespace
}  // namespace wq::test
