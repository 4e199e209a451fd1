#pragma once
// Calibration of TD conversions on known spots.
//
// A receiver's TDs differ from the engine's by the land-path delay of the
// signal and by the receiver itself; the difference changes slowly along a
// coast. A known spot is a place whose true position and whose TDs as read
// there are both known. Its residual per pair is the observed TD minus the
// engine's TD at the true position. A pair read elsewhere is corrected by
// the residuals of the spots, each weighted by the inverse square of its
// distance from the uncorrected fix (with a floor, so a spot on top of the
// point does not take all the weight), or by one median residual per pair
// everywhere.
#include <string>
#include <string_view>
#include <vector>

#include "engine/geodesy.h"
#include "geometry/datum.h"
#include "geometry/triplet_fix.h"

namespace wq::interchange {

// Below this distance a spot weighs as if it were this far off (metres).
constexpr double kWeightFloorMetres = 100.0;

struct KnownSpot {
    int line = 0;                         // line of the spots file
    double td1 = 0, td2 = 0;              // as read at the spot, microseconds
    double latitude = 0, longitude = 0;   // decimal degrees, east positive
    GeoPoint point;                       // the same for distances
    double residual1 = 0, residual2 = 0;  // observed minus the engine's, microseconds
};

class Calibration {
  public:
    // Reads the spots (CSV with td1, td2, latitude, longitude; optional
    // triplet) for `fix`'s triplet and works out their residuals. Spots of
    // another triplet are refused, one line each in `refused`. False, with
    // `error`, for a file without the columns, a spot with a bad number or
    // position, or no spot left. The spots' positions are of `datum`
    // (nullptr: WGS 84) and are kept moved to WGS 84; a spot outside the
    // datum's area of use is refused as a bad position is.
    bool load(std::string_view csv, const TripletFix& fix, std::vector<std::string>& refused,
              std::string& error, const Datum* datum = nullptr);

    // One median correction everywhere instead of the weighting.
    void set_constant(bool constant) { constant_ = constant; }
    bool constant() const { return constant_; }

    const std::vector<KnownSpot>& spots() const { return spots_; }
    double median_residual1() const { return median1_; }
    double median_residual2() const { return median2_; }

    // The residuals to take off a pair whose uncorrected fix is `fix`.
    void correction_at(const DmsPosition& fix, double& c1, double& c2) const;

  private:
    std::vector<KnownSpot> spots_;
    double median1_ = 0, median2_ = 0;
    bool constant_ = false;
};

}  // namespace wq::interchange
