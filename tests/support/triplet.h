#pragma once
// Triplets for the tests: a Triplet value of a code the test knows to be
// good, the engine's default triplet (the one loran_calc's modes 2-4 work
// on, as an open book sets it), and the TDs of a DMS position on it.
#include <cstdint>
#include <string_view>

#include "engine/engine.h"
#include "engine/triplet.h"

namespace wq::test {

// The triplet of a code the test knows to be good (an unknown one throws,
// which fails the test).
inline Triplet triplet(std::string_view code, double magnetic = 0) {
    return Triplet::make(code, magnetic).value();
}

// loran_calc's default triplet set up as a book opening on it would.
inline void set_triplet(std::string_view code, double magnetic = 0) {
    int16_t mode = CALC_SET_TRIPLET;
    double a = magnetic, b = 0, c = 0, d = 0;
    loran_calc(mode, a, b, c, d, code);
}

struct Tds {
    double td1 = 0, td2 = 0;
};

// The TDs of a DMS position on the default triplet.
inline Tds tds_at(double lat_dms, double lon_dms) {
    int16_t mode = CALC_POSITION_TO_TD;
    Tds t;
    loran_calc(mode, t.td1, t.td2, lat_dms, lon_dms, "");
    return t;
}

// The TDs of a DMS position on `code`, which becomes the default triplet.
inline Tds tds_on(std::string_view code, double lat_dms, double lon_dms) {
    set_triplet(code);
    return tds_at(lat_dms, lon_dms);
}

}  // namespace wq::test
