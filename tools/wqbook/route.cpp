// wqbook route: a route through pages of a book, in the order given, as a
// GPX route, a KML line or CSV, and its legs (true and magnetic heading,
// distance) as the float plan measures them, with the total distance.
#include <cmath>
#include <ostream>
#include <sstream>

#include "book/book_reader.h"
#include "exchange/book_route.h"
#include "formats/record_text.h"
#include "formats/symbols.h"
#include "tools/wqbook/args.h"
#include "tools/wqbook/interchange_commands.h"
#include "util/number.h"

namespace wq::tool {

namespace {

// `text` padded with blanks to `width` characters (UTF-8 counted by
// characters, not bytes).
std::string padded(const std::string& text, std::size_t width) {
    // UTF-8 continuation bytes have 10 as their top two bits and are skipped, so a letter stored
    // in two bytes counts once. Counting bytes would leave the columns after an accented name too
    // narrow.
    std::size_t chars = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
    return chars >= width ? text : text + std::string(width - chars, ' ');
}

// Width is counted in bytes here, which suits plain ASCII figures: "12" to width 3 becomes " 12".
// Longer text is kept whole and pushes the row wider.
std::string right(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Route pages count from 1 and book.pages from 0, so page 1 is element 0. The page must already be
// known to lie in the book, as the index is not checked here.
std::string point_text(const BookPages& book, const interchange::RoutePoint& p) {
    const WaypointRecord& w = book.pages[static_cast<std::size_t>(p.page - 1)];
    return std::to_string(p.page) + " " +
           std::string(trim(interchange::record_text_utf8(text_of(w.name))));
}

// The table of legs and the total.
std::string legs_table(const BookPages& book, const interchange::BookRoute& route) {
    // The heading follows the widths of the rows below: 3, 26, 26, 5, 8 and 8, with two blanks
    // between columns. Change both together.
    std::string t =
        "leg  " + padded("from", 26) + "  " + padded("to", 26) + "   true  magnetic        nm\n";
    // A point carries the leg that leads to it, so the first point has no row and four points give
    // three legs.
    for (std::size_t i = 1; i < route.points.size(); ++i) {
        const interchange::RoutePoint& p = route.points[i];
        t += right(std::to_string(i), 3) + "  " +
             padded(point_text(book, route.points[i - 1]), 26) + "  " +
             padded(point_text(book, p), 26) + "  " +
             right(heading_text(p.leg.true_heading, 1), 5) + "  " +
             right(heading_text(p.leg.magnetic_heading, 1), 8) + "  " +
             right(fixed_text(p.leg.distance_nm, 2, Rounding::nearest_even), 8) + "\n";
    }
    // The route must hold at least one point: the subtraction is unsigned and would wrap on an
    // empty one.
    const std::size_t legs = route.points.size() - 1;
    t += "total " + fixed_text(route.total_nm, 2, Rounding::nearest_even) + " nm, " +
         std::to_string(legs) + (legs == 1 ? " leg" : " legs") + " (magnetic correction " +
         fixed_text(route.magnetic_correction, 2, Rounding::nearest_even) + ")\n";
    return t;
}

}  // namespace

int run_route(const RouteArgs& args, std::ostream& out, std::ostream& err) {
    const bool gpx = !args.gpx.empty(), kml = !args.kml.empty(), csv = !args.csv.empty();
    // None of the three is allowed too; then just the table of legs is printed.
    if ((gpx ? 1 : 0) + (kml ? 1 : 0) + (csv ? 1 : 0) > 1) {
        err << "wqbook route: give at most one of --gpx OUT, --kml OUT and --csv OUT\n";
        return kBadInput;
    }
    std::vector<int> pages;
    for (const std::string& text : args.pages) {
        double n = 0;
        // The range is tested before the cast to int, so the cast cannot overflow, and 2.5 is
        // refused because it differs from its floor. Whether the book has such a page is left to
        // book_route.
        if (!parse_decimal(text, n) || n < 1 || n != std::floor(n) || n > 32767) {
            err << "wqbook route: page \"" << text
                << "\": a page is given by its number, a whole number from 1 (the page column of "
                   "export)\n";
            return kBadInput;
        }
        pages.push_back(static_cast<int>(n));
    }
    interchange::SymbolTable symbols;
    if (!symbol_table(args.sym_table, symbols, "route", err)) return kBadInput;
    interchange::Datum datum;
    if (!datum_arg(args.datum, "route", datum, err)) return kBadInput;
    // This is a notice and not an error: the run goes on, and its status does not change.
    if (!datum.is_wgs84() && !csv)
        err << "wqbook route: GPX, KML and the legs are WGS 84: --datum " << datum.name()
            << " applies to --csv only\n";
    BookPages book;
    std::vector<std::string> warnings;
    std::string error;
    if (!load_book(args.book, book, warnings, error)) {
        err << "wqbook route: " << error << "\n";
        return kBadInput;
    }
    for (const std::string& w : warnings) err << "wqbook route: warning: " << w << "\n";
    interchange::BookRoute route;
    if (!interchange::book_route(book, pages, route, error)) {
        err << "wqbook route: " << error << "\n";
        return kBadInput;
    }
    // A length of 0 leaves the names as they are. The fitting comes before the route is copied
    // below, so what it changes in the route reaches the CSV as well.
    if (args.name_length > 0) {
        std::vector<std::string> changes;
        if (!interchange::fit_route_names(book, route, args.name_length, changes, error)) {
            err << "wqbook route: --name-length " << args.name_length << ": " << error << "\n";
            return kBadInput;
        }
        for (const std::string& c : changes) err << "wqbook route: name of " << c << "\n";
    }
    // The CSV's points in the datum asked for; the legs stay measured in
    // WGS 84, and a point outside the datum refuses the route.
    interchange::BookRoute moved = route;
    if (csv && !datum.is_wgs84()) {
        // The conversion overwrites the coordinates, hence the work on a copy: the table of legs
        // is still to be made from `route`.
        for (interchange::RoutePoint& p : moved.points) {
            if (!datum.from_wgs84(p.latitude, p.longitude, error)) {
                err << "wqbook route: page " << p.page << ": " << error << "\n";
                return kBadInput;
            }
        }
    }
    // At most one of the three is set, so the chain finds it; with none set it ends at the empty
    // args.csv and nothing is written.
    const std::string& target = gpx ? args.gpx : kml ? args.kml : args.csv;
    if (!target.empty()) {
        // The output is composed in memory first, so a failure while composing leaves the target
        // untouched. `composed` also tells which message applies, since `error` is filled by the
        // delivery.
        std::ostringstream text;
        const bool composed = gpx   ? interchange::write_route_gpx(text, book, route, symbols)
                              : kml ? interchange::write_route_kml(text, book, route)
                                    : interchange::write_route_csv(text, book, moved, datum.name());
        if (!composed || !deliver_output(target, text.str(), out, book_files(args.book), error)) {
            err << "wqbook route: " << (composed ? error : "cannot compose the output") << "\n";
            return kBadInput;
        }
    }
    // The route itself on stdout leaves the legs to stderr.
    std::ostream& legs = target == "-" ? err : out;
    legs << legs_table(book, route);
    legs.flush();
    // The flush above brings a failed write to light before this test. The table sent to `err` is
    // not tested, as there would be nowhere left to report it.
    if (&legs == &out && !out) {
        err << "wqbook route: " << standard_output_failure(out) << "\n";
        return kBadInput;
    }
    return kDone;
}

}  // namespace wq::tool
