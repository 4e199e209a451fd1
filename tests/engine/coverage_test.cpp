// Over the coverage of every pair order that book creation offers: the
// round trip position -> TDs -> position, and how often mode 2 lands on the
// real crossing with a reference 100 nm away and with none.
#include "tests/engine/coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "engine/triplet.h"

namespace wq {
namespace {

using test::Cell;
using test::distance_nm;

// Where 1 microsecond of TD error moves the fix by at most this much, the
// lines of position cross at a usable angle (a receiver reads to 0.1 us).
constexpr double kUsableSensitivity = 1.0;  // nm per microsecond

// The solver itself: one of the crossings it reports is the position the
// TDs were made from, within a few seconds of arc, wherever the geometry is
// usable. Nearest the stations (30-100 nm) the one-factor range difference
// of the spherical step is least exact; the bounds below carry a margin
// over what was measured there.
TEST(Coverage, RoundTripReturnsThePositionWhereTheLinesCrossWell) {
    std::vector<double> errors;
    double worst_arcsec = 0;
    std::string worst_at;
    for (const test::OfferedChain& chain : test::offered_chains()) {
        for (const std::string& pair : chain.pairs) {
            const std::string code = chain.gri + pair;
            const Triplet t = test::triplet(code);
            test::for_each_cell(t, chain, pair, [&](const Cell& c) {
                if (test::position_sensitivity(t, c) > kUsableSensitivity) return;
                std::array<Crossing, 2> x{};
                const int n = t.crossings(c.tds, x);
                ASSERT_GT(n, 0) << code << " at " << c.lat_dms << ", " << c.lon_dms;
                double best = 1e9;
                for (int i = 0; i < n; ++i)
                    best = std::min(best, distance_nm(x[i].latitude_dms, x[i].longitude_dms,
                                                      c.lat_dms, c.lon_dms));
                const double arcsec = best * 60.0;
                errors.push_back(arcsec);
                EXPECT_LT(arcsec, 20.0) << code << " at " << c.lat_dms << ", " << c.lon_dms;
                if (arcsec > worst_arcsec) {
                    worst_arcsec = arcsec;
                    worst_at = code + " at " + std::to_string(c.lat_dms) + ", " +
                               std::to_string(c.lon_dms);
                }
            });
        }
    }
    ASSERT_GT(errors.size(), 10000u);
    std::sort(errors.begin(), errors.end());
    const double p99 = errors[errors.size() * 99 / 100];
    const auto within6 = std::lower_bound(errors.begin(), errors.end(), 6.0) - errors.begin();
    const double share6 = 100.0 * static_cast<double>(within6) / static_cast<double>(errors.size());
    std::printf(
        "[ measured ] round trip over %zu usable cells: worst %.2f seconds of arc (%s), "
        "99th percentile %.2f, %.1f %% within 6 seconds\n",
        errors.size(), worst_arcsec, worst_at.c_str(), p99, share6);
    EXPECT_GE(share6, 98.0);
}

struct Share {
    long cells = 0, with_reference = 0, without = 0;
    double percent(long n) const {
        return cells ? 100.0 * static_cast<double>(n) / static_cast<double>(cells) : 0.0;
    }
};

// The share of cells where mode 2 returns the real crossing (the one at the
// position the TDs were made from), with a reference 100 nm away and with
// none.
TEST(Coverage, ModeTwoLandsOnTheRealCrossing) {
    Share all, usable;
    long standard_root = 0;
    for (const test::OfferedChain& chain : test::offered_chains()) {
        for (const std::string& pair : chain.pairs) {
            const Triplet t = test::triplet(chain.gri + pair);
            long k = 0;
            test::for_each_cell(t, chain, pair, [&](const Cell& c) {
                std::array<Crossing, 2> x{};
                const int n = t.crossings(c.tds, x);
                if (n == 0) return;  // counted as a miss below
                for (int i = 0; i < n; ++i) {
                    // Every crossing, however far, is a position of the usual ranges.
                    const Crossing& one = x[static_cast<std::size_t>(i)];
                    EXPECT_LE(std::fabs(dms_to_degrees(one.latitude_dms)), 90.0);
                    EXPECT_LE(std::fabs(dms_to_degrees(one.longitude_dms)), 180.0)
                        << chain.gri << pair << " " << c.tds.td1 << " " << c.tds.td2;
                }
                double err[2] = {1e9, 1e9};
                for (int i = 0; i < n; ++i)
                    err[i] =
                        distance_nm(x[i].latitude_dms, x[i].longitude_dms, c.lat_dms, c.lon_dms);
                const double real = std::min(err[0], err[1]);
                const auto lands = [&](const std::optional<Position>& f) {
                    return f && distance_nm(f->latitude_dms, f->longitude_dms, c.lat_dms,
                                            c.lon_dms) <= real + 1e-6;
                };
                const bool none_ok = lands(t.position(c.tds));
                // The reference lies 100 nm off in a direction that turns from cell to cell.
                double rlat = 0, rlon = 0;
                test::offset_point(c.lat_dms, c.lon_dms,
                                   std::fmod(static_cast<double>(k++) * 137.5, 360.0), 100.0, rlat,
                                   rlon);
                const bool ref_ok = lands(t.position(c.tds, Position{rlat, rlon}));
                if (err[0] <= real) ++standard_root;
                for (Share* s : {&all, &usable}) {
                    if (s == &usable && test::position_sensitivity(t, c) > kUsableSensitivity)
                        continue;
                    ++s->cells;
                    s->with_reference += ref_ok ? 1 : 0;
                    s->without += none_ok ? 1 : 0;
                }
            });
        }
    }
    std::printf(
        "[ measured ] %ld coverage cells: standard root alone %.1f %%, mode 2 with no "
        "reference %.1f %%, with a reference 100 nm away %.1f %%\n",
        all.cells, all.percent(standard_root), all.percent(all.without),
        all.percent(all.with_reference));
    std::printf(
        "[ measured ] %ld usable cells: no reference %.1f %%, reference 100 nm away "
        "%.1f %%\n",
        usable.cells, usable.percent(usable.without), usable.percent(usable.with_reference));
    EXPECT_GT(all.percent(all.without), all.percent(standard_root));
    EXPECT_GE(all.percent(all.with_reference), 90.0);
}

}  // namespace
}  // namespace wq
