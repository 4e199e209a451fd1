// wqbook td2ll, ll2td and hd: the engine's conversions from the command line.
// td2ll gives the exact position of a TD pair (the closed form with
// --closed-form); ll2td refuses a position the triplet does not serve.
// Positions in any notation of formats/position_text.h (north and east
// positive), or in the book's DMS form with --dms-form; TDs in microseconds.
// One line on stdout and status 0 on success; status 1 when the engine has
// no answer (a TD out of range, lines that do not meet); status 2 for a
// triplet the chain table does not hold and for malformed numbers. Messages
// go to the error stream. Each command holds its own triplet: nothing is set
// up or left behind in the engine.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "book/legs.h"
#include "engine/geodesy.h"
#include "engine/triplet.h"
#include "geometry/calibration.h"
#include "geometry/fix_uncertainty.h"
#include "geometry/td_batch.h"
#include "tools/wqbook/calibration_report.h"
#include "tools/wqbook/input.h"
#include "tools/wqbook/subcommands.h"
#include "util/number.h"

namespace wq::tool {

namespace {

// The literals are broken after the degree sign on purpose: a hex escape takes in every hex digit
// that follows, so \xB0 directly before 05 would be read as one longer escape.
constexpr const char* kCoordinateHelp =
    "Positions: latitude then longitude, north and east positive, as GPS sets and charts write "
    "them: decimal degrees (30.083333 -85.75), with hemisphere letters before or after "
    "(30.0833N 85.75W, N30.0833 W85.75), degrees and decimal minutes (30 05.000N, "
    "N30\xC2\xB0"
    "05.000', 30:05.000) or degrees, minutes and seconds (30 05 00N, "
    "30\xC2\xB0"
    "05'00\"N, 30:05:00). A position may be one argument or several; quote one "
    "that holds blanks where a single value is wanted (--near). Minutes or seconds of 60 or "
    "more, a latitude beyond 90 or a longitude beyond 180, a minus sign with S or W, and "
    "anything left over are refused.\n"
    "--dms-form: the book's own DMS form instead, in and out: one number DD.MMSS a coordinate "
    "(29.2959 is 29\xC2\xB0"
    "29'59\"), north and WEST positive.";

// The triplet of `text`, or a message on `err` saying what is wrong with it.
std::optional<Triplet> triplet_of(const std::string& text, double magnetic, const char* command,
                                  std::ostream& err) {
    // The correction becomes part of the triplet that is returned. Only run_hd passes one from the
    // user; td2ll and ll2td pass 0, as they print no heading.
    std::string code, error;
    if (!read_triplet_code(text, code, error)) {
        complain(err, command, error);
        return std::nullopt;
    }
    return Triplet::make(code, magnetic);
}

void print_line(std::ostream& out, const std::string& first, const std::string& second) {
    out << first << ' ' << second << '\n';
}

// The printed form of a position, "" when it cannot be printed (outside
// the datum asked for, the reason in the shower's own error).
using Shown = std::function<std::string(const Position&)>;

// The exact position of `tds` (every crossing with --all): the position
// whose TDs by the engine's forward model are the given ones. Nothing is
// printed for a crossing the search does not find, nor for one `shown`
// cannot print (said with `shown_error`).
int print_exact(const Td2llArgs& args, const Triplet& t, TdPair tds,
                const std::optional<Position>& near, const Shown& shown,
                const std::string& shown_error, std::ostream& out, std::ostream& err) {
    // Both crossings are sought even without --all, because the warning at the end needs the
    // second one.
    std::array<ExactFix, 2> every{};
    const int n = t.exact_crossings(tds, every);
    const std::string hint = "; --closed-form gives the program's own closed-form figure";
    if (args.all) {
        int printed = 0;
        for (int i = 0; i < n; ++i) {
            const ExactFix& f = every[static_cast<std::size_t>(i)];
            // An empty text has two causes, a search that did not converge and a position that
            // `shown` cannot print; the branches below tell them apart. `shown_error` refers to
            // the string that `shown` fills, so it must be read after the call.
            const std::string text = f.converged() ? shown(f.position) : "";
            if (!text.empty()) {
                out << text << '\n';
                ++printed;
            } else if (f.converged()) {
                // The number is the place among the crossings found, not among those printed: if
                // the first fails, the other is still crossing 2.
                complain(err, "td2ll", "crossing " + std::to_string(i + 1) + ": " + shown_error);
            } else {
                complain(err, "td2ll",
                         "crossing " + std::to_string(i + 1) + ": no exact position (" +
                             exact_status_text(f.status) + ")" + hint);
            }
        }
        // One printed crossing is enough for success, even when the other was refused with a
        // message.
        return printed > 0 ? kDone : kNoAnswer;
    }
    // With a reference the crossing nearer to it is wanted; without one the standard root is
    // taken, on which the warning below relies.
    const ExactFix fix = t.exact_position(tds, near);
    if (!fix.converged()) {
        complain(err, "td2ll",
                 "no exact position for TD1 " + args.td1 + " and TD2 " + args.td2 + " on " +
                     args.triplet + ": the search " + exact_status_text(fix.status) +
                     " (next to a baseline extension or far outside coverage)" + hint);
        return kNoAnswer;
    }
    const std::string text = shown(fix.position);
    if (text.empty()) {
        complain(err, "td2ll", shown_error);
        return kNoAnswer;
    }
    out << text << '\n';
    out.flush();  // the result line first, then the warning
    // Both within reach and no reference: the standard root was taken, so
    // the other crossing is the second.
    if (!near && fix.crossings_within_reach == 2 && n == 2 && every[1].converged()) {
        // If the other crossing cannot be printed, the reason takes its place in the warning, so
        // the user still learns that a second one exists.
        const std::string other = shown(every[1].position);
        complain(err, "td2ll",
                 "warning: these TDs also fit " + (other.empty() ? shown_error : other) +
                     " (both crossings lie within " +
                     fixed_text(kCrossingReachNm, 0, Rounding::nearest_even) +
                     " nm of the master); use --near LAT LON or --all to choose");
    }
    return kDone;
}

// The position of `tds` corrected by the known spots of --calibrate, with
// the radius that holds the true position with 90 % probability; the
// spots left out and the fit told on err.
int print_calibrated(const Td2llArgs& args, const interchange::Datum& datum, TdPair tds,
                     const std::optional<Position>& near, const Shown& shown,
                     const std::string& shown_error, std::ostream& out, std::ostream& err) {
    // A file of known spots is read whole; a handful of lines, a few
    // thousand at most.
    constexpr std::size_t kMostSpotsBytes = std::size_t{16} << 20;
    interchange::TripletFix fix;
    // run_td2ll has already read this triplet and told of a bad one, so a failure here returns
    // without a message of its own.
    if (!fix.set_up(args.triplet)) return kBadInput;
    // The choice is made before `fix` is handed to the loading of the spots, so that the spots and
    // the pair are worked out by the same method.
    fix.set_closed_form(args.closed_form);
    std::string spots, error;
    std::vector<std::string> refused;
    interchange::Calibration calibration;
    interchange::Calibration::Options options;
    options.keep_all = args.keep_all_spots;
    // The spots are parsed only if the file could be read, and either failure leaves its reason in
    // `error`.
    const bool loaded = read_small_input(args.calibrate, std::cin, kMostSpotsBytes, spots, error) &&
                        calibration.load(spots, fix, options, refused, error, &datum);
    // The refused spots are told before the result of the load is tested, so that a load that
    // fails still shows which ones were turned down.
    for (const std::string& r : refused) complain(err, "td2ll", r);
    if (!loaded) {
        complain(err, "td2ll", args.calibrate + ": " + error);
        return kBadInput;
    }
    tell_calibration(calibration, "wqbook td2ll: ", err);
    // Kept outside the lambda, so that after the search it holds the correction asked for last,
    // which the messages and the radius below use.
    interchange::SpotCorrection c;
    // Gives the search the TD corrections that apply at a position. The search counts longitude
    // positive to the west and the calibration positive to the east, so 85.75 is looked up as
    // -85.75.
    auto at = [&](double latitude, double west_longitude) {
        c = calibration.correction_at(latitude, -west_longitude);
        // A position that is not finite has no correction of its own; the one at the first spot
        // stands in, so the search goes on with finite coordinates. This needs at least one spot
        // in a loaded calibration.
        if (!std::isfinite(latitude) || !std::isfinite(west_longitude))
            c = calibration.correction_at(calibration.spots()[0].latitude,
                                          calibration.spots()[0].longitude);
        return TdPair{c.c1, c.c2};
    };
    // Without --near the reference stays empty, and the choice of crossing is left to
    // position_corrected.
    std::optional<interchange::DmsPosition> reference;
    if (near) reference = interchange::DmsPosition{near->latitude_dms, near->longitude_dms};
    const interchange::TripletFix::Result r =
        fix.position_corrected(tds.td1, tds.td2, reference, at);
    if (r.fault != interchange::FixFault::none) {
        complain(err, "td2ll",
                 "no position for TD1 " + args.td1 + " and TD2 " + args.td2 + " on " +
                     args.triplet + " corrected by " + signed_text(c.c1) + " and " +
                     signed_text(c.c2) + " us: " + interchange::fault_text(r.fault));
        return kNoAnswer;
    }
    // The closed form brings a TD error of its own, which is squared and added to the variance of
    // each correction. A variance of 0.04 with an error of 0.1 would give 0.05. The exact position
    // adds nothing.
    const double closed = args.closed_form ? interchange::kClosedFormTdError : 0.0;
    const double radius =
        interchange::radius90_metres(r.has_slopes ? r.slopes : fix.slopes_at(r.position),
                                     c.v1 + closed * closed, c.v2 + closed * closed);
    const std::string text = shown({r.position.latitude_dms, r.position.longitude_dms});
    if (text.empty()) {
        complain(err, "td2ll", shown_error);
        return kNoAnswer;
    }
    out << text << "  within " << interchange::uncertainty_text(radius) << " m (90 %)\n";
    complain(err, "td2ll",
             "corrections taken off: TD1 " + signed_text(c.c1) + " us, TD2 " + signed_text(c.c2) +
                 " us");
    return kDone;
}

// Stops at the first NaN or infinity, so several bad values give one message. Callers test before
// printing, which keeps "nan" or "inf" from reaching stdout as an answer.
bool finite_or_complain(std::initializer_list<double> values, const char* command,
                        std::ostream& err) {
    for (double v : values) {
        if (!std::isfinite(v)) {
            complain(err, command, "no defined answer for these points");
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

// --near LAT LON in WGS 84 (none when not given); false (said on err) when
// it cannot be read or moved to WGS 84.
bool near_arg(const Td2llArgs& args, const interchange::Datum& datum, std::optional<Position>& near,
              std::ostream& err) {
    // No --near is no error: `near` stays empty and the result is true, so false means that the
    // command must stop.
    if (args.near.empty()) return true;
    std::vector<Position> p;
    if (!read_positions(args.near, 1, args.dms_form, p, "td2ll", err)) return false;
    std::string error;
    // The engine works in WGS 84, so the reference has to be moved there before distances to the
    // crossings are compared.
    if (!position_to_wgs84(datum, p[0], error)) {
        complain(err, "td2ll", "--near: " + error);
        return false;
    }
    near = p[0];
    return true;
}

// --all with --closed-form: the `n` crossings, one a line.
int print_crossings(const std::array<Crossing, 2>& crossings, int n, const Shown& shown,
                    const std::string& shown_error, std::ostream& out, std::ostream& err) {
    // Closed-form crossings have no search that could fail, so the one obstacle here is a position
    // that `shown` cannot print. Such a crossing is told on `err` and passed over, and one printed
    // line is enough for success.
    int printed = 0;
    for (int i = 0; i < n; ++i) {
        const Crossing& c = crossings[static_cast<std::size_t>(i)];
        const std::string text = shown(Position{c.latitude_dms, c.longitude_dms});
        if (text.empty()) {
            complain(err, "td2ll", "crossing " + std::to_string(i + 1) + ": " + shown_error);
            continue;
        }
        out << text << '\n';
        ++printed;
    }
    return printed > 0 ? kDone : kNoAnswer;
}

}  // namespace

// All arguments except the spots file are read before any position is sought, so malformed input
// gives status 2 even for TDs that have no answer. The work then goes one of four ways:
// calibrated, exact, every closed-form crossing, or one closed-form position.
int run_td2ll(const Td2llArgs& args, std::ostream& out, std::ostream& err) {
    TdPair tds;
    if (!read_number_arg(args.td1, "TD1", tds.td1, "td2ll", err)) return kBadInput;
    if (!read_number_arg(args.td2, "TD2", tds.td2, "td2ll", err)) return kBadInput;
    interchange::PositionForm form = interchange::PositionForm::dd_and_ddm;
    // An empty --format skips the lookup and keeps the default, which prints both decimal degrees
    // and decimal minutes.
    if (!args.format.empty() && !interchange::position_form_named(args.format, form)) {
        complain(err, "td2ll", "--format \"" + args.format + "\": expected dd, ddm, dms or book");
        return kBadInput;
    }
    interchange::Datum datum;
    if (!datum_arg(args.datum, "td2ll", datum, err)) return kBadInput;
    std::optional<Position> near;
    if (!near_arg(args, datum, near, err)) return kBadInput;
    // Checked here for --calibrate too, although print_calibrated then sets up the triplet for
    // itself.
    const std::optional<Triplet> triplet = triplet_of(args.triplet, 0, "td2ll", err);
    if (!triplet) return kBadInput;
    // The engine's positions are WGS 84; printed in the datum asked for.
    std::string shown_error;
    // Works on its own copy, as the change of datum overwrites the position. An empty string means
    // that it failed with the reason in `shown_error`; the printing functions hold a reference to
    // that string and read it after the call.
    auto shown = [&](double lat_dms, double lon_dms) {
        Position p{lat_dms, lon_dms};
        if (!position_from_wgs84(datum, p, shown_error)) return std::string();
        return printed_position(p, form, args.dms_form);
    };

    // This comes before the test for crossings because the corrections change the TDs: whether the
    // raw pair meets does not settle whether the corrected one does.
    if (!args.calibrate.empty())
        return print_calibrated(
            args, datum, tds, near,
            [&](const Position& p) { return shown(p.latitude_dms, p.longitude_dms); }, shown_error,
            out, err);

    std::array<Crossing, 2> crossings{};
    // The closed form decides for the exact search as well whether there is any answer: with no
    // crossing the command ends here. The crossings found also serve --all and the warning further
    // down.
    const int n = triplet->crossings(tds, crossings);
    if (n == 0) {
        complain(err, "td2ll",
                 "no position for TD1 " + args.td1 + " and TD2 " + args.td2 + " on " +
                     args.triplet + ": a TD is out of range or the lines of position do not meet");
        return kNoAnswer;
    }
    if (!args.closed_form)
        return print_exact(
            args, *triplet, tds, near,
            [&](const Position& p) { return shown(p.latitude_dms, p.longitude_dms); }, shown_error,
            out, err);
    // Reached with --closed-form only, as the exact search has returned above.
    if (args.all)
        return print_crossings(
            crossings, n, [&](const Position& p) { return shown(p.latitude_dms, p.longitude_dms); },
            shown_error, out, err);
    const std::optional<Position> fix = triplet->position(tds, near);
    if (!fix) {  // cannot differ from the crossings, but never print a guess
        complain(err, "td2ll", "no position for these TDs");
        return kNoAnswer;
    }
    // Tested before the change of datum and the formatting, so that neither is given a NaN.
    if (!finite_or_complain({fix->latitude_dms, fix->longitude_dms}, "td2ll", err))
        return kNoAnswer;
    const std::string text = shown(fix->latitude_dms, fix->longitude_dms);
    if (text.empty()) {
        complain(err, "td2ll", shown_error);
        return kNoAnswer;
    }
    out << text << '\n';
    out.flush();  // the result line first, then the warning
    // The warning needs two crossings that are both near enough to be received. With one of them
    // beyond kCrossingReachNm, or with --near given, the choice is not in doubt and nothing is
    // said.
    if (!near && n == 2 && crossings[0].distance_from_master_nm <= kCrossingReachNm &&
        crossings[1].distance_from_master_nm <= kCrossingReachNm) {
        // Finds the crossing that was not printed. Comparing doubles for equality relies on
        // `position` giving back the very values of one of the crossings; rounding either side
        // first would break the match.
        const Crossing& other = (crossings[0].latitude_dms == fix->latitude_dms &&
                                 crossings[0].longitude_dms == fix->longitude_dms)
                                    ? crossings[1]
                                    : crossings[0];
        const std::string other_text = shown(other.latitude_dms, other.longitude_dms);
        complain(err, "td2ll",
                 "warning: these TDs also fit " + (other_text.empty() ? shown_error : other_text) +
                     " (both crossings lie within " +
                     fixed_text(kCrossingReachNm, 0, Rounding::nearest_even) +
                     " nm of the master); use --near LAT LON or --all to choose");
    }
    return kDone;
}

// The position is read, moved to WGS 84 and turned into TDs, which are printed only after two
// tests: that they are finite and that the triplet serves the place. Either test failing gives
// status 1, bad arguments give status 2.
int run_ll2td(const Ll2tdArgs& args, std::ostream& out, std::ostream& err) {
    std::vector<Position> p;
    if (!read_positions(args.position, 1, args.dms_form, p, "ll2td", err)) return kBadInput;
    interchange::Datum datum;
    if (!datum_arg(args.datum, "ll2td", datum, err)) return kBadInput;
    // Overwrites p[0] with its WGS 84 form, which the forward model and the coverage test below
    // both use.
    if (std::string error; !position_to_wgs84(datum, p[0], error)) {
        complain(err, "ll2td", error);
        return kBadInput;
    }
    const std::optional<Triplet> triplet = triplet_of(args.triplet, 0, "ll2td", err);
    if (!triplet) return kBadInput;
    const TdPair tds = triplet->tds_at(p[0]);
    // Comes before the coverage test, so a place with no defined TDs is reported as such and not
    // as one outside coverage.
    if (!finite_or_complain({tds.td1, tds.td2}, "ll2td", err)) return kNoAnswer;
    // Never made-up TDs: a position the triplet does not serve is refused.
    if (const Coverage c = triplet->coverage_at(p[0]); !c.served()) {
        // The message repeats the user's own words joined by blanks, "30.5 -85.75" for two
        // arguments, because p[0] may by now be in another datum and notation.
        std::string typed;
        for (const std::string& w : args.position) typed += (typed.empty() ? "" : " ") + w;
        complain(err, "ll2td",
                 typed + " lies outside the coverage of " + args.triplet + ": " + coverage_text(c));
        return kNoAnswer;
    }
    // Four decimals put the last printed digit at 0.0001 microseconds.
    print_line(out, fixed_text(tds.td1, 4, Rounding::nearest_even),
               fixed_text(tds.td2, 4, Rounding::nearest_even));
    return kDone;
}

// Both points are moved to WGS 84 before anything is measured, so the heading and the distance
// belong to the same datum whatever --datum says.
int run_hd(const HdArgs& args, std::ostream& out, std::ostream& err) {
    std::vector<Position> points;
    if (!read_positions(args.positions, 2, args.dms_form, points, "hd", err)) return kBadInput;
    interchange::Datum datum;
    if (!datum_arg(args.datum, "hd", datum, err)) return kBadInput;
    for (Position& p : points) {
        if (std::string error; !position_to_wgs84(datum, p, error)) {
            complain(err, "hd", error);
            return kBadInput;
        }
    }
    const Position from = points[0], to = points[1];
    double magnetic = 0;
    if (!read_number_arg(args.magnetic, "magnetic correction", magnetic, "hd", err))
        return kBadInput;
    // The sign is free and the limit itself is allowed: -360 and 360 pass, 360.5 is refused.
    if (std::fabs(magnetic) > 360) {
        complain(err, "hd",
                 "magnetic correction \"" + args.magnetic + "\" lies beyond 360 degrees");
        return kBadInput;
    }
    // The correction goes in when the triplet is made, so the heading that comes back already
    // includes it and must not be corrected again.
    const std::optional<Triplet> triplet = triplet_of(args.triplet, magnetic, "hd", err);
    if (!triplet) return kBadInput;
    const HeadingDistance hd = triplet->heading_distance(from, to);
    // Where no heading or distance is defined for the two points, the command ends with status 1
    // and leaves stdout empty.
    if (!finite_or_complain({hd.heading, hd.distance_nm}, "hd", err)) return kNoAnswer;
    // The heading (true plus the correction, as the engine adds it) as a
    // compass reads it, one rule with the routes'.
    print_line(out, heading_text(hd.heading, 6),
               fixed_text(hd.distance_nm, 2, Rounding::nearest_even));
    return kDone;
}

namespace {

// The argument blocks live as long as the parser that fills them.

void add_td2ll_command(CLI::App& app, Chosen& chosen) {
    auto td2ll_args = std::make_shared<Td2llArgs>();
    CLI::App* td2ll = app.add_subcommand("td2ll", "Position from a TD pair (latitude longitude)");
    td2ll->footer(std::string(kCoordinateHelp) +
                  "\nThe position is printed on one line in decimal degrees and in degrees and "
                  "decimal minutes (30.083333 -85.750000  N30\xC2\xB0"
                  "05.0000' "
                  "W085\xC2\xB0"
                  "45.0000'), or in the one form --format names."
                  "\nThe two lines of position may cross twice. Without --near or --all the "
                  "crossing is chosen as the program does for a book that has no positions yet, "
                  "and a warning goes to stderr when both crossings lie within loran reach.\n"
                  "The position is the exact one, whose TDs by the program's own signal model are "
                  "the given ones (a pair in the gap where the model's secondary phase steps, "
                  "within a few metres of where a station's signal takes 537 us, gets the point "
                  "on that line that fits best, its TDs within the step, under 0.01 us); "
                  "--closed-form prints the program's own closed-form figure, "
                  "rounded to whole seconds.\n"
                  "--calibrate PAIRS.csv corrects the pair as convert --calibrate does (the "
                  "spots left out and the fit on stderr) and ends the line with the radius that "
                  "holds the true position with 90 % probability: \"within 35 m (90 %)\".");
    td2ll->add_option("TRIPLET", td2ll_args->triplet, "chain code and two secondaries, e.g. 7980WY")
        ->required();
    td2ll->add_option("TD1", td2ll_args->td1, "time difference of pair 1, microseconds")
        ->required();
    td2ll->add_option("TD2", td2ll_args->td2, "time difference of pair 2, microseconds")
        ->required();
    // The option is kept in a variable so that --all can exclude it: one asks for a single
    // crossing, the other for both. It takes exactly two arguments, which is why a coordinate with
    // blanks in it has to be quoted.
    CLI::Option* near =
        td2ll->add_option("--near", td2ll_args->near, "choose the crossing nearer LAT LON")
            ->expected(2)
            ->type_name("LAT LON");
    td2ll->add_flag("--all", td2ll_args->all, "print every crossing, one a line")->excludes(near);
    CLI::Option* format =
        td2ll
            ->add_option("--format", td2ll_args->format,
                         "print one form only: dd (30.083333 -85.750000), ddm "
                         "(N30\xC2\xB0"
                         "05.0000' W085\xC2\xB0"
                         "45.0000'), dms "
                         "(N30\xC2\xB0"
                         "05'00.00\" W085\xC2\xB0"
                         "45'00.00\"), book (3005.00 "
                         "8545.00, DDMM.mm north and west positive, as the program's dialogs "
                         "take it)")
            ->type_name("dd|ddm|dms|book");
    // Each of the two settles the printed form, so giving both is a usage error. This one also
    // changes how --near is read.
    td2ll
        ->add_flag("--dms-form", td2ll_args->dms_form,
                   "positions in and out in the book's DD.MMSS form, west positive")
        ->excludes(format);
    td2ll->add_flag("--closed-form", td2ll_args->closed_form,
                    "the program's closed-form position (rounded to whole seconds) in place of "
                    "the exact one");
    add_datum_option(*td2ll, td2ll_args->datum);
    // The calibrated path prints one position, hence no --all. That option is looked up by name
    // here, so it must already have been added above.
    CLI::Option* calibrate =
        td2ll
            ->add_option("--calibrate", td2ll_args->calibrate,
                         "correct the pair by known spots (td1, td2, latitude, longitude; name, "
                         "triplet) as convert does, and print the 90 % radius")
            ->type_name("PAIRS.csv")
            ->excludes("--all");
    // Without --calibrate there are no spots to keep, so the flag alone is refused by the parser.
    td2ll
        ->add_flag("--keep-all-spots", td2ll_args->keep_all_spots,
                   "leave out no spot, however it misfits what the others give there")
        ->needs(calibrate);
    // Parsing merely records what to run. The inner lambda holds its own share of the arguments,
    // so chosen.run stays usable apart from the parser; `chosen` is held by reference and must
    // outlive the parsing.
    td2ll->callback([td2ll_args, &chosen] {
        chosen.run = [td2ll_args](std::ostream& out, std::ostream& err) {
            return run_td2ll(*td2ll_args, out, err);
        };
    });
}

void add_ll2td_command(CLI::App& app, Chosen& chosen) {
    auto ll2td_args = std::make_shared<Ll2tdArgs>();
    CLI::App* ll2td = app.add_subcommand("ll2td", "TDs of a position (TD1 TD2)");
    ll2td->footer(kCoordinateHelp);
    ll2td->add_option("TRIPLET", ll2td_args->triplet, "chain code and two secondaries, e.g. 7980WY")
        ->required();
    // Takes however many words remain after the triplet, since a position may be one argument or
    // several; read_positions then insists on exactly one position. The type name merely changes
    // the help.
    ll2td->add_option("POSITION", ll2td_args->position, "latitude and longitude")
        ->required()
        ->type_name("LAT LON");
    ll2td->add_flag("--dms-form", ll2td_args->dms_form,
                    "the position in the book's DD.MMSS form, west positive");
    add_datum_option(*ll2td, ll2td_args->datum);
    ll2td->callback([ll2td_args, &chosen] {
        chosen.run = [ll2td_args](std::ostream& out, std::ostream& err) {
            return run_ll2td(*ll2td_args, out, err);
        };
    });
}

void add_hd_command(CLI::App& app, Chosen& chosen) {
    auto hd_args = std::make_shared<HdArgs>();
    CLI::App* hd = app.add_subcommand(
        "hd", "Heading (degrees) and distance (nautical miles) from point 1 to point 2");
    hd->footer(kCoordinateHelp);
    hd->add_option("TRIPLET", hd_args->triplet, "chain code and two secondaries, e.g. 7980WY")
        ->required();
    // The words of both points arrive in one list with no mark between them, and read_positions
    // finds where the first ends.
    hd->add_option("POSITIONS", hd_args->positions,
                   "point 1 and point 2, each latitude and longitude")
        ->required()
        ->type_name("LAT1 LON1 LAT2 LON2");
    hd->add_flag("--dms-form", hd_args->dms_form,
                 "the positions in the book's DD.MMSS form, west positive");
    // Kept as text and parsed in run_hd, so that a malformed number gets the command's own
    // message. Left out, it is the "0" that HdArgs starts with.
    hd->add_option("--magnetic", hd_args->magnetic,
                   "magnetic correction added to the true heading, signed degrees (default 0)")
        ->type_name("DEGREES");
    add_datum_option(*hd, hd_args->datum);
    hd->callback([hd_args, &chosen] {
        chosen.run = [hd_args](std::ostream& out, std::ostream& err) {
            return run_hd(*hd_args, out, err);
        };
    });
}

}  // namespace

// The help lists the subcommands in the order in which they are added here.
void add_td2ll_ll2td_hd_commands(CLI::App& app, Chosen& chosen) {
    add_td2ll_command(app, chosen);
    add_ll2td_command(app, chosen);
    add_hd_command(app, chosen);
}

}  // namespace wq::tool
