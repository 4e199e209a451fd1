/*
 * Turns a finished calibration into lines of text for the user, computing no corrections itself.
 * It first writes one line for each misfitting spot, then a single closing line whose content
 * depends on the calibration's mode. Residuals and misfits go through the signed formatter because
 * their direction matters, while lengths, spreads and nuggets are printed without a plus sign.
 */
#include "tools/wqbook/calibration_report.h"

#include <cstdio>

#include "formats/coords.h"
#include "util/number.h"

namespace wq::tool {

std::string signed_text(double v, int decimals) {
    char buf[48];
    // The + flag prints a sign on positive values too: 0.316 at two decimals reads +0.32. Text too
    // long for the buffer is cut, not written past its end.
    std::snprintf(buf, sizeof buf, "%+.*f", decimals, v);
    return buf;
}

namespace {

std::string plain(double v, int decimals) {
    return fixed_text(v, decimals, Rounding::nearest_even);
}

std::string spots_text(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " spot" : " spots");
}

}  // namespace

void tell_calibration(const interchange::Calibration& calibration, const std::string& prefix,
                      std::ostream& err) {
    using interchange::Calibration;
    for (const interchange::MisfitSpot& m : calibration.misfits()) {
        // A misfit holds only an index into the calibration's list of spots; the line number and
        // the name come from there.
        const interchange::KnownSpot& s = calibration.spots()[m.spot];
        std::string line = prefix + "spot on line " + std::to_string(s.line);
        if (!s.name.empty()) line += " (" + s.name + ")";
        line += " misfits what the other spots give there:";
        // The first TD listed follows the colon after a blank, a second one after a comma: " TD1
        // +0.52 us, TD2 -0.61 us". A TD that is not beyond its limit is passed over, so either may
        // stand alone.
        const char* sep = " ";
        for (std::size_t k = 0; k < 2; ++k) {
            if (!m.beyond[k]) continue;
            line += sep;
            line += k == 0 ? "TD1 " : "TD2 ";
            line += signed_text(m.misfit[k], 2) + " us";
            if (interchange::one_cycle_misfit(m.misfit[k])) line += " (one cycle)";
            sep = ", ";
        }
        line += m.left_out ? "; left out (--keep-all-spots keeps it)" : "; kept";
        err << line << "\n";
    }
    const std::size_t used = calibration.spots_used();
    // Both counts are unsigned, so this relies on the spots used being no more than the spots
    // held: 12 held and 9 used gives 3 left out.
    const std::size_t left_out = calibration.spots().size() - used;
    switch (calibration.mode()) {
        // One correction per TD serves everywhere in this mode, so the two medians are told in
        // place of spot counts.
        case Calibration::Mode::constant:
            err << prefix << "correction everywhere (median of the spots): TD1 "
                << signed_text(calibration.median_residual1()) << " us, TD2 "
                << signed_text(calibration.median_residual2()) << " us\n";
            return;
        case Calibration::Mode::weighted:
            err << prefix << "calibration by " << spots_text(used) << ", " << left_out
                << " left out: too few to fit (" << interchange::kFewestSpotsToFit
                << " needed), corrections weighted by the inverse square of the distance to "
                   "each spot\n";
            return;
        case Calibration::Mode::fitted: {
            // The length is a single value shared by both TDs, while spread and nugget are kept
            // per TD, index 0 for TD1 and 1 for TD2.
            const interchange::FitParameters& f = calibration.parameters();
            err << prefix << "calibration by " << spots_text(used) << ", " << left_out
                << " left out: fitted length " << plain(f.length_km, 1) << " km; TD1 spread "
                << plain(f.spread[0], 2) << " us, nugget " << plain(f.nugget[0], 2)
                << " us; TD2 spread " << plain(f.spread[1], 2) << " us, nugget "
                << plain(f.nugget[1], 2) << " us\n";
            return;
        }
    }
}

}  // namespace wq::tool
