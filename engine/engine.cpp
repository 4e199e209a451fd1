// loran_calc: triplet set-up, TDs from a position, a position from TDs, and
// heading and distance. The model itself is in geodesy.cpp.
//
// Notation (see also geodesy.h)
//   B_k      baseline of pair k: geodesic length master -> secondary, semi-major axes
//   alpha_k  azimuth at the master toward the secondary of pair k, radians
//   x_k      TD_k minus coding delay minus baseline time: the secondary's travel
//            time minus the master's, microseconds
//   r_k      x_k as a range difference on the unit sphere
//   psi      azimuth at the master toward a fix, radians
//   rho      length master -> fix, semi-major axes
#include "engine/engine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/geodesy.h"

namespace wq {

namespace {

// Turning a TD into a range difference uses a slightly slower signal than
// the travel times do (21282.3593 x 1.000635): the mean extra delay of the
// secondary phase over the coverage, folded into one factor.
constexpr double kRangeTimePerUnitLength = 21295.8736;  // microseconds per semi-major axis

// Each print zone of the stop report is 14 columns wide.
constexpr std::size_t kPrintZone = 14;

// The set-up state: the triplet of the latest mode-1 call.
struct Triplet {
    GeoPoint master;
    std::array<GeoPoint, 2> secondary{};
    std::array<double, 2> coding_delay{};      // microseconds
    std::array<double, 2> baseline{};          // semi-major axes
    std::array<double, 2> baseline_azimuth{};  // radians, 0 <= alpha < 2 pi
    std::array<double, 2> baseline_time{};     // microseconds, secondary phase included
    double magnetic_correction = 0;            // signed degrees added to true headings
};

void default_stop(const char* lines) {
    std::fputs(lines, stderr);
    std::exit(3);
}

// Everything the engine keeps between calls, in one place: the triplet, the
// reference position for choosing a crossing, and the stop hook.
struct EngineState {
    Triplet triplet;
    bool has_reference = false;
    GeoPoint reference;
    EngineStopHook stop_hook = default_stop;
};
EngineState g_engine;

const ChainEntry* find_chain(std::string_view code) {
    for (const ChainEntry& row : kChainTable)
        if (row.code == code) return &row;
    return nullptr;
}

const SecondaryEntry* find_secondary(const ChainEntry& row, char letter) {
    for (int i = 0; i < row.secondary_count; ++i)
        if (row.secondaries[static_cast<std::size_t>(i)].letter == letter)
            return &row.secondaries[static_cast<std::size_t>(i)];
    return nullptr;
}

enum class SetupFault { none, chain, letter, same_letters };

// Builds the station geometry of `code` into `t` (magnetic correction aside).
SetupFault build_triplet(std::string_view code, Triplet& t) {
    if (code.size() < 6) return SetupFault::chain;
    const ChainEntry* row = find_chain(code.substr(0, 4));
    if (row == nullptr) return SetupFault::chain;
    t.master = geo_point(row->master_latitude, row->master_longitude);
    for (std::size_t k = 0; k < 2; ++k) {
        const SecondaryEntry* sec = find_secondary(*row, code[4 + k]);
        if (sec == nullptr) return SetupFault::letter;
        t.coding_delay[k] = sec->coding_delay;
        t.secondary[k] = geo_point(sec->latitude, sec->longitude);
    }
    if (code[4] == code[5]) return SetupFault::same_letters;
    for (std::size_t k = 0; k < 2; ++k) {
        const GeodesicLine line = geodesic_inverse(t.master, t.secondary[k]);
        t.baseline[k] = line.s;
        t.baseline_azimuth[k] = line.alpha;
        t.baseline_time[k] = travel_time(line.s);
    }
    return SetupFault::none;
}

// A damaged control record may hold any byte: the report shows printable
// characters only, so nothing read from a file reaches the terminal raw.
char printable(char c) {
    return (c >= 32 && c < 127) ? c : '?';
}

std::string stop_report(std::string_view code, SetupFault fault) {
    std::string lines;
    if (fault == SetupFault::same_letters) {
        std::string zone(1, printable(code[4]));
        zone.resize(kPrintZone, ' ');
        lines += zone + printable(code[5]) + "\n";
        lines += "ERROR: 40560-NO TRIPLET. \n";
    }
    std::string shown;
    for (char c : code.substr(0, 6)) shown += printable(c);
    lines += "Wavequillbook stopped: the LORAN triplet \"" + shown +
             "\" of this book cannot be set up.\n";
    return lines;
}

void set_triplet(double magnetic_correction, std::string_view code) {
    // Stored before anything can fail.
    g_engine.triplet.magnetic_correction = magnetic_correction;
    Triplet t = g_engine.triplet;
    const SetupFault fault = build_triplet(code, t);
    if (fault != SetupFault::none) {
        g_engine.stop_hook(stop_report(code, fault).c_str());
        return;  // a hook that returns leaves the previous triplet in place
    }
    g_engine.triplet = t;
}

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

RawCrossing carry_to_ellipsoid(const Triplet& t, double psi, double rho) {
    RawCrossing c;
    c.point = geodesic_direct(t.master, psi, rho);
    c.latitude_degrees = std::atan(std::tan(c.point.beta) / (1.0 - kFlattening)) / kDegree;
    double lon = c.point.L / kDegree;
    // One turn either way brings any longitude of the direct step into
    // -180 .. 180 (the other crossing of an east-longitude chain can land
    // below -180, which is the same meridian as 360 degrees higher).
    if (lon > 180.0) lon -= 360.0;
    if (lon < -180.0) lon += 360.0;
    c.longitude_degrees = lon;
    c.from_master_nm = geodesic_inverse(t.master, c.point).s * kSemiMajorAxisNm;
    return c;
}

// Both crossings of the lines of position of (td1, td2). The crossing of the
// standard root psi = arccos(x) + theta comes first.
CrossingSet solve_crossings(const Triplet& t, double td1, double td2) {
    CrossingSet out;
    const double td[2] = {td1, td2};
    double r[2] = {0, 0};
    for (std::size_t k = 0; k < 2; ++k) {
        const double x = td[k] - t.coding_delay[k] - t.baseline_time[k];
        // Written as "not inside" so that a NaN TD is refused as well.
        if (!(std::fabs(x) < t.baseline_time[k])) return out;
        r[k] = x / kRangeTimePerUnitLength;
    }
    // A point at (rho, psi) from the master lies on line k when
    // tan rho = c_k / (sin B_k cos(psi - alpha_k) + sin r_k). Eliminating rho
    // between the two lines leaves A cos psi + S sin psi = w.
    const double sB1 = std::sin(t.baseline[0]), sB2 = std::sin(t.baseline[1]);
    const double a1 = t.baseline_azimuth[0], a2 = t.baseline_azimuth[1];
    const double c1 = std::cos(r[0]) - std::cos(t.baseline[0]);
    const double c2 = std::cos(r[1]) - std::cos(t.baseline[1]);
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
        out.crossing[static_cast<std::size_t>(out.count++)] = carry_to_ellipsoid(t, psi, rho);
        // The lines touch (x = 1 or -1): both roots name one direction.
        if (spread == 0.0 || spread >= kPi) break;
    }
    return out;
}

// Mode 2's choice between the crossings: the one nearer the reference when
// one is set; otherwise the only one within loran reach of the master;
// otherwise the standard root.
std::size_t choose_crossing(const CrossingSet& set) {
    if (set.count < 2) return 0;
    if (g_engine.has_reference) {
        const double d0 = geodesic_inverse(g_engine.reference, set.crossing[0].point).s;
        const double d1 = geodesic_inverse(g_engine.reference, set.crossing[1].point).s;
        return d1 < d0 ? 1 : 0;
    }
    const bool near0 = set.crossing[0].from_master_nm <= kCrossingReachNm;
    const bool near1 = set.crossing[1].from_master_nm <= kCrossingReachNm;
    if (near1 && !near0) return 1;
    return 0;
}

void td_to_position(int16_t& mode, double td1, double td2, double& lat, double& lon) {
    const CrossingSet set = solve_crossings(g_engine.triplet, td1, td2);
    if (set.count == 0) {
        mode = CALC_BAD_TD;  // outputs untouched
        return;
    }
    const RawCrossing& c = set.crossing[choose_crossing(set)];
    lat = degrees_to_dms(c.latitude_degrees);
    lon = degrees_to_dms(c.longitude_degrees);
}

void heading_distance(double lat1, double lon1, double& lat2_heading, double& lon2_distance) {
    const GeoPoint p1 = geo_point(lat1, lon1);
    const GeoPoint p2 = geo_point(lat2_heading, lon2_distance);
    const GeodesicLine line = geodesic_inverse(p1, p2);
    // Not brought back into 0..360: the correction is simply added.
    lat2_heading = line.alpha / kDegree + g_engine.triplet.magnetic_correction;
    lon2_distance = std::floor(100.0 * line.s * kSemiMajorAxisNm + 0.5) / 100.0;
}

void position_to_td(double lat, double lon, double& td1, double& td2) {
    const Triplet& t = g_engine.triplet;
    const GeoPoint p = geo_point(lat, lon);
    // Each travel time carries its own secondary phase.
    const double tm = travel_time(geodesic_inverse(p, t.master).s);
    double td[2];
    for (std::size_t k = 0; k < 2; ++k) {
        const double ts = travel_time(geodesic_inverse(p, t.secondary[k]).s);
        td[k] = t.coding_delay[k] + t.baseline_time[k] + ts - tm;
    }
    td1 = td[0];
    td2 = td[1];
}

}  // namespace

void loran_calc(int16_t& mode, double& a, double& b, double& c, double& d,
                std::string_view triplet_code) {
    switch (mode) {
        case CALC_SET_TRIPLET:
            set_triplet(a, triplet_code);
            break;
        case CALC_TD_TO_POSITION:
            td_to_position(mode, a, b, c, d);
            break;
        case CALC_HEADING_DISTANCE:
            heading_distance(a, b, c, d);
            break;
        case CALC_POSITION_TO_TD:
            position_to_td(c, d, a, b);
            break;
        default:
            break;
    }
}

void loran_set_reference(double latitude_dms, double longitude_dms) {
    if (!std::isfinite(latitude_dms) || !std::isfinite(longitude_dms)) {
        g_engine.has_reference = false;
        return;
    }
    g_engine.reference = geo_point(latitude_dms, longitude_dms);
    g_engine.has_reference = true;
}

void loran_clear_reference() {
    g_engine.has_reference = false;
}

bool loran_reference_set() {
    return g_engine.has_reference;
}

int loran_crossings(double td1, double td2, std::array<Crossing, 2>& out) {
    const CrossingSet set = solve_crossings(g_engine.triplet, td1, td2);
    for (int i = 0; i < set.count; ++i) {
        const RawCrossing& c = set.crossing[static_cast<std::size_t>(i)];
        out[static_cast<std::size_t>(i)] = {degrees_to_dms(c.latitude_degrees),
                                            degrees_to_dms(c.longitude_degrees), c.from_master_nm};
    }
    return set.count;
}

void set_engine_stop_hook(EngineStopHook hook) {
    g_engine.stop_hook = hook != nullptr ? hook : default_stop;
}

bool loran_triplet_known(std::string_view triplet_code) {
    Triplet scratch;
    return triplet_code.size() == 6 && build_triplet(triplet_code, scratch) == SetupFault::none;
}

}  // namespace wq
