// wqbook convert: a CSV of TD pairs in, the same rows with their positions
// out; calibration on known spots; the converted rows as GPX waypoints too.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "interchange/calibration.h"
#include "interchange/coords.h"
#include "interchange/csv.h"
#include "interchange/gpx.h"
#include "interchange/td_batch.h"
#include "tools/wqbook/args.h"
#include "tools/wqbook/interchange_commands.h"
#include "util/ascii.h"

namespace wq::tool {

namespace {

// Inputs at least this large show a progress count (when stderr is a
// terminal): about 30 000 rows.
constexpr std::size_t kProgressBytes = 1 << 20;

std::string signed_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%+.3f", v);
    return buf;
}

}  // namespace

bool read_whole_input(const std::string& name, std::istream& standard_input, std::string& text,
                      std::string& error) {
    if (name == "-") {
        text.assign(std::istreambuf_iterator<char>(standard_input), {});
        if (standard_input.bad()) {
            error = "cannot read the standard input";
            return false;
        }
        return true;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) {
        error = "cannot read " + name + ": it is a directory";
        return false;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        error = "cannot open " + name;
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + name;
        return false;
    }
    text = s.str();
    return true;
}

int run_convert(const ConvertArgs& args, std::ostream& out, std::ostream& err) {
    interchange::BatchSettings settings;
    // The triplet as a row's triplet column is read: case and blanks aside.
    const std::string triplet = upper_ascii(interchange::trim_blanks(args.triplet));
    settings.triplet = triplet;
    if (!args.near.empty()) {
        double lat = 0, lon = 0;
        if (args.near.size() != 2 || !parse_number(args.near[0], lat) ||
            !parse_number(args.near[1], lon) || !interchange::valid_degrees(lat, lon)) {
            err << "wqbook convert: --near takes a latitude and a longitude in decimal degrees, "
                   "east positive\n";
            return kBadUsage;
        }
        settings.near = interchange::DmsPosition{interchange::latitude_dms_of(lat),
                                                 interchange::longitude_dms_of(lon)};
    }
    interchange::TripletFix default_fix;
    if (!triplet.empty() && !default_fix.set_up(triplet)) {
        err << "wqbook convert: unknown triplet \"" << args.triplet
            << "\": expected a chain code of the chain table and two of its secondary letters, "
               "e.g. 7980WY\n";
        return kBadUsage;
    }
    if (args.gpx == "-") {
        err << "wqbook convert: --gpx needs a file: the converted rows go to the standard output\n";
        return kBadUsage;
    }
    // The files read are never written, and said so before any row.
    std::vector<KeptFile> inputs;
    if (!args.input.empty() && args.input != "-") inputs.push_back({args.input, "the input"});
    if (!args.calibrate.empty()) inputs.push_back({args.calibrate, "the spots file"});
    if (std::string why; !args.gpx.empty() && is_kept_file(args.gpx, inputs, why)) {
        err << "wqbook convert: " << why << "\n";
        return kBadUsage;
    }
    if (args.calibrate_constant && args.calibrate.empty()) {
        err << "wqbook convert: --calibrate-constant needs --calibrate PAIRS.csv\n";
        return kBadUsage;
    }

    std::string error;
    interchange::Calibration calibration;
    if (!args.calibrate.empty()) {
        if (triplet.empty()) {
            err << "wqbook convert: --calibrate needs --triplet: the spots belong to one triplet\n";
            return kBadUsage;
        }
        std::string spots;
        std::vector<std::string> refused;
        if (!read_whole_input(args.calibrate, *args.in, spots, error) ||
            !calibration.load(spots, default_fix, refused, error)) {
            for (const std::string& r : refused) err << "wqbook convert: " << r << "\n";
            err << "wqbook convert: " << args.calibrate << ": " << error << "\n";
            return kBadUsage;
        }
        calibration.set_constant(args.calibrate_constant);
        if (!args.quiet) {
            for (const std::string& r : refused) err << "wqbook convert: " << r << "\n";
            for (const interchange::KnownSpot& s : calibration.spots())
                err << "wqbook convert: spot on line " << s.line << " ("
                    << interchange::degrees_text(s.latitude) << " "
                    << interchange::degrees_text(s.longitude) << "): residual TD1 "
                    << signed_text(s.residual1) << " us, TD2 " << signed_text(s.residual2)
                    << " us\n";
            if (args.calibrate_constant)
                err << "wqbook convert: correction everywhere (median of the spots): TD1 "
                    << signed_text(calibration.median_residual1()) << " us, TD2 "
                    << signed_text(calibration.median_residual2()) << " us\n";
        }
        settings.calibration = &calibration;
    }

    std::string input;
    if (!read_whole_input(args.input, *args.in, input, error)) {
        err << "wqbook convert: " << error << "\n";
        return kBadUsage;
    }
    std::vector<interchange::GpxWaypoint> waypoints;
    if (!args.gpx.empty()) settings.waypoints = &waypoints;
    const bool show_progress = args.err_is_terminal && input.size() >= kProgressBytes;
    if (show_progress)
        settings.progress = [&err](long rows) {
            err << "\rconverted " << rows << " rows" << std::flush;
        };

    interchange::BatchSummary summary;
    if (!interchange::convert_td_rows(input, settings, out, summary, error)) {
        err << "wqbook convert: " << error << "\n";
        return kBadUsage;
    }
    if (show_progress) err << "\rconverted " << summary.rows << " rows\n";
    if (!out) {
        err << "wqbook convert: cannot write the output\n";
        return kBadUsage;
    }
    if (summary.two_within_reach > 0 && !args.quiet)
        err << "wqbook convert: warning: " << summary.two_within_reach
            << (summary.two_within_reach == 1 ? " row fits" : " rows fit")
            << " two positions within loran reach (crossings 2); the crossing taken is the "
               "standard one unless --near LAT LON names the waters\n";
    if (settings.calibration && !args.quiet) {
        if (!args.calibrate_constant && summary.converted > 0)
            err << "wqbook convert: corrections weighted by the inverse square of the distance "
                   "to each spot: TD1 "
                << signed_text(summary.least1) << " to " << signed_text(summary.most1)
                << " us, TD2 " << signed_text(summary.least2) << " to "
                << signed_text(summary.most2) << " us\n";
        if (summary.uncalibrated > 0)
            err << "wqbook convert: " << summary.uncalibrated
                << " rows of another triplet were converted without a correction\n";
    }
    if (!args.gpx.empty()) {
        std::ostringstream gpx;
        interchange::write_gpx(gpx, "", waypoints);
        if (!deliver_output(args.gpx, gpx.str(), out, inputs, error)) {
            err << "wqbook convert: " << error << "\n";
            return kBadUsage;
        }
    }
    return summary.converted == summary.rows ? kDone : kSomeNotConverted;
}

}  // namespace wq::tool
