// The earth and signal model: heading and distance (mode 3), baselines,
// travel times, the guarded corners, and the accuracy of the inverse
// geodesic against an exact ellipsoidal solution.
#include "engine/geodesy.h"

#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "tests/engine/coverage.h"
#include "tests/engine/plain_inverse.h"

namespace wq {
namespace {

bool same_bits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

struct HeadingCase {
    double lat1, lon1, lat2, lon2;
    double magnetic;
    double heading, distance;
};

// Heading and distance on a 7980 W/Y triplet with the given correction.
void heading_distance(double lat1, double lon1, double lat2, double lon2, double& heading,
                      double& distance, double magnetic = 0) {
    const HeadingDistance hd =
        test::triplet("7980WY", magnetic).heading_distance({lat1, lon1}, {lat2, lon2});
    heading = hd.heading;
    distance = hd.distance_nm;
}

TEST(HeadingDistance, MatchesTheWorkedCases) {
    const HeadingCase cases[] = {
        {30.0, 80.0, 31.0, 80.0, 0, 359.99999348, 59.86},  // due north: just below 360
        {30.0, 80.0, 30.0, 79.0, 0, 89.749995, 52.1},      // 79 W lies east of 80 W
        {30.0, 80.0, 29.3, 81.15, 0, 245.68457, 71.82},
        {30.0, 80.0, 31.0, 80.0, -5, 354.999993, 59.86},
        {30.0, 80.0, 30.0, 79.0, 5, 94.749995, 52.1},
        {30.0, 80.0, 30.0, 79.0, 5.5, 95.249995, 52.1},
        // Identical points: distance 0, heading 0 plus the correction.
        {30.0, 80.0, 30.0, 80.0, 0, 0.0, 0.0},
        {41.2233, 70.1122, 41.2233, 70.1122, -14, -14.0, 0.0},
        {-89.0, 0.0, -89.0, 0.0, 3, 3.0, 0.0},
    };
    for (const HeadingCase& c : cases) {
        double heading = 0, distance = 0;
        heading_distance(c.lat1, c.lon1, c.lat2, c.lon2, heading, distance, c.magnetic);
        EXPECT_NEAR(heading, c.heading, 1e-5) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << ","
                                              << c.lon2 << " correction " << c.magnetic;
        EXPECT_DOUBLE_EQ(distance, c.distance)
            << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
    }
}

TEST(HeadingDistance, AntipodesAndPolesGiveFiniteAnswers) {
    const HeadingCase cases[] = {
        {0.0, 0.0, 0.0, 180.0, 0, 0, 0},  // antipodes on the equator
        {45.0, 10.0, -45.0, -170.0, 0, 0, 0},
        {90.0, 0.0, -90.0, 0.0, 0, 0, 0},           // pole to pole
        {90.0, 0.0, 90.0, 120.0, 0, 0, 0},          // one pole, two longitudes
        {10.0, 20.0, -9.5959, -159.5959, 0, 0, 0},  // a second short of the antipode
    };
    for (const HeadingCase& c : cases) {
        double heading = 0, distance = 0;
        heading_distance(c.lat1, c.lon1, c.lat2, c.lon2, heading, distance);
        EXPECT_TRUE(std::isfinite(heading)) << c.lat1 << "," << c.lon1 << " -> " << c.lat2;
        EXPECT_TRUE(std::isfinite(distance)) << c.lat1 << "," << c.lon1 << " -> " << c.lat2;
        EXPECT_GE(distance, 0.0);
        EXPECT_LE(distance, 10820.0);  // half a meridian
    }
    double heading = 0, distance = 0;
    heading_distance(0.0, 0.0, 0.0, 180.0, heading, distance);
    EXPECT_NEAR(distance, 10801.24, 0.05);  // half a meridian, 20004 km
}

// Close to the antipode the closed-form expansion breaks down; it once gave
// 4195.84 nm for 10 N 20 W -> 9 59 59 S 159 59 59 E, which lie 10801 nm
// apart. Lengths there must stay within a few dozen miles of the exact ones.
TEST(InverseGeodesic, LengthsNextToTheAntipodeStayNearTheExactOnes) {
    const GeographicLib::Geodesic exact(kSemiMajorAxisMetres, kFlattening);
    struct Case {
        double lat1, lon1, lat2, lon2;  // DMS form, west positive
    };
    const Case named[] = {
        {10.0, 20.0, -9.5959, -159.5959},    // a second short of the antipode
        {40.3, 72.0, -40.2959, -107.5959},   // off New Jersey, far side
        {0.0, 0.0, -0.0001, -179.5959},      // on the equator
        {62.1759, 7.0426, -62.1758, 172.5},  // high latitude, 14 min of longitude off
    };
    for (const Case& c : named) {
        double s12 = 0, azi1 = 0, azi2 = 0;
        exact.Inverse(dms_to_degrees(c.lat1), -dms_to_degrees(c.lon1), dms_to_degrees(c.lat2),
                      -dms_to_degrees(c.lon2), s12, azi1, azi2);
        double heading = 0, distance = 0;
        heading_distance(c.lat1, c.lon1, c.lat2, c.lon2, heading, distance);
        EXPECT_NEAR(distance, s12 / 1852.0, 40.0)
            << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        EXPECT_TRUE(std::isfinite(heading));
    }
    // A spread of pairs from 0.0001 to 5 degrees off the antipode.
    std::mt19937 rng(90);
    std::uniform_real_distribution<double> lat_dist(-85.0, 85.0), lon_dist(-180.0, 180.0),
        off_dist(-1.0, 1.0);
    const auto point = [](double lat, double lon_east) {
        return GeoPoint{std::atan((1 - kFlattening) * std::tan(lat * kDegree)),
                        -lon_east * kDegree};
    };
    double worst_nm = 0;
    for (double off : {5.0, 1.0, 0.2, 0.05, 0.01, 0.001, 0.0001}) {
        for (int i = 0; i < 2000; ++i) {
            const double lat1 = lat_dist(rng), lon1 = lon_dist(rng);
            const double lat2 = -lat1 + off * off_dist(rng),
                         lon2 = lon1 + 180 + off * off_dist(rng);
            double s12 = 0, azi1 = 0, azi2 = 0;
            exact.Inverse(lat1, lon1, lat2, lon2, s12, azi1, azi2);
            const GeodesicLine line = geodesic_inverse(point(lat1, lon1), point(lat2, lon2));
            const double error_nm = std::fabs(line.s * kSemiMajorAxisMetres - s12) / 1852.0;
            worst_nm = std::max(worst_nm, error_nm);
            ASSERT_LT(error_nm, 45.0) << lat1 << "," << lon1 << " -> " << lat2 << "," << lon2;
        }
    }
    std::printf("[ measured ] next to the antipode: largest length error %.1f nm\n", worst_nm);
}

// The inverse from the half angles of its ends, as the search for the exact
// position measures: the same length as the inverse geodesic, and the
// cosine and sine of its azimuth.
TEST(InverseGeodesic, FromHalfAnglesAgreesWithTheInverse) {
    struct Case {
        double lat1, lon1, lat2, lon2;
        double azimuth_tolerance;
    };
    const Case cases[] = {
        {30.5938236, 85.1009074, 30.5938236, 85.1009074, 0},  // identical
        {30.5938236, 85.1009074, 30.5939, 85.1010, 1e-10},    // 30 m apart
        {30.5938236, 85.1009074, 27.0157, 80.0652, 1e-14},    // 300 nm
        {30.5938236, 85.1009074, 12.0, 60.0, 1e-14},          // 1,700 nm
        {10.0, 179.30, 11.0, -179.30, 1e-14},                 // across 180
        {-60.0, 30.0, 60.0, 30.0, 1e-14},                     // along a meridian
        {0.0, 10.0, 0.0, 20.0, 1e-14},                        // along the equator
        {-33.5209, -151.1300, -34.0001, -150.5959, 1e-13},    // east longitudes, south
        {0.0, 0.0, 0.0, 180.0, 0},                            // antipodes
    };
    for (const Case& c : cases) {
        const GeoPoint p1 = geo_point(c.lat1, c.lon1), p2 = geo_point(c.lat2, c.lon2);
        const GeodesicLine line = geodesic_inverse(p1, p2);
        const HalfAngles h1 = half_angles(p1), h2 = half_angles(p2);
        const GeodesicBearing b = geodesic_bearing(h1, h2);
        EXPECT_NEAR(b.s, line.s, 2e-16)
            << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        EXPECT_EQ(geodesic_length(h1, h2), b.s);
        EXPECT_NEAR(b.cos_alpha, std::cos(line.alpha), c.azimuth_tolerance)
            << c.lat2 << "," << c.lon2;
        EXPECT_NEAR(b.sin_alpha, std::sin(line.alpha), c.azimuth_tolerance)
            << c.lat2 << "," << c.lon2;
    }
}

TEST(SignalModel, BaselineAndEmissionDelayOfChain9960X) {
    const GeoPoint master = geo_point(42.42506, 76.49339);
    const GeoPoint x = geo_point(41.15119, 69.58391);
    const GeodesicLine line = geodesic_inverse(master, x);
    EXPECT_NEAR(line.s * kSemiMajorAxisNm, 318.62, 0.005);
    EXPECT_NEAR(travel_time(line.s), 1969.9326, 5e-5);
    EXPECT_NEAR(25000 + travel_time(line.s), 26969.93, 0.005);
}

TEST(SignalModel, SecondaryPhaseSwitchesFormulaAtTheThreshold) {
    struct Case {
        double t, correction;
    };
    const Case cases[] = {{537.0, 0.179500835}, {536.9, 0.169670744}, {2000.0, 0.94847075}};
    for (const Case& c : cases)
        EXPECT_NEAR(secondary_phase(c.t), c.correction, 1e-6) << "t " << c.t;
    // A zero length: no travel, no correction, nothing infinite.
    EXPECT_EQ(secondary_phase(0.0), 0.0);
    EXPECT_EQ(travel_time(0.0), 0.0);
    EXPECT_TRUE(std::isfinite(travel_time(1e-12)));
}

TEST(GuardedFunctions, ReplaceOnlyAnExactlyZeroDivisor) {
    EXPECT_NEAR(quadrant_angle(1.0, 0.0), kPi / 2, 1e-8);
    EXPECT_NEAR(quadrant_angle(1.0, -1.0), 3 * kPi / 4, 1e-15);
    EXPECT_NEAR(quadrant_angle(-1.0, 1.0), -kPi / 4, 1e-15);
    EXPECT_NEAR(guarded_arcsin(1.0), kPi / 2, 1e-8);
    EXPECT_NEAR(guarded_arcsin(0.5), kPi / 6, 1e-15);
    EXPECT_NEAR(guarded_arccos(0.0), kPi / 2, 1e-8);
    EXPECT_NEAR(guarded_arccos(-1.0), kPi, 1e-15);
    EXPECT_NEAR(guarded_arccos(-0.5), 2 * kPi / 3, 1e-15);
    EXPECT_NEAR(wrap_angle(-0.5, 2 * kPi), 2 * kPi - 0.5, 1e-15);
    EXPECT_NEAR(wrap_angle(7.0, 2 * kPi), 7.0 - 2 * kPi, 1e-15);
}

// The wrap by comparisons against wrap_angle's division and floor: every
// double for 2,000 steps either side of where the floor changes or the
// comparisons' range ends, signed zeros, the tiny negatives whose quotient
// is a signed zero, what lies beyond, and a random spread.
TEST(GuardedFunctions, FullTurnWrapIsWrapAngleToTheBit) {
    const double turn = 2 * kPi;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto expect_same = [&](double x) {
        return same_bits(wrap_full_turn(x), wrap_angle(x, turn));
    };
    const double turning_points[] = {0.0,         turn,         -turn,       2 * turn,
                                     0.99 * turn, -0.99 * turn, 1.99 * turn, -1.99 * turn,
                                     kPi,         -kPi,         3 * kPi};
    for (double c : turning_points) {
        double up = c, down = c;
        for (int k = 0; k < 2000; ++k) {
            ASSERT_TRUE(expect_same(up)) << std::hexfloat << up;
            ASSERT_TRUE(expect_same(down)) << std::hexfloat << down;
            up = std::nextafter(up, inf);
            down = std::nextafter(down, -inf);
        }
    }
    EXPECT_TRUE(same_bits(wrap_full_turn(-0.0), 0.0));  // -0 wraps to +0, as x - 0 * turn gives
    EXPECT_TRUE(same_bits(wrap_full_turn(-4.9406564584124654e-324), -4.9406564584124654e-324));
    EXPECT_TRUE(same_bits(wrap_full_turn(-1e-300), -1e-300 + turn));
    for (double x : {inf, -inf, nan, 1e300, -1e300, 100.0, -100.0})
        EXPECT_TRUE(expect_same(x)) << x;
    std::mt19937_64 rng(360);
    std::uniform_real_distribution<double> angle(-2.5 * kPi, 4.5 * kPi);
    for (int i = 0; i < 1000000; ++i) {
        const double x = angle(rng);
        ASSERT_TRUE(expect_same(x)) << std::hexfloat << x;
    }
}

// The inverse and mode 3 against the inverse in the plain order of its
// formulas, to the bit, over a million pairs of points given as DMS
// numbers: typed numbers with minutes and seconds at 59.99.. and 60, random
// digits, poles, the antimeridian, signed zeros, equal points, the same
// latitude, points next to the antipode and numbers that are no
// coordinates; and over a million pairs of points in radians. Mode 3 walks
// the pairs as a route, one point to many and back, as its memory of the
// last two points meets them; each new point is turned on the way.
TEST(InverseGeodesic, EveryBitAsThePlainOrderOfTheFormulas) {
    std::mt19937_64 rng(3);
    const auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    const auto whole = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    const auto typed = [&](int most_degrees) {
        const int minutes = whole(0, 2) == 0 ? 59 : whole(0, 60);
        const double seconds = whole(0, 1) ? 59.99 + whole(0, 10000) / 1e6 : whole(0, 6000) / 100.0;
        const double x = whole(0, most_degrees) + minutes / 100.0 + seconds / 10000.0;
        return whole(0, 1) ? -x : x;
    };
    const std::vector<double> edges = {90.0,
                                       -90.0,
                                       89.5959,
                                       -89.5959,
                                       180.0,
                                       -180.0,
                                       179.5959,
                                       -179.5959,
                                       0.0,
                                       -0.0,
                                       1e-12,
                                       -5e-324,
                                       360.0,
                                       95.0,
                                       100000.0,
                                       1e300,
                                       std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN()};
    const auto point = [&]() -> Position {
        switch (whole(0, 3)) {
            case 0:
                return {uniform(-90, 90), uniform(-180, 180)};
            case 1:
                return {typed(90), typed(180)};
            case 2:
                return {edges[whole(0, 11)], edges[whole(0, 11)]};
            default:
                return {edges[whole(0, 17)], uniform(-180, 180)};
        }
    };
    const double magnetic = -7.5;
    const Triplet t = Triplet::make("7980WY", magnetic).value();
    test::set_triplet("7980WY", magnetic);
    Position last = point();
    for (int i = 0; i < 1000000; ++i) {
        Position from = whole(0, 1) ? last : point(), to = point();
        if (i % 8 == 1) to = from;
        if (i % 8 == 2) to.latitude_dms = from.latitude_dms;
        if (i % 8 == 3) {
            // Next to the antipode, from a millionth of a second to a degree off.
            const double off = std::pow(10.0, -uniform(0, 9));
            double lon = dms_to_degrees(from.longitude_dms) + 180 + off * uniform(-1, 1);
            if (lon > 180) lon -= 360;
            to = {degrees_to_fine_dms(-dms_to_degrees(from.latitude_dms) + off * uniform(-1, 1)),
                  degrees_to_fine_dms(lon)};
        }
        if (i % 8 == 4) std::swap(from, to);  // back along the leg
        last = to;
        const GeoPoint p1 = test::plain_point(from.latitude_dms, from.longitude_dms);
        const GeoPoint p2 = test::plain_point(to.latitude_dms, to.longitude_dms);
        const GeodesicLine want = test::plain_inverse(p1, p2);
        const GeoPoint g1 = geo_point(from.latitude_dms, from.longitude_dms);
        const GeodesicLine got = geodesic_inverse(g1, p2);
        GeoPoint turned;
        const GeodesicLine from_kept =
            geodesic_inverse_turning(p1, to.latitude_dms, to.longitude_dms, true, turned);
        const GeodesicLine to_kept =
            geodesic_inverse_turning(p2, from.latitude_dms, from.longitude_dms, false, turned);
        const HeadingDistance hd = t.heading_distance_along(want);
        int16_t mode = CALC_HEADING_DISTANCE;
        double a = from.latitude_dms, b = from.longitude_dms, c = to.latitude_dms,
               d = to.longitude_dms;
        loran_calc(mode, a, b, c, d, "");
        const auto same_line = [](const GeodesicLine& x, const GeodesicLine& y) {
            return same_bits(x.s, y.s) && same_bits(x.alpha, y.alpha);
        };
        ASSERT_TRUE(same_bits(g1.beta, p1.beta) && same_bits(g1.L, p1.L) && same_line(got, want) &&
                    same_line(from_kept, want) && same_line(to_kept, want) &&
                    same_bits(turned.beta, p1.beta) && same_bits(turned.L, p1.L) &&
                    same_bits(c, hd.heading) && same_bits(d, hd.distance_nm))
            << std::hexfloat << from.latitude_dms << "," << from.longitude_dms << " -> "
            << to.latitude_dms << "," << to.longitude_dms;
    }
    for (int i = 0; i < 1000000; ++i) {
        GeoPoint p{uniform(-kPi / 2, kPi / 2), uniform(-2 * kPi, 2 * kPi)};
        GeoPoint q{uniform(-kPi / 2, kPi / 2), uniform(-2 * kPi, 2 * kPi)};
        if (i % 4 == 1) q = {-p.beta + uniform(-1e-6, 1e-6), p.L + kPi + uniform(-1e-6, 1e-6)};
        if (i % 4 == 2) q = {p.beta + uniform(-1e-9, 1e-9), p.L};  // one meridian
        if (i % 4 == 3) {
            // Longitudes apart by a number at or below the least normal one.
            p = {p.beta, 0.0};
            q.L = std::ldexp(uniform(-1, 1), -whole(1000, 1074));
        }
        const GeodesicLine got = geodesic_inverse(p, q), want = test::plain_inverse(p, q);
        ASSERT_TRUE(same_bits(got.s, want.s) && same_bits(got.alpha, want.alpha))
            << std::hexfloat << p.beta << "," << p.L << " -> " << q.beta << "," << q.L;
    }
}

// The inverse geodesic against GeographicLib on the same ellipsoid, pairs up
// to 3,000 nm all over the globe. The bounds carry a margin over the largest
// errors measured (printed below).
TEST(InverseGeodesic, AgreesWithAnExactSolutionUpTo3000Miles) {
    const GeographicLib::Geodesic exact(kSemiMajorAxisMetres, kFlattening);
    std::mt19937 rng(1987);
    std::uniform_real_distribution<double> lat_dist(-80.0, 80.0), lon_dist(-180.0, 180.0),
        az_dist(0.0, 360.0), len_dist(1.0, 3000.0);
    double worst_length_m = 0, worst_azimuth_m = 0, worst_length_at = 0;
    for (int i = 0; i < 20000; ++i) {
        const double lat1 = lat_dist(rng), lon1_east = lon_dist(rng), az = az_dist(rng);
        const double nm = i < 200 ? 1.0 + i * 15.0 : len_dist(rng);
        double lat2 = 0, lon2_east = 0;
        exact.Direct(lat1, lon1_east, az, nm * 1852.0, lat2, lon2_east);
        double s12 = 0, azi1 = 0, azi2 = 0;
        exact.Inverse(lat1, lon1_east, lat2, lon2_east, s12, azi1, azi2);
        const auto point = [](double lat, double lon_east) {
            return GeoPoint{std::atan((1 - kFlattening) * std::tan(lat * kDegree)),
                            -lon_east * kDegree};
        };
        const GeodesicLine line = geodesic_inverse(point(lat1, lon1_east), point(lat2, lon2_east));
        const double length_error = std::fabs(line.s * kSemiMajorAxisMetres - s12);
        double daz = line.alpha / kDegree - azi1;
        daz -= 360.0 * std::round(daz / 360.0);
        const double azimuth_error = std::fabs(daz) * kDegree * s12;  // sideways at the far end
        if (length_error > worst_length_m) {
            worst_length_m = length_error;
            worst_length_at = s12 / 1852.0;
        }
        worst_azimuth_m = std::max(worst_azimuth_m, azimuth_error);
    }
    std::printf(
        "[ measured ] inverse geodesic, 20000 pairs to 3000 nm: largest length error "
        "%.3f m (at %.0f nm), largest azimuth error %.3f m sideways at the far end\n",
        worst_length_m, worst_length_at, worst_azimuth_m);
    EXPECT_LT(worst_length_m, 0.05);
    EXPECT_LT(worst_azimuth_m, 0.5);
}

}  // namespace
}  // namespace wq
