#pragma once
// How far a fix may lie from the true position: the TDs' errors carried
// through the lines' geometry at the fix.
#include "geometry/triplet_fix.h"

namespace wq::interchange {

// The radius (metres) of the circle about a fix that holds the true
// position with 90 % probability, for independent normal errors of the two
// TDs with variances v1 and v2 (microseconds squared) and the TD slopes
// there. Infinite where the lines run parallel.
double radius90_metres(const TdSlopes& slopes, double v1, double v2);

}  // namespace wq::interchange
