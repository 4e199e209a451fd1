#pragma once
// Batch conversion of a CSV of time differences into positions: every input
// row gives one output row, in order, every input column kept and the
// position and a status added, so that a spreadsheet lines up.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/calibration.h"
#include "interchange/gpx.h"
#include "interchange/triplet_fix.h"

namespace wq::interchange {

// The columns added to every row.
extern const char* const
    kConvertedColumns;  // "latitude,longitude,lat_dms,lon_dms,crossings,status"

struct BatchSettings {
    std::string triplet;                            // for rows that name none; may be empty
    std::optional<DmsPosition> near;                // picks the crossing nearer this point
    const Calibration* calibration = nullptr;       // corrects rows of its triplet
    std::vector<GpxWaypoint>* waypoints = nullptr;  // when set, gets every converted row
    // Called now and then with the number of rows done so far.
    std::function<void(long)> progress;
};

struct BatchSummary {
    long rows = 0;
    long converted = 0;
    long uncalibrated = 0;      // rows converted without a correction (another triplet)
    long two_within_reach = 0;  // rows whose both crossings lie within reach (no --near)
    // The range of the corrections taken off (microseconds), when calibrated.
    double least1 = 0, most1 = 0, least2 = 0, most2 = 0;
};

// Converts `input` (a header naming at least td1 and td2, case ignored;
// optional name, triplet and comments) and writes the rows to `out`. False,
// with `error`, when the header lacks td1 or td2, or names no triplet column
// while `settings.triplet` is empty; nothing is written then.
bool convert_td_rows(std::string_view input, const BatchSettings& settings, std::ostream& out,
                     BatchSummary& summary, std::string& error);

}  // namespace wq::interchange
