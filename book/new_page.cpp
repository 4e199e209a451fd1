/*
 * Builds a waypoint page and derives whichever form was not given, TDs or position.
 * position_of_tds turns a TD pair into a position or a fault and touches no page;
 * set_page_position then stores the result. set_page_tds works the other way from the page's DMS
 * fields, so those must be set before it is called.
 */
#include "book/new_page.h"

#include "engine/format.h"

namespace wq {

WaypointRecord new_page(std::string_view triplet_code) {
    WaypointRecord w = blank_waypoint();
    set_text(w.triplet_code, triplet_code);
    return w;
}

TdPosition position_of_tds(const Triplet& triplet, TdPair tds, std::optional<Position> reference,
                           TdFix how) {
    TdPosition out;
    if (!reference) {
        const int n = triplet.crossings(tds, out.crossings);
        // A second crossing out of reach leaves no doubt, so such a pair goes on to the solvers
        // below.
        if (n == 2 && out.crossings[0].distance_from_master_nm <= kCrossingReachNm &&
            out.crossings[1].distance_from_master_nm <= kCrossingReachNm) {
            out.fault = TdFixFault::two_crossings;
            return out;
        }
    }
    if (how == TdFix::program) {
        const std::optional<Position> p = triplet.position(tds, reference);
        if (!p) {
            out.fault = TdFixFault::no_position;
            return out;
        }
        out.position = *p;
        out.distance_from_master_nm = triplet.coverage_at(*p).distance_from_master_nm;
        return out;
    }
    const ExactFix fix = triplet.exact_position(tds, reference);
    if (!fix.converged()) {
        out.fault = fix.status == ExactStatus::not_converged ? TdFixFault::not_converged
                                                             : TdFixFault::no_position;
        return out;
    }
    out.position = fix.position;
    out.distance_from_master_nm = fix.distance_from_master_nm;
    return out;
}

void set_page_position(WaypointRecord& page, Position p) {
    page.latitude_dms = p.latitude_dms;
    page.longitude_dms = p.longitude_dms;
    waypoint_dms_to_minutes(page);
}

Coverage set_page_tds(const Triplet& triplet, WaypointRecord& page) {
    const Coverage served = triplet.coverage_at({page.latitude_dms, page.longitude_dms});
    // The TDs are stored even when the triplet does not serve the position; the caller decides
    // from the returned Coverage.
    page.td1 = served.tds.td1;
    page.td2 = served.tds.td2;
    return served;
}

}  // namespace wq
