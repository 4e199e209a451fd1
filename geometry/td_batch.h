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

#include "formats/csv.h"
#include "formats/csv_columns.h"
#include "formats/gpx.h"
#include "formats/symbols.h"
#include "geometry/calibration.h"
#include "geometry/datum.h"
#include "geometry/triplet_fix.h"

namespace wq::interchange {

// The columns added to every row: the position in decimal degrees (east
// positive) and in degrees and decimal minutes with hemisphere letters, as
// export writes them; with the book's DMS form asked for, that form (west
// positive) in place of the minutes; the datum of the position (empty
// for a row without one); the radius in whole metres that holds the true
// position with 90 % probability (the TDs' errors through the lines'
// geometry at the fix: the calibration's where it corrects the row,
// otherwise the model's error kModelError per TD and the reading
// resolution); the crossings within reach and the status.
// "latitude,longitude,lat_dm,lon_dm,datum,uncertainty_m,crossings,status"
extern const char* const kConvertedColumns;
// "latitude,longitude,lat_dms,lon_dms,datum,uncertainty_m,crossings,status"
extern const char* const kConvertedColumnsDms;

// What the closed form adds to each TD's error (standard deviation,
// microseconds): its whole seconds and its approximation of the exact
// position put the TDs of its position 0.02 to 0.07 us (median) and 0.08 to
// 0.25 us (90th percentile, the larger of the two) from the given ones over
// the coverage of four chains.
constexpr double kClosedFormTdError = 0.15;

// A radius in whole metres, at least 1, as the uncertainty_m column and the
// GPX description write it.
std::string uncertainty_text(double metres);

struct BatchSettings {
    std::string triplet;                       // for rows that name none; may be empty
    std::optional<DmsPosition> near;           // picks the crossing nearer this point
    const Calibration* calibration = nullptr;  // corrects rows of its triplet
    // When set, gets every converted row as a waypoint, as export writes
    // one: the row's name (or "ROW n"), comments, type (a type column's
    // number or name) and its symbol from `symbols` (the default table when
    // null), and the description of formats/description.h with the TDs as
    // the row has them and the flags, memory and note columns.
    std::function<void(const GpxWaypoint&)> waypoint;
    const SymbolTable* symbols = nullptr;
    // The input is not UTF-8: its texts are read as Windows-1252.
    bool windows_1252 = false;
    bool dms_form = false;     // lat_dms and lon_dms in place of lat_dm, lon_dm
    bool closed_form = false;  // the program's closed-form positions, not the exact ones
    // The datum of the positions written (the waypoints stay WGS 84);
    // nullptr for WGS 84.
    const Datum* datum = nullptr;
    // Called now and then with the number of rows done so far.
    std::function<void(long)> progress;
    // The columns by the header's names, or as --columns and --no-header say.
    ColumnChoice columns;
};

struct BatchSummary {
    long rows = 0;
    long converted = 0;
    long uncalibrated = 0;      // rows converted without a correction (another triplet)
    long two_within_reach = 0;  // rows whose both crossings lie within reach (no --near)
    long out_of_coverage = 0;   // rows whose TDs or position the triplet does not serve
    long outside_datum = 0;     // rows whose position lies outside the datum's area of use
    // The range of the corrections taken off (microseconds), when calibrated.
    double least1 = 0, most1 = 0, least2 = 0, most2 = 0;
};

// The columns convert reads (td1, td2, triplet, name, comments) in a file
// whose header is `header` (empty for a file without one), by their names
// in any case or as `settings.columns` says. False with `error` unless
// they give td1 and td2, and a triplet column where `settings.triplet`
// gives none.
bool td_columns(const std::vector<std::string>& header, const BatchSettings& settings,
                ColumnMap& columns, std::string& error);

// Converts the rows of `input` (a header as td_columns takes it, unless
// `settings.columns` says the file has none), writing each row to `out` as
// it is read; a number of a file separated by semicolons or tabs may have
// a decimal comma. False, with `error`, when the header does not serve (nothing is
// written then) or the input is refused part-way (a line too long, ...).
bool convert_td_rows(CsvStream& input, const BatchSettings& settings, std::ostream& out,
                     BatchSummary& summary, std::string& error);
// The same for a whole text, its separator found from its first line.
bool convert_td_rows(std::string_view input, const BatchSettings& settings, std::ostream& out,
                     BatchSummary& summary, std::string& error);

}  // namespace wq::interchange
