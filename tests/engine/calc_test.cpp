// Triplet values: TDs from positions, positions from TDs, both crossings and
// the choice between them. loran_calc: the set-up of its default triplet and
// the stop report, its modes, and the reference it keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "engine/engine.h"
#include "engine/geodesy.h"
#include "engine/triplet.h"
#include "tests/engine/coverage.h"

namespace wq {
namespace {

using test::distance_nm;
using test::position_of;
using test::set_triplet;
using test::tds_at;
using test::triplet;

// loran_calc's state is shared by the whole process: each of its tests
// starts clean.
class Calc : public ::testing::Test {
  protected:
    void SetUp() override {
        loran_clear_reference();
        set_triplet("7980WY");
    }
    void TearDown() override {
        set_engine_stop_hook(nullptr);
        loran_clear_reference();
    }
};

struct TdCase {
    const char* triplet;
    double lat, lon;
    double td1, td2;
};

TEST(TripletConversions, TdsFromPositions) {
    const TdCase cases[] = {
        {"7980WY", 29.30, 85.00, 14183.0949, 46488.3266},
        {"7980WY", 30.12, 88.06, 12722.3799, 47076.1464},
        {"7980WY", 27.30, 82.54, 14160.1926, 44650.8368},
        {"9960YX", 40.30, 72.00, 43605.0159, 26030.1755},
        {"9960YX", 41.00, 71.00, 43765.7407, 25536.4606},
    };
    for (const TdCase& c : cases) {
        const TdPair t = triplet(c.triplet).tds_at({c.lat, c.lon});
        EXPECT_NEAR(t.td1, c.td1, 1e-4) << c.triplet << " at " << c.lat << ", " << c.lon;
        EXPECT_NEAR(t.td2, c.td2, 1e-4) << c.triplet << " at " << c.lat << ", " << c.lon;
    }
}

// Mode 4 reads the position and writes only the TDs.
TEST_F(Calc, ModeFourWritesOnlyTheTds) {
    set_triplet("9960YX");
    int16_t mode = CALC_POSITION_TO_TD;
    double a = 0, b = 0, lat = 40.30, lon = 72.00;
    loran_calc(mode, a, b, lat, lon, "");
    EXPECT_NEAR(a, 43605.0159, 1e-4);
    EXPECT_NEAR(b, 26030.1755, 1e-4);
    EXPECT_EQ(mode, CALC_POSITION_TO_TD);
    EXPECT_EQ(lat, 40.30);
    EXPECT_EQ(lon, 72.00);
}

TEST(TripletConversions, TdsAtAStationAreFinite) {
    // A position exactly at the master or a secondary makes a zero length.
    const TdCase at[] = {{"7980WY", 30.5938236, 85.1009074, 0, 0},
                         {"7980WY", 30.4332493, 90.4942728, 0, 0},
                         {"9960YX", 34.03461, 77.54467, 0, 0}};
    for (const TdCase& c : at) {
        const TdPair t = triplet(c.triplet).tds_at({c.lat, c.lon});
        EXPECT_TRUE(std::isfinite(t.td1) && std::isfinite(t.td2)) << c.triplet << " " << c.lat;
    }
    // At the secondary of pair 1 its own signal has no way to go and the
    // master's runs the whole baseline: TD1 is the bare coding delay.
    const TdPair w = triplet("7980WY").tds_at({30.4332493, 90.4942728});
    EXPECT_NEAR(w.td1, 11000.0, 0.05);
}

struct FixCase {
    const char* triplet;
    double td1, td2;
    double lat, lon;
};

TEST(TripletConversions, PositionsFromTdsWithNoReference) {
    const FixCase cases[] = {
        {"7980WY", 14183.1, 46488.3, 29.2959, 85.0},
        {"7980WY", 14183.0949453, 46488.3266507, 29.2959, 85.0001},
        {"9960YX", 43605.0159586, 26030.1755609, 40.30, 72.0001},
        // The other intersection lies 10,400 nm from the master: the only
        // crossing within loran reach is taken instead.
        {"9960XY", 26030.1755609, 43605.0159586, 40.30, 72.0001},
        // East of Greenwich: the longitude keeps its minus sign.
        {"7970YW", 51886.6124, 28687.3178, 58.0002, -5.0003},
    };
    for (const FixCase& c : cases) {
        const std::optional<Position> f = triplet(c.triplet).position({c.td1, c.td2});
        ASSERT_TRUE(f.has_value()) << c.triplet << " " << c.td1 << " " << c.td2;
        EXPECT_NEAR(f->latitude_dms, c.lat, 1e-9) << c.triplet << " " << c.td1 << " " << c.td2;
        EXPECT_NEAR(f->longitude_dms, c.lon, 1e-9) << c.triplet << " " << c.td1 << " " << c.td2;
    }
}

TEST_F(Calc, BadTdsLeaveTheOutputsUntouched) {
    const FixCase cases[] = {
        {"7980WY", 11000, 46488.3, 0, 0},  // exactly the coding delay
        {"7980WY", 14183.1, 43000, 0, 0},
        {"7980WY", 14619.0, 46488.3, 0, 0},  // beyond the coding delay + twice the baseline time
        {"7980WY", 14183.1, 47404.0, 0, 0},
        {"7980WY", 11001, 47151, 0, 0},  // inside both ranges, but the lines do not meet
        {"7980WY", std::nan(""), 46488.3, 0, 0},
        {"7980WY", 14183.1, INFINITY, 0, 0},
        {"7980WY", -1e300, 46488.3, 0, 0},
    };
    for (const FixCase& c : cases) {
        set_triplet(c.triplet);
        int16_t mode = CALC_TD_TO_POSITION;
        double a = c.td1, b = c.td2, lat = 12.34, lon = -56.78;
        loran_calc(mode, a, b, lat, lon, "");
        EXPECT_EQ(mode, CALC_BAD_TD) << c.triplet << " " << c.td1 << " " << c.td2;
        EXPECT_EQ(lat, 12.34) << c.triplet << " " << c.td1 << " " << c.td2;
        EXPECT_EQ(lon, -56.78) << c.triplet << " " << c.td1 << " " << c.td2;
        std::array<Crossing, 2> x{};
        EXPECT_EQ(loran_crossings(c.td1, c.td2, x), 0) << c.td1 << " " << c.td2;
        const Triplet t = triplet(c.triplet);
        EXPECT_FALSE(t.position({c.td1, c.td2}).has_value()) << c.td1 << " " << c.td2;
        EXPECT_FALSE(t.position({c.td1, c.td2}, Position{29.0, 85.0}).has_value());
        EXPECT_EQ(t.crossings({c.td1, c.td2}, x), 0) << c.td1 << " " << c.td2;
    }
}

TEST_F(Calc, OtherModesChangeNothing) {
    for (int16_t m : {int16_t{0}, int16_t{5}, int16_t{-1}, int16_t{12}}) {
        int16_t mode = m;
        double a = 1, b = 2, c = 3, d = 4;
        loran_calc(mode, a, b, c, d, "9960YX");
        EXPECT_EQ(mode, m);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 2);
        EXPECT_EQ(c, 3);
        EXPECT_EQ(d, 4);
    }
    // ... and did not set up 9960YX either.
    EXPECT_NEAR(tds_at(29.30, 85.00).td1, 14183.0949, 1e-4);
}

TEST_F(Calc, ModesTwoToFourIgnoreTheTripletCode) {
    int16_t mode = CALC_TD_TO_POSITION;
    double a = 14183.1, b = 46488.3, c = 0, d = 0;
    loran_calc(mode, a, b, c, d, "9960YX");
    EXPECT_EQ(mode, CALC_TD_TO_POSITION);
    EXPECT_NEAR(c, 29.2959, 1e-9);
    EXPECT_NEAR(d, 85.0, 1e-9);
    mode = CALC_POSITION_TO_TD;
    c = 29.30;
    d = 85.00;
    loran_calc(mode, a, b, c, d, "9960YX");
    EXPECT_NEAR(a, 14183.0949, 1e-4);
}

TEST(TripletConversions, PairOrderSetsWhichSecondaryGivesTd1) {
    const TdPair yx = triplet("9960YX").tds_at({40.30, 72.00});
    const TdPair xy = triplet("9960XY").tds_at({40.30, 72.00});
    EXPECT_DOUBLE_EQ(yx.td1, xy.td2);
    EXPECT_DOUBLE_EQ(yx.td2, xy.td1);
    EXPECT_GT(yx.td1, 39000);  // Y's coding delay
    EXPECT_LT(yx.td2, 45000);  // X's coding delay + 20000
}

// Whatever positions and TDs come in, the answers are numbers: mode 2 gives
// a position or CALC_BAD_TD, modes 3 and 4 finite values.
TEST(TripletConversions, NoInputGivesNaN) {
    std::mt19937 rng(4990);
    std::uniform_real_distribution<double> lat(-90.0, 90.0), lon(-180.0, 180.0), td(0.0, 100000.0);
    for (const test::OfferedChain& chain : test::offered_chains()) {
        const std::string code = chain.gri + chain.pairs[0];
        const Triplet tr = triplet(code);
        for (int i = 0; i < 2000; ++i) {
            // Whole degrees now and then: poles, the date line, stations' meridians.
            const double la = i % 5 == 0 ? std::round(lat(rng)) : test::exact_dms(lat(rng));
            const double lo = i % 7 == 0 ? std::round(lon(rng)) : test::exact_dms(lon(rng));
            const TdPair t = tr.tds_at({la, lo});
            ASSERT_TRUE(std::isfinite(t.td1) && std::isfinite(t.td2))
                << code << " " << la << ", " << lo;
            const Position other{test::exact_dms(lat(rng)), test::exact_dms(lon(rng))};
            const HeadingDistance hd = tr.heading_distance({la, lo}, other);
            ASSERT_TRUE(std::isfinite(hd.heading) && std::isfinite(hd.distance_nm))
                << code << " " << la << ", " << lo;
            const double td1 = i % 2 ? t.td1 : td(rng), td2 = i % 3 ? t.td2 : td(rng);
            const std::optional<Position> f =
                tr.position({td1, td2}, i % 4 ? std::nullopt : std::optional<Position>(other));
            if (f) {
                ASSERT_TRUE(std::isfinite(f->latitude_dms) && std::isfinite(f->longitude_dms))
                    << code << " " << td1 << " " << td2;
            }
        }
    }
}

// ---- set-up failures -------------------------------------------------------

std::string g_report;
int g_reports = 0;
void record_report(const char* lines) {
    g_report = lines;
    ++g_reports;
}

struct StopCase {
    const char* triplet;
    bool no_triplet_lines;
};

TEST_F(Calc, FailedSetUpReportsAndKeepsThePreviousTriplet) {
    const StopCase cases[] = {
        {"7930XZ", false},  // 7930 has only W and X
        {"1234XY", false},  // no such chain
        {"7980wy", false},  // letters are compared exactly
        {"79", false},      // too short
        {"", false},       {"7980WW", true}, {"9960YY", true},
    };
    set_engine_stop_hook(record_report);
    for (const StopCase& c : cases) {
        set_triplet("9960YX");
        g_reports = 0;
        g_report.clear();
        set_triplet(c.triplet, 7.0);
        EXPECT_EQ(g_reports, 1) << c.triplet;
        EXPECT_EQ(g_report.find("ERROR: 40560-NO TRIPLET. \n") != std::string::npos,
                  c.no_triplet_lines)
            << c.triplet << ": " << g_report;
        // A hook that returns finds the previous geometry intact.
        EXPECT_NEAR(tds_at(40.30, 72.00).td1, 43605.0159, 1e-4) << c.triplet;
    }
    set_triplet("7980WW", 7.0);
    EXPECT_EQ(g_report.substr(0, 42), "W             W\nERROR: 40560-NO TRIPLET. \n");
    EXPECT_EQ(std::string_view(g_report).substr(42, 13), "Wavequillbook");
    // The magnetic correction is stored before anything can fail.
    double heading = 31.0, distance = 80.0;
    int16_t mode = CALC_HEADING_DISTANCE;
    double a = 30.0, b = 80.0;
    loran_calc(mode, a, b, heading, distance, "");
    EXPECT_NEAR(heading, 359.99999348 + 7.0, 1e-5);
}

TEST_F(Calc, StopReportShowsNoControlBytes) {
    set_engine_stop_hook(record_report);
    set_triplet(std::string_view("\x1b[2J\a\x01\x01", 6));
    for (char ch : g_report) EXPECT_TRUE(ch == '\n' || (ch >= 32 && ch < 127)) << int(ch);
}

TEST(CalcStop, DefaultHookPrintsTheReportAndEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    set_engine_stop_hook(nullptr);
    EXPECT_EXIT(set_triplet("7980WW"), ::testing::ExitedWithCode(3),
                "W             W\nERROR: 40560-NO TRIPLET. ");
    EXPECT_EXIT(set_triplet("7930XZ"), ::testing::ExitedWithCode(3), "7930XZ");
}

TEST(TripletKnown, AcceptsExactlyWhatModeOneCanSetUp) {
    struct Case {
        const char* code;
        bool known;
    };
    const Case cases[] = {{"7980WY", true},   {"9960YX", true},  {"4990XY", true},
                          {"5930XZ", true},   {"7930XZ", false}, {"7980WW", false},
                          {"7980wy", false},  {"0000XY", false}, {"7980W", false},
                          {"7980WYZ", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(loran_triplet_known(c.code), c.known) << c.code;
    int rows_known = 0;
    for (const ChainEntry& row : kChainTable) {
        ASSERT_GE(row.secondary_count, 2);
        const std::string code =
            std::string(row.code) + row.secondaries[0].letter + row.secondaries[1].letter;
        rows_known += loran_triplet_known(code) ? 1 : 0;
    }
    EXPECT_EQ(rows_known, kChainCount);
}

// ---- both crossings and the reference ---------------------------------------

TEST(TripletConversions, CrossingsListTheStandardRootFirst) {
    std::array<Crossing, 2> x{};
    ASSERT_EQ(triplet("7980WY").crossings({14183.1, 46488.3}, x), 2);
    EXPECT_NEAR(x[0].latitude_dms, 29.2959, 1e-9);
    EXPECT_NEAR(x[0].longitude_dms, 85.0, 1e-9);
    EXPECT_NEAR(x[0].distance_from_master_nm, 89.9, 0.1);
    EXPECT_LT(x[1].distance_from_master_nm, kCrossingReachNm);  // both within reach here
    ASSERT_EQ(triplet("9960XY").crossings({26030.1755609, 43605.0159586}, x), 2);
    EXPECT_NEAR(x[0].latitude_dms, -36.4601, 1e-9);
    EXPECT_NEAR(x[0].longitude_dms, -99.4612, 1e-9);
    EXPECT_GT(x[0].distance_from_master_nm, 10000);
    EXPECT_NEAR(x[1].latitude_dms, 40.30, 1e-9);
    EXPECT_NEAR(x[1].longitude_dms, 72.0001, 1e-9);
}

TEST(TripletConversions, FarCrossingOfAnEastChainKeepsItsLongitudeWithin180) {
    // 5970 lies at 129 E (longitude -129): the far crossing of these TDs
    // comes out of the direct step at about 204 E, which is 156 W.
    std::array<Crossing, 2> x{};
    const int n = triplet("5970XZ").crossings({32879.249489143876, 48077.900188169442}, x);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < n; ++i) {
        const double lon = dms_to_degrees(x[static_cast<std::size_t>(i)].longitude_dms);
        EXPECT_LE(lon, 180.0) << "crossing " << i;
        EXPECT_GT(lon, -180.0) << "crossing " << i;
    }
    const double far = x[0].distance_from_master_nm > x[1].distance_from_master_nm
                           ? x[0].longitude_dms
                           : x[1].longitude_dms;
    EXPECT_NEAR(dms_to_degrees(far), 360.0 - 204.095, 0.01);
}

TEST_F(Calc, ReferenceChoosesTheNearerCrossing) {
    // 7980 W/Y off the Carolinas: with no reference the standard root lands
    // inland, 300 miles away; a reference near the real position fixes it.
    const test::Tds t = tds_at(33.30, 77.30);
    test::Fixed f = position_of(t.td1, t.td2);
    EXPECT_GT(distance_nm(f.lat, f.lon, 33.30, 77.30), 200.0);

    EXPECT_FALSE(loran_reference_set());
    loran_set_reference(34.00, 78.30);
    EXPECT_TRUE(loran_reference_set());
    f = position_of(t.td1, t.td2);
    EXPECT_LT(distance_nm(f.lat, f.lon, 33.30, 77.30), 0.05);

    // A reference near the other crossing takes that one: the rule is the
    // distance, not a preference for either root.
    loran_set_reference(29.38, 81.52);
    f = position_of(t.td1, t.td2);
    EXPECT_GT(distance_nm(f.lat, f.lon, 33.30, 77.30), 200.0);

    loran_clear_reference();
    EXPECT_FALSE(loran_reference_set());
    loran_set_reference(std::nan(""), 70.0);  // no position: no reference
    EXPECT_FALSE(loran_reference_set());
}

TEST(TripletConversions, NoReferenceTakesTheOnlyCrossingWithinReach) {
    // 9960 W/Y: the TDs of 41 N 70 W (off Cape Cod) once came back as
    // 23 36 S 124 07 E.
    const Triplet t = triplet("9960WY");
    const std::optional<Position> f = t.position(t.tds_at({41.00, 70.00}));
    ASSERT_TRUE(f.has_value());
    EXPECT_LT(distance_nm(f->latitude_dms, f->longitude_dms, 41.00, 70.00), 0.05);
}

// Position -> TDs rounded to 0.1 -> position, with a reference 100 nm away in
// each of four directions, over pair orders and areas of each kind.
TEST(TripletConversions, RegionalFixesWithAReference100MilesAway) {
    const TdCase areas[] = {
        {"9960WY", 41.00, 70.00, 0, 0},   // off New England
        {"9960WY", 40.45, 69.00, 0, 0},   // Georges Bank edge
        {"7980WY", 33.30, 77.30, 0, 0},   // off the Carolinas
        {"7980WY", 28.00, 88.30, 0, 0},   // Gulf of Mexico
        {"7980WY", 27.15, 83.45, 0, 0},   // off Florida's west coast
        {"9960YX", 39.30, 73.30, 0, 0},   // off New Jersey
        {"9960XW", 43.30, 68.00, 0, 0},   // Gulf of Maine
        {"7970WY", 57.00, -2.00, 0, 0},   // North Sea
        {"7970ZY", 63.00, -5.00, 0, 0},   // Norwegian coast
        {"9940WY", 34.00, 120.30, 0, 0},  // off southern California
        {"7990XZ", 38.00, -5.00, 0, 0},   // western Mediterranean
        {"5990YX", 50.00, 128.00, 0, 0},  // off Vancouver Island
    };
    double worst_arcsec = 0;
    for (const TdCase& c : areas) {
        const Triplet t = triplet(c.triplet);
        const TdPair exact = t.tds_at({c.lat, c.lon});
        const double td1 = std::round(exact.td1 * 10) / 10, td2 = std::round(exact.td2 * 10) / 10;
        for (double azimuth : {0.0, 90.0, 180.0, 270.0}) {
            double rlat = 0, rlon = 0;
            test::offset_point(c.lat, c.lon, azimuth, 100.0, rlat, rlon);
            const std::optional<Position> f = t.position({td1, td2}, Position{rlat, rlon});
            ASSERT_TRUE(f.has_value()) << c.triplet << " " << c.lat << ", " << c.lon;
            const double nm = distance_nm(f->latitude_dms, f->longitude_dms, c.lat, c.lon);
            worst_arcsec = std::max(worst_arcsec, nm * 60.0);
            EXPECT_LT(nm, 0.1) << c.triplet << " at " << c.lat << ", " << c.lon
                               << " reference bearing " << azimuth << ": got " << f->latitude_dms
                               << ", " << f->longitude_dms;
        }
    }
    std::printf("[ measured ] regional fixes, TDs rounded to 0.1: worst %.1f seconds of arc\n",
                worst_arcsec);
}

}  // namespace
}  // namespace wq
