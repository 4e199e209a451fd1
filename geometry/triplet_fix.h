#pragma once
// The engine's conversions for one triplet, as the interchange commands use
// them: TDs at a position, and a position from TDs with the crossing rule
// (the crossing nearer a reference point when there is one; otherwise the
// only one within loran reach of the master; otherwise the standard root).
// Positions in the DMS form, west positive. A position from TDs is the
// exact one (its TDs by the forward model are the given ones, to a
// millionth of a microsecond), or with the closed form asked for the
// program's own figure, rounded to whole seconds.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/triplet.h"

namespace wq::interchange {

struct DmsPosition {
    double latitude_dms = 0;
    double longitude_dms = 0;  // west positive
};

// How fast the two TDs change at a position, microseconds per metre
// moved north and east.
struct TdSlopes {
    double north1 = 0, east1 = 0;
    double north2 = 0, east2 = 0;
};

enum class FixFault {
    none,
    out_of_range,    // a TD lies outside what its pair can measure
    no_meeting,      // the two lines of position do not cross
    no_convergence,  // the search for the exact position found none
};

// A short plain reason for a fault ("out of range", "lines do not meet").
const char* fault_text(FixFault fault);

class TripletFix {
  public:
    // False for a code the chain table does not hold (and nothing changes).
    bool set_up(std::string_view code);
    const std::string& code() const { return code_; }
    // The program's closed-form position in place of the exact one.
    void set_closed_form(bool closed_form) { closed_form_ = closed_form; }
    bool closed_form() const { return closed_form_; }

    void tds_at(const DmsPosition& p, double& td1, double& td2) const;

    struct Result {
        FixFault fault = FixFault::none;
        DmsPosition position;
        int crossings_within_reach = 0;  // 0, 1 or 2
        double distance_from_master_nm = 0;
        // The TDs' slopes at the position; the exact search's own, or none
        // (all zero) for the closed form.
        TdSlopes slopes;
        bool has_slopes = false;
    };
    Result position(double td1, double td2, const std::optional<DmsPosition>& reference) const;
    // The position of (td1, td2) less the correction at the place they were
    // read: the exact one (Triplet::exact_position_corrected), or with the
    // closed form the program's figure of the pair corrected at its
    // uncorrected figure. `correction` gets a latitude and a west-positive
    // longitude in decimal degrees, NaN for both where the pair as read
    // gives no figure.
    Result position_corrected(double td1, double td2, const std::optional<DmsPosition>& reference,
                              const Triplet::TdCorrection& correction) const;

    // The slopes of the TDs at `p`, on the sphere: the lines' geometry to
    // some tenths of a percent, as an uncertainty needs it.
    TdSlopes slopes_at(const DmsPosition& p) const;

    // Whether the triplet serves a position found from (td1, td2) by
    // position(): the TDs inside the chain's limits, the position within
    // loran reach.
    Coverage coverage_of(double td1, double td2, const Result& found) const;

  private:
    static Result result_of(const ExactFix& e);
    std::optional<Triplet> triplet_;
    // Unit vectors of the master and the two secondaries.
    std::array<std::array<float, 3>, 3> stations_{};
    std::string code_;
    bool closed_form_ = false;
};

}  // namespace wq::interchange
