/*
 * Finds where a page lies and measures the leg between two points, leaving the loran and distance
 * work to the triplet. measure_leg and heading_text both bring headings into the circle through
 * within_circle, the one before storing them and the other before rounding.
 */
#include "book/legs.h"

#include <cmath>
#include <cstdint>

#include "util/number.h"

namespace wq {

bool page_position(const Triplet& triplet, std::optional<Position> reference,
                   const WaypointRecord& w, double& latitude, double& longitude) {
    if (page_has_position(w)) {
        latitude = w.latitude_dms;
        longitude = w.longitude_dms;
        return true;
    }
    if (!std::isfinite(w.td1) || !std::isfinite(w.td2)) return false;
    const std::optional<Position> p = triplet.position({w.td1, w.td2}, reference);
    if (!p) return false;
    latitude = p->latitude_dms;
    longitude = p->longitude_dms;
    return true;
}

double within_circle(double degrees) {
    if (!std::isfinite(degrees)) return degrees;
    // fmod keeps the sign of its first argument: -30 stays -30 and becomes 330 below, while 725
    // gives 5.
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    // -1e-17 + 360 rounds to 360 itself.
    return a >= 360.0 ? 0.0 : a;
}

std::string heading_text(double degrees, int decimals) {
    if (!std::isfinite(degrees)) return "*";
    // Rounding can carry past the circle: 359.97 at one decimal gives "360.0", caught below by
    // comparing texts. Adding 0.0 turns a negative zero into a plain one.
    const std::string text =
        fixed_text(within_circle(degrees) + 0.0, decimals, Rounding::nearest_even);
    return text == fixed_text(360.0, decimals, Rounding::nearest_even)
               ? fixed_text(0.0, decimals, Rounding::nearest_even)
               : text;
}

Leg measure_leg(const Triplet& triplet, Position from, Position to) {
    // The engine's heading carries the correction, not brought into 0..360.
    const HeadingDistance hd = triplet.heading_distance(from, to);
    Leg leg;
    leg.magnetic_heading = within_circle(hd.heading);
    leg.true_heading = within_circle(hd.heading - triplet.magnetic_correction());
    leg.distance_nm = hd.distance_nm;
    return leg;
}

}  // namespace wq
