// The exact position from TDs: forward then exact inverse over the coverage
// of every pair order that book creation offers, the two crossings, and a
// search that says so when it finds no position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "engine/chains.h"
#include "engine/triplet.h"
#include "tests/engine/coverage.h"

namespace wq {
namespace {

using test::Cell;
using test::distance_nm;

constexpr double kMetresPerNm = 1852.0;

double metres_between(const Position& p, double lat_dms, double lon_dms) {
    return distance_nm(p.latitude_dms, p.longitude_dms, lat_dms, lon_dms) * kMetresPerNm;
}

// The TDs of `p` by the forward model lie within the tolerance of `tds`.
::testing::AssertionResult tds_match(const Triplet& t, const Position& p, TdPair tds) {
    const TdPair back = t.tds_at(p);
    const double e1 = back.td1 - tds.td1, e2 = back.td2 - tds.td2;
    if (std::fabs(e1) <= kExactTdTolerance && std::fabs(e2) <= kExactTdTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "TDs off by " << e1 << ", " << e2 << " us at "
                                         << p.latitude_dms << ", " << p.longitude_dms;
}

// Nearer than this to a secondary the secondary phase of the near path
// changes so fast that a cell is no place to navigate; the master's own
// neighbourhood is left out by the coverage grid already.
constexpr double kNearStationNm = 30.0;
// Up to this many nautical miles per microsecond of TD error the lines of
// position still cross at some angle; beyond it they run nearly together
// and a TD tolerance says little about the position.
constexpr double kCrossingAngleLimit = 100.0;

double nearest_secondary_nm(const std::string& code, const Cell& c) {
    const ChainEntry* row = find_chain(code.substr(0, 4));
    double best = INFINITY;
    for (std::size_t k = 4; k < 6; ++k) {
        const SecondaryEntry* s = find_secondary(*row, code[k]);
        best = std::min(best, distance_nm(c.lat_dms, c.lon_dms, s->latitude, s->longitude));
    }
    return best;
}

// A point a little way from the centre of a cell, off the whole seconds.
Cell off_grid(const Triplet& t, const Cell& c) {
    Cell p = c;
    p.lat_dms = test::exact_dms(dms_to_degrees(c.lat_dms) + 0.012345);
    p.lon_dms = test::exact_dms(dms_to_degrees(c.lon_dms) - 0.023456);
    p.tds = t.tds_at({p.lat_dms, p.lon_dms});
    return p;
}

double percentile(std::vector<double> v, int p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * static_cast<std::size_t>(p) / 100)];
}

// Every cell of every offered triplet: the exact position of its TDs (with
// the cell as the reference, so the crossing it lies on is taken) is the
// cell within 0.05 m and its TDs match; the closed form's distance from the
// cell is printed beside it.
TEST(ExactPosition, ForwardThenExactInverseAcrossEveryChainsCoverage) {
    long cells = 0, converged = 0;
    for (const test::OfferedChain& chain : test::offered_chains()) {
        for (const std::string& pair : chain.pairs) {
            const std::string code = chain.gri + pair;
            const Triplet t = test::triplet(code);
            std::vector<double> exact_m, closed_m;
            test::for_each_cell(t, chain, pair, [&](const Cell& cell) {
                if (nearest_secondary_nm(code, cell) < kNearStationNm) return;
                ++cells;
                // Off the whole seconds, where the closed form's rounding
                // would hide its error.
                const Cell c = off_grid(t, cell);
                const Position here{c.lat_dms, c.lon_dms};
                const ExactFix f = t.exact_position(c.tds, here);
                const double sensitivity = test::position_sensitivity(t, c);
                if (!f.converged()) {
                    // Only where the program's own range test refuses the
                    // TDs (next to a baseline extension the model's TDs can
                    // step just past it) or the lines run together.
                    EXPECT_TRUE(!t.position(c.tds) || sensitivity > kCrossingAngleLimit)
                        << code << " at " << c.lat_dms << ", " << c.lon_dms << ": "
                        << exact_status_text(f.status);
                    return;
                }
                ++converged;
                EXPECT_TRUE(tds_match(t, f.position, c.tds)) << code;
                const double err = metres_between(f.position, c.lat_dms, c.lon_dms);
                if (sensitivity <= kCrossingAngleLimit) {
                    EXPECT_LT(err, 0.05) << code << " at " << c.lat_dms << ", " << c.lon_dms;
                }
                exact_m.push_back(err);
                const std::optional<Position> closed = t.position(c.tds, here);
                if (closed) closed_m.push_back(metres_between(*closed, c.lat_dms, c.lon_dms));
            });
            if (exact_m.empty()) continue;  // limits that no TD passes (5930 Z)
            std::printf(
                "[ measured ] %s: %zu cells; exact worst %.4f m; closed form median %.1f m, "
                "90th %.1f m, worst %.0f m\n",
                code.c_str(), exact_m.size(), percentile(exact_m, 100), percentile(closed_m, 50),
                percentile(closed_m, 90), percentile(closed_m, 100));
        }
    }
    ASSERT_GT(cells, 10000);
    EXPECT_GE(static_cast<double>(converged), 0.98 * static_cast<double>(cells));
}

// Two crossings within loran reach: each is found exactly; the choice
// follows the closed form's rule (the reference, else the standard root).
TEST(ExactPosition, BothCrossingsAndTheChoiceBetweenThem) {
    const Triplet t = test::triplet("7980WY");
    const Position gulf{24.30, 77.30};  // 24 30 N, 77 30 W: Bahamas, 563 nm from the master
    const TdPair tds = t.tds_at(gulf);
    std::array<ExactFix, 2> both{};
    ASSERT_EQ(t.exact_crossings(tds, both), 2);
    for (const ExactFix& f : both) {
        ASSERT_TRUE(f.converged()) << exact_status_text(f.status);
        EXPECT_TRUE(tds_match(t, f.position, tds));
        EXPECT_EQ(f.crossings, 2);
        EXPECT_EQ(f.crossings_within_reach, 2);
        EXPECT_LE(f.distance_from_master_nm, kCrossingReachNm);
    }
    EXPECT_LT(metres_between(both[0].position, gulf.latitude_dms, gulf.longitude_dms), 0.05);
    const Position other = both[1].position;
    EXPECT_GT(metres_between(other, gulf.latitude_dms, gulf.longitude_dms), 100 * kMetresPerNm);

    // No reference: the standard root, as the closed form takes it.
    const ExactFix plain = t.exact_position(tds);
    ASSERT_TRUE(plain.converged());
    EXPECT_EQ(plain.position.latitude_dms, both[0].position.latitude_dms);
    EXPECT_EQ(plain.position.longitude_dms, both[0].position.longitude_dms);
    EXPECT_EQ(plain.crossings_within_reach, 2);
    // A reference near the other crossing takes that one, exactly.
    const ExactFix far =
        t.exact_position(tds, Position{other.latitude_dms + 0.3, other.longitude_dms});
    ASSERT_TRUE(far.converged());
    EXPECT_LT(metres_between(far.position, other.latitude_dms, other.longitude_dms), 0.05);
    const std::optional<Position> closed_far =
        t.position(tds, Position{other.latitude_dms + 0.3, other.longitude_dms});
    ASSERT_TRUE(closed_far);
    EXPECT_LT(metres_between(far.position, closed_far->latitude_dms, closed_far->longitude_dms),
              5 * kMetresPerNm);

    // Swapping the letters swaps the roots: under 9960 X Y the standard root
    // of the TDs of 40 30 N, 72 W is the far crossing (36 46 S, 99 46 E),
    // beyond loran reach, so without a reference the near one is taken, as
    // the closed form does.
    const Triplet yx = test::triplet("9960YX"), xy = test::triplet("9960XY");
    const TdPair ny = yx.tds_at({40.30, 72.00});
    const TdPair swapped{ny.td2, ny.td1};
    ASSERT_EQ(xy.exact_crossings(swapped, both), 2);
    ASSERT_TRUE(both[0].converged()) << exact_status_text(both[0].status);
    EXPECT_TRUE(tds_match(xy, both[0].position, swapped));
    // That far outside coverage the closed form is some 40 km from the exact
    // crossing.
    EXPECT_LT(metres_between(both[0].position, -36.4601, -99.4612), 60000);
    EXPECT_GT(both[0].distance_from_master_nm, kCrossingReachNm);
    EXPECT_EQ(both[0].crossings_within_reach, 1);
    const ExactFix taken = xy.exact_position(swapped);
    ASSERT_TRUE(taken.converged());
    EXPECT_LT(metres_between(taken.position, 40.30, 72.00), 0.05);
    EXPECT_EQ(taken.crossings_within_reach, 1);
}

// Where there is no position to find the search says why, and names none;
// wherever it does name one, that position's TDs are the given ones.
TEST(ExactPosition, SaysWhyWhenItFindsNoPosition) {
    struct Case {
        const char* code;
        TdPair tds;
        ExactStatus status;
        bool closed_form_answers;
    };
    const Case cases[] = {
        {"7980WY", {11000, 46488.3}, ExactStatus::out_of_range, false},  // the coding delay
        {"7980WY", {14183.1, 43000}, ExactStatus::out_of_range, false},
        {"7980WY", {NAN, 46488.3}, ExactStatus::out_of_range, false},
        {"9960WX", {11137.3, 26552.1}, ExactStatus::no_meeting, false},
        // Next to the extension of the W baseline, half a world from the
        // master: the closed form names a point in the Indian Ocean, but no
        // point near it has these TDs.
        {"7980WY", {11003.5, 43031.7}, ExactStatus::not_converged, true},
        {"9960WX", {11003.5, 25029.9}, ExactStatus::not_converged, true},
    };
    for (const Case& c : cases) {
        const Triplet t = test::triplet(c.code);
        const ExactFix f = t.exact_position(c.tds);
        EXPECT_EQ(f.status, c.status) << c.code << " " << c.tds.td1 << " " << c.tds.td2;
        EXPECT_FALSE(f.converged());
        EXPECT_EQ(t.position(c.tds).has_value(), c.closed_form_answers) << c.code;
        std::array<ExactFix, 2> both{};
        const int n = t.exact_crossings(c.tds, both);
        for (int i = 0; i < n; ++i) EXPECT_FALSE(both[static_cast<std::size_t>(i)].converged());
    }

    // A sweep over every TD pair the triplets could be given, far outside
    // coverage included: some searches fail, none names a wrong position.
    for (const char* code : {"7980WY", "9960WX", "5970WX"}) {
        const Triplet t = test::triplet(code);
        long found = 0, failed = 0, wrong = 0;
        for (double a = 10000; a < 100000; a += 73.7) {
            for (double b = 10000; b < 100000; b += 81.3) {
                const ExactFix f = t.exact_position({a, b});
                if (f.status == ExactStatus::not_converged) ++failed;
                if (!f.converged()) continue;
                ++found;
                if (!tds_match(t, f.position, {a, b})) ++wrong;
            }
        }
        EXPECT_GT(found, 1000) << code;
        EXPECT_GT(failed, 0) << code;
        EXPECT_EQ(wrong, 0) << code;
    }
}

// Across the line on which a station's path time is the phase threshold the
// secondary phase steps from its near curve to its far one, and the TDs jump
// with it: a pair between the values either side of the line has no point
// with exactly its TDs. Pairs taken in that gap along the lines of the
// master and of each secondary get the point on the line, with the TDs that
// do not jump there (a secondary's line: the other pair's TD; the master's:
// the difference of the two) exact and the jumping ones within the jump.
TEST(ExactPosition, PairsInTheGapOfThePhaseStepLieOnTheStepLine) {
    const double jump =
        secondary_phase(kPhaseThreshold) - secondary_phase(std::nextafter(kPhaseThreshold, 0.0));
    ASSERT_GT(jump, 0.009);
    ASSERT_LT(jump, 0.01);
    auto dms_of = [](const GeoPoint& q) {
        const double lat = std::atan(std::tan(q.beta) / (1.0 - kFlattening)) / kDegree;
        double lon = q.L / kDegree;
        if (lon > 180.0) lon -= 360.0;
        return Position{degrees_to_fine_dms(lat), degrees_to_fine_dms(lon)};
    };
    auto path_time = [](const GeoPoint& station, const Position& q) {
        return geodesic_inverse(station, geo_point(q.latitude_dms, q.longitude_dms)).s *
               kTimePerUnitLength;
    };
    // The pairs between the TDs either side of the line of station `i` (0
    // the master) of `code` along `azimuth` from it; false where the
    // triplet does not serve the line or its lines of position cross
    // poorly there. `on_line` counts the pairs found on the line.
    auto check_line = [&](const char* code, std::size_t i, double azimuth,
                          std::initializer_list<double> shares, int& on_line) {
        const Triplet t = test::triplet(code);
        const ChainEntry& row = *find_chain(std::string_view(code).substr(0, 4));
        GeoPoint stations[3] = {geo_point(row.master_latitude, row.master_longitude)};
        for (std::size_t k = 0; k < 2; ++k) {
            const SecondaryEntry& sec = *find_secondary(row, code[4 + k]);
            stations[k + 1] = geo_point(sec.latitude, sec.longitude);
        }
        // The two points either side of the line, a few hundredths of a
        // millimetre apart: the last whole steps of the fine DMS form.
        const double line = kPhaseThreshold / kTimePerUnitLength;
        double lo = 0.9 * line, hi = 1.1 * line;
        Position near{}, far{};
        for (int n = 0; n < 80; ++n) {
            const double mid = 0.5 * (lo + hi);
            const Position q = dms_of(geodesic_direct(stations[i], azimuth * kDegree, mid));
            const bool beyond = path_time(stations[i], q) >= kPhaseThreshold;
            (beyond ? hi : lo) = mid;
            (beyond ? far : near) = q;
        }
        EXPECT_LT(path_time(stations[i], near), kPhaseThreshold);
        EXPECT_GE(path_time(stations[i], far), kPhaseThreshold);
        if (!t.coverage_at(near).served()) return false;
        const TdPair a = t.tds_at(near), b = t.tds_at(far);
        const Cell cell{near.latitude_dms, near.longitude_dms, a};
        if (test::position_sensitivity(t, cell) > kCrossingAngleLimit) return false;
        // The jump: a secondary's TD up by it beyond its line, both TDs
        // down by it beyond the master's.
        const double up = i == 0 ? -jump : jump;
        for (std::size_t k = 0; k < 2; ++k)
            EXPECT_NEAR((k == 0 ? b.td1 - a.td1 : b.td2 - a.td2), i == 0 || i == k + 1 ? up : 0.0,
                        1e-5);
        for (double share : shares) {
            const TdPair want{a.td1 + share * (b.td1 - a.td1), a.td2 + share * (b.td2 - a.td2)};
            const std::string what = std::string(code) + " station " + std::to_string(i) +
                                     " azimuth " + std::to_string(azimuth) + " share " +
                                     std::to_string(share);
            const ExactFix f = t.exact_position(want, near);
            EXPECT_TRUE(f.converged()) << what << ": " << exact_status_text(f.status);
            if (!f.converged()) continue;
            // Where the lines of the other TD cross the step line so that
            // the jumping TD falls back along them as it rises at the step,
            // the values either side overlap and the pair has a point on
            // each side: exact, as anywhere.
            if (tds_match(t, f.position, want)) continue;
            ++on_line;
            EXPECT_NEAR(path_time(stations[i], f.position), kPhaseThreshold, 1e-5) << what;
            EXPECT_LT(metres_between(f.position, near.latitude_dms, near.longitude_dms), 0.05)
                << what;
            const TdPair back = t.tds_at(f.position);
            const double off[2] = {back.td1 - want.td1, back.td2 - want.td2};
            for (std::size_t k = 0; k < 2; ++k) {
                const bool jumps = i == 0 || i == k + 1;
                EXPECT_LE(std::fabs(off[k]), jumps ? jump + 1e-6 : kExactTdTolerance)
                    << what << " TD" << k + 1;
            }
            if (i == 0) {
                EXPECT_NEAR(off[0], off[1], kExactTdTolerance) << what;
            }
            // Calibrated convert and td2ll --all search the same way.
            const ExactFix corrected = t.exact_position_corrected(want, near, [](double, double) {
                return TdPair{0, 0};
            });
            EXPECT_TRUE(corrected.converged()) << what;
            EXPECT_LT(metres_between(corrected.position, f.position.latitude_dms,
                                     f.position.longitude_dms),
                      0.01)
                << what;
            std::array<ExactFix, 2> both{};
            const int n = t.exact_crossings(want, both);
            bool one_of_them = false;
            for (int c = 0; c < n; ++c) {
                const ExactFix& e = both[static_cast<std::size_t>(c)];
                one_of_them = one_of_them ||
                              (e.converged() && metres_between(e.position, f.position.latitude_dms,
                                                               f.position.longitude_dms) < 0.01);
            }
            EXPECT_TRUE(one_of_them) << what;
        }
        return true;
    };
    long gap = 0;
    for (const char* code : {"7980WY", "9960WX"}) {
        for (std::size_t i = 0; i < 3; ++i) {
            int lines = 0, on_line = 0;
            for (double azimuth = 5; azimuth < 360; azimuth += 10)
                if (check_line(code, i, azimuth, {0.02, 0.5, 0.98}, on_line)) ++lines;
            std::printf("[ measured ] %s station %zu: %d lines, %d pairs on the line\n", code, i,
                        lines, on_line);
            EXPECT_GE(lines, 4) << code << " station " << i;
            EXPECT_GE(on_line, 4) << code << " station " << i;
            gap += on_line;
        }
    }
    // Where the lines of the TD that does not jump run along the step line
    // (so that it says little of where along the line the pair lies), pairs
    // next to the edge of the gap: the point that has them lies within a
    // hair of the line.
    struct Along {
        const char* code;
        std::size_t station;
        double azimuth;
    };
    for (const Along& c :
         {Along{"7980WZ", 1, 359.5}, Along{"9940XY", 1, 167.5}, Along{"7930WX", 2, 295.5}}) {
        int on_line = 0;
        EXPECT_TRUE(check_line(c.code, c.station, c.azimuth, {0.001, 0.01, 0.99, 0.999}, on_line))
            << c.code;
        gap += on_line;
    }
    std::printf("[ measured ] %ld pairs in the gap of a step found on its line\n", gap);
}

// A position is served within loran reach of the master, with its TDs
// inside the chain's limits and inside what the pairs measure; each fault
// is named.
TEST(ServedPosition, RefusesEachKindOfPositionOutOfCoverage) {
    struct Case {
        const char* code;
        Position p;
        CoverageFault fault;
        const char* text;  // a part of the sentence
    };
    const Case cases[] = {
        {"7980WY", {29.30, 85.00}, CoverageFault::none, "within coverage"},
        {"9960YX", {40.30, 72.00}, CoverageFault::none, "within coverage"},
        // 29 42 N, 85 24 E: a Gulf longitude typed without its minus sign.
        {"7980WY", {29.42, -85.24}, CoverageFault::beyond_reach, "7135 nm from the master"},
        {"7980WY", {-33.52, -151.13}, CoverageFault::beyond_reach, "beyond loran reach (1200 nm)"},
        // Inland west of the W station, 1000 nm from the master: TD1 falls
        // below the coding delay.
        {"7980WY", {29.00, 104.00}, CoverageFault::td_limits, "TD1 lies below its limit"},
        // Off the extension of the 4990 X baseline: within the limits, but
        // past what the pair can turn back into a position.
        {"4990XY", {10.30, 165.30}, CoverageFault::out_of_range, "baseline extension"},
    };
    for (const Case& c : cases) {
        const Triplet t = test::triplet(c.code);
        const Coverage cov = t.coverage_at(c.p);
        EXPECT_EQ(cov.fault, c.fault) << c.code << " " << c.p.latitude_dms;
        EXPECT_EQ(cov.served(), c.fault == CoverageFault::none);
        EXPECT_NE(coverage_text(cov).find(c.text), std::string::npos) << coverage_text(cov);
        const TdPair tds = t.tds_at(c.p);
        EXPECT_EQ(cov.tds.td1, tds.td1);
        EXPECT_EQ(cov.tds.td2, tds.td2);
        // Whatever the position, a served one gives its TDs back exactly.
        if (cov.served()) {
            const ExactFix f = t.exact_position(tds, c.p);
            ASSERT_TRUE(f.converged());
            EXPECT_LT(metres_between(f.position, c.p.latitude_dms, c.p.longitude_dms), 0.05);
        }
    }
}

// Recorded answers (tests/engine/exact_positions.csv): TD pairs across every
// offered triplet's coverage (as computed and as read to a tenth), next to
// the baseline extensions beyond each secondary and behind the master, just
// inside what each pair measures and anywhere at all; with and without a
// reference, and both crossings of some. The answers were recorded from the
// search when it still took exact slopes at every step. Every search must end
// the same way, and every position it finds must have the recorded
// position's TDs within kExactTdTolerance.
struct RecordedFix {
    std::string code, kind;
    TdPair tds;
    std::optional<Position> reference;
    int status = 0, crossings = 0, within_reach = 0;
    Position position;
    double from_master_nm = 0;
};

std::vector<RecordedFix> recorded_fixes() {
    std::ifstream in(std::string(WQ_SOURCE_DIR) + "/tests/engine/exact_positions.csv");
    std::vector<RecordedFix> rows;
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, ',');) f.push_back(cell);
        if (f.size() < 9) continue;
        auto num = [](const std::string& s) { return std::strtod(s.c_str(), nullptr); };
        RecordedFix r;
        r.code = f[0];
        r.kind = f[1];
        r.tds = {num(f[2]), num(f[3])};
        if (!f[4].empty()) r.reference = Position{num(f[4]), num(f[5])};
        r.status = std::atoi(f[6].c_str());
        r.crossings = std::atoi(f[7].c_str());
        r.within_reach = std::atoi(f[8].c_str());
        if (f.size() >= 12) {
            r.position = {num(f[9]), num(f[10])};
            r.from_master_nm = num(f[11]);
        }
        rows.push_back(r);
    }
    return rows;
}

TEST(ExactPosition, FindsTheRecordedAnswers) {
    const std::vector<RecordedFix> rows = recorded_fixes();
    ASSERT_GT(rows.size(), 4000U);
    long compared = 0, differ = 0;
    double worst_us = 0;
    for (const RecordedFix& r : rows) {
        const Triplet t = test::triplet(r.code);
        ExactFix f;
        if (r.kind == "E") {
            f = t.exact_position(r.tds, r.reference);
        } else {
            std::array<ExactFix, 2> both{};
            const std::size_t k = r.kind == "C1" ? 1 : 0;
            ASSERT_GT(t.exact_crossings(r.tds, both), static_cast<int>(k)) << r.code;
            f = both[k];
        }
        const std::string what = r.code + " " + r.kind + " " + std::to_string(r.tds.td1) + " " +
                                 std::to_string(r.tds.td2);
        bool same = static_cast<int>(f.status) == r.status && f.crossings == r.crossings &&
                    f.crossings_within_reach == r.within_reach;
        if (same && f.converged()) {
            ++compared;
            const TdPair now = t.tds_at(f.position), then = t.tds_at(r.position);
            const double e = std::max(std::fabs(now.td1 - then.td1), std::fabs(now.td2 - then.td2));
            worst_us = std::max(worst_us, e);
            same = e <= kExactTdTolerance && tds_match(t, f.position, r.tds) &&
                   std::fabs(f.distance_from_master_nm - r.from_master_nm) < 1e-3;
        }
        if (!same && ++differ <= 10) {
            ADD_FAILURE() << what << ": " << exact_status_text(f.status) << " at "
                          << f.position.latitude_dms << ", " << f.position.longitude_dms
                          << " (crossings " << f.crossings << ", " << f.crossings_within_reach
                          << "), recorded status " << r.status << " at " << r.position.latitude_dms
                          << ", " << r.position.longitude_dms;
        }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(compared, 3000);
    std::printf("[ measured ] %ld recorded positions found again; TDs at most %.2g us apart\n",
                compared, worst_us);
}

// The unrounded DMS form carries its seconds to a millionth and reads back
// as the degrees it was made from.
TEST(ExactPosition, FineDmsFormKeepsFractionsOfASecond) {
    struct Case {
        double degrees, dms;
    };
    const Case cases[] = {
        {30.5, 30.30},
        {-85.75, -85.45},
        {29.9999999999, 30.0},  // under half a millionth of a second carries
        {12.0 + 34.0 / 60 + 56.789012 / 3600, 12.3456789012},
        {-0.0001 / 3600, -0.00000001},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(degrees_to_fine_dms(c.degrees), c.dms, 1e-12) << c.degrees;
        EXPECT_NEAR(dms_to_degrees(degrees_to_fine_dms(c.degrees)), c.degrees, 1e-6 / 3600)
            << c.degrees;
    }
}

}  // namespace
}  // namespace wq
