// The description of a waypoint the tool writes, read back from the forms
// a GPX comes home in: as written, with the comment given beside it, with
// the comments holding the separators themselves, copied into <cmt> by a
// format that keeps one text, cut short by a unit, and another program's.
#include "formats/description.h"

#include <gtest/gtest.h>

namespace wq::test {
namespace {

using interchange::WaypointDescription;

TEST(DescriptionTest, WhatIsWrittenReadsBack) {
    const WaypointDescription cases[] = {
        {"", "7980WY", "14411.10", "46488.30", false, false, 0, "", "", "", ""},
        {"40 FT EDGE", "7980WY", "14411.1", "46488.3", false, true, 0, "", "", "", ""},
        // A converted row's 90 % radius between the TDs and the rest.
        {"", "7980WY", "14411.1", "46488.3", false, true, 0, "", "7", "deep", "35"},
        {"SOFT; 7980WY TD1 1 TD2 2", "9960XY", "*", "0.00", true, false, 3, "X   Q", "12",
         "GOOD; note: deep; page 9", ""},
        {"; page 4", "7980WZ", "-1.5", "2", false, false, 32766, "  -  ", "", "", ""},
    };
    for (const WaypointDescription& d : cases) {
        const std::string text = interchange::description_text(d);
        // With the comment given beside it, and without (a unit that keeps
        // only the description), and with the description in its place.
        for (const std::string& comment : {d.comments, std::string(), text}) {
            WaypointDescription r;
            ASSERT_TRUE(interchange::read_description(text, comment, r)) << text;
            EXPECT_EQ(r.comments, d.comments) << text;
            EXPECT_EQ(r.triplet, d.triplet) << text;
            EXPECT_EQ(r.td1, d.td1) << text;
            EXPECT_EQ(r.td2, d.td2) << text;
            EXPECT_EQ(r.from_tds, d.from_tds) << text;
            EXPECT_EQ(r.calibrated, d.calibrated) << text;
            EXPECT_EQ(r.page, d.page) << text;
            // A blank flag is written as '-', so a '-' reads as a blank.
            std::string flags = d.flags;
            for (char& c : flags)
                if (c == '-') c = ' ';
            EXPECT_EQ(r.flags, flags) << text;
            EXPECT_EQ(r.memory, d.memory) << text;
            EXPECT_EQ(r.note, d.note) << text;
            EXPECT_EQ(r.within_m, d.within_m) << text;
        }
    }
}

TEST(DescriptionTest, ACutOrForeignDescription) {
    const struct {
        const char* text;
        bool ours;
        const char* comments;
        const char* td2;
        int page;
        const char* memory;
    } cases[] = {
        // Cut by a unit inside a field: what came before it is kept.
        {"EDGE; 7980WY TD1 14411.10 TD2 46488.30; page 3; mem", true, "EDGE", "46488.30", 3, ""},
        {"7980WY TD1 14411.10 TD2 46488.30; memory 1x", true, "", "46488.30", 0, ""},
        // A fake in the comments that does not read whole gives way to
        // the real one after it.
        {"A; 7980WY TD1 1 TD2 2; oops; 7980WY TD1 3 TD2 4; memory 5", true,
         "A; 7980WY TD1 1 TD2 2; oops", "4", 0, "5"},
        {"7980WY TD1 14411.10 TD2", false, "", "", 0, ""},
        {"7980wy TD1 1 TD2 2", false, "", "", 0, ""},
        {"798WY TD1 1 TD2 2", false, "", "", 0, ""},
        {"7980WY TD1 1.4e4 TD2 2", false, "", "", 0, ""},
        {"Created by a unit", false, "", "", 0, ""},
        {"", false, "", "", 0, ""},
    };
    for (const auto& c : cases) {
        WaypointDescription r;
        ASSERT_EQ(interchange::read_description(c.text, "", r), c.ours) << c.text;
        if (!c.ours) continue;
        EXPECT_EQ(r.comments, c.comments) << c.text;
        EXPECT_EQ(r.td2, c.td2) << c.text;
        EXPECT_EQ(r.page, c.page) << c.text;
        EXPECT_EQ(r.memory, c.memory) << c.text;
    }
}

}  // namespace
}  // namespace wq::test
