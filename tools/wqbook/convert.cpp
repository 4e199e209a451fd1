// wqbook td2ll, ll2td and hd: the engine's conversions from the command line.
// Coordinates in the DMS form DD.MMSSss, north and west positive; TDs in
// microseconds. One line on stdout and status 0 on success; status 1 when
// the engine has no answer (a TD out of range, lines that do not meet);
// status 2 for a triplet the chain table does not hold and for malformed
// numbers. Messages go to stderr.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/geodesy.h"
#include "tools/wqbook/commands.h"

namespace wq::tool {

namespace {

// Success has no constant here: the functions below write outcome.status only on failure, so a run
// that goes well leaves it as the caller set it.
constexpr int kNoAnswer = 1;
constexpr int kBadInput = 2;

constexpr const char* kCoordinateHelp =
    "Coordinates are in the DMS form DD.MMSSss (29.2959 is 29 deg 29 min 59 sec), north and "
    "west positive, south and east negative.";

void complain(const std::string& message) {
    std::fprintf(stderr, "wqbook: %s\n", message.c_str());
}

// A plain decimal number: optional sign, digits, at most one point. No
// exponent, no "nan" or "inf", nothing after the number.
bool parse_number(const std::string& text, double& value) {
    std::string_view s = text;
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts a minus but no plus. Only one is
    // removed, so "+-5" still fails in the loop below.
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int digits = 0, points = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    // "5." and ".5" pass; "", "-" and "." have no digit and "1.2.3" has two points, so they are
    // refused.
    if (digits == 0 || points > 1) return false;
    double v = 0;
    const auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    // A digit string too large for a double is refused through ec. `value` is written only after
    // every check, so a refused text leaves it as it was.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    value = negative ? -v : v;
    return true;
}

// On false the message is already printed and the status set, so callers need only return.
bool read_number_arg(const std::string& text, const char* what, double& value, Outcome& outcome) {
    if (parse_number(text, value)) return true;
    complain(std::string("malformed ") + what + " \"" + text + "\": expected a decimal number");
    outcome.status = kBadInput;
    return false;
}

// A latitude or longitude in the DMS form, within -90..90 or -180..180.
bool read_coordinate(const std::string& text, const char* what, double limit_degrees, double& value,
                     Outcome& outcome) {
    if (!read_number_arg(text, what, value, outcome)) return false;
    // The limit is tested on true degrees, after the DMS form is undone: 90.0000 passes as a
    // latitude, while 90.0001 is one second more, about 90.00028 degrees, and is refused.
    if (std::fabs(dms_to_degrees(value)) > limit_degrees) {
        complain(std::string(what) + " \"" + text + "\" lies beyond " +
                 std::to_string(static_cast<int>(limit_degrees)) + " degrees");
        outcome.status = kBadInput;
        return false;
    }
    return true;
}

// Only helps set_up choose between two messages; whether a triplet is usable is decided by
// loran_triplet_known.
bool chain_known(std::string_view chain_code) {
    for (const ChainEntry& row : kChainTable)
        if (row.code == chain_code) return true;
    return false;
}

// Checks the triplet and sets the engine up for it; never reaches the stop
// report of the program.
bool set_up(const std::string& code, double magnetic, Outcome& outcome) {
    // Equal letters get their own message, but only on a chain the table
    // holds: "ZZZZZZ" is an unknown triplet, not a doubled secondary.
    if (code.size() == 6 && code[4] == code[5] &&
        chain_known(std::string_view(code).substr(0, 4))) {
        // For example "7980WW": both letters are W and 7980 is looked up as the chain, so the
        // message names secondary W.
        complain("triplet \"" + code + "\" names secondary " + code.substr(4, 1) +
                 " twice: the two letters must differ");
        outcome.status = kBadInput;
        return false;
    }
    if (!loran_triplet_known(code)) {
        complain("unknown triplet \"" + code +
                 "\": expected a chain code of the chain table and two of its secondary "
                 "letters, e.g. 7980WY");
        outcome.status = kBadInput;
        return false;
    }
    // loran_calc takes its mode as a variable because it can hand a status back in it. For this
    // mode only the first number carries something, the magnetic correction; the other three are
    // passed as zero.
    int16_t mode = CALC_SET_TRIPLET;
    double a = magnetic, b = 0, c = 0, d = 0;
    loran_calc(mode, a, b, c, d, code);
    return true;
}

// `v` with `decimals` decimals; a value that rounds to zero has no minus sign.
std::string fixed_text(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    const std::string t = text;
    // With 4 decimals -0.00004 prints as "-0.0000", which holds nothing but minus, zeros and
    // point, and so becomes "0.0000". "-0.0001" has a 1 in it and keeps its sign.
    if (t[0] == '-' && t.find_first_not_of("-0.") == std::string::npos) return t.substr(1);
    return t;
}

void print_line(const std::string& first, const std::string& second) {
    std::printf("%s %s\n", first.c_str(), second.c_str());
}

// Stops at the first NaN or infinity, so a pair of bad values gives one message and nothing is
// printed on stdout.
bool finite_or_complain(std::initializer_list<double> values, Outcome& outcome) {
    for (double v : values) {
        if (!std::isfinite(v)) {
            complain("no defined answer for these points");
            outcome.status = kNoAnswer;
            return false;
        }
    }
    return true;
}

// The numbers stay as typed text, so that parse_number's rules apply to them and messages can
// quote them. `near` is empty or holds exactly two words, latitude first.
struct Td2llArgs {
    std::string triplet, td1, td2;
    std::vector<std::string> near;
    bool all = false;
};

// All the texts are checked before the engine is touched. The crossings are then counted first,
// which settles the no-answer case and --all, and only a single answer goes on to loran_calc.
void run_td2ll(const Td2llArgs& args, Outcome& outcome) {
    double td1 = 0, td2 = 0;
    if (!read_number_arg(args.td1, "TD1", td1, outcome)) return;
    if (!read_number_arg(args.td2, "TD2", td2, outcome)) return;
    double near_lat = 0, near_lon = 0;
    const bool near = !args.near.empty();
    if (near) {
        if (!read_coordinate(args.near[0], "latitude", 90, near_lat, outcome)) return;
        if (!read_coordinate(args.near[1], "longitude", 180, near_lon, outcome)) return;
    }
    if (!set_up(args.triplet, 0, outcome)) return;

    std::array<Crossing, 2> crossings{};
    // No triplet is passed here: the call works on the one set_up gave the engine, so set_up must
    // come first. Only the first n entries of the array are read under --all.
    const int n = loran_crossings(td1, td2, crossings);
    if (n == 0) {
        complain("no position for TD1 " + args.td1 + " and TD2 " + args.td2 + " on " +
                 args.triplet + ": a TD is out of range or the lines of position do not meet");
        outcome.status = kNoAnswer;
        return;
    }
    if (args.all) {
        for (int i = 0; i < n; ++i)
            print_line(fixed_text(crossings[static_cast<std::size_t>(i)].latitude_dms, 4),
                       fixed_text(crossings[static_cast<std::size_t>(i)].longitude_dms, 4));
        return;
    }
    // The reference stays in the engine between calls. It is set for --near, cleared otherwise so
    // that an earlier one cannot steer the choice, and cleared again right after the calculation.
    if (near) {
        loran_set_reference(near_lat, near_lon);
    } else {
        loran_clear_reference();
    }
    int16_t mode = CALC_TD_TO_POSITION;
    double lat = 0, lon = 0;
    // The TDs go in and the position comes out in the last two numbers; mode comes back as
    // CALC_BAD_TD when there is no position.
    loran_calc(mode, td1, td2, lat, lon, args.triplet);
    loran_clear_reference();
    if (mode == CALC_BAD_TD) {  // cannot differ from loran_crossings, but never print a guess
        complain("no position for these TDs");
        outcome.status = kNoAnswer;
        return;
    }
    if (!finite_or_complain({lat, lon}, outcome)) return;
    print_line(fixed_text(lat, 4), fixed_text(lon, 4));
    std::fflush(stdout);  // the result line first, then the warning
    // A warning is due only when the user left the choice open and both crossings are within reach
    // of the master; if either lies farther out, nothing is said.
    if (!near && n == 2 && crossings[0].distance_from_master_nm <= kCrossingReachNm &&
        crossings[1].distance_from_master_nm <= kCrossingReachNm) {
        // Picks the crossing that was not printed. The comparison is exact, so it relies on
        // loran_calc returning the very same doubles as loran_crossings.
        const Crossing& other =
            (crossings[0].latitude_dms == lat && crossings[0].longitude_dms == lon) ? crossings[1]
                                                                                    : crossings[0];
        std::fprintf(stderr,
                     "wqbook: warning: these TDs also fit %s %s (both crossings lie within "
                     "%.0f nm of the master); use --near LAT LON or --all to choose\n",
                     fixed_text(other.latitude_dms, 4).c_str(),
                     fixed_text(other.longitude_dms, 4).c_str(), kCrossingReachNm);
    }
}

struct Ll2tdArgs {
    std::string triplet, lat, lon;
};

void run_ll2td(const Ll2tdArgs& args, Outcome& outcome) {
    double lat = 0, lon = 0;
    if (!read_coordinate(args.lat, "latitude", 90, lat, outcome)) return;
    if (!read_coordinate(args.lon, "longitude", 180, lon, outcome)) return;
    if (!set_up(args.triplet, 0, outcome)) return;
    int16_t mode = CALC_POSITION_TO_TD;
    double td1 = 0, td2 = 0;
    // The argument order is the same as for td2ll, TDs first and position last, but here the last
    // two are the input and the first two receive the answer.
    loran_calc(mode, td1, td2, lat, lon, args.triplet);
    if (!finite_or_complain({td1, td2}, outcome)) return;
    print_line(fixed_text(td1, 4), fixed_text(td2, 4));
}

// The default correction is text as well, so it passes through the same reading and range check as
// a typed one.
struct HdArgs {
    std::string triplet, lat1, lon1, lat2, lon2, magnetic = "0";
};

void run_hd(const HdArgs& args, Outcome& outcome) {
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0, magnetic = 0;
    if (!read_coordinate(args.lat1, "latitude", 90, lat1, outcome)) return;
    if (!read_coordinate(args.lon1, "longitude", 180, lon1, outcome)) return;
    if (!read_coordinate(args.lat2, "latitude", 90, lat2, outcome)) return;
    if (!read_coordinate(args.lon2, "longitude", 180, lon2, outcome)) return;
    if (!read_number_arg(args.magnetic, "magnetic correction", magnetic, outcome)) return;
    // The correction is in plain decimal degrees, not the DMS form, so it is compared without
    // conversion; exactly 360 either way is accepted.
    if (std::fabs(magnetic) > 360) {
        complain("magnetic correction \"" + args.magnetic + "\" lies beyond 360 degrees");
        outcome.status = kBadInput;
        return;
    }
    // The correction reaches the engine only through this call; the heading calculation below does
    // not receive it.
    if (!set_up(args.triplet, magnetic, outcome)) return;
    int16_t mode = CALC_HEADING_DISTANCE;
    // The last two arguments serve both ways: they take point 2 in and bring heading and distance
    // back, hence variables named for the result but started with lat2 and lon2.
    double heading = lat2, distance = lon2;
    loran_calc(mode, lat1, lon1, heading, distance, args.triplet);
    if (!finite_or_complain({heading, distance}, outcome)) return;
    print_line(fixed_text(heading, 6), fixed_text(distance, 2));
}

}  // namespace

// The callbacks keep a reference to `outcome`, so it must outlive the parsing, during which they
// run.
void add_convert_commands(CLI::App& app, Outcome& outcome) {
    // The argument blocks live as long as the parser that fills them.
    auto td2ll_args = std::make_shared<Td2llArgs>();
    CLI::App* td2ll = app.add_subcommand("td2ll", "Position from a TD pair (latitude longitude)");
    td2ll->footer(std::string(kCoordinateHelp) +
                  "\nThe two lines of position may cross twice. Without --near or --all the "
                  "crossing is chosen as the program does for a book that has no positions yet, "
                  "and a warning goes to stderr when both crossings lie within loran reach.");
    td2ll->add_option("TRIPLET", td2ll_args->triplet, "chain code and two secondaries, e.g. 7980WY")
        ->required();
    td2ll->add_option("TD1", td2ll_args->td1, "time difference of pair 1, microseconds")
        ->required();
    td2ll->add_option("TD2", td2ll_args->td2, "time difference of pair 2, microseconds")
        ->required();
    // The option is kept in a variable so that --all can exclude it. expected(2) is what lets
    // run_td2ll index both words once it finds the list not empty.
    CLI::Option* near =
        td2ll->add_option("--near", td2ll_args->near, "choose the crossing nearer LAT LON")
            ->expected(2)
            ->type_name("LAT LON");
    td2ll->add_flag("--all", td2ll_args->all, "print every crossing, one a line")->excludes(near);
    // The parser's options refer to fields inside the block; the copy of the shared pointer held
    // by this callback keeps it alive after this function returns.
    td2ll->callback([td2ll_args, &outcome] { run_td2ll(*td2ll_args, outcome); });

    auto ll2td_args = std::make_shared<Ll2tdArgs>();
    CLI::App* ll2td = app.add_subcommand("ll2td", "TDs of a position (TD1 TD2)");
    ll2td->footer(kCoordinateHelp);
    ll2td->add_option("TRIPLET", ll2td_args->triplet, "chain code and two secondaries, e.g. 7980WY")
        ->required();
    ll2td->add_option("LAT", ll2td_args->lat, "latitude")->required();
    ll2td->add_option("LON", ll2td_args->lon, "longitude")->required();
    ll2td->callback([ll2td_args, &outcome] { run_ll2td(*ll2td_args, outcome); });

    auto hd_args = std::make_shared<HdArgs>();
    CLI::App* hd = app.add_subcommand(
        "hd", "Heading (degrees) and distance (nautical miles) from point 1 to point 2");
    hd->footer(kCoordinateHelp);
    hd->add_option("TRIPLET", hd_args->triplet, "chain code and two secondaries, e.g. 7980WY")
        ->required();
    // Positionals are filled in the order they are added, so this order is the command's syntax
    // and must stay latitude before longitude, point 1 before point 2.
    hd->add_option("LAT1", hd_args->lat1, "latitude of point 1")->required();
    hd->add_option("LON1", hd_args->lon1, "longitude of point 1")->required();
    hd->add_option("LAT2", hd_args->lat2, "latitude of point 2")->required();
    hd->add_option("LON2", hd_args->lon2, "longitude of point 2")->required();
    hd->add_option("--magnetic", hd_args->magnetic,
                   "magnetic correction added to the true heading, signed degrees (default 0)")
        ->type_name("DEGREES");
    hd->callback([hd_args, &outcome] { run_hd(*hd_args, outcome); });
}

}  // namespace wq::tool
