// The triplet value: set-up from the chain table, TDs from a position, a
// position from TDs. Its codes, its coverage and its headings are in
// triplet_coverage.cpp, the model itself in geodesy.cpp.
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

#include <algorithm>
#include <cmath>

#include "engine/chains.h"
#include "engine/format.h"

namespace wq {

namespace {

// Turning a TD into a range difference uses a slightly slower signal than
// the travel times do (21282.3593 x 1.000635): the mean extra delay of the
// secondary phase over the coverage, folded into one factor.
constexpr double kRangeTimePerUnitLength = 21295.8736;  // microseconds per semi-major axis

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

std::optional<Triplet> Triplet::make(std::string_view code, double magnetic_correction) {
    if (triplet_fault(code) != TripletFault::none) return std::nullopt;
    const ChainEntry& row = *find_chain(code.substr(0, 4));
    Triplet t;
    for (std::size_t i = 0; i < kTripletCodeLength; ++i) t.code_[i] = code[i];
    t.magnetic_correction_ = magnetic_correction;
    for (std::size_t i = 0; i < kChainTable.size(); ++i)
        if (&kChainTable[i] == &row) t.chain_index_ = static_cast<int>(i + 1);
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
        g.secondary_half[k] = half_angles(g.secondary[k]);
    }
    g.master_half = half_angles(g.master);
    const GeoPoint stations[3] = {g.master, g.secondary[0], g.secondary[1]};
    for (std::size_t i = 0; i < 3; ++i) {
        const double cb = std::cos(stations[i].beta), east = -stations[i].L;
        g.unit[i] = {cb * std::cos(east), cb * std::sin(east), std::sin(stations[i].beta)};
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

// The crossings of the lines of position on the sphere about the master:
// azimuth psi and length rho of each. The standard root psi = arccos(x) +
// theta comes first.
struct SphericalRoots {
    int count = 0;  // 0: a TD out of range or lines that do not meet
    double psi[2] = {0, 0}, rho[2] = {0, 0};
};

SphericalRoots spherical_roots(const detail::TripletGeometry& g, TdPair tds) {
    SphericalRoots out;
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
        const auto i = static_cast<std::size_t>(out.count++);
        out.psi[i] = psi;
        out.rho[i] = quadrant_angle(c2, std::cos(psi - a2) * sB2 + std::sin(r[1]));
        // The lines touch (x = 1 or -1): both roots name one direction.
        if (spread == 0.0 || spread >= kPi) break;
    }
    return out;
}

// Both crossings of the lines of position of (td1, td2), carried onto the
// ellipsoid, in the order of spherical_roots.
CrossingSet solve_crossings(const detail::TripletGeometry& g, TdPair tds) {
    const SphericalRoots roots = spherical_roots(g, tds);
    CrossingSet out;
    for (int i = 0; i < roots.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        out.crossing[k] = carry_to_ellipsoid(g.master, roots.psi[k], roots.rho[k]);
    }
    out.count = roots.count;
    return out;
}

}  // namespace

namespace {

// The search for the exact position works in geodetic latitude phi and
// west-positive longitude L (radians), steps measured north and east in
// semi-major axes.
constexpr double kEccentricity2 = kFlattening * (2.0 - kFlattening);  // e^2
constexpr int kMaxNewtonSteps = 12;
// The search stops when both TDs are within this of the given ones; the
// millionth of a second the result is written to moves a TD by less than
// 2e-7 microseconds, so the result stays within kExactTdTolerance.
constexpr double kSearchTolerance = 5e-7;  // microseconds
// One step longer than this (about 340 nm) is no refinement of a crossing.
constexpr double kLongestStep = 0.1;  // semi-major axes
// A step shorter than this (about 6 mm) and a thousandth of the one before
// ends the search: the search is then converging quadratically.
constexpr double kFinalStep = 1e-9;  // semi-major axes
constexpr double kFinalShrink = 1e-3;
// The slopes are kept for the next point after a step shorter than this
// (64 m) that left a misfit this many times smaller than the one before (at
// the first step, any misfit).
constexpr double kKeepSlopesStep = 1e-5;  // semi-major axes
constexpr double kKeepSlopesShrink = 1e-2;

// A travel time and its rate per unit length: travel_time(s) = t + phase(t),
// t = s x kTimePerUnitLength, the time to within a unit in its last place.
struct TimeRate {
    double time = 0, rate = 0;
};

TimeRate time_and_rate(double s) {
    const double t = s * kTimePerUnitLength;
    if (!(t > 0.0)) return {travel_time(s), kTimePerUnitLength};
    const double* c = t >= kPhaseThreshold ? kFarPhase : kNearPhase;
    const double inverse_t = 1.0 / t;
    const double a = c[0] * inverse_t;
    return {t + (a - c[1] + c[2] * t), kTimePerUnitLength * (1.0 + (c[2] - a * inverse_t))};
}

// The TDs at a point and their rates per unit length moved north and east.
struct TdSlope {
    double td[2] = {0, 0};
    double north[2] = {0, 0}, east[2] = {0, 0};
    double master_s = 0;           // length to the master
    bool near_phase_step = false;  // a travel time lies next to the phase threshold
};

// The TDs at the point of `here`; with `slopes`, their rates as well (else
// the rates in `out` stay as they were).
void td_slope(const detail::TripletGeometry& g, const HalfAngles& here, bool slopes, TdSlope& out) {
    constexpr double kPhaseStepMargin = 1e-3;  // microseconds
    auto next_to_step = [](double s) {
        return std::fabs(s * kTimePerUnitLength - kPhaseThreshold) < kPhaseStepMargin;
    };
    // Moving toward a station along the azimuth alpha shortens the path:
    // ds = -(cos alpha dn + sin alpha de), alpha clockwise from north.
    GeodesicBearing m;
    if (slopes)
        m = geodesic_bearing(here, g.master_half);
    else
        m.s = geodesic_length(here, g.master_half);
    const TimeRate master = time_and_rate(m.s);
    out.master_s = m.s;
    out.near_phase_step = next_to_step(m.s);
    for (std::size_t k = 0; k < 2; ++k) {
        GeodesicBearing sk;
        if (slopes)
            sk = geodesic_bearing(here, g.secondary_half[k]);
        else
            sk.s = geodesic_length(here, g.secondary_half[k]);
        const TimeRate secondary = time_and_rate(sk.s);
        out.td[k] = g.coding_delay[k] + g.baseline_time[k] + secondary.time - master.time;
        if (slopes) {
            out.north[k] = -secondary.rate * sk.cos_alpha + master.rate * m.cos_alpha;
            out.east[k] = -secondary.rate * sk.sin_alpha + master.rate * m.sin_alpha;
        }
        out.near_phase_step = out.near_phase_step || next_to_step(sk.s);
    }
}

double wrap_longitude_degrees(double lon) {
    if (lon > -180.0 && lon <= 180.0) return lon;
    lon = std::remainder(lon, 360.0);  // -180 .. 180
    return lon == -180.0 ? 180.0 : lon;
}

// The sine and cosine of an angle a small turn x further on: x below 1e-3
// (6 km as half a step), where three terms of each series leave an error
// below 2e-21.
bool turn_by(double& sine, double& cosine, double x) {
    if (!(std::fabs(x) < 1e-3)) return false;
    constexpr double kSixth = 1.0 / 6.0, kTwelfth = 1.0 / 12.0, kTwentieth = 1.0 / 20.0;
    const double x2 = x * x;
    const double c = 1.0 - 0.5 * x2 * (1.0 - kTwelfth * x2);
    const double sn = x * (1.0 - kSixth * x2 * (1.0 - kTwentieth * x2));
    const double s0 = sine;
    sine = s0 * c + cosine * sn;
    cosine = cosine * c - s0 * sn;
    return true;
}

// The half angles of a point moved by (d_beta, d_L) from the one of `h`.
void move_half_angles(HalfAngles& h, const GeoPoint& moved, double d_beta, double d_L) {
    HalfAngles next = h;
    if (turn_by(next.sin_beta, next.cos_beta, d_beta / 2.0) &&
        turn_by(next.sin_L, next.cos_L, d_L / 2.0))
        h = next;
    else
        h = half_angles(moved);
}

// The length between two crossings on the sphere about the master: a quick
// measure (semi-major axes) of how far apart they are.
double apart_on_sphere(const SphericalRoots& roots) {
    if (roots.count < 2) return INFINITY;
    const double c =
        std::cos(roots.rho[0]) * std::cos(roots.rho[1]) +
        std::sin(roots.rho[0]) * std::sin(roots.rho[1]) * std::cos(roots.psi[0] - roots.psi[1]);
    return std::acos(std::clamp(c, -1.0, 1.0));
}

// How far the search may travel before it would be heading for the other
// crossing: less than half the length between the two. That length is
// taken only once the search has come far enough for it to matter: it is
// at least the difference of the crossings' distances from the master.
class OtherCrossing {
  public:
    explicit OtherCrossing(const SphericalRoots& roots) : roots_(roots) {
        if (roots.count == 2)
            bound_ = std::fabs(from_master(roots.rho[0]) - from_master(roots.rho[1]));
    }
    bool allows(double travelled) {
        if (2.0 * travelled < bound_) return true;
        if (apart_ < 0) apart_ = apart_on_sphere(roots_);
        return 2.0 * travelled < apart_;
    }

  private:
    // The length on the sphere of a root's rho: rho comes in -pi/2 .. 3 pi/2.
    static double from_master(double rho) {
        return rho < 0 ? -rho : (rho > kPi ? 2.0 * kPi - rho : rho);
    }
    const SphericalRoots& roots_;
    double bound_ = INFINITY;
    double apart_ = -1;  // not yet taken
};

// Where the two curves of the secondary phase meet, the far curve lies this
// much above the near one (about 0.0098 microseconds): a path crossing the
// threshold makes its travel time, and so the TDs, jump by it.
constexpr double kPhaseJump =
    (kFarPhase[0] / kPhaseThreshold - kFarPhase[1] + kFarPhase[2] * kPhaseThreshold) -
    (kNearPhase[0] / kPhaseThreshold - kNearPhase[1] + kNearPhase[2] * kPhaseThreshold);
// A search that fails with a station's path time within this of the
// threshold (about 1.5 km of path) may have been bouncing across its step.
constexpr double kStepLineReach = 5.0;  // microseconds

// Where a search stands: the point, its half angles, the rates that turn a
// step north and east into reduced latitude and longitude, and how far it
// has travelled.
struct SearchPoint {
    GeoPoint at;
    HalfAngles here;
    double north_rate = 0, east_rate = 0;
    double travelled = 0;
};

// Moves `p` by (dn, de) semi-major axes north and east.
void move_by(SearchPoint& p, double dn, double de) {
    const double d_beta = dn * p.north_rate;
    const double d_L = -de * p.east_rate;  // west positive: east lowers L
    p.at.beta += d_beta;
    p.at.L += d_L;
    move_half_angles(p.here, p.at, d_beta, d_L);
}

// One step of a search; false, with the point left where it was, when the
// step is too long, leaves the reach `other` allows or passes a pole.
bool take_step(SearchPoint& p, double dn, double de, double length, OtherCrossing& other) {
    p.travelled += length;
    if (!(length < kLongestStep) || !other.allows(p.travelled)) return false;
    if (!(std::fabs(p.at.beta + dn * p.north_rate) < kPi / 2)) return false;
    move_by(p, dn, de);
    return true;
}

const HalfAngles& station_half(const detail::TripletGeometry& g, std::size_t station) {
    return station == 0 ? g.master_half : g.secondary_half[station - 1];
}

// A travel time and its rate on one curve of the secondary phase, whichever
// side of the threshold the path lies.
TimeRate time_and_rate_on(double s, const double* c) {
    const double t = s * kTimePerUnitLength;
    const double inverse_t = 1.0 / t;
    const double a = c[0] * inverse_t;
    return {t + (a - c[1] + c[2] * t), kTimePerUnitLength * (1.0 + (c[2] - a * inverse_t))};
}

// The TDs at `here` and their slopes into `t` (and `fix`'s rates), the
// bearings toward the stations into `b`; the travel time of station
// `station` on the curve `curve` whichever side it lies, unless that is
// null.
void tds_and_slopes(const detail::TripletGeometry& g, const HalfAngles& here, std::size_t station,
                    const double* curve, GeodesicBearing b[3], TdSlope& t, ExactFix& fix) {
    TimeRate rate[3];
    for (std::size_t i = 0; i < 3; ++i) {
        b[i] = geodesic_bearing(here, station_half(g, i));
        rate[i] = i == station && curve != nullptr ? time_and_rate_on(b[i].s, curve)
                                                   : time_and_rate(b[i].s);
    }
    t.master_s = b[0].s;
    for (std::size_t k = 0; k < 2; ++k) {
        t.td[k] = g.coding_delay[k] + g.baseline_time[k] + rate[k + 1].time - rate[0].time;
        t.north[k] = -rate[k + 1].rate * b[k + 1].cos_alpha + rate[0].rate * b[0].cos_alpha;
        t.east[k] = -rate[k + 1].rate * b[k + 1].sin_alpha + rate[0].rate * b[0].sin_alpha;
        fix.rates.north[k] = t.north[k] / kSemiMajorAxisMetres;
        fix.rates.east[k] = t.east[k] / kSemiMajorAxisMetres;
    }
}

// Where a pair lies against the step of a station's line, as onto_step_line
// finds it: in the gap, beyond the value on the near side of the line or
// beyond the one on the far side (so that a point of that side may have its
// TDs), or the line not reached.
enum class StepFit { gap, near_side, far_side, none };

// A TD pair can fall where no point has exactly its TDs: across the line on
// which one station's path time is the phase threshold the TDs jump, and a
// band of pairs a few metres wide on the ground lies in the gap. Newton's
// method then bounces across the line. Its answer is the point on that line
// that fits best: the line itself is one equation (the station's path
// length is the threshold length) and the other is the TD that does not
// jump there. For a secondary that is the other pair's TD; for the master
// both TDs jump by the same amount, and their difference (the two
// secondaries' travel times apart) does not: keeping it leaves both TDs
// off by one and the same amount, the share of the jump the pair lies in,
// which is as even a fit as the line offers and holds wherever the lines
// of the two TDs cross at all.
//
// The search from `p` onto the line of `station` (0 the master, 1 and 2 the
// secondaries) with the TDs `want`, leaving `p`, `t` and `fix`'s rates and
// steps at the point found. The pair is in the gap when the jumping TDs
// there lie between their values on the near side and on the far side of
// the line (within kPhaseJump of the given ones).
StepFit onto_step_line(const detail::TripletGeometry& g, const double want[2], std::size_t station,
                       SearchPoint& p, OtherCrossing& other, TdSlope& t, ExactFix& fix) {
    const std::size_t kept = station == 2 ? 0 : 1;  // the TD that does not jump (a secondary's)
    for (int step = 0; step <= kMaxNewtonSteps; ++step) {
        GeodesicBearing b[3];
        tds_and_slopes(g, p.here, station, nullptr, b, t, fix);
        const double d[2] = {want[0] - t.td[0], want[1] - t.td[1]};
        // The line: the path time without its phase, as the curves are chosen.
        const double path_time = b[station].s * kTimePerUnitLength;
        const double off_line = kPhaseThreshold - path_time;
        const double line_n = -kTimePerUnitLength * b[station].cos_alpha;
        const double line_e = -kTimePerUnitLength * b[station].sin_alpha;
        double r = d[kept], r_n = t.north[kept], r_e = t.east[kept];
        if (station == 0) {
            r = d[0] - d[1];
            r_n = t.north[0] - t.north[1];
            r_e = t.east[0] - t.east[1];
        }
        if (!std::isfinite(off_line) || !std::isfinite(r)) return StepFit::none;
        if (std::fabs(off_line) <= kSearchTolerance && std::fabs(r) <= kSearchTolerance) {
            // Beyond the line a secondary's TD lies the jump above its value on
            // the near side, the master's TDs the jump below: the misfit
            // against the near side's value, and the gap in it.
            const double up = station == 0 ? -kPhaseJump : kPhaseJump;
            const double misfit = d[station == 0 ? 0 : station - 1];
            const double near = path_time >= kPhaseThreshold ? misfit + up : misfit;
            const double lo = std::min(0.0, up) - kSearchTolerance;
            const double hi = std::max(0.0, up) + kSearchTolerance;
            if (near >= lo && near <= hi) return StepFit::gap;
            // Short of the near side's value (toward the side away from the
            // jump) or past the far side's.
            return (near < lo) == (up > 0) ? StepFit::near_side : StepFit::far_side;
        }
        if (step == kMaxNewtonSteps) return StepFit::none;
        const double det = line_n * r_e - line_e * r_n;
        if (!std::isfinite(det) || det == 0.0) return StepFit::none;
        const double dn = (off_line * r_e - line_e * r) / det;
        const double de = (line_n * r - off_line * r_n) / det;
        if (!take_step(p, dn, de, std::sqrt(dn * dn + de * de), other)) return StepFit::none;
        ++fix.iterations;
    }
    return StepFit::none;
}

// A point whose TDs are the pair's can lie within a few millimetres of a
// step line, so near that the search steps across the line and bounces;
// and where the lines of the TD that does not jump run along the step line,
// that TD tells little of where along the line the pair lies. Newton's
// method from `p` with the travel time of `station` on one curve (the far
// one with `far`) on both sides of the line has no step to bounce on. What
// it finds is a position of the model when it lies on that curve's own
// side of the line, by more than the rounding of a position (a hundredth of
// a millimetre) could carry it across; on the line itself (within the
// search's tolerance of it) it is the point of the line whose TDs on that
// side are the pair's, the other side's within the jump.
bool one_sided_fix(const detail::TripletGeometry& g, const double want[2], std::size_t station,
                   bool far, SearchPoint& p, OtherCrossing& other, TdSlope& t, ExactFix& fix) {
    const double* curve = far ? kFarPhase : kNearPhase;
    for (int step = 0; step <= kMaxNewtonSteps; ++step) {
        GeodesicBearing b[3];
        tds_and_slopes(g, p.here, station, curve, b, t, fix);
        const double d1 = want[0] - t.td[0], d2 = want[1] - t.td[1];
        if (!std::isfinite(d1) || !std::isfinite(d2)) return false;
        if (std::fabs(d1) <= kSearchTolerance && std::fabs(d2) <= kSearchTolerance) {
            const double beyond = b[station].s * kTimePerUnitLength - kPhaseThreshold;
            return (far ? beyond : -beyond) > -kSearchTolerance;
        }
        if (step == kMaxNewtonSteps) return false;
        const double det = t.north[0] * t.east[1] - t.east[0] * t.north[1];
        if (!std::isfinite(det) || det == 0.0) return false;
        const double dn = (d1 * t.east[1] - t.east[0] * d2) / det;
        const double de = (t.north[0] * d2 - d1 * t.north[1]) / det;
        if (!take_step(p, dn, de, std::sqrt(dn * dn + de * de), other)) return false;
        ++fix.iterations;
    }
    return false;
}

// After a search from `start` that did not converge, at `p` with the TDs
// and slopes `t` of its last point: the point on the step line of a
// station whose path the search was crossing, when the pair lies in that
// step's gap (onto_step_line), else the point beside the line that has the
// pair's TDs (one_sided_fix). The stations whose path time the next step
// would have taken across the threshold come first, the nearer first, then
// those whose path time lies within kStepLineReach of it.
bool step_line_fix(const detail::TripletGeometry& g, const double want[2], const GeoPoint& start,
                   SearchPoint& p, OtherCrossing& other, TdSlope& t, ExactFix& fix) {
    SearchPoint next = p;
    const double d1 = want[0] - t.td[0], d2 = want[1] - t.td[1];
    const double det = t.north[0] * t.east[1] - t.east[0] * t.north[1];
    const double dn = (d1 * t.east[1] - t.east[0] * d2) / det;
    const double de = (t.north[0] * d2 - d1 * t.north[1]) / det;
    const bool stepped =
        std::isfinite(dn) && std::isfinite(de) && std::hypot(dn, de) < kLongestStep;
    if (stepped) move_by(next, dn, de);
    double off[3], rank[3];
    std::size_t order[3] = {0, 1, 2};
    for (std::size_t i = 0; i < 3; ++i) {
        off[i] = geodesic_length(p.here, station_half(g, i)) * kTimePerUnitLength - kPhaseThreshold;
        const double after =
            stepped ? geodesic_length(next.here, station_half(g, i)) * kTimePerUnitLength -
                          kPhaseThreshold
                    : off[i];
        // Crossing stations first, then those next to their line; no others.
        const bool crossing = (off[i] < 0) != (after < 0);
        const double away = std::fabs(off[i]);
        rank[i] = crossing ? away : (away < kStepLineReach ? 1e9 + away : INFINITY);
    }
    std::sort(order, order + 3, [&](std::size_t a, std::size_t b) { return rank[a] < rank[b]; });
    // The search from here travels as far as the net way it has come.
    p.travelled = geodesic_length(half_angles(start), p.here);
    for (std::size_t i : order) {
        if (!std::isfinite(rank[i])) break;
        SearchPoint q = p;
        ExactFix f = fix;
        TdSlope s = t;
        const StepFit fit = onto_step_line(g, want, i, q, other, s, f);
        if (fit == StepFit::none) continue;
        // Beside the gap: a point of the side the pair lies beyond, tried
        // first, or of the other (where the lines of the other TD cross the
        // step line so that the values of the two sides overlap).
        bool found = fit == StepFit::gap;
        for (int side = 0; side < 2 && !found; ++side) {
            SearchPoint r = q;
            ExactFix h = f;
            TdSlope u = s;
            const bool far = (fit == StepFit::far_side) == (side == 0);
            if (one_sided_fix(g, want, i, far, r, other, u, h)) {
                q = r;
                f = h;
                s = u;
                found = true;
            }
        }
        if (!found) continue;
        p = q;
        fix = f;
        t = s;
        return true;
    }
    return false;
}

// Newton's method from one closed-form crossing toward the position whose
// TDs are `tds`, travelling no farther than `other` allows; a pair in the
// gap of a step of the secondary phase gets the point on the step line
// that fits best (step_line_fix).
ExactFix refine(const detail::TripletGeometry& g, TdPair tds, GeoPoint start, OtherCrossing other) {
    ExactFix fix;
    fix.status = ExactStatus::not_converged;
    // The search moves the reduced latitude and the longitude; the rates
    // that turn a step north and east into them are taken at the start (the
    // search stays within a few miles of it, where they change by far less
    // than the search needs). The geodetic latitude's sine and cosine follow
    // from tan phi = tan beta / (1 - f).
    const double b = 1.0 - kFlattening;
    SearchPoint p{start, half_angles(start)};
    const HalfAngles& here = p.here;
    const double sb = 2.0 * here.sin_beta * here.cos_beta;
    const double cb = (here.cos_beta - here.sin_beta) * (here.cos_beta + here.sin_beta);
    const double r = std::sqrt(sb * sb + b * b * cb * cb);
    const double sp = sb / r, cp = b * cb / r;
    const double w2 = 1.0 - kEccentricity2 * sp * sp;
    const double w = std::sqrt(w2);
    const double meridian = (1.0 - kEccentricity2) / (w2 * w);  // radius of the meridian
    const double parallel = cp / w;                             // radius of the parallel
    // d beta / d phi for tan beta = (1 - f) tan phi.
    const double beta_rate = b / (cp * cp + b * b * sp * sp);
    // A step north and east in semi-major axes to the change of the reduced
    // latitude and of the longitude.
    p.north_rate = beta_rate / meridian;
    p.east_rate = 1.0 / parallel;
    double master_s = 0, last_length = INFINITY, last_misfit = INFINITY;
    const double want[2] = {tds.td1, tds.td2};
    TdSlope t;
    bool slopes = true, failed = false;
    for (int step = 0;; ++step) {
        td_slope(g, here, slopes, t);
        master_s = t.master_s;
        for (std::size_t k = 0; k < 2; ++k) {
            fix.rates.north[k] = t.north[k] / kSemiMajorAxisMetres;
            fix.rates.east[k] = t.east[k] / kSemiMajorAxisMetres;
        }
        const double d1 = want[0] - t.td[0], d2 = want[1] - t.td[1];
        if (!std::isfinite(d1) || !std::isfinite(d2)) return fix;
        if (std::fabs(d1) <= kSearchTolerance && std::fabs(d2) <= kSearchTolerance) break;
        if (step == kMaxNewtonSteps) {
            failed = true;
            break;
        }
        const double det = t.north[0] * t.east[1] - t.east[0] * t.north[1];
        if (!std::isfinite(det) || det == 0.0) return fix;
        const double inverse_det = 1.0 / det;
        const double dn = (d1 * t.east[1] - t.east[0] * d2) * inverse_det;
        const double de = (t.north[0] * d2 - d1 * t.north[1]) * inverse_det;
        // Steps are far too short for the squares to overflow or vanish.
        const double length = std::sqrt(dn * dn + de * de);
        if (!take_step(p, dn, de, length, other)) {
            failed = true;
            break;
        }
        fix.iterations = step + 1;
        // A step this short, shrinking this fast, leaves a remainder of the
        // order of its square and of the slopes' small error (a few
        // thousandths when they were kept) times it: far below the
        // tolerance, so the TDs need not be taken again. Not
        // next to the step of the secondary phase, where the TDs jump.
        if (length < kFinalStep && length < kFinalShrink * last_length && !t.near_phase_step) break;
        // After a short step that shrank the misfit well, the slopes stay
        // those taken before: over the step they change by a few thousandths
        // at most, which slows the search by far less than taking them again
        // costs (only the lengths are taken, not the azimuths).
        const double misfit = std::max(std::fabs(d1), std::fabs(d2));
        slopes = !(length < kKeepSlopesStep && misfit < kKeepSlopesShrink * last_misfit);
        last_length = length;
        last_misfit = misfit;
    }
    if (failed) {
        if (!step_line_fix(g, want, start, p, other, t, fix)) return fix;
        master_s = t.master_s;
    }
    fix.status = ExactStatus::converged;
    // tan phi = tan beta / (1 - f), from the half angles of the last point.
    const double sin_beta = 2.0 * here.sin_beta * here.cos_beta;
    const double cos_beta = (here.cos_beta - here.sin_beta) * (here.cos_beta + here.sin_beta);
    const double phi = std::atan2(sin_beta, b * cos_beta);
    fix.position = {degrees_to_fine_dms(phi / kDegree),
                    degrees_to_fine_dms(wrap_longitude_degrees(p.at.L / kDegree))};
    fix.distance_from_master_nm = master_s * kSemiMajorAxisNm;
    return fix;
}

ExactFix not_found(const detail::TripletGeometry& g, TdPair tds) {
    ExactFix fix;
    fix.status = ExactStatus::no_meeting;
    const double td[2] = {tds.td1, tds.td2};
    for (std::size_t k = 0; k < 2; ++k) {
        const double x = td[k] - g.coding_delay[k] - g.baseline_time[k];
        if (!(std::fabs(x) < g.baseline_time[k])) fix.status = ExactStatus::out_of_range;
    }
    return fix;
}

int within_reach(const CrossingSet& set) {
    int n = 0;
    for (int i = 0; i < set.count; ++i)
        if (set.crossing[static_cast<std::size_t>(i)].from_master_nm <= kCrossingReachNm) ++n;
    return n;
}

// Whether a spherical root lies within loran reach of the master, as
// carry_to_ellipsoid's distance says. Its length on the sphere is that
// distance to a small fraction of a mile up to a quarter of the earth, so
// it decides unless the root lies next to the limit; there (and for odd
// lengths) the root is carried onto the ellipsoid and measured.
bool root_within_reach(const detail::TripletGeometry& g, double psi, double rho) {
    constexpr double kMarginNm = 2.0;
    const double nm = rho * kSemiMajorAxisNm;
    if (rho >= 0 && rho <= kPi / 2 && std::fabs(nm - kCrossingReachNm) > kMarginNm)
        return nm <= kCrossingReachNm;
    return carry_to_ellipsoid(g.master, psi, rho).from_master_nm <= kCrossingReachNm;
}

}  // namespace

const char* exact_status_text(ExactStatus status) {
    switch (status) {
        case ExactStatus::converged:
            return "converged";
        case ExactStatus::out_of_range:
            return "out of range";
        case ExactStatus::no_meeting:
            return "lines do not meet";
        case ExactStatus::not_converged:
            return "did not converge";
    }
    return "did not converge";
}

int Triplet::crossings(TdPair tds, std::array<Crossing, 2>& out) const {
    const CrossingSet set = solve_crossings(geometry_, tds);
    for (int i = 0; i < set.count; ++i) {
        const RawCrossing& c = set.crossing[static_cast<std::size_t>(i)];
        out[static_cast<std::size_t>(i)] = {degrees_to_dms(c.latitude_degrees),
                                            degrees_to_dms(c.longitude_degrees), c.from_master_nm};
    }
    return set.count;
}

namespace {

// The choice between two crossings: the one nearer the reference when there
// is one; otherwise the only one within loran reach of the master;
// otherwise the standard root.
std::size_t chosen_crossing(const CrossingSet& set, const std::optional<Position>& reference) {
    if (set.count != 2) return 0;
    if (reference && finite_position(*reference)) {
        const GeoPoint ref = geo_point(reference->latitude_dms, reference->longitude_dms);
        const double d0 = geodesic_inverse(ref, set.crossing[0].point).s;
        const double d1 = geodesic_inverse(ref, set.crossing[1].point).s;
        return d1 < d0 ? 1 : 0;
    }
    const bool near0 = set.crossing[0].from_master_nm <= kCrossingReachNm;
    const bool near1 = set.crossing[1].from_master_nm <= kCrossingReachNm;
    return near1 && !near0 ? 1 : 0;
}

}  // namespace

std::optional<Position> Triplet::position(TdPair tds, std::optional<Position> reference) const {
    const CrossingSet set = solve_crossings(geometry_, tds);
    if (set.count == 0) return std::nullopt;
    const RawCrossing& c = set.crossing[chosen_crossing(set, reference)];
    return Position{degrees_to_dms(c.latitude_degrees), degrees_to_dms(c.longitude_degrees)};
}

int Triplet::exact_crossings(TdPair tds, std::array<ExactFix, 2>& out) const {
    const CrossingSet set = solve_crossings(geometry_, tds);
    if (set.count == 0) {
        out[0] = not_found(geometry_, tds);
        return 0;
    }
    const SphericalRoots roots = spherical_roots(geometry_, tds);
    for (int i = 0; i < set.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ExactFix& f = out[k];
        const RawCrossing& c = set.crossing[k];
        f = refine(geometry_, tds, c.point, OtherCrossing(roots));
        f.crossings = set.count;
        f.crossings_within_reach = within_reach(set);
    }
    return set.count;
}

namespace {

// Where exact_position starts its search for `tds`, whose spherical roots
// are `roots` (not empty): the crossing nearer `reference` on the ellipsoid
// when there is one, else the only one within reach, else the standard
// root; `chosen` gets its root and `reach` how many lie within reach.
GeoPoint search_start(const detail::TripletGeometry& g, TdPair tds, const SphericalRoots& roots,
                      const std::optional<Position>& reference, std::size_t& chosen, int& reach) {
    if (reference && finite_position(*reference)) {
        // The reference needs both crossings on the ellipsoid: as position().
        const CrossingSet set = solve_crossings(g, tds);
        chosen = chosen_crossing(set, reference);
        reach = within_reach(set);
        return set.crossing[chosen].point;
    }
    bool near[2] = {false, false};
    reach = 0;
    for (int i = 0; i < roots.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        near[k] = root_within_reach(g, roots.psi[k], roots.rho[k]);
        reach += near[k] ? 1 : 0;
    }
    chosen = roots.count == 2 && near[1] && !near[0] ? 1 : 0;
    return geodesic_direct(g.master, roots.psi[chosen], roots.rho[chosen]);
}

}  // namespace

ExactFix Triplet::exact_position(TdPair tds, std::optional<Position> reference) const {
    const detail::TripletGeometry& g = geometry_;
    const SphericalRoots roots = spherical_roots(g, tds);
    if (roots.count == 0) return not_found(g, tds);
    std::size_t chosen = 0;
    int reach = 0;
    const GeoPoint start = search_start(g, tds, roots, reference, chosen, reach);
    ExactFix f = refine(g, tds, start, OtherCrossing(roots));
    f.crossings = roots.count;
    f.crossings_within_reach = reach;
    return f;
}

ExactFix Triplet::exact_position_corrected(TdPair tds, std::optional<Position> reference,
                                           const TdCorrection& correction) const {
    const detail::TripletGeometry& g = geometry_;
    const SphericalRoots roots = spherical_roots(g, tds);
    if (roots.count == 0) return not_found(g, tds);
    std::size_t chosen = 0;
    int reach = 0;
    GeoPoint at = search_start(g, tds, roots, reference, chosen, reach);
    // tan phi = tan beta / (1 - f), the tangent from the sine and cosine
    // that the step below takes as well.
    const double sb = std::sin(at.beta), cb = std::cos(at.beta);
    const double phi = std::atan(sb / cb / (1.0 - kFlattening));
    const TdPair c = correction(phi / kDegree, wrap_longitude_degrees(at.L / kDegree));
    const TdPair corrected{tds.td1 - c.td1, tds.td2 - c.td2};
    // The start moved by the correction along the slopes on the sphere: a
    // correction of a few microseconds moves the crossing some hundreds of
    // metres, and the start lands within a few metres of the corrected
    // crossing, as near as the closed form's own.
    const double sl = std::sin(-at.L), cl = std::cos(-at.L);
    double rate_n[3], rate_e[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const std::array<double, 3>& u = g.unit[i];
        const double n = cb * u[2] - sb * (cl * u[0] + sl * u[1]);
        const double e = cl * u[1] - sl * u[0];
        const double h = std::sqrt(n * n + e * e);
        const double per_h = h > 0 ? -kTimePerUnitLength / h : 0.0;
        rate_n[i] = n * per_h;
        rate_e[i] = e * per_h;
    }
    const double n1 = rate_n[1] - rate_n[0], e1 = rate_e[1] - rate_e[0];
    const double n2 = rate_n[2] - rate_n[0], e2 = rate_e[2] - rate_e[0];
    const double det = n1 * e2 - e1 * n2;
    if (std::isfinite(det) && det != 0.0 && cb > 0.0) {
        const double inverse_det = 1.0 / det;
        const double dn = (-c.td1 * e2 + e1 * c.td2) * inverse_det;
        const double de = (-n1 * c.td2 + c.td1 * n2) * inverse_det;
        if (dn * dn + de * de < kLongestStep * kLongestStep) {
            at.beta += dn;
            at.L -= de / cb;  // west positive: east lowers L
        }
    }
    ExactFix f = refine(g, corrected, at, OtherCrossing(roots));
    f.crossings = roots.count;
    f.crossings_within_reach = reach;
    return f;
}

}  // namespace wq
