// The command lines of export, convert, import, plot and route.
#include <CLI/CLI.hpp>
#include <memory>

#include "platform/platform.h"
#include "tools/wqbook/interchange_commands.h"

namespace wq::tool {

namespace {

// --name-length N: a count of characters, refused saying what it takes.
std::string name_length_fault(const std::string& text) {
    // At most three characters are let through, so std::stoi below cannot overflow. An empty text
    // fails here too, which matters because the loop would leave it unjudged.
    bool digits = !text.empty() && text.size() <= 3;
    // A sign, a blank or a decimal point makes the text fail: "+14", " 14" and "1.5" are refused,
    // while "014" passes and counts as 14.
    for (const char c : text) digits = digits && c >= '0' && c <= '9';
    // CLI11 reads an empty result as accepted and any other text as the error to print. digits is
    // tested first, so std::stoi, which throws on text it cannot convert, is reached with one to
    // three digits only. "0" and "256" pass the digit test and fail the range.
    if (digits && std::stoi(text) >= 1 && std::stoi(text) <= 255) return "";
    return "\"" + text + "\": the length is a whole number of characters from 1 to 255, such as 14";
}

// export: a book's pages as GPX, KML or CSV.
void add_export_command(CLI::App& app, Chosen& chosen) {
    // CLI11 binds each option to a field of this object by reference and fills it during the
    // parse, after this function has returned. The shared pointer, copied into the callback below,
    // keeps the object alive until then; a plain local would leave the options bound to dead
    // storage.
    auto ex = std::make_shared<ExportArgs>();
    CLI::App* export_cmd = app.add_subcommand(
        "export",
        "Write a book's pages as GPX 1.1 waypoints, KML placemarks, CSV (decimal degrees, "
        "east positive) or a GPS unit's own format through gpsbabel");
    // ExistingFile is tested during the parse, so a missing path or a directory is answered as a
    // usage error and run_export is not started. It says nothing of whether the file holds a
    // readable book.
    export_cmd->add_option("BOOK", ex->book, "path of a book file QZ50BOOK.xxx")
        ->required()
        ->check(CLI::ExistingFile);
    // The pointers returned for the four output options are kept for the excludes calls below. The
    // OUT paths get no check here: "-" stands for stdout, and a file that does not exist yet is
    // the usual case.
    CLI::Option* gpx = export_cmd->add_option("--gpx", ex->gpx, "write GPX to OUT (- for stdout)")
                           ->type_name("OUT");
    CLI::Option* csv = export_cmd->add_option("--csv", ex->csv, "write CSV to OUT (- for stdout)")
                           ->type_name("OUT");
    CLI::Option* kml = export_cmd->add_option("--kml", ex->kml, "write KML to OUT (- for stdout)")
                           ->type_name("OUT");
    // One use takes exactly two words, the format and then the output, in that order. Extra
    // arguments are switched off so that a word after them is left for the positional: in "--to
    // gdb out.gdb BOOK" the last word is the book.
    CLI::Option* to =
        export_cmd
            ->add_option("--to", ex->to,
                         "write a GPS unit's own format through gpsbabel (gdb, garmin_txt, "
                         "lowranceusr, unicsv, ...) to OUT (- for stdout)")
            ->expected(2)
            ->allow_extra_args(false)
            ->type_name("FORMAT OUT");
    // An exclusion in CLI11 holds both ways, so each of the six pairs of the four outputs is named
    // once. A fifth output option would have to be added to each of these chains. The parser
    // refuses two outputs together but does not demand one; the case of none is left to
    // run_export.
    gpx->excludes(csv)->excludes(kml)->excludes(to);
    csv->excludes(kml)->excludes(to);
    kml->excludes(to);
    // The path is passed on as given, with no existence check at the parse, unlike BOOK. A table
    // that cannot be opened is therefore a matter for the run.
    export_cmd
        ->add_option("--sym-table", ex->sym_table,
                     "the GPS symbol of each structure type from FILE (lines TYPE,SYMBOL)")
        ->type_name("FILE");
    // The check sees the typed text before CLI11 converts it to the field's type, so a bad length
    // is refused with the wording of name_length_fault and not with the library's general
    // conversion message.
    export_cmd
        ->add_option("--name-length", ex->name_length,
                     "fit the names to N characters, a GPS unit's limit, keeping them unique "
                     "(each change told on stderr)")
        ->check(name_length_fault)
        ->type_name("N");
    export_cmd->add_flag("--closed-form", ex->closed_form,
                         "the program's closed-form position from TDs (rounded to whole seconds) "
                         "in place of the exact one");
    // This text is printed after the option list and has no effect on the parse. The symbol list,
    // the CSV columns and the exit statuses it promises are carried out elsewhere, so a change to
    // any of them needs a change here as well.
    export_cmd->footer(
        "One waypoint per page: the page's position, or, for a page holding only TDs, the "
        "exact position its TDs give (the crossing nearer the book's median position), said so "
        "in the description. A page with neither is left out with a warning on stderr. The notes "
        "come from QZ50NOTE.xxx beside the book. The book itself is never written.\n"
        "GPX: <name>, <cmt> (the comments), <desc> (triplet, TDs, page, flags, memory, note), "
        "<sym> and <type> (the structure type). KML: a Placemark per page with the name, a "
        "description of the comments, triplet, TDs, page, flags, memory and note, the same "
        "fields as ExtendedData, and a Style per structure type.\n"
        "Symbols (<sym>, and in KML): 0 Waypoint, 1 DEPRESSION Fishing Area, 2 DROPOFF/LEDGE "
        "Dropoff, 3 MOUND/ROCKS Reef, 4 UNDERCUT Fishing Hot Spot Facility, 5 PASS/INLET "
        "Crossing, 6 LANDMARK Scenic Area, 7 MANMADE OBSTRUCTION Danger Area, 8 NAVIGATION AID "
        "\"Buoy, White\", 9 WRECK Shipwreck (the names of Garmin units); for a Lowrance format "
        "(--to lowranceusr) 0 diamond 1, 1 hole, 2 two fish, 3 rocks, 4 fish, 5 bridge, 6 "
        "mountains, 7 skull and crossbones, 8 flag buoy, 9 wreck; --sym-table FILE sets others, "
        "one TYPE,SYMBOL line each (TYPE 0-9 or its name; a symbol holding a comma in double "
        "quotes).\n"
        "--to FORMAT OUT: the GPX handed to gpsbabel (the Debian package gpsbabel, or the program "
        "$WAVEQUILLBOOK_GPSBABEL names), run without a shell, and its file put in place whole; "
        "the comments go at the head of the description, which the units' formats keep; a "
        "refusal is told with gpsbabel's own message. --name-length N (every form): a name "
        "longer than N characters is cut, and a name another page has already gets a number in "
        "place of its last characters (SEA BUOY at 6: SEA BU, SEA B1); each change is one line "
        "on stderr.\n"
        "CSV: latitude, longitude, lat_dm and lon_dm in the datum of --datum (default WGS84), "
        "named in the last column, datum, which import reads back; a page outside that datum's "
        "area of use is left out with a warning. The stored numbers (dms_north ... ddmm_west) "
        "are the book's own, WGS 84. GPX and KML are always WGS 84.\n"
        "Exit status: 0 every page written, 1 some pages left out, 2 bad usage or a file that "
        "cannot be read or written.");
    // The commands in this file all take --datum through this one helper, each into its own
    // arguments object, so that the option is declared in one place.
    add_datum_option(*export_cmd, ex->datum);
    // CLI11 calls this during the parse when export was the command given, once its options are
    // filled. It does no work itself: it stores a closure in chosen.run for the caller to start
    // with its own streams. chosen is held by reference and must outlive the parse; ex is held by
    // value, so the arguments live as long as the closure.
    export_cmd->callback([ex, &chosen] {
        chosen.run = [ex](std::ostream& out, std::ostream& err) {
            return run_export(*ex, out, err);
        };
    });
}

// convert: a CSV of TD pairs into positions.
// The text after convert's options in its --help.
constexpr const char* kConvertFooter =
    "Input: a header naming at least td1 and td2 (case ignored); optional name (or ident, "
    "waypoint), comments (or comment, cmt, desc, description) and triplet (per row, over "
    "--triplet). --columns names other columns (td1=LoranW,td2=LoranY); with --no-header "
    "it numbers them (1=name,2=td1,3=td2) and the output's header names those. Fields are "
    "separated by commas, semicolons or tabs, whichever the first line uses; in a file of "
    "semicolons or tabs a number may have a decimal comma (14183,1). A row of blank fields "
    "only (a spreadsheet's empty row, ;;;) is passed over as a blank line is. The spots file "
    "of "
    "--calibrate is read the same way (td1, td2, latitude or lat or y, longitude or lon, "
    "long, lng or x). Output on stdout, separated by commas: every input column, then "
    "latitude and longitude (decimal degrees, east positive), lat_dm and lon_dm (degrees and "
    "decimal minutes, N30 05.0000 W085 45.0000; with --dms-form lat_dms and lon_dms, DD.MMSS "
    "west positive), crossings (how many crossings of the lines lie within loran reach) and "
    "status (ok, or why not: out of range, lines do not meet, did not converge, out of "
    "coverage, outside the datum, bad number, unknown triplet, no triplet) and datum (the "
    "datum of the positions: WGS84, or the one --datum names; --near and the spots of "
    "--calibrate are read in it too, and the --gpx waypoints are WGS 84 as GPX always is).\n"
    "Positions are exact: their TDs by the program's own signal model are the given ones "
    "(to a millionth of a microsecond; a pair in the gap where the model's secondary phase "
    "steps, a band a few metres wide where a station's signal takes 537 us, gets the point "
    "on that line that fits best, its TDs within the step, under 0.01 us); --closed-form gives the "
    "program's own closed-form "
    "figure instead. A row whose TDs lie outside the chain's limits, or whose position lies "
    "beyond loran reach (1200 nm from the master), is out of coverage.\n"
    "uncertainty_m (after lon_dm) is the radius in metres that holds the true position with "
    "90 % probability: the TDs' errors carried through the lines' geometry at the fix, "
    "1 us per TD without calibration (the land-path delays the model leaves out).\n"
    "Calibration: each known spot's residual (observed TD minus the engine's TD at the spot) "
    "is fitted, from 5 spots on, as a spatial field per TD (a mean and a covariance "
    "falling with distance, its length, spread and nugget those of greatest likelihood); "
    "a pair is corrected by the residuals the field gives where it was read, and its "
    "uncertainty is the field's there, widened for a spread told by few spots and, "
    "farther from the spots than they lie from each other, never below the model's own "
    "error from the nearest. A spot whose "
    "residual differs from what the other "
    "spots give at its place by more than 1 us and 4 standard deviations is left out "
    "and named (\"one cycle\" for a misfit of a whole 10 us), unless --keep-all-spots; "
    "where fewer than 5 agree for a fit to judge the rest, each of 3 or more is judged "
    "against the others under the model's own error (1 us over 100 km). "
    "With fewer spots the residuals are weighted by the inverse square of the distance "
    "from the uncorrected fix (at least 100 m); --calibrate-constant takes the median "
    "residual everywhere. The residuals, the spots left out and the fit go to stderr "
    "unless --quiet.\n"
    "GPX (--gpx OUT): a waypoint per row converted, as export writes one, so that import "
    "reads it back with the TDs as the row has them: <name> (the name column, else ROW n), "
    "<cmt> (comments), <desc> (the comments, the triplet and TDs as read, \"position "
    "calibrated on known spots\" where so, the 90 % radius, and the flags, memory and note "
    "columns), <sym> "
    "and <type> (the type column, 0-9 or a structure type's name, else the symbol column "
    "by the symbol table; --sym-table FILE as export takes it).\n"
    "A CSV that cannot be read whole (a quote never closed, a line over 1 MB, a zero byte) "
    "gives no row; text that is not UTF-8 is read as Windows-1252.\n"
    "Exit status: 0 every row converted, 1 some rows not (all rows still written), 2 bad "
    "usage or a file that cannot be read.";

void add_td_csv_command(CLI::App& app, Chosen& chosen) {
    // Shared with the callback for the same reason as in export: the options write into it after
    // this function has returned.
    auto cv = std::make_shared<ConvertArgs>();
    CLI::App* convert_cmd = app.add_subcommand(
        "convert", "Convert a CSV of TD pairs into positions, one output row per input row");
    // Not required, so that convert can stand in a pipeline; without IN the field keeps the value
    // ConvertArgs gives it. There is no ExistingFile check because "-" is a proper value here and
    // would be looked up as a file of that name.
    convert_cmd->add_option("IN", cv->input, "the TD file (- or nothing for stdin)");
    // Optional, since a CSV may name the triplet row by row and that column goes before this
    // option. The code is not checked during the parse.
    convert_cmd->add_option("--triplet", cv->triplet,
                            "triplet of rows without a triplet column, "
                            "e.g. 7980WY");
    // In "--near LAT LON spots.csv" the first two words go to cv->near and the third is IN.
    // Without the limit on extra arguments the option could take the file name as a third value.
    convert_cmd
        ->add_option("--near", cv->near,
                     "choose the crossing nearer LAT LON (north and east positive, any "
                     "notation td2ll takes)")
        ->expected(2)
        ->allow_extra_args(false)  // the two numbers only: a file named after them is IN
        ->type_name("LAT LON");
    // One flag changes both the reading of --near and the form of two output columns, and it turns
    // the sign of longitudes as well. 85.4500 in this form is 85 degrees 45 minutes west, which is
    // -85.75 in decimal degrees with east positive.
    convert_cmd->add_flag("--dms-form", cv->dms_form,
                          "--near and the lat_dms, lon_dms columns in the book's DD.MMSS form, "
                          "west positive");
    convert_cmd
        ->add_option("--calibrate", cv->calibrate,
                     "known spots: td1, td2, latitude, longitude (and triplet)")
        ->type_name("PAIRS.csv");
    // This flag and the two after it shape or silence the calibration. The parser does not tie
    // them to --calibrate with needs(), so they are accepted without it.
    convert_cmd->add_flag("--calibrate-constant", cv->calibrate_constant,
                          "one median correction everywhere instead of the fit");
    convert_cmd->add_flag("--keep-all-spots", cv->keep_all_spots,
                          "leave out no spot, however it misfits what the others give there");
    convert_cmd->add_flag("--quiet", cv->quiet, "no calibration report on stderr");
    convert_cmd->add_flag("--closed-form", cv->closed_form,
                          "the program's closed-form position from TDs (rounded to whole seconds) "
                          "in place of the exact one");
    // Unlike the outputs of export this one comes in addition to the CSV, so it excludes nothing.
    convert_cmd->add_option("--gpx", cv->gpx, "also write the converted rows as GPX waypoints")
        ->type_name("OUT");
    // The whole map is one word of the command line, split at its commas later and not by CLI11.
    // The two forms put the field on opposite sides: td1=LoranW has the field first, while 2=td1
    // has the column number first.
    convert_cmd
        ->add_option("--columns", cv->columns,
                     "which column is which: FIELD=NAME (a header's name) or N=FIELD (column N "
                     "from 1), separated by commas, e.g. td1=LoranW,td2=LoranY,name=Spot")
        ->type_name("MAP");
    // The parser accepts this flag without --columns. column_choice in input.cpp is the function
    // that refuses it alone, because without a header there would be nothing to tell the columns
    // by.
    convert_cmd->add_flag("--no-header", cv->no_header,
                          "the first line is a row: --columns numbers the columns");
    convert_cmd
        ->add_option("--sym-table", cv->sym_table,
                     "the GPS symbol of each structure type from FILE (lines TYPE,SYMBOL), for "
                     "the GPX's <sym>")
        ->type_name("FILE");
    // The text is a constant of its own above, which keeps the option list here readable. It
    // describes columns, limits and exit statuses that are carried out elsewhere and must be kept
    // in step with them.
    convert_cmd->footer(kConvertFooter);
    add_datum_option(*convert_cmd, cv->datum);
    convert_cmd->callback([cv, &chosen] {
        // Asked here because run_convert gets err as a plain std::ostream, which cannot tell
        // whether a terminal is behind it. The answer is about the standard error of the process,
        // whatever stream the closure is later given. It goes into the shared arguments before the
        // closure is started, so the run finds it set.
        cv->err_is_terminal = standard_error_is_terminal();
        chosen.run = [cv](std::ostream& out, std::ostream& err) {
            return run_convert(*cv, out, err);
        };
    });
}

// import: pages from a CSV or a GPX into a book.
// The text after import's options in its --help.
constexpr const char* kImportFooter =
    "Columns (header, case ignored): td1 and td2, or latitude (or lat, y) and longitude (or "
    "lon, long, lng, x), north and east positive, in any notation td2ll takes: "
    "30.083333 -85.75, 30 05.000N, "
    "N30\xC2\xB0"
    "05'00\"; or both; optional name (or ident, waypoint), comments (or comment, cmt, desc, "
    "description), type (0-9 or its name, as export writes it), symbol (or sym: a GPS "
    "symbol, the type by the symbol table when type is blank), flags (up to five "
    "characters), memory (0-99) and note (written to the notes file as the Edit command "
    "writes a note). Two columns for one field are refused, both named. --columns names "
    "other columns (td1=LoranW,td2=LoranY,name=Spot, or by number: comments=5); with "
    "--no-header the first line is a row and --columns numbers every column read "
    "(1=name,2=lat,3=lon). Fields are separated by commas, semicolons or tabs, whichever "
    "the first line uses; in a file of semicolons or tabs a number or position may have a "
    "decimal comma (29,5). A row with TDs only gets its "
    "position from them (exactly; the crossing nearer the book's pages), a row with a "
    "position only its TDs; TDs of 0 count as none. A row with both keeps both once the "
    "position of the TDs lies within 0.5 nm of the position given, and is refused, both "
    "positions named, otherwise, unless --trust says which to keep (rows of convert's "
    "output, status ok, keep both: the position is their calibration). The dms_north, "
    "dms_west, "
    "ddmm_north and ddmm_west columns of export give back the stored numbers (and, in a new "
    "book, note_record the notes' records), so a book's own "
    "export imports into an empty book of its triplet as the very same pages. TDs are "
    "checked against the chain's TD limits, and a position beyond loran reach (1200 nm from "
    "the master) is refused. A name or comment longer than the 20 and 30 characters a page "
    "holds is cut, the cut told; a row of blank fields only (a spreadsheet's empty row, ;;;) "
    "is passed over as a blank line is. Bad rows are reported with their line numbers "
    "and left out. A row whose triplet column names another triplet than the book's takes "
    "its position (or the one its own TDs give on its triplet) and the book's TDs for it. A "
    "CSV that cannot be read whole (a quote never closed, a line over 1 MB, a zero byte) "
    "imports nothing. The book is held for writing while pages are added; a damaged book "
    "is refused, and a read-only one unless --dry-run.\n"
    "GPX (IN named .gpx, or starting with '<'): each <wpt> becomes a page at its lat and lon "
    "with the book's TDs computed for it and the position checked against the chain's "
    "coverage; <name> and <cmt> kept (cut to 20 and 30 characters, the cut told), the type "
    "from <type> (0-9 or a structure type's name) or else from <sym> by the symbol table "
    "export uses (--sym-table FILE for another). A <desc> that export or convert wrote "
    "gives back the comments (when there is no other <cmt>), the TDs as it shows them (kept "
    "with the position as a row giving both; always when it says the position is "
    "calibrated), the flags, memory and note. Bad waypoints are reported and left out; route "
    "and track points "
    "are no waypoints.\n"
    "Datum: a CSV's positions are of the datum its datum column names row by row (as "
    "export --csv and convert write it), else of --datum (default WGS84), and are moved to "
    "WGS 84, the book's datum; a row outside that datum's area of use is refused. A GPX is "
    "always WGS 84.\n"
    "--from FORMAT: IN (a unit's file, - for stdin) made a GPX by gpsbabel (the Debian package "
    "gpsbabel, or the program $WAVEQUILLBOOK_GPSBABEL names; run without a shell) and "
    "imported as one; the symbols are read by the export's table, else the Garmin and the "
    "Lowrance tables export --help lists.\n"
    "Exit status: 0 every row added, 1 some rows left out, 2 bad usage, a file that cannot "
    "be read, or a book refused.";

void add_import_command(CLI::App& app, Chosen& chosen) {
    auto im = std::make_shared<ImportArgs>();
    CLI::App* import_cmd =
        app.add_subcommand("import",
                           "Add pages to a book from a CSV of TD pairs or positions, or from the "
                           "waypoints of a GPX");
    // CLI11 hands out positional words in the order the positionals were added, so BOOK must stay
    // before IN. There is no ExistingFile check as export has; a path that is no usable book is
    // left to run_import.
    import_cmd->add_option("BOOK", im->book, "path of a book file QZ50BOOK.xxx")->required();
    // Required here, where convert lets it be left out: reading the standard input into a book has
    // to be asked for with "-".
    import_cmd->add_option("IN", im->input, "the CSV or GPX (- for stdin)")->required();
    // The format name is passed on unchecked. Which formats exist depends on the gpsbabel
    // installed, so the list in the help is a set of examples and not a limit.
    import_cmd
        ->add_option("--from", im->from,
                     "IN is of a GPS unit's own format, read through gpsbabel (gdb, garmin_txt, "
                     "lowranceusr, unicsv, ...)")
        ->type_name("FORMAT");
    import_cmd
        ->add_option("--sym-table", im->sym_table,
                     "the GPS symbol of each structure type from FILE (lines TYPE,SYMBOL), for "
                     "a GPX's <sym> and a CSV's symbol column")
        ->type_name("FILE");
    import_cmd->add_flag("--dry-run", im->dry_run,
                         "show the pages that would be added, write "
                         "nothing");
    // IsMember is given no filter, so the match is exact: "tds" and "position" pass, "TDs" is
    // refused during the parse. Leaving the option out is a third case of its own, in which
    // neither value is preferred, so the field must stay distinguishable from both.
    import_cmd
        ->add_option("--trust", im->trust,
                     "for a row whose TDs and position disagree: keep the TDs (the "
                     "position computed) or the position (the TDs computed)")
        ->check(CLI::IsMember({"tds", "position"}))
        ->type_name("tds|position");
    import_cmd->add_flag("--closed-form", im->closed_form,
                         "the position of TDs as the program's Add computes it (rounded to "
                         "whole seconds) instead of the exact one");
    // The same map and the same --no-header pairing as in convert. The two help texts are separate
    // copies, so a change to the notation has to be made in both.
    import_cmd
        ->add_option("--columns", im->columns,
                     "which column is which: FIELD=NAME (a header's name) or N=FIELD (column N "
                     "from 1), separated by commas, e.g. td1=LoranW,td2=LoranY,name=Spot")
        ->type_name("MAP");
    import_cmd->add_flag("--no-header", im->no_header,
                         "the first line is a row: --columns numbers the columns");
    import_cmd->footer(kImportFooter);
    add_datum_option(*import_cmd, im->datum);
    // As in export, the parse only stores the work. Nothing touches the book until the caller
    // starts chosen.run, so a usage error found anywhere in the command line leaves the book
    // alone.
    import_cmd->callback([im, &chosen] {
        chosen.run = [im](std::ostream& out, std::ostream& err) {
            return run_import(*im, out, err);
        };
    });
}

// plot: a chart of a book's waypoints.
void add_plot_command(CLI::App& app, Chosen& chosen) {
    auto pl = std::make_shared<PlotArgs>();
    CLI::App* plot_cmd = app.add_subcommand("plot", "Draw a chart of a book's waypoints");
    plot_cmd->add_option("BOOK", pl->book, "path of a book file QZ50BOOK.xxx")
        ->required()
        ->check(CLI::ExistingFile);
    CLI::Option* svg =
        plot_cmd->add_option("--svg", pl->svg, "write SVG to OUT (- for stdout)")->type_name("OUT");
    CLI::Option* png =
        plot_cmd->add_option("--png", pl->png, "write PNG to OUT (- for stdout)")->type_name("OUT");
    CLI::Option* pdf =
        plot_cmd->add_option("--pdf", pl->pdf, "write PDF to OUT (- for stdout)")->type_name("OUT");
    // The three pairs of the three formats, each named once because an exclusion works both ways.
    // Giving none of them passes the parser and is left to run_plot.
    svg->excludes(png)->excludes(pdf);
    png->excludes(pdf);
    // The number of values carries the meaning: one is a page number, two are a latitude and a
    // longitude. run_plot has to tell the cases apart by that count, as the option keeps no other
    // mark of which was meant.
    plot_cmd
        ->add_option("--around", pl->around,
                     "only the pages within --radius of page PAGE or of LAT LON (north and "
                     "east positive, any notation td2ll takes)")
        ->expected(1, 2)
        ->allow_extra_args(false)
        ->type_name("PAGE|LAT LON");
    // The parser does not tie this to --around, and the range of the radius is not checked here.
    plot_cmd->add_option("--radius", pl->radius_text, "the radius of --around, nautical miles")
        ->type_name("NM");
    // The order is south, west, north, east, so both latitudes are not side by side: 27 -87 30 -83
    // is the area from 27 N 87 W to 30 N 83 W. Exactly four words are taken, which leaves a BOOK
    // written after them to the positional. --area and --around do not exclude each other in the
    // parser.
    plot_cmd
        ->add_option("--area", pl->area,
                     "only the area SOUTH WEST NORTH EAST (north and east positive, any "
                     "notation td2ll takes)")
        ->expected(4)
        ->allow_extra_args(false)
        ->type_name("S W N E");
    // Unlike --trust of import this has no IsMember check, so the two names are in the help alone
    // and any other word reaches run_plot.
    plot_cmd
        ->add_option("--paper", pl->paper,
                     "the PDF's sheet, landscape: letter (default, 11 x 8.5 in) or a4")
        ->type_name("letter|a4");
    // One word such as 1000x750, not two values. The limits in the help text are not enforced by
    // the parser; they have to agree with those run_plot applies.
    plot_cmd
        ->add_option("--size", pl->size,
                     "the size of a PNG (pixels) or SVG (points), 480 to 5000 wide and 360 to "
                     "5000 high (default 1000x750)")
        ->type_name("WIDTHxHEIGHT");
    plot_cmd->add_flag("--all-pages", pl->all_pages,
                       "draw the pages flagged C (don't chart this number) too");
    // The help names figures such as the factor of 10 for a far page and the packages of the
    // shoreline data. They are text only here, so a change to the chart's rules has to be carried
    // into this footer by hand.
    plot_cmd->footer(
        "The chart: Mercator fitted to the waypoints with a margin (or to the area asked for), "
        "land and water from the GSHHG shorelines at a detail that suits the chart's scale, a "
        "latitude and longitude graticule with labels, a scale bar in nautical miles, each "
        "waypoint a marker shaped and coloured by its structure type with a legend of the types "
        "present, names placed where they cover no other name or marker (a name that fits "
        "nowhere is left out and counted under the chart), the book's suffix and triplet as "
        "the title. Pages holding only TDs are placed by them; pages with neither are left out "
        "with a warning. A page flagged C in its first or second flag (\"Don't chart this "
        "number\", as the register's legend says) is left out and counted under the chart, "
        "unless --all-pages. A PDF is a landscape sheet of the --paper. Without --around or --area "
        "a page far from all the others (beyond 10 "
        "times the median distance of the pages from their median position) is left out and "
        "named in a notice. Without the shoreline data (packages gmt-gshhg-high and "
        "gmt-gshhg-low, or $WAVEQUILLBOOK_GSHHG_DIR) the chart is drawn without land and a notice "
        "says so.\n"
        "The chart is drawn in WGS 84, the book's datum; --around LAT LON and --area are read in "
        "the datum of --datum.\n"
        "Exit status: 0 every page drawn, 1 some pages left out, 2 bad usage or a file that "
        "cannot be read or written.");
    // For plot the datum bears on reading --around LAT LON and --area; the chart itself stays in
    // WGS 84, as the footer says.
    add_datum_option(*plot_cmd, pl->datum);
    plot_cmd->callback([pl, &chosen] {
        chosen.run = [pl](std::ostream& out, std::ostream& err) { return run_plot(*pl, out, err); };
    });
}

// route: a route through pages of a book.
void add_route_command(CLI::App& app, Chosen& chosen) {
    auto ro = std::make_shared<RouteArgs>();
    CLI::App* route_cmd = app.add_subcommand(
        "route",
        "A route through pages of a book in the order given, as a GPX route, a KML line or CSV, "
        "with each leg's heading and distance");
    route_cmd->add_option("BOOK", ro->book, "path of a book file QZ50BOOK.xxx")
        ->required()
        ->check(CLI::ExistingFile);
    // Added after BOOK, so the first bare word is the book and the rest are pages: "BOOK 1 3 5 1"
    // gives the four pages 1, 3, 5, 1, which make three legs. The order is the route and a repeat
    // is meant, so the list must not be sorted or stripped of duplicates. required() asks for at
    // least one page; whether the book holds it is found out in the run.
    route_cmd->add_option("PAGES", ro->pages, "the page numbers, in the order of the route")
        ->required()
        ->type_name("PAGE PAGE...");
    CLI::Option* gpx =
        route_cmd
            ->add_option("--gpx", ro->gpx, "write the route as GPX <rte> to OUT (- for stdout)")
            ->type_name("OUT");
    CLI::Option* kml =
        route_cmd
            ->add_option("--kml", ro->kml,
                         "write the route as a KML line with its waypoints to OUT (- for stdout)")
            ->type_name("OUT");
    CLI::Option* csv =
        route_cmd->add_option("--csv", ro->csv, "write the route as CSV to OUT (- for stdout)")
            ->type_name("OUT");
    // Both-way exclusions again, three pairs for three outputs. None of them is required by the
    // parser, since the table of legs is an output of its own.
    gpx->excludes(kml)->excludes(csv);
    kml->excludes(csv);
    route_cmd
        ->add_option("--sym-table", ro->sym_table,
                     "the GPS symbol of each structure type from FILE (lines TYPE,SYMBOL), for "
                     "the GPX's <sym>")
        ->type_name("FILE");
    // Uses the same check as export, so both commands accept 1 to 255 and refuse with the same
    // message.
    route_cmd
        ->add_option("--name-length", ro->name_length,
                     "fit the names to N characters, a GPS unit's limit, keeping them unique as "
                     "export does (each change told on stderr)")
        ->check(name_length_fault)
        ->type_name("N");
    // The footer tells where the table of legs goes, and that depends on the outputs above: it
    // moves to stderr when the route is written to "-", so that the two do not mix on stdout.
    // Adding another output option means keeping that rule for it too.
    route_cmd->footer(
        "The pages are visited in the order given (a page may come again: 1 3 5 1 returns to "
        "page 1). Each leg is measured as the float plan measures it: the true heading, the "
        "magnetic heading (the true one plus the book's magnetic correction), both in degrees "
        "0.0 to 359.9, and the distance in nautical miles, to hundredths; the table of legs and "
        "the total distance go to stdout (to stderr when the route itself goes to stdout). A "
        "page without a position is placed by its TDs as the float plan places it (the "
        "crossing nearer the median position of the book's pages).\n"
        "GPX: one <rte> named after the book and the pages, a <rtept> per page with <name>, "
        "<cmt> (the comments), <desc> (the page and the leg to it), <sym> and <type>. KML: the "
        "route as a LineString, then a Placemark per page. CSV: point, page, name, latitude, "
        "longitude (decimal degrees, east positive), lat_dm, lon_dm, td1, td2, true_heading, "
        "magnetic_heading, distance_nm (the leg to the point; empty on the first row), "
        "total_nm and datum (the datum of the positions: WGS84, or the one --datum names; the "
        "legs are measured in WGS 84 either way, and GPX and KML are always WGS 84).\n"
        "Exit status: 0 done, 2 bad usage, a page the book does not hold or that has no position, "
        "or a file that cannot be read or written.");
    add_datum_option(*route_cmd, ro->datum);
    // The closure shares ownership of ro, so the page list and paths outlive the parse and are
    // there when the caller starts the run.
    route_cmd->callback([ro, &chosen] {
        chosen.run = [ro](std::ostream& out, std::ostream& err) {
            return run_route(*ro, out, err);
        };
    });
}

}  // namespace

// The five commands share one chosen, and the callback of the command that was parsed fills its
// run. If an app accepted two of them in one command line, the later callback would replace the
// work of the earlier. The callbacks hold chosen by reference, so it must live at least until app
// has finished parsing.
void add_interchange_commands(CLI::App& app, Chosen& chosen) {
    // CLI11 lists subcommands in the order they are added, so the order of these calls is the
    // order in the tool's --help.
    add_export_command(app, chosen);
    add_td_csv_command(app, chosen);
    add_import_command(app, chosen);
    add_plot_command(app, chosen);
    add_route_command(app, chosen);
}

}  // namespace wq::tool
