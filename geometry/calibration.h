#pragma once
// Calibration of TD conversions on known spots.
//
// A receiver's TDs differ from the engine's by the land-path delay of the
// signal and by the receiver itself; the difference changes slowly along a
// coast. A known spot is a place whose true position and whose TDs as read
// there are both known. Its residual per pair is the observed TD minus the
// engine's TD at the true position.
//
// With enough spots (kFewestSpotsToFit) the residuals are fitted as a
// spatial field (geometry/residual_fit.h) once, and a pair read elsewhere
// is corrected by the residuals the field expects where it was read, with
// the variance of that expectation. Before the fit each spot is checked
// against what the other spots give at its place; one that misfits by
// more than max(1 us, 4 standard deviations of that prediction) - a
// receiver that tracked the wrong cycle, a TD mistyped or copied from the
// next row - is left out, unless all spots are to be kept. With fewer
// spots the residuals are weighted by the inverse square of the distance
// from the uncorrected fix (with a floor, so a spot on top of the point
// does not take all the weight). Or one median residual per pair
// everywhere.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geodesy.h"
#include "geometry/datum.h"
#include "geometry/residual_fit.h"
#include "geometry/triplet_fix.h"

namespace wq::interchange {

// Below this distance a spot weighs as if it were this far off (metres).
constexpr double kWeightFloorMetres = 100.0;
// The fewest spots a field is fitted to: the fit takes a mean, a length, a
// spread and a nugget per TD, which fewer spots do not tell apart. Below
// it the weighting by distance.
constexpr std::size_t kFewestSpotsToFit = 5;
// A spot misfits when its residual differs from what the others give
// there by more than the larger of these: a number of standard deviations
// of that prediction, and a floor in microseconds.
constexpr double kMisfitDeviations = 4.0;
constexpr double kLeastMisfit = 1.0;
// Spots nearer each other than this (km) are one place read twice: each is
// checked against the spots beyond it only, so that two copies of one bad
// reading do not vouch for each other.
constexpr double kSamePlaceKm = 1.0;
// The most spots a file may give: the fit takes some seconds for them, and
// each row converted a few microseconds.
constexpr std::size_t kMostSpots = 2000;
// A spot is checked against this many of the nearest others.
constexpr std::size_t kCheckSpots = 30;
// A TD read without calibration strays from the engine's by about this
// (standard deviation, microseconds): the land-path delays the signal
// model leaves out. The published readings of two chains, reef and wreck
// reports beside DGPS positions, give 0.8 us (TD1) and 1.0 us (TD2) over
// 17 trusted spots; taken as 1 us for both.
constexpr double kModelError = 1.0;
// The length (km) of the field the uncertainty assumes where too few spots
// are given to fit one: the land-path delay's usual scale along a coast.
constexpr double kAssumedLengthKm = 100.0;

struct KnownSpot {
    int line = 0;                         // line of the spots file
    std::string name;                     // from a name column, or ""
    double td1 = 0, td2 = 0;              // as read at the spot, microseconds
    double latitude = 0, longitude = 0;   // decimal degrees, east positive
    GeoPoint point;                       // the same for distances
    double residual1 = 0, residual2 = 0;  // observed minus the engine's, microseconds
};

// A spot whose residual the others do not bear out: the misfit per TD (its
// residual less what the others give there, microseconds) and whether it
// lies beyond what the others allow.
struct MisfitSpot {
    std::size_t spot = 0;  // index in spots()
    std::array<double, 2> misfit{};
    std::array<bool, 2> beyond{};
    bool left_out = false;  // false when all spots are kept
};

// Whether a misfit is a whole number of 10-microsecond cycles, to half a
// microsecond: a receiver that tracked the wrong cycle of the pulse.
bool one_cycle_misfit(double misfit);

// What a calibration says at one place: the residuals to take off and the
// variance of each (microseconds squared).
struct SpotCorrection {
    double c1 = 0, c2 = 0;
    double v1 = 0, v2 = 0;
};

class Calibration {
  public:
    enum class Mode {
        fitted,    // the spatial fit
        weighted,  // too few spots: weighted by distance
        constant,  // one median correction everywhere
    };
    struct Options {
        bool constant = false;  // one median correction everywhere
        bool keep_all = false;  // no spot left out, however it misfits
    };

    // Reads the spots (CSV with td1, td2, latitude, longitude; optional
    // name and triplet) for `fix`'s triplet, works out their residuals,
    // finds the spots that misfit and fits the field to the rest. Spots of
    // another triplet are refused, one line each in `refused`. False, with
    // `error`, for a file without the columns, a spot with a bad number or
    // position, or no spot left. The spots' positions are of `datum`
    // (nullptr: WGS 84) and are kept moved to WGS 84; a spot outside the
    // datum's area of use is refused as a bad position is.
    bool load(std::string_view csv, const TripletFix& fix, const Options& options,
              std::vector<std::string>& refused, std::string& error, const Datum* datum = nullptr);

    Mode mode() const { return mode_; }
    bool constant() const { return mode_ == Mode::constant; }

    const std::vector<KnownSpot>& spots() const { return spots_; }
    // The spots that misfit, in the order they were found.
    const std::vector<MisfitSpot>& misfits() const { return misfits_; }
    // How many spots the corrections come from.
    std::size_t spots_used() const { return used_.size(); }
    // The fit's parameters (mode fitted).
    const FitParameters& parameters() const { return field_->parameters(); }
    double median_residual1() const { return median1_; }
    double median_residual2() const { return median2_; }

    // The residuals to take off a pair read at (latitude, east longitude),
    // decimal degrees, and their variances. With `factors` (one for each
    // run of conversions) the work shared by neighbouring places is kept
    // there: the same figures.
    SpotCorrection correction_at(double latitude, double east_longitude,
                                 NearFactors* factors = nullptr) const;
    // The same at a position in the DMS form.
    SpotCorrection correction_at(const DmsPosition& fix) const;

  private:
    void find_misfits(const Options& options);
    void fit_used();

    std::vector<KnownSpot> spots_;
    std::vector<MisfitSpot> misfits_;
    std::vector<std::size_t> used_;  // indices in spots_ of the spots the corrections use
    SpotPlane plane_;
    std::vector<PlanePoint> points_;  // of every spot
    std::optional<ResidualField> field_;
    double median1_ = 0, median2_ = 0;
    std::array<double, 2> constant_variance_{};
    // On the fitted variances: the spread is estimated from the spots
    // (estimated_spread_factor); 1 where it is assumed.
    double spread_factor_ = 1.0;
    // The widest distance between the spots used (km, mode fitted): beyond
    // it the fit tells nothing of how the field changes.
    double widest_km_ = 0;
    Mode mode_ = Mode::weighted;
};

}  // namespace wq::interchange
