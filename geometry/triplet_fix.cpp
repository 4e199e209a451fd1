/*
 * Wraps the engine's Triplet so that callers deal only in DMS positions, plain doubles and one
 * fault code. set_up() must have succeeded before tds_at(), position() or coverage_of() is called,
 * because they dereference the held triplet without a test. position() takes one of two paths, the
 * exact solver or the closed form, and both fill the same Result. That Result then goes to
 * coverage_of() together with the TDs it came from.
 */
#include "geometry/triplet_fix.h"

#include <array>
#include <cmath>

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

// The triplet is built in a local first, so a refused code leaves the earlier triplet and its code
// in use. The magnetic correction passed is 0.
bool TripletFix::set_up(std::string_view code) {
    std::optional<Triplet> t = Triplet::make(code, 0);
    if (!t) return false;
    triplet_ = t;
    code_ = std::string(code);
    return true;
}

void TripletFix::tds_at(const DmsPosition& p, double& td1, double& td2) const {
    const TdPair tds = triplet_->tds_at({p.latitude_dms, p.longitude_dms});
    td1 = tds.td1;
    td2 = tds.td2;
}

TripletFix::Result TripletFix::position(double td1, double td2,
                                        const std::optional<DmsPosition>& reference) const {
    Result r;
    std::optional<Position> ref;
    if (reference) ref = Position{reference->latitude_dms, reference->longitude_dms};
    if (!closed_form_) {
        const ExactFix e = triplet_->exact_position({td1, td2}, ref);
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
        // A faulted result keeps its zero position, distance and crossing count, so callers must
        // test the fault before they read the rest.
        if (r.fault != FixFault::none) return r;
        r.position = {e.position.latitude_dms, e.position.longitude_dms};
        r.crossings_within_reach = e.crossings_within_reach;
        r.distance_from_master_nm = e.distance_from_master_nm;
        return r;
    }
    std::array<Crossing, 2> crossings{};
    const int n = triplet_->crossings({td1, td2}, crossings);
    if (n == 0) {
        // A count of 0 does not say why, so the exact solver is asked only for its status. Every
        // status but out_of_range is reported as lines that do not meet.
        r.fault = triplet_->exact_position({td1, td2}).status == ExactStatus::out_of_range
                      ? FixFault::out_of_range
                      : FixFault::no_meeting;
        return r;
    }
    const bool near0 = crossings[0].distance_from_master_nm <= kCrossingReachNm;
    // With n at 1 the second slot holds no crossing, so its distance must not be counted.
    const bool near1 = n == 2 && crossings[1].distance_from_master_nm <= kCrossingReachNm;
    r.crossings_within_reach = (near0 ? 1 : 0) + (near1 ? 1 : 0);
    // The crossing the program takes: nearer the reference, else the only
    // one within reach, else the standard root.
    std::size_t chosen = 0;
    if (n == 2) {
        if (ref && std::isfinite(ref->latitude_dms) && std::isfinite(ref->longitude_dms)) {
            const GeoPoint at = geo_point(ref->latitude_dms, ref->longitude_dms);
            const double d0 = geodesic_inverse(at, geo_point(crossings[0].latitude_dms,
                                                             crossings[0].longitude_dms))
                                  .s;
            const double d1 = geodesic_inverse(at, geo_point(crossings[1].latitude_dms,
                                                             crossings[1].longitude_dms))
                                  .s;
            // A tie keeps the first crossing. With d0 at 5000 and d1 at 3000 the second is chosen,
            // even if it lies beyond reach of the master.
            chosen = d1 < d0 ? 1 : 0;
        } else if (near1 && !near0) {
            chosen = 1;
        }
    }
    r.position = {crossings[chosen].latitude_dms, crossings[chosen].longitude_dms};
    r.distance_from_master_nm = crossings[chosen].distance_from_master_nm;
    return r;
}

// Only the distance is read from the result, and a faulted one holds 0 there, so pass a result
// whose fault is none.
Coverage TripletFix::coverage_of(double td1, double td2, const Result& found) const {
    return triplet_->coverage_of({td1, td2}, found.distance_from_master_nm);
}

}  // namespace wq::interchange
