// loran_calc: the mode interface of the engine, a short adapter over one
// default triplet. It keeps between calls the triplet of the latest mode-1
// call and the reference position for choosing between two crossings; the
// stop hook of a failed set-up serves it and a book's set-up alike. The
// conversions themselves are the triplet's (triplet.cpp).
#include "engine/engine.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace wq {

namespace {

// Each print zone of the stop report is 14 columns wide.
constexpr std::size_t kPrintZone = 14;

void default_stop(const char* lines) {
    std::fputs(lines, stderr);
    std::exit(3);
}

// A damaged control record may hold any byte: the report shows printable
// characters only, so nothing read from a file reaches the terminal raw.
char printable(char c) {
    return (c >= 32 && c < 127) ? c : '?';
}

std::string stop_report(std::string_view code, TripletFault fault) {
    std::string lines;
    if (fault == TripletFault::same_letters) {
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

// The last two points mode 3 turned into the engine's form, by the bits of
// their DMS numbers: a list from one point to many, or along a route from
// each leg's end to the next, turns each point once.
class PointMemo {
  public:
    // The inverse geodesic from (a, b) to (c, d), each point turned into
    // the engine's form once: a point kept is used as it is, a new one is
    // turned on the way and kept in a place the other point of the call
    // does not hold.
    GeodesicLine line(double a, double b, double c, double d) {
        const int i = find(a, b);
        const int j = find(c, d);
        if (i >= 0 && j >= 0) return geodesic_inverse(kept_[i].point, kept_[j].point);
        if (i < 0 && j < 0) {
            keep(0, a, b, geo_point(a, b));
            return turn_beside(0, c, d, 1, true);
        }
        return i >= 0 ? turn_beside(i, c, d, 1 - i, true) : turn_beside(j, a, b, 1 - j, false);
    }

  private:
    struct Kept {
        uint64_t lat = 0, lon = 0;  // the bits of the DMS numbers
        GeoPoint point;
        bool used = false;
    };
    static uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }
    int find(double lat, double lon) const {
        for (int k = 0; k < 2; ++k) {
            const Kept& e = kept_[k];
            if (e.used && e.lat == bits(lat) && e.lon == bits(lon)) return k;
        }
        return -1;
    }
    void keep(int k, double lat, double lon, const GeoPoint& point) {
        kept_[k] = {bits(lat), bits(lon), point, true};
    }
    // From or to the kept point `k`, the new point (lat, lon) kept at `place`.
    GeodesicLine turn_beside(int k, double lat, double lon, int place, bool kept_first) {
        GeoPoint turned;
        const GeodesicLine out =
            geodesic_inverse_turning(kept_[k].point, lat, lon, kept_first, turned);
        keep(place, lat, lon, turned);
        return out;
    }
    std::array<Kept, 2> kept_{};
};

}  // namespace

namespace detail {

// Everything loran_calc keeps between calls, in one place.
struct EngineState {
    Triplet triplet;  // all zero until the first successful set-up
    std::optional<Position> reference;
    EngineStopHook stop_hook = default_stop;
    PointMemo points;

    void set_triplet(double magnetic_correction, std::string_view code) {
        // Stored before anything can fail.
        triplet.magnetic_correction_ = magnetic_correction;
        // Only the first six characters name the triplet.
        const std::string_view six = code.substr(0, 6);
        std::optional<Triplet> t = Triplet::make(six, magnetic_correction);
        if (!t) {
            stop_hook(stop_report(six, triplet_fault(six)).c_str());
            return;  // a hook that returns leaves the previous triplet in place
        }
        triplet = *t;
    }
};

}  // namespace detail

namespace {

detail::EngineState g_engine;

}  // namespace

void loran_calc(int16_t& mode, double& a, double& b, double& c, double& d,
                std::string_view triplet_code) {
    switch (mode) {
        case CALC_SET_TRIPLET:
            g_engine.set_triplet(a, triplet_code);
            break;
        case CALC_TD_TO_POSITION: {
            const std::optional<Position> p = g_engine.triplet.position({a, b}, g_engine.reference);
            if (!p) {
                mode = CALC_BAD_TD;  // outputs untouched
                break;
            }
            c = p->latitude_dms;
            d = p->longitude_dms;
            break;
        }
        case CALC_HEADING_DISTANCE: {
            const HeadingDistance hd =
                g_engine.triplet.heading_distance_along(g_engine.points.line(a, b, c, d));
            c = hd.heading;
            d = hd.distance_nm;
            break;
        }
        case CALC_POSITION_TO_TD: {
            const TdPair t = g_engine.triplet.tds_at({c, d});
            a = t.td1;
            b = t.td2;
            break;
        }
        default:
            break;
    }
}

void loran_set_reference(double latitude_dms, double longitude_dms) {
    if (!std::isfinite(latitude_dms) || !std::isfinite(longitude_dms)) {
        g_engine.reference.reset();
        return;
    }
    g_engine.reference = Position{latitude_dms, longitude_dms};
}

void loran_clear_reference() {
    g_engine.reference.reset();
}

bool loran_reference_set() {
    return g_engine.reference.has_value();
}

std::optional<Triplet> loran_book_triplet(std::string_view triplet_code,
                                          double magnetic_correction) {
    // Only the first six characters name the triplet.
    const std::string_view six = triplet_code.substr(0, 6);
    std::optional<Triplet> t = Triplet::make(six, magnetic_correction);
    if (!t) g_engine.stop_hook(stop_report(six, triplet_fault(six)).c_str());
    return t;
}

int loran_crossings(double td1, double td2, std::array<Crossing, 2>& out) {
    return g_engine.triplet.crossings({td1, td2}, out);
}

void set_engine_stop_hook(EngineStopHook hook) {
    g_engine.stop_hook = hook != nullptr ? hook : default_stop;
}

bool loran_triplet_known(std::string_view triplet_code) {
    return triplet_fault(triplet_code) == TripletFault::none;
}

}  // namespace wq
