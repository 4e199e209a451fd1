// wqbook convert: a CSV of TD pairs in, the same rows with their positions
// out; calibration on known spots; the converted rows as GPX waypoints too.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

#include "formats/coords.h"
#include "formats/csv.h"
#include "formats/gpx.h"
#include "formats/record_text.h"
#include "formats/symbols.h"
#include "geometry/calibration.h"
#include "geometry/td_batch.h"
#include "tools/wqbook/args.h"
#include "tools/wqbook/calibration_report.h"
#include "tools/wqbook/input.h"
#include "tools/wqbook/interchange_commands.h"
#include "util/ascii.h"

namespace wq::tool {

namespace {

// A file of known spots is read whole; a handful of lines, a few thousand
// at most.
constexpr std::size_t kMostSpotsBytes = std::size_t{16} << 20;

// The files read, which the outputs may never be.
std::vector<KeptFile> files_read(const ConvertArgs& args) {
    std::vector<KeptFile> inputs;
    if (!args.input.empty() && args.input != "-") inputs.push_back({args.input, "the input"});
    if (!args.calibrate.empty()) inputs.push_back({args.calibrate, "the spots file"});
    return inputs;
}

// The options checked and set in `settings` and `default_fix` (the triplet
// of rows without one, --near, the forms); false (said on err) for bad usage.
bool settle_options(const ConvertArgs& args, const interchange::Datum& datum,
                    interchange::BatchSettings& settings, interchange::TripletFix& default_fix,
                    std::ostream& err) {
    // The triplet as every subcommand and a row's triplet column read one.
    std::string triplet;
    if (std::string error;
        !args.triplet.empty() && !read_triplet_code(args.triplet, triplet, error)) {
        err << "wqbook convert: " << error << "\n";
        return false;
    }
    settings.triplet = triplet;
    settings.dms_form = args.dms_form;
    settings.closed_form = args.closed_form;
    if (!column_choice(args.columns, args.no_header, settings.columns, "convert", err))
        return false;
    std::string error;
    if (!args.near.empty()) {
        std::vector<Position> near;
        if (!parse_positions(args.near, 1, args.dms_form, near, error) ||
            !position_to_wgs84(datum, near[0], error)) {
            err << "wqbook convert: --near: " << error << "\n";
            return false;
        }
        settings.near = interchange::DmsPosition{near[0].latitude_dms, near[0].longitude_dms};
    }
    default_fix.set_closed_form(args.closed_form);
    if (!triplet.empty() && !default_fix.set_up(triplet)) {  // read_triplet_code took it
        err << "wqbook convert: the triplet " << triplet << " cannot be set up\n";
        return false;
    }
    if (args.gpx == "-") {
        err << "wqbook convert: --gpx needs a file: the converted rows go to the standard output\n";
        return false;
    }
    // The files read are never written, and said so before any row.
    if (std::string why; !args.gpx.empty() && is_kept_file(args.gpx, files_read(args), why)) {
        err << "wqbook convert: " << why << "\n";
        return false;
    }
    if (args.calibrate_constant && args.calibrate.empty()) {
        err << "wqbook convert: --calibrate-constant needs --calibrate PAIRS.csv\n";
        return false;
    }
    if (args.keep_all_spots && args.calibrate.empty()) {
        err << "wqbook convert: --keep-all-spots needs --calibrate PAIRS.csv\n";
        return false;
    }
    if (!args.calibrate.empty() && triplet.empty()) {
        err << "wqbook convert: --calibrate needs --triplet: the spots belong to one triplet\n";
        return false;
    }
    return true;
}

// The known spots of --calibrate read into `calibration`, their residuals,
// the spots left out and the fit told on err unless --quiet; false (said on
// err) when they cannot be used.
bool load_calibration(const ConvertArgs& args, const interchange::Datum& datum,
                      const interchange::TripletFix& default_fix,
                      interchange::Calibration& calibration, std::ostream& err) {
    std::string spots, error;
    std::vector<std::string> refused;
    interchange::Calibration::Options options;
    options.constant = args.calibrate_constant;
    options.keep_all = args.keep_all_spots;
    if (!read_small_input(args.calibrate, *args.in, kMostSpotsBytes, spots, error) ||
        !calibration.load(spots, default_fix, options, refused, error, &datum)) {
        for (const std::string& r : refused) err << "wqbook convert: " << r << "\n";
        err << "wqbook convert: " << args.calibrate << ": " << error << "\n";
        return false;
    }
    if (args.quiet) return true;
    for (const std::string& r : refused) err << "wqbook convert: " << r << "\n";
    for (const interchange::KnownSpot& s : calibration.spots()) {
        // Told in the datum the spots were given in.
        double lat = s.latitude, lon = s.longitude;
        if (!datum.from_wgs84(lat, lon, error)) {
            lat = s.latitude;
            lon = s.longitude;
        }
        err << "wqbook convert: spot on line " << s.line << " (" << interchange::degrees_text(lat)
            << " " << interchange::degrees_text(lon) << "): residual TD1 "
            << signed_text(s.residual1) << " us, TD2 " << signed_text(s.residual2) << " us\n";
    }
    tell_calibration(calibration, "wqbook convert: ", err);
    return true;
}

// The rows are read twice: once to the end for what would refuse the
// whole input (a quote never closed, a line too long, bytes that are not
// text), so that a refused input gives no row at all; then to convert
// them. This is the first reading, the header checked against `settings`;
// it leaves `rows` at the start again. False (said on err) for an input
// refused.
bool check_whole_input(ToolInput& input, interchange::CsvStream& rows,
                       interchange::BatchSettings& settings, std::ostream& err) {
    std::string error;
    std::vector<std::string_view> f;
    std::vector<std::string> header;
    if (settings.columns.header) {
        if (!rows.next(f)) {
            err << "wqbook convert: " << input.what() << ": "
                << (rows.failed() ? rows.error()
                                  : "the input is empty: it needs a header naming td1 and td2")
                << "; no row converted\n";
            return false;
        }
        header.assign(f.begin(), f.end());
    }
    if (!rows.check_rest()) {
        err << "wqbook convert: " << input.what() << ": " << rows.error() << "; no row converted\n";
        return false;
    }
    // The header's names in the text's own encoding, as the rows' texts are
    // read, so that --columns names them as they show.
    if (!rows.utf8())
        for (std::string& name : header) name = interchange::windows_1252_to_utf8(name);
    interchange::ColumnMap columns;
    if (!interchange::td_columns(header, settings, columns, error)) {
        err << "wqbook convert: " << error << "\n";
        return false;
    }
    if (!settings.columns.header && rows.line() == 0) {
        err << "wqbook convert: " << input.what() << ": the input is empty; no row converted\n";
        return false;
    }
    if (!input.rewind(error)) {
        err << "wqbook convert: " << error << "\n";
        return false;
    }
    if (!rows.utf8()) {
        settings.windows_1252 = true;
        err << "wqbook convert: " << input.what()
            << " is not UTF-8: its texts are read as Windows-1252\n";
    }
    rows.restart(input.reader());
    return true;
}

// The warnings after the rows: two crossings in reach, and the range of
// the corrections; none with --quiet.
void tell_summary(const ConvertArgs& args, bool calibrated,
                  const interchange::BatchSummary& summary, std::ostream& err) {
    if (args.quiet) return;
    if (summary.outside_datum > 0)
        err << "wqbook convert: " << summary.outside_datum
            << (summary.outside_datum == 1 ? " row lies" : " rows lie")
            << " outside the area of use of the datum asked for (status outside the datum)\n";
    if (summary.two_within_reach > 0)
        err << "wqbook convert: warning: " << summary.two_within_reach
            << (summary.two_within_reach == 1 ? " row fits" : " rows fit")
            << " two positions within loran reach (crossings 2); the crossing taken is the "
               "standard one unless --near LAT LON names the waters\n";
    if (!calibrated) return;
    if (!args.calibrate_constant && summary.converted > 0)
        err << "wqbook convert: corrections taken off: TD1 " << signed_text(summary.least1)
            << " to " << signed_text(summary.most1) << " us, TD2 " << signed_text(summary.least2)
            << " to " << signed_text(summary.most2) << " us\n";
    if (summary.uncalibrated > 0)
        err << "wqbook convert: " << summary.uncalibrated
            << " rows of another triplet were converted without a correction\n";
}

}  // namespace

int run_convert(const ConvertArgs& args, std::ostream& out, std::ostream& err) {
    interchange::BatchSettings settings;
    interchange::TripletFix default_fix;
    // Set up once for every row.
    interchange::Datum datum;
    if (!datum_arg(args.datum, "convert", datum, err)) return kBadInput;
    settings.datum = &datum;
    if (!settle_options(args, datum, settings, default_fix, err)) return kBadInput;
    interchange::SymbolTable symbols;
    if (!symbol_table(args.sym_table, symbols, "convert", err)) return kBadInput;
    settings.symbols = &symbols;
    interchange::Calibration calibration;
    if (!args.calibrate.empty()) {
        if (!load_calibration(args, datum, default_fix, calibration, err)) return kBadInput;
        settings.calibration = &calibration;
    }

    std::string error;
    ToolInput input;
    if (!input.open(args.input, *args.in, true, error)) {
        err << "wqbook convert: " << error << "\n";
        return kBadInput;
    }
    interchange::CsvStream rows(input.reader());
    rows.detect_separator();
    if (!check_whole_input(input, rows, settings, err)) return kBadInput;

    ToolOutput gpx_output;
    std::optional<interchange::GpxWriter> gpx;
    if (!args.gpx.empty()) {
        if (!gpx_output.open(args.gpx, out, files_read(args), error)) {
            err << "wqbook convert: " << error << "\n";
            return kBadInput;
        }
        gpx.emplace(gpx_output.stream(), "");
        settings.waypoint = [&gpx](const interchange::GpxWaypoint& w) { gpx->add(w); };
    }
    bool progress_shown = false;
    if (args.err_is_terminal)
        settings.progress = [&err, &progress_shown](long count) {
            progress_shown = true;
            err << "\rconverted " << count << " rows" << std::flush;
        };

    interchange::BatchSummary summary;
    if (!interchange::convert_td_rows(rows, settings, out, summary, error)) {
        err << "wqbook convert: " << error << "\n";
        return kBadInput;
    }
    if (progress_shown) err << "\rconverted " << summary.rows << " rows\n";
    if (!out) {
        err << "wqbook convert: " << standard_output_failure(out) << "\n";
        return kBadInput;
    }
    if (gpx) {
        gpx->finish();
        if (!gpx_output.finish(error)) {
            err << "wqbook convert: " << error << "\n";
            return kBadInput;
        }
    }
    tell_summary(args, settings.calibration != nullptr, summary, err);
    return summary.converted == summary.rows ? kDone : kNoAnswer;
}

}  // namespace wq::tool
