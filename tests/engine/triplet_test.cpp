// The triplet value: made from a code and a correction, never stopping the
// program; conversions that depend on nothing but the value and their
// arguments; and loran_calc as an exact adapter over it.
#include "engine/triplet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "tests/engine/coverage.h"

namespace wq {
namespace {

int g_stops = 0;
void count_stop(const char*) {
    ++g_stops;
}

bool same_bits(double a, double b) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the bits are the point
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(TripletValue, MakeTellsEveryFaultAndNeverStops) {
    struct Case {
        std::string code;
        TripletFault fault;
    };
    const Case cases[] = {
        {"7980WY", TripletFault::none},
        {"9960YX", TripletFault::none},
        {"5930XZ", TripletFault::none},
        {"7980WW", TripletFault::same_letters},
        {"9960YY", TripletFault::same_letters},
        {"7930XZ", TripletFault::letter},  // 7930 has only W and X
        {"7980QQ", TripletFault::letter},  // equal, but no such secondary at all
        {"7980wy", TripletFault::letter},  // letters are compared exactly
        {"1234XY", TripletFault::chain},
        {"ZZZZZZ", TripletFault::chain},
        {"7980W", TripletFault::length},
        {"7980WYZ", TripletFault::length},
        {"", TripletFault::length},
        {std::string("7980W\0", 6), TripletFault::letter},
    };
    g_stops = 0;
    set_engine_stop_hook(count_stop);
    for (const Case& c : cases) {
        EXPECT_EQ(triplet_fault(c.code), c.fault) << c.code;
        EXPECT_EQ(loran_triplet_known(c.code), c.fault == TripletFault::none) << c.code;
        const std::optional<Triplet> t = Triplet::make(c.code, 2.5);
        ASSERT_EQ(t.has_value(), c.fault == TripletFault::none) << c.code;
        if (t) {
            EXPECT_EQ(t->code(), c.code);
            EXPECT_EQ(t->magnetic_correction(), 2.5);
        }
    }
    EXPECT_EQ(g_stops, 0) << "make reached the stop hook";
    set_engine_stop_hook(nullptr);
}

TEST(TripletValue, EveryRowOfTheChainTableMakesItsFirstPair) {
    for (const ChainEntry& row : kChainTable) {
        ASSERT_GE(row.secondary_count, 2);
        const std::string code =
            std::string(row.code) + row.secondaries[0].letter + row.secondaries[1].letter;
        EXPECT_TRUE(Triplet::make(code, 0).has_value()) << code;
    }
}

// Two values side by side, used in turns, each give their own worked
// results: nothing is shared between them or with loran_calc.
TEST(TripletValue, ValuesSideBySideDoNotDisturbEachOther) {
    const Triplet gulf = Triplet::make("7980WY", 0).value();
    const Triplet northeast = Triplet::make("9960YX", 5.5).value();
    test::set_triplet("7970YW");  // the adapter's own triplet is another one again
    for (int round = 0; round < 2; ++round) {
        const TdPair a = gulf.tds_at({29.30, 85.00});
        const TdPair b = northeast.tds_at({40.30, 72.00});
        EXPECT_NEAR(a.td1, 14183.0949, 1e-4);
        EXPECT_NEAR(a.td2, 46488.3266, 1e-4);
        EXPECT_NEAR(b.td1, 43605.0159, 1e-4);
        EXPECT_NEAR(b.td2, 26030.1755, 1e-4);
        const std::optional<Position> p = gulf.position({14183.1, 46488.3});
        ASSERT_TRUE(p.has_value());
        EXPECT_NEAR(p->latitude_dms, 29.2959, 1e-9);
        EXPECT_NEAR(p->longitude_dms, 85.0, 1e-9);
        EXPECT_NEAR(gulf.heading_distance({30.0, 80.0}, {31.0, 80.0}).heading, 359.99999348, 1e-5);
        EXPECT_NEAR(northeast.heading_distance({30.0, 80.0}, {31.0, 80.0}).heading,
                    359.99999348 + 5.5, 1e-5);
    }
    // ... and the adapter still computes on 7970 Y/W.
    EXPECT_NEAR(test::tds_at(58.00, -5.00).td1, 51886.6125, 1e-3);
}

TEST(TripletValue, ReferenceIsAnArgumentAndAnUnusableOneCountsAsNone) {
    // 7980 W/Y off the Carolinas: both crossings lie within loran reach.
    const Triplet t = Triplet::make("7980WY", 0).value();
    const TdPair tds = t.tds_at({33.30, 77.30});
    const std::optional<Position> none = t.position(tds);
    ASSERT_TRUE(none.has_value());
    EXPECT_GT(test::distance_nm(none->latitude_dms, none->longitude_dms, 33.30, 77.30), 200.0);

    struct Case {
        Position reference;
        bool real_one;  // the crossing at 33 30 N 77 30 W
    };
    const Case cases[] = {
        {{34.00, 78.30}, true},
        {{29.38, 81.52}, false},  // near the other crossing: that one is taken
        {{std::nan(""), 70.0}, false},
        {{34.00, INFINITY}, false},
    };
    for (const Case& c : cases) {
        const std::optional<Position> p = t.position(tds, c.reference);
        ASSERT_TRUE(p.has_value());
        const double off = test::distance_nm(p->latitude_dms, p->longitude_dms, 33.30, 77.30);
        EXPECT_EQ(off < 0.05, c.real_one)
            << c.reference.latitude_dms << ", " << c.reference.longitude_dms << ": " << off;
    }
    // No answer is no answer, with or without a reference.
    EXPECT_FALSE(t.position({11000, 46488.3}).has_value());
    EXPECT_FALSE(t.position({11000, 46488.3}, Position{34.0, 78.3}).has_value());
    std::array<Crossing, 2> x{};
    EXPECT_EQ(t.crossings({11000, 46488.3}, x), 0);
    EXPECT_EQ(t.crossings(tds, x), 2);
}

// loran_calc hands its arguments to the default triplet and back without
// changing a bit, in every mode, with and without a reference.
TEST(TripletValue, LoranCalcIsAnExactAdapter) {
    std::mt19937 rng(9960);
    std::uniform_real_distribution<double> lat(-89.0, 89.0), lon(-179.0, 179.0);
    for (const char* code : {"7980WY", "9960XY", "7970YW", "5970XZ"}) {
        const double magnetic = -7.25;
        const Triplet t = Triplet::make(code, magnetic).value();
        test::set_triplet(code, magnetic);
        for (int i = 0; i < 300; ++i) {
            const Position p{test::exact_dms(lat(rng)), test::exact_dms(lon(rng))};
            const Position q{test::exact_dms(lat(rng)), test::exact_dms(lon(rng))};
            const TdPair want = t.tds_at(p);
            const test::Tds got = test::tds_at(p.latitude_dms, p.longitude_dms);
            ASSERT_TRUE(same_bits(got.td1, want.td1) && same_bits(got.td2, want.td2)) << code;

            const std::optional<Position> reference =
                i % 2 ? std::optional<Position>(q) : std::nullopt;
            if (reference) {
                loran_set_reference(q.latitude_dms, q.longitude_dms);
            } else {
                loran_clear_reference();
            }
            const std::optional<Position> fix = t.position(want, reference);
            const test::Fixed f = test::position_of(want.td1, want.td2);
            ASSERT_EQ(f.mode, fix ? CALC_TD_TO_POSITION : CALC_BAD_TD) << code;
            if (fix) {
                ASSERT_TRUE(same_bits(f.lat, fix->latitude_dms) &&
                            same_bits(f.lon, fix->longitude_dms))
                    << code;
            }

            const HeadingDistance hd = t.heading_distance(p, q);
            int16_t mode = CALC_HEADING_DISTANCE;
            double a = p.latitude_dms, b = p.longitude_dms, c = q.latitude_dms, d = q.longitude_dms;
            loran_calc(mode, a, b, c, d, "");
            ASSERT_TRUE(same_bits(c, hd.heading) && same_bits(d, hd.distance_nm)) << code;
            ASSERT_EQ(mode, CALC_HEADING_DISTANCE);
            ASSERT_TRUE(same_bits(a, p.latitude_dms) && same_bits(b, p.longitude_dms)) << code;
        }
        loran_clear_reference();
    }
}

// Mode 3 keeps the last points it turned into the engine's form: from one
// point to many, along a route, back and forth, the same point twice, and
// numbers that differ only in their bits (signed zeros), each answer the
// triplet value's own.
TEST(TripletValue, HeadingDistanceOfLoranCalcFollowsEveryPoint) {
    const double magnetic = 4.5;
    const Triplet t = Triplet::make("7980WY", magnetic).value();
    test::set_triplet("7980WY", magnetic);
    const Position a{30.5938236, 85.1009074}, b{27.0157, 80.0652}, c{29.30, 85.00}, d{24.30, 77.30};
    const Position zero{0.0, 0.0}, negative_zero{-0.0, -0.0}, east{0.0, -1.0};
    const Position beside_a{30.5938236, 86.00};  // a's latitude
    const std::pair<Position, Position> calls[] = {
        // One point to many, along a route, back and forth.
        {a, b},
        {a, c},
        {a, d},
        {d, c},
        {c, b},
        {b, a},
        {a, b},
        {b, a},
        {a, b},
        // The same point twice; signed zeros; the same latitude.
        {c, c},
        {c, d},
        {d, d},
        {zero, east},
        {negative_zero, east},
        {east, zero},
        {east, negative_zero},
        {beside_a, a},
        {a, beside_a},
        // Neither point kept, and the second one kept where the first goes.
        {b, d},
        {c, a},
        {d, b},
        {a, c},
        {beside_a, a},
    };
    for (const auto& [from, to] : calls) {
        const HeadingDistance want = t.heading_distance(from, to);
        int16_t mode = CALC_HEADING_DISTANCE;
        double w = from.latitude_dms, x = from.longitude_dms, y = to.latitude_dms,
               z = to.longitude_dms;
        loran_calc(mode, w, x, y, z, "");
        EXPECT_TRUE(same_bits(y, want.heading) && same_bits(z, want.distance_nm))
            << from.latitude_dms << "," << from.longitude_dms << " -> " << to.latitude_dms << ","
            << to.longitude_dms << ": " << y << " " << z << ", not " << want.heading << " "
            << want.distance_nm;
    }
}

}  // namespace
}  // namespace wq
