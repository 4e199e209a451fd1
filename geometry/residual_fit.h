#pragma once
// A spatial fit of the TD residuals of known spots: for each of the two TDs
// a mean plus a random field whose covariance falls with distance
// (ordinary kriging, i.e. a Gaussian process with an unknown constant
// mean). Both fields share one length (the land paths of both pairs change
// over the same coasts); each has its own spread (how far the residual
// strays from its mean) and its own nugget (what two readings at one place
// differ by: the reading resolution, the receiver), never below the
// resolution. The covariance is the compactly supported Wendland function
// (1 - d/L)^4 (4 d/L + 1) of the distance d for d < L: as smooth as a
// Matern 3/2 near zero, no exponential to take per spot, and nothing from
// spots beyond the length L.
//
// The length, spreads and nuggets are those of greatest restricted
// likelihood (REML: the likelihood of the residuals less their estimated
// mean, which does not shrink the spread of a few spots as plain maximum
// likelihood does), searched within bounds wide enough for any coast.
// Distances are taken in a plane about the spots' middle, kilometres
// north and east, which keeps the prediction of a row to a few arithmetic
// operations per spot.
#include <Eigen/Dense>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wq::interchange {

// A place in the fit's plane, kilometres east and north of its origin.
struct PlanePoint {
    double x = 0, y = 0;
};

// The plane of a set of spots: an equidistant cylinder about their middle.
class SpotPlane {
  public:
    SpotPlane() = default;
    // About the middle of the given places (decimal degrees, east positive).
    SpotPlane(const std::vector<double>& latitudes, const std::vector<double>& longitudes);
    PlanePoint at(double latitude, double east_longitude) const;

  private:
    double latitude0_ = 0, longitude0_ = 0, east_scale_ = 1;
};

// The smallest nugget, a standard deviation in microseconds: receivers
// show TDs to a tenth of a microsecond.
constexpr double kReadingResolution = 0.1;

struct FitParameters {
    double length_km = 0;            // the support of the covariance
    std::array<double, 2> mean{};    // per TD, microseconds (the estimated constant)
    std::array<double, 2> spread{};  // standard deviation of the field, microseconds
    std::array<double, 2> nugget{};  // standard deviation of a reading, microseconds
    // The mean is known to be zero (the signal model's own assumption)
    // rather than estimated from the spots: simple kriging, whose variance
    // never exceeds the field's own.
    bool mean_known = false;
};

// What a fit says of the residuals at one place, per TD: the residual
// expected there and the variance of the residual a reading there has
// (the field's predictive variance plus the nugget), microseconds squared.
struct ResidualPrediction {
    std::array<double, 2> residual{};
    std::array<double, 2> variance{};
    double nearest_km = 0;  // to the nearest spot
};

// The most spots the parameters are fitted to; of more, an even share.
constexpr std::size_t kFitSpots = 200;

class ResidualField;

// The factors of the correlations among the four nearest spots of places
// met lately, kept by which four spots they are (in order of nearness):
// neighbouring rows of a conversion mostly share their nearest spots, and
// what the variance takes from those spots alone need not be worked out
// again. One for each caller (a conversion), so that a field asked from
// several places at once is never written to; it serves one field at a
// time and starts empty when handed another.
class NearFactors {
  public:
    NearFactors() = default;

  private:
    friend class ResidualField;
    struct Entry {
        std::array<std::uint32_t, 4> key{};
        bool general = false;                              // not positive definite: the general way
        std::array<std::array<Eigen::Array2d, 4>, 4> l{};  // the lower factor, a TD to a lane
        std::array<Eigen::Array2d, 4> w{};                 // the ones vector solved by it
        Eigen::Array2d ones{};                             // w's squared norm
    };
    // Slots of a table of open addressing (powers of two), at most half
    // of them taken: some thousands of sets of four are met over waters
    // a hundred spots cover.
    static constexpr std::size_t kFirstSlots = 1024, kMostSlots = 65536;
    const ResidualField* field_ = nullptr;
    std::vector<std::uint32_t> slots_;  // an entry's place plus one, or 0
    std::vector<Entry> entries_;
};

class ResidualField {
  public:
    // The parameters of greatest restricted likelihood for the residuals
    // (two per spot) at `points`; at least two points.
    static FitParameters fit(const std::vector<PlanePoint>& points,
                             const std::vector<std::array<double, 2>>& residuals);

    // The field of `params` conditioned on the spots; at least one.
    ResidualField(const std::vector<PlanePoint>& points,
                  const std::vector<std::array<double, 2>>& residuals, const FitParameters& params);

    const FitParameters& parameters() const { return params_; }

    // Cells over the spots that find the nearest spots of a place among a
    // few of them: worth their building (some milliseconds for a thousand
    // spots) where many places are asked, as the rows of a conversion; the
    // figures are the same without them.
    void index_nearest();

    // The residuals expected at `p`. The mean uses every spot; the variance
    // is the one given the spots nearest `p` alone (at most
    // kVarianceSpots of them), which is never smaller than the variance
    // given all of them and differs from it by little: a reading's own
    // nugget dominates once a few spots are near.
    // With `factors`, the factors of the nearest spots met before are
    // taken from there: the same figures to the last bit.
    ResidualPrediction predict(const PlanePoint& p, NearFactors* factors = nullptr) const;
    // The same without the processor's wider instructions, which predict
    // takes where it has them: the same figures to the last bit.
    ResidualPrediction predict_portable(const PlanePoint& p, NearFactors* factors = nullptr) const;

  private:
    ResidualPrediction predict_with(const PlanePoint& p, bool wide, NearFactors* factors) const;
    static constexpr std::size_t kVarianceSpots = 4;
    static constexpr Eigen::Index kLanes = 8;  // spots taken at a time
    // Of at most this many spots the correlations between them are kept
    // (8 bytes for each pair), else worked out as they are wanted.
    static constexpr std::size_t kPairTableSpots = 512;
    // The factors of the nearest spots `near` (in order) kept in
    // `factors`, worked out where they are not there yet.
    NearFactors::Entry& factor_entry(NearFactors& factors,
                                     const std::array<std::size_t, 4>& near) const;
    // The correlation of spots a and b.
    double spot_correlation(std::size_t a, std::size_t b) const;
    std::size_t spots_ = 0;
    FitParameters params_;
    Eigen::ArrayXd x_, y_;                  // the spots
    std::array<Eigen::ArrayXd, 2> weight_;  // per TD: the spread squared times the solve
    Eigen::MatrixXd pairs_;                 // the spots' correlations, or empty
    // Cells over the spots and the waters about them, each with the spots
    // that can be among the nearest of a place in it (in order), so that
    // those are found among a few; places beyond the cells look at all.
    struct NearGrid {
        double x0 = 0, y0 = 0, cell = 1;  // the first cell's corner, the side (km)
        long cols = 0, rows = 0;
        std::vector<std::uint32_t> first;  // per cell, where its spots begin in `spots`
        std::vector<std::uint32_t> spots;
        // The spots of the cell holding p, or false beyond the cells.
        bool of(const PlanePoint& p, const std::uint32_t*& begin, const std::uint32_t*& end) const;
    };
    NearGrid grid_;  // empty until index_nearest()
};

// The widest distance between any two of `points` (km; 0 for fewer than two).
double widest_distance_km(const std::vector<PlanePoint>& points);

// The correlation of two places `d` km apart for a length `length_km`.
double wendland_correlation(double d, double length_km);

}  // namespace wq::interchange
