// Typed page numbers as records of a book, and the check of a record
// against the book's pages.
#include "dialogs/page_number.h"

#include <gtest/gtest.h>

#include <string>

namespace wq {
namespace {

TEST(PageCheck, PagesAreRecordsTwoToTheRecordCount) {
    BookControlRecord control;
    control.record_count = 5;  // four pages
    const std::pair<int, PageCheck> cases[] = {
        {2, PageCheck::in_book},        {5, PageCheck::in_book},      {1, PageCheck::below_first},
        {0, PageCheck::below_first},    {-3, PageCheck::below_first}, {6, PageCheck::above_last},
        {32767, PageCheck::above_last},
    };
    for (auto [record, want] : cases) EXPECT_EQ(page_check(record, control), want) << record;
    control.record_count = 1;  // no pages
    EXPECT_EQ(page_check(2, control), PageCheck::above_last);
}

TEST(TypedPage, AFieldRoundsThePagePlusOneAListThePageThenAddsOne) {
    struct Case {
        std::string typed;
        int field;  // the record of the number typed into a page field
        int list;   // the record of the number as a piece of a list of pages
    };
    const Case cases[] = {
        {"3", 4, 4},
        {"6.5", 8, 7},  // 7.5 to the even 8; 6.5 to the even 6, then 7
        {"7.5", 8, 9},  // 8.5 to the even 8; 7.5 to the even 8, then 9
        {"2.4", 3, 3},
        {"2.6", 4, 4},
        {"-0.5", 0, 1},    // 0.5 to the even 0; -0.5 to 0, then 1
        {" 12x", 13, 13},  // read from its start, blanks skipped
        {"", 1, 1},
        {"abc", 1, 1},  // no number reads as 0: the control record
        {"32766", 32767, 32767},
        {"32767", 0, 0},  // record 32768 does not fit the page counter
        {"-32769", -32768, -32768},
        {"-32770", 0, 0},
        {"1000000000", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(typed_page_record(c.typed, PageEntry::field), c.field) << c.typed;
        EXPECT_EQ(typed_page_record(c.typed, PageEntry::list), c.list) << c.typed;
    }
}

}  // namespace
}  // namespace wq
