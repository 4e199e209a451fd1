#include "geometry/fix_uncertainty.h"

#include <array>
#include <cmath>
#include <limits>

namespace wq::interchange {

namespace {

constexpr double kProbability = 0.9;
constexpr int kRatioPoints = 65;  // ratios of the axes' variances, 0 to 1
constexpr int kAngles = 256;

// The probability that a normal error of variances 1 and `ratio` along
// its axes lies within `r`: in polar coordinates of the standardized
// error the radial part integrates in closed form, leaving a smooth
// periodic integral over the angle, which the trapezoidal rule takes to
// machine precision with a few hundred points.
double within(double r, double ratio) {
    double sum = 0;
    for (int i = 0; i < kAngles; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * (i + 0.5) / kAngles;
        const double c = std::cos(a), s = std::sin(a);
        const double q = c * c + ratio * s * s;
        sum += q > 0 ? std::exp(-r * r / (2.0 * q)) : 0.0;
    }
    return 1.0 - sum / kAngles;
}

// The 90 % radius for a major variance of 1, by the ratio of the minor
// variance to it: from 1.645 (a line) to 2.146 (a circle).
const std::array<double, kRatioPoints>& radius_table() {
    static const std::array<double, kRatioPoints> table = [] {
        std::array<double, kRatioPoints> t{};
        for (int i = 0; i < kRatioPoints; ++i) {
            const double ratio = static_cast<double>(i) / (kRatioPoints - 1);
            double lo = 1.0, hi = 3.0;
            for (int j = 0; j < 60; ++j) {
                const double mid = 0.5 * (lo + hi);
                (within(mid, ratio) < kProbability ? lo : hi) = mid;
            }
            t[static_cast<std::size_t>(i)] = 0.5 * (lo + hi);
        }
        return t;
    }();
    return table;
}

}  // namespace

double radius90_metres(const TdSlopes& s, double v1, double v2) {
    const double det = s.north1 * s.east2 - s.east1 * s.north2;
    if (!std::isfinite(det) || det == 0.0) return std::numeric_limits<double>::infinity();
    // A TD error moves the fix along the column of the inverse slopes.
    const double inv = 1.0 / det;
    const double a1n = s.east2 * inv, a1e = -s.north2 * inv;
    const double a2n = -s.east1 * inv, a2e = s.north1 * inv;
    const double nn = v1 * a1n * a1n + v2 * a2n * a2n;
    const double ee = v1 * a1e * a1e + v2 * a2e * a2e;
    const double ne = v1 * a1n * a1e + v2 * a2n * a2e;
    const double mid = 0.5 * (nn + ee), dd = 0.5 * (nn - ee);
    const double half = std::sqrt(dd * dd + ne * ne);
    const double major = mid + half, minor = std::max(0.0, mid - half);
    if (!(major > 0)) return 0.0;
    const std::array<double, kRatioPoints>& t = radius_table();
    const double at = minor / major * (kRatioPoints - 1);
    const auto i = std::min(static_cast<std::size_t>(at), std::size_t{kRatioPoints - 2});
    const double f = at - static_cast<double>(i);
    return std::sqrt(major) * (t[i] + f * (t[i + 1] - t[i]));
}

double estimated_spread_factor(std::size_t spots) {
    // F(2, n) has the distribution 1 - (1 + 2x/n)^(-n/2), whose quantile is
    // in closed form; chi-square(2)/2 has 1 - exp(-x), its limit.
    const double n = static_cast<double>(spots > 2 ? spots - 1 : 1);
    const double tail = 1.0 - kProbability;
    const double f = 0.5 * n * std::expm1(-2.0 / n * std::log(tail));
    return f / -std::log(tail);
}

}  // namespace wq::interchange
