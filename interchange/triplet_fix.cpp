/*
 * Turns time differences into a position and back for one triplet. A successful set_up must come
 * first, since tds_at and position both use the triplet it stores. The coding delays and baseline
 * times it also keeps serve only to explain why position found no crossing.
 */
#include "interchange/triplet_fix.h"

#include <array>
#include <cmath>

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
    }
    return "ok";
}

bool TripletFix::set_up(std::string_view code) {
    std::optional<Triplet> t = Triplet::make(code, 0);
    if (!t) return false;
    const ChainEntry* row = nullptr;
    // The first four characters of the code select the chain; the fifth and sixth are the letters
    // of its two secondaries, in the order of td1 and td2.
    for (const ChainEntry& r : kChainTable)
        if (r.code == code.substr(0, 4)) row = &r;
    if (row == nullptr) return false;
    const GeoPoint master = geo_point(row->master_latitude, row->master_longitude);
    for (std::size_t k = 0; k < 2; ++k) {
        for (int i = 0; i < row->secondary_count; ++i) {
            const SecondaryEntry& s = row->secondaries[static_cast<std::size_t>(i)];
            if (s.letter != code[4 + k]) continue;
            coding_delay_[k] = s.coding_delay;
            baseline_time_[k] =
                travel_time(geodesic_inverse(master, geo_point(s.latitude, s.longitude)).s);
        }
    }
    // The triplet and code are stored last, after each check that can return false.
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
    std::array<Crossing, 2> crossings{};
    const int n = triplet_->crossings({td1, td2}, crossings);
    // The position stays at its zero defaults on a fault, so callers must look at `fault` first.
    if (n == 0) {
        const double td[2] = {td1, td2};
        r.fault = FixFault::no_meeting;
        for (std::size_t k = 0; k < 2; ++k) {
            const double x = td[k] - coding_delay_[k] - baseline_time_[k];
            // With a delay of 11000 and a baseline time of 3000, a TD of 18000 gives x = 4000,
            // which is not below 3000: out of range. The negated test also catches NaN. One such
            // TD is enough to replace no_meeting.
            if (!(std::fabs(x) < baseline_time_[k])) r.fault = FixFault::out_of_range;
        }
        return r;
    }
    const bool near0 = crossings[0].distance_from_master_nm <= kCrossingReachNm;
    // Without the n == 2 test, a slot holding no crossing could count as within reach.
    const bool near1 = n == 2 && crossings[1].distance_from_master_nm <= kCrossingReachNm;
    r.crossings_within_reach = (near0 ? 1 : 0) + (near1 ? 1 : 0);
    std::size_t chosen = 0;
    if (n == 2) {
        // A reference decides by distance alone, even for a crossing beyond reach; a tie keeps the
        // first.
        if (reference) {
            const GeoPoint ref = geo_point(reference->latitude_dms, reference->longitude_dms);
            const double d0 = geodesic_inverse(ref, geo_point(crossings[0].latitude_dms,
                                                              crossings[0].longitude_dms))
                                  .s;
            const double d1 = geodesic_inverse(ref, geo_point(crossings[1].latitude_dms,
                                                              crossings[1].longitude_dms))
                                  .s;
            chosen = d1 < d0 ? 1 : 0;
        } else if (near1 && !near0) {
            chosen = 1;
        }
    }
    r.position = {crossings[chosen].latitude_dms, crossings[chosen].longitude_dms};
    return r;
}

}  // namespace wq::interchange
