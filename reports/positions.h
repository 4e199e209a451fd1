#pragma once
// Where a page of the book lies, for the reports that measure to it.
#include "book/records.h"

namespace wq {

// A page's own DMS position when it has a usable one (latitude not 0, both
// numbers finite and within +-90 and +-180), else the position its TDs give
// on the book's triplet. False when it has neither: no distance can be
// measured to it, and latitude and longitude are left as they were.
bool page_position(const WaypointRecord& w, double& latitude, double& longitude);

}  // namespace wq
