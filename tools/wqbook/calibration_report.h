#pragma once
// What convert and td2ll tell of a calibration on stderr: the spots that
// misfit and the fit.
#include <ostream>
#include <string>

#include "geometry/calibration.h"

namespace wq::tool {

// A signed number of microseconds, to three decimals unless told ("+0.316").
std::string signed_text(double v, int decimals = 3);

// The spots left out (or kept with all spots kept), each with its line,
// its name and its misfit per TD, "one cycle" where the misfit is a whole
// number of cycles; then how many spots the corrections use and the fit's
// length and spreads. Each line starts with `prefix`.
void tell_calibration(const interchange::Calibration& calibration, const std::string& prefix,
                      std::ostream& err);

}  // namespace wq::tool
