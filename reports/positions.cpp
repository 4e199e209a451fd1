/*
 * Finds the position of a book page for distance measuring: a usable stored position wins, and the
 * TDs are converted through the triplet only without one.
 */
#include "reports/positions.h"

#include <cmath>
#include <cstdint>

namespace wq {

bool page_position(const Triplet& triplet, std::optional<Position> reference,
                   const WaypointRecord& w, double& latitude, double& longitude) {
    if (page_has_position(w)) {
        latitude = w.latitude_dms;
        longitude = w.longitude_dms;
        return true;
    }
    // TDs that are not finite numbers never reach the triplet.
    if (!std::isfinite(w.td1) || !std::isfinite(w.td2)) return false;
    const std::optional<Position> p = triplet.position({w.td1, w.td2}, reference);
    if (!p) return false;
    latitude = p->latitude_dms;
    longitude = p->longitude_dms;
    return true;
}

}  // namespace wq
