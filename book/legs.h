#pragma once
// Where a page of the book lies, and the leg from one point to the next:
// the measure the float plan prints and the tool's routes write, one rule
// for both.
#include <optional>
#include <string>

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

// One leg between two positions.
struct Leg {
    double true_heading = 0;      // degrees from true north, 0 <= heading < 360
    double magnetic_heading = 0;  // the true heading plus the triplet's correction, 0 <= h < 360
    double distance_nm = 0;       // rounded half up to hundredths
};

// The leg from `from` to `to` (DMS form, west positive) on `triplet`, whose
// magnetic correction is the book's. The same point twice is a leg of 0 nm
// with a true heading of 0 and the correction alone as magnetic heading.
Leg measure_leg(const Triplet& triplet, Position from, Position to);

// `degrees` brought into 0 <= a < 360 (a value a hair below 0 is 0, never
// 360); a value that is not finite is left as it is.
double within_circle(double degrees);

// A heading as a compass reads it, with `decimals` decimals: within the
// circle, and one that rounds up to 360 reads 0 ("0.0", never "360.0").
// "*" for a value that is not finite.
std::string heading_text(double degrees, int decimals);

}  // namespace wq
