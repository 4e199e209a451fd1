// What the reports share: the page check and the two small dialogs.
#include "fixture.h"

namespace wq::test {
namespace {

TEST(PageCheck, PagesAreRecordsTwoToTheRecordCount) {
    BookControlRecord control;
    control.record_count = 5;  // four pages
    const std::pair<int, int16_t> cases[] = {
        {2, kPageInBook},      {5, kPageInBook},    {1, kPageBelowFirst},    {0, kPageBelowFirst},
        {-3, kPageBelowFirst}, {6, kPageAboveLast}, {32767, kPageAboveLast},
    };
    for (auto [record, want] : cases) {
        int16_t status = -1;
        page_check(record, status, control);
        EXPECT_EQ(status, want) << "record " << record;
    }
    control.record_count = 1;  // no pages
    int16_t status = -1;
    page_check(2, status, control);
    EXPECT_EQ(status, kPageAboveLast);
}

class SharedDialogs : public ReportTest {};

TEST_F(SharedDialogs, OutputChoiceAnswersWithTheButtonOrZeroForEscape) {
    const std::pair<const char*, int> cases[] = {
        {"{Enter}", 1}, {"{Tab}{Enter}", 2}, {"{Tab}{Tab}{Enter}", 3}, {"{Esc}", 0}};
    for (auto [keys, want] : cases) {
        int choice = -1;
        ASSERT_TRUE(run(keys, [&] { output_choice_dialog(sh, 10, 20, choice); })) << keys;
        EXPECT_EQ(choice, want) << keys;
    }
    // The box's interior runs from (10, 20) to (13, 60): its frame one cell
    // outside, the text on its first rows.
    ASSERT_FALSE(run("", [&] {
        int choice = 0;
        output_choice_dialog(sh, 10, 20, choice);
    }));
    EXPECT_EQ(static_cast<uint8_t>(row_text(9, 19, 1)[0]), 218);
    EXPECT_EQ(static_cast<uint8_t>(row_text(14, 61, 1)[0]), 217);
    EXPECT_EQ(row_text(10, 20, 39), "  Should the output be directed to the ");
    EXPECT_EQ(row_text(11, 20, 30), "            SCREEN or PRINTER?");
    EXPECT_NE(find_row("< Screen >"), 0);
    EXPECT_EQ(find_row("< Screen >"), find_row("< Exit >"));
}

TEST_F(SharedDialogs, PaperPromptIsOkOrCancelAndEscapeCancels) {
    const std::pair<const char*, int> cases[] = {{"{Enter}", 1}, {"{Tab}{Enter}", 2}, {"{Esc}", 2}};
    for (auto [keys, want] : cases) {
        int answer = -1;
        ASSERT_TRUE(run(keys, [&] { paper_prompt(sh, answer); })) << keys;
        EXPECT_EQ(answer, want) << keys;
    }
    ASSERT_FALSE(run("", [&] {
        int answer = 0;
        paper_prompt(sh, answer);
    }));
    EXPECT_EQ(static_cast<uint8_t>(row_text(9, 13, 1)[0]), 218);
    EXPECT_EQ(static_cast<uint8_t>(row_text(15, 67, 1)[0]), 217);
    EXPECT_NE(find_row("Adjust paper to top of form and make printer ready."), 0);
    EXPECT_NE(find_row("< Cancel >"), 0);
}

}  // namespace
}  // namespace wq::test
