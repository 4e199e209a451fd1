// The triplet value: set-up from the chain table, TDs from a position, a
// position from TDs, heading and distance. The model itself is in
// geodesy.cpp.
//
// Notation (see also geodesy.h)
//   B_k      baseline of pair k: geodesic length master -> secondary, semi-major axes
//   alpha_k  azimuth at the master toward the secondary of pair k, radians
//   x_k      TD_k minus coding delay minus baseline time: the secondary's travel
//            time minus the master's, microseconds
//   r_k      x_k as a range difference on the unit sphere
//   psi      azimuth at the master toward a fix, radians
//   rho      length master -> fix, semi-major axes
#include "engine/triplet.h"

#include <cmath>

#include "engine/chains.h"

namespace wq {

namespace {

// Turning a TD into a range difference uses a slightly slower signal than
// the travel times do (21282.3593 x 1.000635): the mean extra delay of the
// secondary phase over the coverage, folded into one factor.
constexpr double kRangeTimePerUnitLength = 21295.8736;  // microseconds per semi-major axis

constexpr std::size_t kCodeLength = 6;

// One crossing of the two lines of position, before rounding.
struct RawCrossing {
    GeoPoint point;
    double latitude_degrees = 0;
    double longitude_degrees = 0;  // west positive, -180 < L <= 180
    double from_master_nm = 0;
};

struct CrossingSet {
    int count = 0;  // 0: a TD out of range or lines that do not meet
    std::array<RawCrossing, 2> crossing{};
};

RawCrossing carry_to_ellipsoid(const GeoPoint& master, double psi, double rho) {
    RawCrossing c;
    c.point = geodesic_direct(master, psi, rho);
    c.latitude_degrees = std::atan(std::tan(c.point.beta) / (1.0 - kFlattening)) / kDegree;
    double lon = c.point.L / kDegree;
    // One turn either way brings any longitude of the direct step into
    // -180 .. 180 (the other crossing of an east-longitude chain can land
    // below -180, which is the same meridian as 360 degrees higher).
    if (lon > 180.0) lon -= 360.0;
    if (lon < -180.0) lon += 360.0;
    c.longitude_degrees = lon;
    c.from_master_nm = geodesic_inverse(master, c.point).s * kSemiMajorAxisNm;
    return c;
}

bool finite_position(const Position& p) {
    return std::isfinite(p.latitude_dms) && std::isfinite(p.longitude_dms);
}

}  // namespace

TripletFault triplet_fault(std::string_view code) {
    if (code.size() != kCodeLength) return TripletFault::length;
    const ChainEntry* row = find_chain(code.substr(0, 4));
    if (row == nullptr) return TripletFault::chain;
    if (find_secondary(*row, code[4]) == nullptr || find_secondary(*row, code[5]) == nullptr)
        return TripletFault::letter;
    if (code[4] == code[5]) return TripletFault::same_letters;
    return TripletFault::none;
}

std::optional<Triplet> Triplet::make(std::string_view code, double magnetic_correction) {
    if (triplet_fault(code) != TripletFault::none) return std::nullopt;
    const ChainEntry& row = *find_chain(code.substr(0, 4));
    Triplet t;
    for (std::size_t i = 0; i < kCodeLength; ++i) t.code_[i] = code[i];
    t.magnetic_correction_ = magnetic_correction;
    detail::TripletGeometry& g = t.geometry_;
    g.master = geo_point(row.master_latitude, row.master_longitude);
    for (std::size_t k = 0; k < 2; ++k) {
        const SecondaryEntry& sec = *find_secondary(row, code[4 + k]);
        g.coding_delay[k] = sec.coding_delay;
        g.secondary[k] = geo_point(sec.latitude, sec.longitude);
    }
    for (std::size_t k = 0; k < 2; ++k) {
        const GeodesicLine line = geodesic_inverse(g.master, g.secondary[k]);
        g.baseline[k] = line.s;
        g.baseline_azimuth[k] = line.alpha;
        g.baseline_time[k] = travel_time(line.s);
    }
    return t;
}

std::string Triplet::code() const {
    return std::string(code_.begin(), code_.end());
}

TdPair Triplet::tds_at(Position p) const {
    const detail::TripletGeometry& g = geometry_;
    const GeoPoint at = geo_point(p.latitude_dms, p.longitude_dms);
    // Each travel time carries its own secondary phase.
    const double tm = travel_time(geodesic_inverse(at, g.master).s);
    double td[2];
    for (std::size_t k = 0; k < 2; ++k) {
        const double ts = travel_time(geodesic_inverse(at, g.secondary[k]).s);
        td[k] = g.coding_delay[k] + g.baseline_time[k] + ts - tm;
    }
    return {td[0], td[1]};
}

namespace {

// Both crossings of the lines of position of (td1, td2). The crossing of the
// standard root psi = arccos(x) + theta comes first.
CrossingSet solve_crossings(const detail::TripletGeometry& g, TdPair tds) {
    CrossingSet out;
    const double td[2] = {tds.td1, tds.td2};
    double r[2] = {0, 0};
    for (std::size_t k = 0; k < 2; ++k) {
        const double x = td[k] - g.coding_delay[k] - g.baseline_time[k];
        // Written as "not inside" so that a NaN TD is refused as well.
        if (!(std::fabs(x) < g.baseline_time[k])) return out;
        r[k] = x / kRangeTimePerUnitLength;
    }
    // A point at (rho, psi) from the master lies on line k when
    // tan rho = c_k / (sin B_k cos(psi - alpha_k) + sin r_k). Eliminating rho
    // between the two lines leaves A cos psi + S sin psi = w.
    const double sB1 = std::sin(g.baseline[0]), sB2 = std::sin(g.baseline[1]);
    const double a1 = g.baseline_azimuth[0], a2 = g.baseline_azimuth[1];
    const double c1 = std::cos(r[0]) - std::cos(g.baseline[0]);
    const double c2 = std::cos(r[1]) - std::cos(g.baseline[1]);
    const double A = std::cos(a2) * c1 * sB2 - std::cos(a1) * c2 * sB1;
    const double S = std::sin(a2) * c1 * sB2 - std::sin(a1) * c2 * sB1;
    const double w = c2 * std::sin(r[0]) - c1 * std::sin(r[1]);
    const double R = std::sqrt(A * A + S * S);
    const double theta = quadrant_angle(S, A);
    const double x = w / R;
    // |x| > 1: the lines do not meet; R = 0 gives no direction at all.
    if (!(std::fabs(x) <= 1.0)) return out;
    const double spread = guarded_arccos(x);
    const double roots[2] = {spread + theta, theta - spread};
    for (double psi : roots) {
        const double rho = quadrant_angle(c2, std::cos(psi - a2) * sB2 + std::sin(r[1]));
        out.crossing[static_cast<std::size_t>(out.count++)] =
            carry_to_ellipsoid(g.master, psi, rho);
        // The lines touch (x = 1 or -1): both roots name one direction.
        if (spread == 0.0 || spread >= kPi) break;
    }
    return out;
}

}  // namespace

int Triplet::crossings(TdPair tds, std::array<Crossing, 2>& out) const {
    const CrossingSet set = solve_crossings(geometry_, tds);
    for (int i = 0; i < set.count; ++i) {
        const RawCrossing& c = set.crossing[static_cast<std::size_t>(i)];
        out[static_cast<std::size_t>(i)] = {degrees_to_dms(c.latitude_degrees),
                                            degrees_to_dms(c.longitude_degrees), c.from_master_nm};
    }
    return set.count;
}

std::optional<Position> Triplet::position(TdPair tds, std::optional<Position> reference) const {
    const CrossingSet set = solve_crossings(geometry_, tds);
    if (set.count == 0) return std::nullopt;
    // The choice between two crossings: the one nearer the reference when
    // there is one; otherwise the only one within loran reach of the master;
    // otherwise the standard root.
    std::size_t chosen = 0;
    if (set.count == 2) {
        if (reference && finite_position(*reference)) {
            const GeoPoint ref = geo_point(reference->latitude_dms, reference->longitude_dms);
            const double d0 = geodesic_inverse(ref, set.crossing[0].point).s;
            const double d1 = geodesic_inverse(ref, set.crossing[1].point).s;
            chosen = d1 < d0 ? 1 : 0;
        } else {
            const bool near0 = set.crossing[0].from_master_nm <= kCrossingReachNm;
            const bool near1 = set.crossing[1].from_master_nm <= kCrossingReachNm;
            if (near1 && !near0) chosen = 1;
        }
    }
    const RawCrossing& c = set.crossing[chosen];
    return Position{degrees_to_dms(c.latitude_degrees), degrees_to_dms(c.longitude_degrees)};
}

HeadingDistance Triplet::heading_distance(Position from, Position to) const {
    const GeoPoint p1 = geo_point(from.latitude_dms, from.longitude_dms);
    const GeoPoint p2 = geo_point(to.latitude_dms, to.longitude_dms);
    const GeodesicLine line = geodesic_inverse(p1, p2);
    // Not brought back into 0..360: the correction is simply added.
    return {line.alpha / kDegree + magnetic_correction_,
            std::floor(100.0 * line.s * kSemiMajorAxisNm + 0.5) / 100.0};
}

}  // namespace wq
