#include "geometry/calibration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "formats/coords.h"
#include "formats/csv.h"
#include "formats/csv_columns.h"
#include "formats/position_text.h"
#include "geometry/fix_uncertainty.h"
#include "util/ascii.h"
#include "util/median.h"

namespace wq::interchange {

namespace {

// The spot of a line's TD1, TD2, latitude and longitude (`numbers`, their
// decimal commas points), its position moved to WGS 84 from `datum` and
// its residuals on `fix`. False with `error` (to follow the spot's place).
bool read_spot(const std::array<std::string_view, 4>& numbers, const TripletFix& fix,
               const Datum* datum, KnownSpot& s, std::string& error) {
    if (!parse_decimal(numbers[0], s.td1) || !parse_decimal(numbers[1], s.td2)) {
        error = ": a TD is missing or malformed";
        return false;
    }
    std::string why;
    if (!parse_coordinate(numbers[2], Axis::latitude, s.latitude, why) ||
        !parse_coordinate(numbers[3], Axis::longitude, s.longitude, why) ||
        (datum != nullptr && !datum->to_wgs84(s.latitude, s.longitude, why))) {
        error = ": " + why;
        return false;
    }
    const DmsPosition p{latitude_dms_of(s.latitude), longitude_dms_of(s.longitude)};
    s.point = geo_point(p.latitude_dms, p.longitude_dms);
    double e1 = 0, e2 = 0;
    fix.tds_at(p, e1, e2);
    s.residual1 = s.td1 - e1;
    s.residual2 = s.td2 - e2;
    return true;
}

// The error of the median `m` of the residuals `r` standing for every
// place: the spread of the spots about it (the median deviation, which a
// spot read a cycle off does not swell), or the model's own with a single
// spot.
double constant_variance(const std::vector<double>& r, double m) {
    std::vector<double> dev;
    dev.reserve(r.size());
    for (double v : r) dev.push_back(std::fabs(v - m));
    const double n = static_cast<double>(r.size());
    const double spread = 1.4826 * median(dev, EvenMedian::mean);
    const double spread2 = r.size() > 1 ? spread * spread : kModelError * kModelError;
    return spread2 * (1.0 + 1.0 / n) + kReadingResolution * kReadingResolution;
}

// The columns of a spots file by its header's names; false with `error`
// when they are not td1, td2, latitude and longitude at least.
bool spot_columns(const std::vector<std::string>& header, ColumnMap& columns, std::string& error) {
    static constexpr Field kSpotFields[] = {Field::td1,       Field::td2,     Field::latitude,
                                            Field::longitude, Field::triplet, Field::name};
    ColumnChoice by_names;
    by_names.choosable = false;
    if (!match_columns(header, by_names, kSpotFields, columns, error)) {
        error = "the spots file: " + error;
        return false;
    }
    if (columns[Field::td1] < 0 || columns[Field::td2] < 0 || columns[Field::latitude] < 0 ||
        columns[Field::longitude] < 0) {
        error = "the spots file needs the columns td1, td2, latitude and longitude (it has " +
                header_names_text(header) + ")";
        return false;
    }
    return true;
}

// The refusal of a spot of another triplet than the fix's.
std::string other_triplet_refusal(const std::string& where, const std::string& triplet,
                                  const std::string& code) {
    std::string refusal = where;
    refusal.append(" is for triplet ").append(triplet).append(", not ");
    refusal.append(code).append(": refused");
    return refusal;
}

// The least variance of a fitted row's residual (microseconds squared)
// `beyond_km` farther from the nearest spot than the spots lie from each
// other: that of the model's own error field (kModelError over
// kAssumedLengthKm) that far from a place where it is known, plus the
// reading's own resolution (so that next to the spots, where the fit's
// variance is never below its nugget, it asks nothing more). Spots
// tell how the field changes over the distances between them and no
// farther: a bay's spots that agree to a tenth say nothing of the waters
// 50 km out, where the land paths are others, and the fit of them alone
// would hold the row there as well known as in the bay.
double variance_beyond_spots(double beyond_km) {
    constexpr double s2 = kModelError * kModelError;
    constexpr double n2 = kReadingResolution * kReadingResolution;
    const double rho =
        std::isfinite(beyond_km) ? wendland_correlation(beyond_km, kAssumedLengthKm) : 0.0;
    return s2 * (1.0 - rho * rho) + n2;
}

}  // namespace

bool Calibration::load(std::string_view csv, const TripletFix& fix, const Options& options,
                       std::vector<std::string>& refused, std::string& error, const Datum* datum) {
    spots_.clear();
    // Read as convert reads its rows: the separator from the first line,
    // the columns by any of their names.
    misfits_.clear();
    used_.clear();
    field_.reset();
    spread_factor_ = 1.0;
    CsvReader reader(csv);
    reader.set_separator(separator_of_text(csv));
    const bool decimal_comma = reader.separator() != ',';
    std::vector<std::string_view> f;
    if (!reader.next(f)) {
        error = "the spots file is empty";
        return false;
    }
    const std::vector<std::string> header(f.begin(), f.end());
    ColumnMap columns;
    if (!spot_columns(header, columns, error)) return false;
    const int c_td1 = columns[Field::td1], c_td2 = columns[Field::td2];
    const int c_lat = columns[Field::latitude], c_lon = columns[Field::longitude];
    const int c_triplet = columns[Field::triplet], c_name = columns[Field::name];
    auto field = [&](int c) {
        return c >= 0 && static_cast<std::size_t>(c) < f.size() ? f[static_cast<std::size_t>(c)]
                                                                : std::string_view();
    };
    // A number or position field, its decimal comma a point.
    std::array<std::string, 4> scratch;
    auto number = [&](int c, std::size_t k) {
        return decimal_point_field(trim(field(c)), decimal_comma, scratch[k]);
    };
    while (reader.next(f)) {
        const std::string where = "spot on line " + std::to_string(reader.line());
        const std::string triplet = triplet_code_of(field(c_triplet));
        if (!triplet.empty() && triplet != fix.code()) {
            refused.push_back(other_triplet_refusal(where, triplet, fix.code()));
            continue;
        }
        if (spots_.size() == kMostSpots) {
            error = where + ": more than " + std::to_string(kMostSpots) +
                    " spots; a calibration takes at most that many";
            return false;
        }
        KnownSpot s;
        s.line = reader.line();
        s.name = std::string(trim(field(c_name)));
        const std::array<std::string_view, 4> numbers = {number(c_td1, 0), number(c_td2, 1),
                                                         number(c_lat, 2), number(c_lon, 3)};
        if (!read_spot(numbers, fix, datum, s, error)) {
            error.insert(0, where);
            return false;
        }
        spots_.push_back(s);
    }
    if (spots_.empty()) {
        error = "the spots file holds no spot of triplet " + fix.code();
        return false;
    }
    std::vector<double> r1, r2, lat, lon;
    for (const KnownSpot& s : spots_) {
        r1.push_back(s.residual1);
        r2.push_back(s.residual2);
        lat.push_back(s.latitude);
        lon.push_back(s.longitude);
    }
    median1_ = median(r1, EvenMedian::mean);
    median2_ = median(r2, EvenMedian::mean);
    plane_ = SpotPlane(lat, lon);
    points_.clear();
    for (const KnownSpot& s : spots_) points_.push_back(plane_.at(s.latitude, s.longitude));
    for (std::size_t i = 0; i < spots_.size(); ++i) used_.push_back(i);
    if (options.constant) {
        mode_ = Mode::constant;
        // The median stands for every place (constant_variance).
        constant_variance_[0] = constant_variance(r1, median1_);
        constant_variance_[1] = constant_variance(r2, median2_);
        return true;
    }
    find_misfits(options);
    fit_used();
    return true;
}

bool one_cycle_misfit(double misfit) {
    const double cycles = std::round(misfit / 10.0);
    return cycles != 0.0 && std::fabs(misfit - 10.0 * cycles) <= 0.5;
}

namespace {

// The field the model's own error makes where too few spots are given to
// fit one: kModelError over kAssumedLengthKm, read to the resolution,
// about a mean of zero (the model's own assumption) or about one the spots
// give (to judge a spot by the others, whose land paths it shares).
FitParameters assumed_field(bool mean_known) {
    FitParameters assumed;
    assumed.length_km = kAssumedLengthKm;
    assumed.spread = {kModelError, kModelError};
    assumed.nugget = {kReadingResolution, kReadingResolution};
    assumed.mean_known = mean_known;
    return assumed;
}

struct Check {
    std::array<double, 2> misfit{};
    std::array<bool, 2> beyond{};
    double score = 0;  // the larger misfit over what is allowed; above 1 misfits
    bool checked = false;
};

using SpotSet = std::vector<std::size_t>;  // indices of spots

bool holds(const SpotSet& set, std::size_t spot) {
    return std::find(set.begin(), set.end(), spot) != set.end();
}

// The search for the spots that misfit the others, over the spots and
// their places on the plane.
class MisfitSearch {
  public:
    MisfitSearch(const std::vector<KnownSpot>& spots, const std::vector<PlanePoint>& points)
        : spots_(spots), points_(points) {}

    std::vector<std::array<double, 2>> residuals_of(const SpotSet& set) const {
        std::vector<std::array<double, 2>> r;
        r.reserve(set.size());
        for (std::size_t i : set) r.push_back({spots_[i].residual1, spots_[i].residual2});
        return r;
    }
    std::vector<PlanePoint> points_of(const SpotSet& set) const {
        std::vector<PlanePoint> p;
        p.reserve(set.size());
        for (std::size_t i : set) p.push_back(points_[i]);
        return p;
    }
    FitParameters fit(const SpotSet& set) const {
        return ResidualField::fit(points_of(set), residuals_of(set));
    }
    // The spots of `set` beyond kSamePlaceKm of `spot`.
    SpotSet others(const SpotSet& set, std::size_t spot) const {
        SpotSet o;
        for (std::size_t j : set)
            if (std::hypot(points_[j].x - points_[spot].x, points_[j].y - points_[spot].y) >=
                kSamePlaceKm)
                o.push_back(j);
        return o;
    }
    // `spot` checked against what the others of `set` give at its place.
    Check check(const SpotSet& set, std::size_t spot, const FitParameters& params) const;
    // The spots within 2 us (or 3 robust deviations) of the median residual
    // `middle` in both TDs.
    SpotSet core_about(const SpotSet& set, const std::array<double, 2>& middle) const;
    // Forward from `core`: the spots of `set` its fit bears out join it, the
    // field refitted, until none is left that it bears out.
    void grow(SpotSet& core, const SpotSet& set) const;
    // Backward: one spot of `set` that misfits under the fit of them all
    // and under a fit without it, moved to `outside`; false when none does.
    bool drop_worst(SpotSet& set, SpotSet& outside) const;
    // The same for a few spots, each checked against the others under the
    // model's own error field (assumed_field), no fit of them being sound.
    bool drop_worst_of_few(SpotSet& set, SpotSet& outside) const;

  private:
    const std::vector<KnownSpot>& spots_;
    const std::vector<PlanePoint>& points_;
};

Check MisfitSearch::check(const SpotSet& set, std::size_t spot, const FitParameters& params) const {
    Check c;
    SpotSet o = others(set, spot);
    if (o.empty()) return c;
    // The nearest of them tell what the field gives there.
    if (o.size() > kCheckSpots) {
        auto distance2 = [&](std::size_t j) {
            const double dx = points_[j].x - points_[spot].x, dy = points_[j].y - points_[spot].y;
            return dx * dx + dy * dy;
        };
        std::nth_element(o.begin(), o.begin() + static_cast<std::ptrdiff_t>(kCheckSpots), o.end(),
                         [&](std::size_t a, std::size_t b) { return distance2(a) < distance2(b); });
        o.resize(kCheckSpots);
        std::sort(o.begin(), o.end());
    }
    const ResidualField field(points_of(o), residuals_of(o), params);
    const ResidualPrediction p = field.predict(points_[spot]);
    const double r[2] = {spots_[spot].residual1, spots_[spot].residual2};
    for (std::size_t k = 0; k < 2; ++k) {
        c.misfit[k] = r[k] - p.residual[k];
        const double allowed = std::max(kLeastMisfit, kMisfitDeviations * std::sqrt(p.variance[k]));
        c.beyond[k] = std::fabs(c.misfit[k]) > allowed;
        c.score = std::max(c.score, std::fabs(c.misfit[k]) / allowed);
    }
    c.checked = true;
    return c;
}

SpotSet MisfitSearch::core_about(const SpotSet& set, const std::array<double, 2>& middle) const {
    std::array<double, 2> reach{};
    for (std::size_t k = 0; k < 2; ++k) {
        std::vector<double> dev;
        dev.reserve(set.size());
        for (std::size_t i : set)
            dev.push_back(
                std::fabs((k == 0 ? spots_[i].residual1 : spots_[i].residual2) - middle[k]));
        reach[k] = std::max(2.0 * kLeastMisfit, 3.0 * 1.4826 * median(dev, EvenMedian::mean));
    }
    SpotSet core;
    for (std::size_t i : set)
        if (std::fabs(spots_[i].residual1 - middle[0]) <= reach[0] &&
            std::fabs(spots_[i].residual2 - middle[1]) <= reach[1])
            core.push_back(i);
    return core;
}

void MisfitSearch::grow(SpotSet& core, const SpotSet& set) const {
    while (core.size() != set.size()) {
        const FitParameters params = fit(core);
        SpotSet joining;
        for (std::size_t i : set) {
            if (holds(core, i)) continue;
            const Check c = check(core, i, params);
            if (!c.checked || c.score <= 1.0) joining.push_back(i);
        }
        if (joining.empty()) break;
        core.insert(core.end(), joining.begin(), joining.end());
        std::sort(core.begin(), core.end());
    }
}

bool MisfitSearch::drop_worst(SpotSet& set, SpotSet& outside) const {
    // The spot that misfits most under the fit of them all is checked again
    // under a fit without it (a bad spot widens the fit's spread and would
    // hide itself), and left out when it misfits there too.
    constexpr int kCandidates = 3;
    const FitParameters all = fit(set);
    std::vector<std::pair<double, std::size_t>> ranked;
    for (std::size_t i : set) {
        const Check c = check(set, i, all);
        const double worst = std::max(std::fabs(c.misfit[0]), std::fabs(c.misfit[1]));
        if (c.checked && worst > kLeastMisfit) ranked.emplace_back(c.score, i);
    }
    std::sort(ranked.rbegin(), ranked.rend());
    for (std::size_t r = 0; r < ranked.size() && r < kCandidates; ++r) {
        const std::size_t spot = ranked[r].second;
        const SpotSet o = others(set, spot);
        const FitParameters without = o.size() >= kFewestSpotsToFit ? fit(o) : all;
        if (check(set, spot, without).score <= 1.0) continue;
        outside.push_back(spot);
        set.erase(std::find(set.begin(), set.end(), spot));
        return true;
    }
    return false;
}

bool MisfitSearch::drop_worst_of_few(SpotSet& set, SpotSet& outside) const {
    // The spot that misfits most goes first: a bad one swells the misfits
    // of the others it is set against, never by more than its own.
    const FitParameters assumed = assumed_field(false);
    double worst = 1.0;
    std::size_t spot = set.size();
    for (std::size_t i : set) {
        const Check c = check(set, i, assumed);
        if (c.checked && c.score > worst) {
            worst = c.score;
            spot = i;
        }
    }
    if (spot == set.size()) return false;
    outside.push_back(spot);
    set.erase(std::find(set.begin(), set.end(), spot));
    return true;
}

}  // namespace

void Calibration::find_misfits(const Options& options) {
    const MisfitSearch search(spots_, points_);
    // First a core the misfits cannot sway, the spots near the median
    // residual; then forward, the spots its fit bears out join it; the rest
    // misfit. A group of bad spots that vouch for each other (two copies of
    // one slip, one report's readings) thus never enters the fit that
    // judges them.
    SpotSet set = used_;
    SpotSet core = search.core_about(set, {median1_, median2_});
    SpotSet outside;
    const bool few = core.size() < kFewestSpotsToFit;
    if (few) {
        // Too few agree for a fit of them to judge the rest: each against
        // the others under the model's own error, the worst left out one
        // at a time while three remain (of two, neither tells which is off).
        while (set.size() >= 3 && search.drop_worst_of_few(set, outside)) {
        }
    } else {
        search.grow(core, set);
        for (std::size_t i : set)
            if (!holds(core, i)) outside.push_back(i);
        set = core;
        // Backward, on what joined, one spot at a time.
        while (set.size() > kFewestSpotsToFit && search.drop_worst(set, outside)) {
        }
    }
    // Each spot outside told against the fit of those kept.
    if (!outside.empty() && set.size() >= 2) {
        const FitParameters params = few ? assumed_field(false) : search.fit(set);
        for (std::size_t spot : outside) {
            const Check c = search.check(set, spot, params);
            misfits_.push_back({spot, c.misfit, c.beyond, !options.keep_all});
        }
    }
    if (!options.keep_all) used_ = set;
}

void Calibration::fit_used() {
    // The plane about the spots used, so that the spots left out change
    // nothing of the corrections.
    std::vector<double> lat, lon, r1, r2;
    for (std::size_t i : used_) {
        lat.push_back(spots_[i].latitude);
        lon.push_back(spots_[i].longitude);
        r1.push_back(spots_[i].residual1);
        r2.push_back(spots_[i].residual2);
    }
    median1_ = median(r1, EvenMedian::mean);
    median2_ = median(r2, EvenMedian::mean);
    plane_ = SpotPlane(lat, lon);
    for (std::size_t i = 0; i < spots_.size(); ++i)
        points_[i] = plane_.at(spots_[i].latitude, spots_[i].longitude);
    std::vector<PlanePoint> p;
    std::vector<std::array<double, 2>> r;
    for (std::size_t i : used_) {
        p.push_back(points_[i]);
        r.push_back({spots_[i].residual1, spots_[i].residual2});
    }
    if (used_.size() >= kFewestSpotsToFit) {
        mode_ = Mode::fitted;
        field_.emplace(p, r, ResidualField::fit(p, r));
        field_->index_nearest();  // it is asked at every row converted
        spread_factor_ = estimated_spread_factor(std::min(used_.size(), kFitSpots));
        widest_km_ = widest_distance_km(p);
        return;
    }
    // Too few to fit: the weighting corrects, and the variance is that of
    // a field of the model's error over the usual length, given the spots.
    mode_ = Mode::weighted;
    field_.emplace(p, r, assumed_field(true));
}

SpotCorrection Calibration::correction_at(const DmsPosition& fix) const {
    return correction_at(latitude_degrees(fix.latitude_dms),
                         east_longitude_degrees(fix.longitude_dms));
}

SpotCorrection Calibration::correction_at(double latitude, double east_longitude,
                                          NearFactors* factors) const {
    SpotCorrection out;
    if (mode_ == Mode::constant) {
        out.c1 = median1_;
        out.c2 = median2_;
        out.v1 = constant_variance_[0];
        out.v2 = constant_variance_[1];
        return out;
    }
    const ResidualPrediction p = field_->predict(plane_.at(latitude, east_longitude), factors);
    out.v1 = p.variance[0];
    out.v2 = p.variance[1];
    if (mode_ == Mode::fitted) {
        out.c1 = p.residual[0];
        out.c2 = p.residual[1];
        const double least = variance_beyond_spots(std::max(0.0, p.nearest_km - widest_km_));
        out.v1 = std::max(out.v1 * spread_factor_, least);
        out.v2 = std::max(out.v2 * spread_factor_, least);
        return out;
    }
    const GeoPoint here = geo_point(latitude_dms_of(latitude), longitude_dms_of(east_longitude));
    double sum_w = 0, sum1 = 0, sum2 = 0;
    for (std::size_t i : used_) {
        const KnownSpot& s = spots_[i];
        const double d =
            std::max(kWeightFloorMetres, geodesic_inverse(here, s.point).s * kSemiMajorAxisMetres);
        const double w = 1.0 / (d * d);
        sum_w += w;
        sum1 += w * s.residual1;
        sum2 += w * s.residual2;
    }
    out.c1 = sum1 / sum_w;
    out.c2 = sum2 / sum_w;
    return out;
}

}  // namespace wq::interchange
