// A triplet's codes read and checked against the chain table, whether the
// triplet serves a position (its coverage and the chain's TD limits), and
// the heading and distance between two positions.
#include <cmath>
#include <string>

#include "engine/chains.h"
#include "engine/format.h"
#include "engine/triplet.h"

namespace wq {

// The length test has to come first: the chain lookup cuts characters 1-4 and the letter lookups
// read code[4] and code[5] with no bounds test of their own. "7980WW" passes the length, chain and
// letter tests and ends as same_letters.
TripletFault triplet_fault(std::string_view code) {
    if (code.size() != kTripletCodeLength) return TripletFault::length;
    const ChainEntry* row = find_chain(code.substr(0, 4));
    if (row == nullptr) return TripletFault::chain;
    if (find_secondary(*row, code[4]) == nullptr || find_secondary(*row, code[5]) == nullptr)
        return TripletFault::letter;
    if (code[4] == code[5]) return TripletFault::same_letters;
    return TripletFault::none;
}

std::string triplet_code_of(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // Since first exists, the search from the end finds a character too. For " 7980wy" first is 1
    // and the last is 6, so 6 characters are kept.
    std::string code(text.substr(first, text.find_last_not_of(" \t") - first + 1));
    for (char& c : code)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return code;
}

std::string coverage_text(const Coverage& c) {
    switch (c.fault) {
        case CoverageFault::none:
            return "within coverage";
        case CoverageFault::beyond_reach:
            // An infinite or NaN distance also ends as beyond_reach, and std::lround has no
            // defined value for it, so the text leaves the number out.
            if (!std::isfinite(c.distance_from_master_nm)) return "it lies beyond loran reach";
            return "it lies " + std::to_string(std::lround(c.distance_from_master_nm)) +
                   " nm from the master, beyond loran reach (" +
                   std::to_string(std::lround(kCrossingReachNm)) + " nm)";
        case CoverageFault::td_limits:
            return "its TDs lie outside the chain's limits: " +
                   td_limit_words(td_limit_faults(c.limit_status));
        case CoverageFault::out_of_range:
            return "it lies on a baseline extension, where no position can be taken from its TDs";
    }
    return "out of coverage";
}

int16_t Triplet::limit_status(TdPair tds) const {
    return td_limit_status(tds.td1, tds.td2, chain_index_, code_[4], code_[5]);
}

Coverage Triplet::coverage_of(TdPair tds, double distance_from_master_nm) const {
    Coverage c;
    c.tds = tds;
    c.distance_from_master_nm = distance_from_master_nm;
    c.limit_status = limit_status(tds);
    const double td[2] = {tds.td1, tds.td2};
    bool measurable = true;
    for (std::size_t k = 0; k < 2; ++k) {
        // x is the TD measured from the middle of its range. With a coding delay of 11000 and a
        // baseline time of 2000, x is td - 13000, and TDs between 11000 and 15000, both ends
        // excluded, can be measured.
        const double x = td[k] - geometry_.coding_delay[k] - geometry_.baseline_time[k];
        // Written as a negated "less than" so that a NaN TD counts as not measurable.
        if (!(std::fabs(x) < geometry_.baseline_time[k])) measurable = false;
    }
    // Also negated, so a NaN distance is beyond reach. The first fault found wins, but
    // limit_status is filled in whatever the fault.
    if (!(distance_from_master_nm <= kCrossingReachNm))
        c.fault = CoverageFault::beyond_reach;
    else if (c.limit_status != 0)
        c.fault = CoverageFault::td_limits;
    else if (!measurable)
        c.fault = CoverageFault::out_of_range;
    return c;
}

Coverage Triplet::coverage_at(Position p) const {
    const GeoPoint at = geo_point(p.latitude_dms, p.longitude_dms);
    return coverage_of(tds_at(p), geodesic_inverse(geometry_.master, at).s * kSemiMajorAxisNm);
}

HeadingDistance Triplet::heading_distance(Position from, Position to) const {
    return heading_distance_between(geo_point(from.latitude_dms, from.longitude_dms),
                                    geo_point(to.latitude_dms, to.longitude_dms));
}

}  // namespace wq
