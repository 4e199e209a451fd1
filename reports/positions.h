#pragma once
// Where a page of the book lies, for the reports that measure to it.
#include <optional>

#include "book/records.h"
#include "engine/triplet.h"

namespace wq {

// A page's own DMS position when it has a usable one (latitude not 0, both
// numbers finite and within +-90 and +-180), else the position its TDs give
// on the book's triplet `triplet`, the crossing nearer `reference`. False
// when it has neither: no distance can be measured to it, and latitude and
// longitude are left as they were.
bool page_position(const Triplet& triplet, std::optional<Position> reference,
                   const WaypointRecord& w, double& latitude, double& longitude);

}  // namespace wq
