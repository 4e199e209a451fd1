#pragma once
// How far a fix may lie from the true position: the TDs' errors carried
// through the lines' geometry at the fix.
#include <cstddef>

#include "geometry/triplet_fix.h"

namespace wq::interchange {

// The radius (metres) of the circle about a fix that holds the true
// position with 90 % probability, for independent normal errors of the two
// TDs with variances v1 and v2 (microseconds squared) and the TD slopes
// there. Infinite where the lines run parallel.
double radius90_metres(const TdSlopes& slopes, double v1, double v2);

// The factor on the variances of a fit whose spread was estimated from
// `spots` spots, a mean among them, so that their 90 % radius holds 90 %:
// a normal error standardized by a spread estimated with n = spots - 1
// degrees of freedom has a square of twice an F(2, n) variable rather than
// a chi-square of 2 degrees, whose tail is longer the fewer the spots
// (1.20 for 14 spots, 1.01 for 200). At least two spots.
double estimated_spread_factor(std::size_t spots);

}  // namespace wq::interchange
