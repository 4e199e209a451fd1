/*
 * Turns a pair of time differences into a position for one triplet of stations, and back, on top
 * of the engine's Triplet. After set_up has succeeded, a fix takes one of two paths chosen by
 * closed_form_: the engine's exact search, or its closed form, where the crossing is picked here.
 * Both end in a Result whose fault must be read before its position. The corrected fix runs the
 * closed form twice, or hands the correction to the exact search. Slopes come from the exact
 * search or, on request, from the station vectors kept at set-up.
 */
#include "geometry/triplet_fix.h"

#include <array>
#include <cmath>
#include <limits>

#include "engine/chains.h"
#include "engine/geodesy.h"

namespace wq::interchange {

const char* fault_text(FixFault fault) {
    switch (fault) {
        case FixFault::none:
            return "ok";
        case FixFault::out_of_range:
            return "out of range";
        case FixFault::no_meeting:
            return "lines do not meet";
        case FixFault::no_convergence:
            return "did not converge";
    }
    return "ok";
}

namespace {

// The axes point to latitude 0 longitude 0, to 90 degrees east and to the north pole: (0, 0) gives
// (1, 0, 0). Longitude is east positive, so callers negate the west-positive values used
// elsewhere.
std::array<float, 3> unit_vector(double latitude_degrees, double east_longitude_degrees) {
    const double phi = latitude_degrees * kDegree, lambda = east_longitude_degrees * kDegree;
    return {static_cast<float>(std::cos(phi) * std::cos(lambda)),
            static_cast<float>(std::cos(phi) * std::sin(lambda)),
            static_cast<float>(std::sin(phi))};
}

}  // namespace

// Must succeed before the other conversions are called: they dereference triplet_ without a check,
// and slopes_at needs stations_.
bool TripletFix::set_up(std::string_view code) {
    std::optional<Triplet> t = Triplet::make(code, 0);
    if (!t) return false;
    // The first four characters name the chain, the fifth and sixth the secondaries of TD1 and
    // TD2.
    const ChainEntry* chain = find_chain(code.substr(0, 4));
    if (chain == nullptr) return false;
    stations_[0] = unit_vector(dms_to_degrees(chain->master_latitude),
                               -dms_to_degrees(chain->master_longitude));
    // Slots 1 and 2 follow the order of the TDs, which slopes_at relies on when it subtracts the
    // master in slot 0.
    for (std::size_t k = 0; k < 2; ++k) {
        const SecondaryEntry* s = find_secondary(*chain, code[4 + k]);
        if (s == nullptr) return false;
        stations_[k + 1] = unit_vector(dms_to_degrees(s->latitude), -dms_to_degrees(s->longitude));
    }
    triplet_ = t;
    code_ = std::string(code);
    return true;
}

void TripletFix::tds_at(const DmsPosition& p, double& td1, double& td2) const {
    const TdPair tds = triplet_->tds_at({p.latitude_dms, p.longitude_dms});
    td1 = tds.td1;
    td2 = tds.td2;
}

TripletFix::Result TripletFix::result_of(const ExactFix& e) {
    Result r;
    switch (e.status) {
        case ExactStatus::converged:
            r.fault = FixFault::none;
            break;
        case ExactStatus::out_of_range:
            r.fault = FixFault::out_of_range;
            break;
        case ExactStatus::no_meeting:
            r.fault = FixFault::no_meeting;
            break;
        case ExactStatus::not_converged:
            r.fault = FixFault::no_convergence;
            break;
    }
    // A failed search leaves the position, distance and slopes at their zero defaults, so zeros
    // there do not mean a fix at 0, 0.
    if (r.fault != FixFault::none) return r;
    r.position = {e.position.latitude_dms, e.position.longitude_dms};
    r.crossings_within_reach = e.crossings_within_reach;
    r.distance_from_master_nm = e.distance_from_master_nm;
    r.slopes = {e.rates.north[0], e.rates.east[0], e.rates.north[1], e.rates.east[1]};
    r.has_slopes = true;
    return r;
}

TripletFix::Result TripletFix::position(double td1, double td2,
                                        const std::optional<DmsPosition>& reference) const {
    Result r;
    std::optional<Position> ref;
    if (reference) ref = Position{reference->latitude_dms, reference->longitude_dms};
    if (!closed_form_) return result_of(triplet_->exact_position({td1, td2}, ref));
    std::array<Crossing, 2> crossings{};
    const int n = triplet_->crossings({td1, td2}, crossings);
    if (n == 0) {
        // The closed form only says that it found no crossing; the exact search is run just to
        // tell a TD out of range from lines that do not meet. Any other status counts as no
        // meeting.
        r.fault = triplet_->exact_position({td1, td2}).status == ExactStatus::out_of_range
                      ? FixFault::out_of_range
                      : FixFault::no_meeting;
        return r;
    }
    const bool near0 = crossings[0].distance_from_master_nm <= kCrossingReachNm;
    // The second entry is filled only when n is 2, so it must not be tested otherwise.
    const bool near1 = n == 2 && crossings[1].distance_from_master_nm <= kCrossingReachNm;
    r.crossings_within_reach = (near0 ? 1 : 0) + (near1 ? 1 : 0);
    // The crossing the program takes: nearer the reference, else the only
    // one within reach, else the standard root.
    std::size_t chosen = 0;
    if (n == 2) {
        // A reference that is not finite is ignored, and the choice falls to the reach rule below.
        if (ref && std::isfinite(ref->latitude_dms) && std::isfinite(ref->longitude_dms)) {
            const GeoPoint at = geo_point(ref->latitude_dms, ref->longitude_dms);
            const double d0 = geodesic_inverse(at, geo_point(crossings[0].latitude_dms,
                                                             crossings[0].longitude_dms))
                                  .s;
            const double d1 = geodesic_inverse(at, geo_point(crossings[1].latitude_dms,
                                                             crossings[1].longitude_dms))
                                  .s;
            // A tie keeps crossing 0: distances of 500 and 300 m choose 1, equal ones choose 0.
            chosen = d1 < d0 ? 1 : 0;
        } else if (near1 && !near0) {
            chosen = 1;
        }
    }
    // Slopes stay unset on this path and has_slopes stays false; slopes_at can supply them from
    // the position.
    r.position = {crossings[chosen].latitude_dms, crossings[chosen].longitude_dms};
    r.distance_from_master_nm = crossings[chosen].distance_from_master_nm;
    return r;
}

TripletFix::Result TripletFix::position_corrected(double td1, double td2,
                                                  const std::optional<DmsPosition>& reference,
                                                  const Triplet::TdCorrection& correction) const {
    if (closed_form_) {
        // The figure of the pair as read says where it was read; if it
        // gives none, the correction asked at no place (NaN) may still
        // bring the pair in range.
        Result first = position(td1, td2, reference);
        const double lat = first.fault == FixFault::none
                               ? dms_to_degrees(first.position.latitude_dms)
                               : std::numeric_limits<double>::quiet_NaN();
        const double lon = first.fault == FixFault::none
                               ? dms_to_degrees(first.position.longitude_dms)
                               : std::numeric_limits<double>::quiet_NaN();
        const TdPair c = correction(lat, lon);
        // With no reference from the caller, the first figure serves as one, so that the small
        // shift of the TDs cannot flip the answer to the other crossing. A correction of 0.3 turns
        // a TD of 14000.0 into 13999.7.
        return position(td1 - c.td1, td2 - c.td2,
                        reference ? reference
                                  : (first.fault == FixFault::none ? std::optional(first.position)
                                                                   : std::nullopt));
    }
    std::optional<Position> ref;
    if (reference) ref = Position{reference->latitude_dms, reference->longitude_dms};
    // Here the correction goes into the engine's search instead of being applied once beforehand.
    const ExactFix e = triplet_->exact_position_corrected({td1, td2}, ref, correction);
    return result_of(e);
}

TdSlopes TripletFix::slopes_at(const DmsPosition& p) const {
    // Single precision serves: the slopes are wanted to a few tenths of a
    // percent, and it takes half the time.
    const auto phi = static_cast<float>(dms_to_degrees(p.latitude_dms) * kDegree);
    const auto lambda = static_cast<float>(-dms_to_degrees(p.longitude_dms) * kDegree);
    const float sp = std::sin(phi), cp = std::cos(phi), sl = std::sin(lambda),
                cl = std::cos(lambda);
    // Moving toward a station shortens its path: the path's rate along a
    // direction is minus the cosine of the angle to the station, whose
    // components north and east are those of the station's unit vector.
    std::array<float, 3> rate_n{}, rate_e{};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::array<float, 3>& s = stations_[i];
        // The station's vector projected on the local north and east directions; e needs no height
        // term because east is always level.
        const float n = cp * s[2] - sp * (cl * s[0] + sl * s[1]);
        const float e = cl * s[1] - sl * s[0];
        const float h2 = n * n + e * e;
        // Dividing by the horizontal length leaves a pure direction. Directly at a station, or
        // opposite it, there is none, and a zero rate avoids dividing by zero.
        const float inv = h2 > 0 ? -1.0F / std::sqrt(h2) : 0.0F;
        rate_n[i] = n * inv;
        rate_e[i] = e * inv;
    }
    constexpr double kPerMetre = kTimePerUnitLength / kSemiMajorAxisMetres;
    // A TD changes by the secondary's path rate less the master's. With the master due north (-1)
    // and the secondary due south (+1), a metre north adds 2 * kPerMetre; with both in the same
    // direction the slope is zero.
    return {kPerMetre * (rate_n[1] - rate_n[0]), kPerMetre * (rate_e[1] - rate_e[0]),
            kPerMetre * (rate_n[2] - rate_n[0]), kPerMetre * (rate_e[2] - rate_e[0])};
}

// Only the distance is taken from `found`, and a failed fix carries 0 there, so check its fault
// first.
Coverage TripletFix::coverage_of(double td1, double td2, const Result& found) const {
    return triplet_->coverage_of({td1, td2}, found.distance_from_master_nm);
}

}  // namespace wq::interchange
