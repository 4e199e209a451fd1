// The earth and signal model: heading and distance (mode 3), baselines,
// travel times, the guarded corners, and the accuracy of the inverse
// geodesic against an exact ellipsoidal solution.
#include "engine/geodesy.h"

#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <cstdio>
#include <random>

#include "engine/engine.h"
#include "tests/engine/coverage.h"

namespace wq {
namespace {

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
