// A new page made from a triplet, a reference and what the user gave: the
// rule Add and import share.
#include "book/new_page.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/format.h"

namespace wq {
namespace {

// Built on the first call and then shared by reference, so the tests that use it convert with the
// same correction of -1.5. The optional from make is dereferenced unchecked, so the code has to be
// one that make accepts.
const Triplet& triplet_7980wy() {
    static const Triplet t = *Triplet::make("7980WY", -1.5);
    return t;
}

// Comparing the encoded bytes covers the whole record: a field that new_page sets differently from
// blank_waypoint fails here, even one this test does not name.
TEST(NewPage, TheClearedBufferCarriesTheTriplet) {
    const WaypointRecord w = new_page("7980WY");
    WaypointRecord want = blank_waypoint();
    set_text(want.triplet_code, "7980WY");
    EXPECT_EQ(encode(w), encode(want));
}

TEST(NewPage, APositionFromTdsByTheReferenceAndTheKindOfFix) {
    const Triplet& t = triplet_7980wy();
    // Both crossings of this pair lie within loran reach.
    const TdPair two{14183.1, 46488.3};
    std::array<Crossing, 2> x{};
    ASSERT_EQ(t.crossings(two, x), 2);
    // The cases without a reference expect two_crossings, which needs the second crossing within
    // reach too. Stopping here keeps the table from resting on a false premise.
    ASSERT_LE(x[1].distance_from_master_nm, kCrossingReachNm);
    const Position near_second{x[1].latitude_dms, x[1].longitude_dms};
    const Position near_first{x[0].latitude_dms, x[0].longitude_dms};
    struct Case {
        const char* what;
        TdPair tds;
        std::optional<Position> reference;
        TdFix how;
        TdFixFault fault;
        std::optional<Position> want;  // the program's figure, where it is one
    };
    // The out-of-range cases change TD1 alone and still give a reference, so no_position cannot
    // come from a missing reference.
    const Case cases[] = {
        {"no reference, two in reach", two, std::nullopt, TdFix::program, TdFixFault::two_crossings,
         std::nullopt},
        {"no reference, two in reach, exact", two, std::nullopt, TdFix::exact,
         TdFixFault::two_crossings, std::nullopt},
        {"the reference picks the second", two, near_second, TdFix::program, TdFixFault::none,
         near_second},
        {"the reference picks the first", two, near_first, TdFix::program, TdFixFault::none,
         near_first},
        {"exact near the second", two, near_second, TdFix::exact, TdFixFault::none, std::nullopt},
        {"a TD out of range",
         {100.0, 46488.3},
         near_first,
         TdFix::program,
         TdFixFault::no_position,
         std::nullopt},
        {"a TD out of range, exact",
         {100.0, 46488.3},
         near_first,
         TdFix::exact,
         TdFixFault::no_position,
         std::nullopt},
    };
    for (const Case& c : cases) {
        const TdPosition p = position_of_tds(t, c.tds, c.reference, c.how);
        ASSERT_EQ(p.fault, c.fault) << c.what;
        if (c.fault == TdFixFault::two_crossings) {
            EXPECT_EQ(p.crossings[0].latitude_dms, x[0].latitude_dms) << c.what;
            EXPECT_EQ(p.crossings[1].longitude_dms, x[1].longitude_dms) << c.what;
        }
        // With a fault there is no position to compare, so the remaining checks are skipped.
        if (c.fault != TdFixFault::none) continue;
        if (c.want) {
            EXPECT_EQ(p.position.latitude_dms, c.want->latitude_dms) << c.what;
            EXPECT_EQ(p.position.longitude_dms, c.want->longitude_dms) << c.what;
        }
        // The exact fix has no expected figure and is judged by converting it back to TDs. Both
        // crossings would pass that test, so the latitude check tells them apart: 0.01 in DD.MMSS
        // form is one minute of arc.
        if (c.how == TdFix::exact) {
            const TdPair back = t.tds_at(p.position);
            EXPECT_NEAR(back.td1, c.tds.td1, kExactTdTolerance) << c.what;
            EXPECT_NEAR(back.td2, c.tds.td2, kExactTdTolerance) << c.what;
            EXPECT_LT(std::fabs(p.position.latitude_dms - near_second.latitude_dms), 0.01)
                << c.what << ": the crossing nearer the reference";
        }
        EXPECT_NEAR(p.distance_from_master_nm, t.coverage_at(p.position).distance_from_master_nm,
                    1e-6)
            << c.what;
    }
}

TEST(NewPage, APageTakesItsPositionInBothFormsAndTheTdsOfIt) {
    const Triplet& t = triplet_7980wy();
    WaypointRecord w = new_page("7980WY");
    set_page_position(w, {29.2959, 84.5959});
    EXPECT_EQ(w.latitude_dms, 29.2959);
    EXPECT_EQ(w.longitude_dms, 84.5959);
    // 29.2959 means 29 degrees 29 minutes 59 seconds. 59 / 60 is 0.983333, so the degrees and
    // minutes form is 2929.983333.
    EXPECT_NEAR(w.latitude_ddmm, 2929.983333, 1e-5);
    EXPECT_NEAR(w.longitude_ddmm, 8459.983333, 1e-5);

    struct Case {
        const char* what;
        Position p;
        CoverageFault fault;
    };
    const Case cases[] = {
        {"the Gulf", {29.2959, 84.5959}, CoverageFault::none},
        {"the far Pacific", {10.0, 150.0}, CoverageFault::beyond_reach},
    };
    for (const Case& c : cases) {
        // A fresh page for each case keeps TDs of the case before from passing as this one's.
        WaypointRecord page = new_page("7980WY");
        set_page_position(page, c.p);
        // set_page_tds is given no position and works from the one in the page, so
        // set_page_position has to run first.
        const Coverage served = set_page_tds(t, page);
        EXPECT_EQ(served.fault, c.fault) << c.what;
        const TdPair want = t.tds_at(c.p);
        EXPECT_EQ(page.td1, want.td1) << c.what << ": set either way";
        EXPECT_EQ(page.td2, want.td2) << c.what;
    }
}

}  // namespace
}  // namespace wq
