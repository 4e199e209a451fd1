#include "reports/positions.h"

#include <cmath>
#include <cstdint>

#include "engine/engine.h"

namespace wq {

namespace {

bool plain_position(const WaypointRecord& w) {
    return w.latitude_dms != 0.0 && std::isfinite(w.latitude_dms) &&
           std::isfinite(w.longitude_dms) && std::fabs(w.latitude_dms) <= 90.0 &&
           std::fabs(w.longitude_dms) <= 180.0;
}

}  // namespace

bool page_position(const WaypointRecord& w, double& latitude, double& longitude) {
    if (plain_position(w)) {
        latitude = w.latitude_dms;
        longitude = w.longitude_dms;
        return true;
    }
    if (!std::isfinite(w.td1) || !std::isfinite(w.td2)) return false;
    int16_t mode = CALC_TD_TO_POSITION;
    double td1 = w.td1, td2 = w.td2, lat = 0, lon = 0;
    loran_calc(mode, td1, td2, lat, lon, "");
    if (mode == CALC_BAD_TD) return false;
    latitude = lat;
    longitude = lon;
    return true;
}

}  // namespace wq
