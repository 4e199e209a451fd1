#pragma once
// The crossing reference of a book: the position by which a TD pair's two
// crossings are told apart, the median latitude and the median longitude of
// the pages that have a position (the lower median for an even number, so
// that it is one of the values and a valid DMS number). Kept as pages are
// added, without reading the book again.
#include <optional>
#include <span>
#include <vector>

#include "book/records.h"
#include "engine/triplet.h"

namespace wq {

class CrossingReference {
  public:
    // The reference of `pages`, whatever it was before.
    void set(std::span<const WaypointRecord> pages);
    // A page has been added: its position, when it has one, joins the
    // reference.
    void add(const WaypointRecord& page);
    // The reference (DMS form); none when no page has a position.
    std::optional<Position> position() const;

  private:
    // The pages' latitudes and longitudes, each list kept sorted.
    std::vector<double> latitudes_, longitudes_;
};

}  // namespace wq
