#pragma once
// A route through pages of a book, in the order given: each page placed and
// each leg measured as the float plan does (book/legs.h), written as a GPX
// route, a KML line with its waypoints, or CSV.
#include <ostream>
#include <string>
#include <vector>

#include "book/book_reader.h"
#include "book/legs.h"
#include "formats/symbols.h"

namespace wq::interchange {

struct RoutePoint {
    int page = 0;           // 1..
    double latitude = 0;    // decimal degrees, north positive
    double longitude = 0;   // decimal degrees, EAST positive
    bool from_tds = false;  // the page has no position; its TDs gave it
    Leg leg;                // from the point before; all 0 for the first point
    // The name fitted to a unit's length (UTF-8) by fit_route_names, or ""
    // for the page's own name.
    std::string fitted_name = {};
};

struct BookRoute {
    std::string triplet;             // the book's, "7980WY"
    double magnetic_correction = 0;  // the book's, signed degrees
    std::vector<RoutePoint> points;  // in the order given
    double total_nm = 0;             // the legs' distances added
};

// The route through `pages` (page numbers, 1..) of `book`, on the book's
// triplet with its magnetic correction. A page without a position takes the
// one its TDs give, the crossing nearer the median position of the book's
// pages, as the float plan takes it. False with `error` for fewer than two
// pages, a page the book does not hold, a page with no position whose TDs
// give none, a triplet the chain table does not hold, or a correction that
// is not a number or lies beyond 360 degrees (a damaged control record).
bool book_route(const BookPages& book, const std::vector<int>& pages, BookRoute& route,
                std::string& error);

// The names of the route's pages fitted to `length` characters and kept
// unique as fit_names (exchange/book_export.h) fits an export's, a page
// that comes again keeping its one name; each change one line in
// `changes`. False with `error` as fit_names.
bool fit_route_names(const BookPages& book, BookRoute& route, int length,
                     std::vector<std::string>& changes, std::string& error);

// The route as a GPX <rte>: its name the book's and the pages', a
// <rtept> per point with the page's name, comments (<cmt>), the leg to it
// (<desc>), the symbol of its structure type (<sym>) and the type.
bool write_route_gpx(std::ostream& out, const BookPages& book, const BookRoute& route,
                     const SymbolTable& symbols = SymbolTable());

// The route as KML 2.2: a Document holding the route as a LineString
// through the points in order, then a Placemark per point (name and the leg
// to it).
bool write_route_kml(std::ostream& out, const BookPages& book, const BookRoute& route);

// The route as CSV: a row per point with the header kRouteCsvHeader; the
// leg columns of the first row are empty. The last column names `datum`,
// the datum of the points' positions (the legs are measured in WGS 84).
bool write_route_csv(std::ostream& out, const BookPages& book, const BookRoute& route,
                     const std::string& datum = "WGS84");
extern const char* const kRouteCsvHeader;

}  // namespace wq::interchange
