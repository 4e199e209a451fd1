#pragma once
// Helpers shared by the engine tests (triplet values and loran_calc's
// default triplet from the test support's triplet helper): the pair orders
// that book creation offers, and the coverage grid of a triplet (one-degree cells 30-600 nm
// from the master whose TDs pass the TD limit check).
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/format.h"
#include "engine/geodesy.h"
#include "engine/triplet.h"
#include "tests/support/triplet.h"

namespace wq::test {

struct Fixed {
    int16_t mode = CALC_TD_TO_POSITION;
    double lat = 0, lon = 0;
};
inline Fixed position_of(double td1, double td2) {
    Fixed f;
    loran_calc(f.mode, td1, td2, f.lat, f.lon, "");
    return f;
}

// Decimal degrees to the DMS form without rounding to whole seconds.
inline double exact_dms(double degrees) {
    const double sign = degrees < 0 ? -1.0 : 1.0;
    const double x = std::fabs(degrees);
    const double d = std::floor(x);
    const double m = (x - d) * 60.0;
    const double mn = std::floor(m);
    const double s = (m - mn) * 60.0;
    return sign * (d + mn / 100.0 + s / 10000.0);
}

// Geodesic distance in nautical miles between two DMS positions.
inline double distance_nm(double lat1, double lon1, double lat2, double lon2) {
    return geodesic_inverse(geo_point(lat1, lon1), geo_point(lat2, lon2)).s * kSemiMajorAxisNm;
}

// A point `nm` nautical miles from (lat, lon) along `azimuth_deg`, DMS form.
inline void offset_point(double lat_dms, double lon_dms, double azimuth_deg, double nm,
                         double& out_lat, double& out_lon) {
    const GeoPoint p =
        geodesic_direct(geo_point(lat_dms, lon_dms), azimuth_deg * kDegree, nm / kSemiMajorAxisNm);
    double lon = p.L / kDegree;
    if (lon > 180) lon -= 360;
    if (lon < -180) lon += 360;
    out_lat = exact_dms(std::atan(std::tan(p.beta) / (1 - kFlattening)) / kDegree);
    out_lon = exact_dms(lon);
}

// Chain index (1-15, the chain list order) and the pair orders offered.
struct OfferedChain {
    int index;
    const char* gri;
    std::vector<std::string> pairs;
};
inline const std::vector<OfferedChain>& offered_chains() {
    static const std::vector<OfferedChain> chains = {
        {1, "4990", {"XY"}},
        {2, "5930", {"XY", "XZ", "YZ"}},
        {3, "5970", {"WX", "WZ", "XZ"}},
        {4, "5990", {"YX", "XZ", "ZY"}},
        {5, "7930", {"WX"}},
        {6, "7960", {"XY"}},
        {7, "7970", {"WX", "WY", "WZ", "XY", "XZ", "ZY"}},
        {8, "7980", {"WY", "WX", "WZ", "YX", "XZ", "YZ"}},
        {9, "7990", {"YX", "XZ", "YZ"}},
        {10, "8970", {"WX", "WY", "XY"}},
        {11, "9940", {"WX", "WY", "XY"}},
        {12, "9960", {"WY", "XW", "WZ", "YX", "XZ", "YZ"}},
        {13, "9970", {"WY", "XW", "XY", "ZW", "XZ", "YZ"}},
        {14, "9980", {"WX"}},
        {15, "9990", {"YX", "XZ", "YZ"}},
    };
    return chains;
}

struct Cell {
    double lat_dms = 0, lon_dms = 0;  // centre of the cell
    TdPair tds;                       // unrounded TDs there
    double from_master_nm = 0;
};

// Calls `visit` for every coverage cell of triplet `t`, whose master is
// `chain`'s and whose TD limits are those of the chain's index and `pair`.
inline void for_each_cell(const Triplet& t, const OfferedChain& chain, const std::string& pair,
                          const std::function<void(const Cell&)>& visit) {
    const ChainEntry* row = find_chain(chain.gri);
    if (row == nullptr) return;
    const GeoPoint master = geo_point(row->master_latitude, row->master_longitude);
    for (int la = -89; la <= 88; ++la) {
        for (int lo = -180; lo < 180; ++lo) {
            Cell c;
            c.lat_dms = exact_dms(la + 0.5);
            c.lon_dms = exact_dms(lo + 0.5);
            c.from_master_nm =
                geodesic_inverse(master, geo_point(c.lat_dms, c.lon_dms)).s * kSemiMajorAxisNm;
            if (c.from_master_nm < 30 || c.from_master_nm > 600) continue;
            c.tds = t.tds_at({c.lat_dms, c.lon_dms});
            if (td_limit_status(c.tds.td1, c.tds.td2, chain.index, pair[0], pair[1]) != 0) continue;
            visit(c);
        }
    }
}

// Largest position error (nm) per microsecond of TD error at a cell: the
// norm of the inverse of the TD gradients. Small where the lines of
// position cross at a good angle and the TDs change quickly; large along
// the baseline extensions and where the lines nearly run together.
inline double position_sensitivity(const Triplet& t, const Cell& c) {
    const double step_deg = 0.01;
    const double lat = dms_to_degrees(c.lat_dms), lon = dms_to_degrees(c.lon_dms);
    const TdPair n = t.tds_at({exact_dms(lat + step_deg), c.lon_dms});
    // West positive: a smaller longitude lies east.
    const TdPair e = t.tds_at({c.lat_dms, exact_dms(lon - step_deg)});
    const double dn = step_deg * 60.0;                            // nm north
    const double de = step_deg * 60.0 * std::cos(lat * kDegree);  // nm east
    const double j11 = (n.td1 - c.tds.td1) / dn, j12 = (e.td1 - c.tds.td1) / de;
    const double j21 = (n.td2 - c.tds.td2) / dn, j22 = (e.td2 - c.tds.td2) / de;
    const double det = j11 * j22 - j12 * j21;
    if (det == 0) return INFINITY;
    return std::sqrt(j11 * j11 + j12 * j12 + j21 * j21 + j22 * j22) / std::fabs(det);
}

}  // namespace wq::test
