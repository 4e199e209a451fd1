#pragma once
// The engine's conversions for one triplet, as the interchange commands use
// them: TDs at a position, and a position from TDs with the crossing rule
// (the crossing nearer a reference point when there is one; otherwise the
// only one within loran reach of the master; otherwise the standard root).
// Positions in the DMS form, west positive, as the engine gives them
// (rounded to whole seconds).
#include <optional>
#include <string>
#include <string_view>

#include "engine/triplet.h"

namespace wq::interchange {

struct DmsPosition {
    double latitude_dms = 0;
    double longitude_dms = 0;  // west positive
};

enum class FixFault {
    none,
    out_of_range,  // a TD lies outside what its pair can measure
    no_meeting,    // the two lines of position do not cross
};

// A short plain reason for a fault ("out of range", "lines do not meet").
const char* fault_text(FixFault fault);

class TripletFix {
  public:
    // False for a code the chain table does not hold (and nothing changes).
    bool set_up(std::string_view code);
    const std::string& code() const { return code_; }

    void tds_at(const DmsPosition& p, double& td1, double& td2) const;

    struct Result {
        FixFault fault = FixFault::none;
        DmsPosition position;
        int crossings_within_reach = 0;  // 0, 1 or 2
    };
    Result position(double td1, double td2, const std::optional<DmsPosition>& reference) const;

  private:
    std::optional<Triplet> triplet_;
    std::string code_;
    // Per pair: coding delay and baseline travel time (microseconds). A TD
    // lies within reach of its pair exactly when it is more than the coding
    // delay and less than the coding delay plus twice the baseline time.
    double coding_delay_[2] = {0, 0};
    double baseline_time_[2] = {0, 0};
};

}  // namespace wq::interchange
