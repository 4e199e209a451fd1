// The pure models of the dialogs' lists and focus rings, move by move.
#include "ui/list_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/toolkit.h"

namespace wq {
namespace {

// Spells a move for failure messages. There is no default label, so a compiler that checks
// switches can point out a newly added move that has no name here.
std::string name(Move m) {
    switch (m) {
        case Move::none:
            return "none";
        case Move::previous:
            return "previous";
        case Move::next:
            return "next";
        case Move::first:
            return "first";
        case Move::last:
            return "last";
        case Move::page_up:
            return "page_up";
        case Move::page_down:
            return "page_down";
        case Move::accept:
            return "accept";
        case Move::leave:
            return "leave";
    }
    return "?";
}

// Labels a failing table row by its inputs, such as "3 entries, 10 rows, from 1: next next". The
// focus ring has no rows and passes 0.
std::string named(int count, int rows, int start, const std::vector<Move>& moves) {
    std::string s = std::to_string(count) + " entries, " + std::to_string(rows) + " rows, from " +
                    std::to_string(start) + ":";
    for (Move m : moves) s += " " + name(m);
    return s;
}

TEST(ListView, MovesKeepTheSelectionShownWithTheLeastScrolling) {
    using enum Move;
    // Entries count from 1; selected, top and bottom are the state after the last move, with top
    // and bottom the first and last entries shown.
    struct Case {
        int count, rows, start;
        std::vector<Move> moves;
        int selected, top, bottom;
    };
    // Page down adds the row count if that stays inside the list: 16 + 10 = 26. If not, it selects
    // the top of the last page, 26 - 10 + 1 = 17, even from 20, which moves the selection up. For
    // 3 entries that top would be below 1, so it becomes 1. The view moves just far enough: going
    // from 1 to 11 puts 11 on the bottom row, with top 11 - 10 + 1 = 2.
    const Case cases[] = {
        {3, 10, 1, {}, 1, 1, 3},
        {3, 10, 1, {previous}, 1, 1, 3},          // stops at the first
        {3, 10, 1, {next, next, next}, 3, 1, 3},  // and at the last
        {3, 10, 2, {page_down}, 1, 1, 3},         // a short list pages back to its first
        {3, 10, 3, {page_up}, 1, 1, 3},
        {26, 10, 1, {next, next, next, next, next, next, next, next, next, next}, 11, 2, 11},
        {26, 10, 1, {last}, 26, 17, 26},
        {26, 10, 1, {last, page_up}, 16, 16, 25},  // 25 books and "Make Another"
        {26, 10, 1, {page_down}, 11, 2, 11},
        {26, 10, 16, {page_down}, 26, 17, 26},
        {26, 10, 17, {page_down}, 17, 8, 17},   // from the last page's top it stays
        {26, 10, 20, {page_down}, 17, 11, 20},  // and below it goes back there
        {26, 10, 12, {page_up}, 2, 2, 11},
        {26, 10, 26, {first}, 1, 1, 10},
        {26, 10, 15, {accept, leave, none}, 15, 6, 15},
        {20, 17, 20, {}, 20, 4, 20},  // a start at the end shows the last rows
        {20, 17, 40, {}, 20, 4, 20},  // clamped
        {20, 17, 0, {}, 1, 1, 17},
        {20, 17, 20, {previous, first}, 1, 1, 17},
    };
    for (const Case& c : cases) {
        // The start is scrolled into view like a move from the top of the list: entry 15 in 10
        // rows shows 6 to 15.
        ListView list(c.count, c.rows, c.start);
        for (Move m : c.moves) list.apply(m);
        const std::string what = named(c.count, c.rows, c.start, c.moves);
        EXPECT_EQ(list.selected(), c.selected) << what;
        EXPECT_EQ(list.top(), c.top) << what;
        EXPECT_EQ(list.bottom(), c.bottom) << what;
    }
}

// Rows count from 1 at the top of the view, and 0 stands for a row that shows no entry, so a
// caller can tell a miss from a hit.
TEST(ListView, RowsNameTheEntriesShownAndSelectScrollsToIt) {
    ListView list(12, 10);
    EXPECT_EQ(list.entry_at_row(1), 1);
    EXPECT_EQ(list.entry_at_row(10), 10);
    EXPECT_EQ(list.entry_at_row(11), 0);
    EXPECT_EQ(list.entry_at_row(0), 0);
    // Entry 12 lands on the last of the ten rows, so the view starts at 12 - 10 + 1 = 3.
    list.select(12);
    EXPECT_EQ(list.top(), 3);
    EXPECT_EQ(list.entry_at_row(1), 3);
    EXPECT_EQ(list.entry_at_row(10), 12);
    list.select(5);  // shown already: no scrolling
    EXPECT_EQ(list.top(), 3);
    // Entry 1 lies above the view, which therefore moves up until it is the top row.
    list.select(1);
    EXPECT_EQ(list.top(), 1);

    ListView short_list(3, 10);
    EXPECT_EQ(short_list.entry_at_row(3), 3);
    EXPECT_EQ(short_list.entry_at_row(4), 0) << "a row below the last entry";
}

TEST(FocusRing, PreviousAndNextGoRoundTheEnds) {
    using enum Move;
    struct Case {
        int count, start;
        std::vector<Move> moves;
        int current;
    };
    // The ends are joined, unlike in a list: two steps back from 2 of 3 go to 1 and then 3. A ring
    // of one stays on 1. Moves without a meaning for a ring, such as page_down or accept, leave
    // the position alone, and a start past the end becomes the last position.
    const Case cases[] = {
        {15, 8, {}, 8},
        {15, 1, {previous}, 15},
        {15, 15, {next}, 1},
        {3, 1, {next, next, next}, 1},
        {3, 2, {previous, previous}, 3},
        {3, 2, {last}, 3},
        {3, 2, {first}, 1},
        {3, 2, {accept, leave, page_down, none}, 2},
        {1, 1, {next, previous}, 1},
        {3, 9, {}, 3},  // clamped
    };
    for (const Case& c : cases) {
        FocusRing ring(c.count, c.start);
        for (Move m : c.moves) ring.apply(m);
        EXPECT_EQ(ring.current(), c.current) << named(c.count, 0, c.start, c.moves);
    }
}

TEST(EventTable, LooksEventsUpAndGivesNoneForTheRest) {
    // Several events may share one move, as Tab and Down do here.
    constexpr EventMove kTable[] = {
        {kEvTab, Move::next}, {kEvDown, Move::next}, {kEvEscape, Move::leave}};
    EXPECT_EQ(move_of(kTable, kEvTab), Move::next);
    EXPECT_EQ(move_of(kTable, kEvDown), Move::next);
    EXPECT_EQ(move_of(kTable, kEvEscape), Move::leave);
    EXPECT_EQ(move_of(kTable, kEvUp), Move::none);
    // An empty table is valid input and gives the same answer as an event that is not listed.
    EXPECT_EQ(move_of({}, kEvTab), Move::none);
}

}  // namespace
}  // namespace wq
