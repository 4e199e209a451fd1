/*
 * Keeps the latitudes and longitudes of a book's positioned pages in two lists, so that each
 * median is read off by index. set rebuilds both, and add inserts one page's values at their
 * sorted places. The lists are sorted apart, so one index need not mean one page.
 */
#include "book/crossing_reference.h"

#include <algorithm>

namespace wq {

void CrossingReference::set(std::span<const WaypointRecord> pages) {
    latitudes_.clear();
    longitudes_.clear();
    for (const WaypointRecord& w : pages) {
        if (!page_has_position(w)) continue;
        latitudes_.push_back(w.latitude_dms);
        longitudes_.push_back(w.longitude_dms);
    }
    std::sort(latitudes_.begin(), latitudes_.end());
    std::sort(longitudes_.begin(), longitudes_.end());
}

void CrossingReference::add(const WaypointRecord& page) {
    if (!page_has_position(page)) return;
    latitudes_.insert(std::upper_bound(latitudes_.begin(), latitudes_.end(), page.latitude_dms),
                      page.latitude_dms);
    longitudes_.insert(std::upper_bound(longitudes_.begin(), longitudes_.end(), page.longitude_dms),
                       page.longitude_dms);
}

std::optional<Position> CrossingReference::position() const {
    if (latitudes_.empty()) return std::nullopt;
    // Of 4 values this takes index 1, of 5 index 2.
    const std::size_t lower = (latitudes_.size() - 1) / 2;
    return Position{latitudes_[lower], longitudes_[lower]};
}

}  // namespace wq
