/*
 * Turns a list of page numbers into a measured route and writes that route in three formats.
 * book_route does the placing and measuring and fills a BookRoute; fit_route_names may then
 * shorten the names in it; the GPX, KML and CSV writers only read the result. A RoutePoint holds a
 * page number, not the page, so the later calls need the same book, its pages unchanged, to look
 * up names, comments and TDs. The small text helpers are shared by the writers, so a leg or a name
 * reads alike in each format.
 */
#include "exchange/book_route.h"

#include <cmath>
#include <optional>
#include <pugixml.hpp>

#include "book/book_file.h"
#include "exchange/book_export.h"
#include "exchange/export_parts.h"
#include "formats/coords.h"
#include "formats/csv.h"
#include "formats/gpx.h"
#include "formats/record_text.h"
#include "util/number.h"

namespace wq::interchange {

// Fourteen names, in the order in which write_route_csv fills its fields f[0] to f[13]; a column
// added or moved here must be changed there too.
const char* const kRouteCsvHeader =
    "point,page,name,latitude,longitude,lat_dm,lon_dm,td1,td2,true_heading,magnetic_heading,"
    "distance_nm,total_nm,datum";

namespace {

// No range check here: book_route has refused page numbers outside 1 to the book's page count, so
// the index holds for the book the route was made from.
const WaypointRecord& page_of(const BookPages& book, const RoutePoint& p) {
    return book.pages[static_cast<std::size_t>(p.page - 1)];
}

// A fitted name wins; without one the record's fixed-length text is converted to UTF-8 and trimmed
// of its padding.
std::string name_of(const BookPages& book, const RoutePoint& p) {
    if (!p.fitted_name.empty()) return p.fitted_name;
    return std::string(trim(record_text_utf8(text_of(page_of(book, p).name))));
}

std::string distance_text(double nm) {
    return fixed_text(nm, 2, Rounding::nearest_even);
}

// "page 3; 12.34 nm from page 1, true 245.3, magnetic 249.3", or the start.
std::string leg_text(const BookRoute& route, std::size_t i) {
    const RoutePoint& p = route.points[i];
    std::string t = "page " + std::to_string(p.page);
    if (p.from_tds) t += " (position computed from the TDs)";
    if (i == 0) return t + "; start of the route";
    return t + "; leg " + std::to_string(i) + ": " + distance_text(p.leg.distance_nm) +
           " nm from page " + std::to_string(route.points[i - 1].page) + ", true " +
           heading_text(p.leg.true_heading, 1) + ", magnetic " +
           heading_text(p.leg.magnetic_heading, 1);
}

// "DEM 1-3-5-1": the book and the pages in order.
std::string route_name(const BookPages& book, const BookRoute& route) {
    // A book without a suffix goes by its file name.
    std::string name = book.suffix.empty() ? book.path.filename().string() : book.suffix;
    name = record_text_utf8(name) + " ";
    for (std::size_t i = 0; i < route.points.size(); ++i)
        name += (i == 0 ? "" : "-") + std::to_string(route.points[i].page);
    return name;
}

std::string route_summary(const BookRoute& route) {
    // Needs at least one point, since the unsigned size would wrap round on an empty route;
    // book_route yields two or more. Four points make "3 legs", two make "1 leg".
    const std::size_t legs = route.points.size() - 1;
    return route.triplet + "; " + std::to_string(legs) + (legs == 1 ? " leg, " : " legs, ") +
           distance_text(route.total_nm) + " nm; magnetic correction " +
           fixed_text(route.magnetic_correction, 2, Rounding::nearest_even);
}

}  // namespace

bool book_route(const BookPages& book, const std::vector<int>& pages, BookRoute& route,
                std::string& error) {
    if (pages.size() < 2) {
        error = "a route takes at least two pages";
        return false;
    }
    // Built apart and moved to the caller at the end, so a failure on a later page leaves the
    // caller's route as it was.
    BookRoute r;
    r.triplet = book_triplet(book.control);
    r.magnetic_correction = book.control.magnetic_correction;
    // NaN compares false with 360, so the range test alone would let it through; hence isfinite
    // first.
    if (!std::isfinite(r.magnetic_correction) || std::fabs(r.magnetic_correction) > 360) {
        error =
            "the book's magnetic correction is no angle of the compass (a damaged control "
            "record)";
        return false;
    }
    const std::optional<Triplet> triplet = Triplet::make(r.triplet, r.magnetic_correction);
    if (!triplet) {
        error = "the book's triplet " + r.triplet + " is not in the chain table";
        return false;
    }
    // Stays empty when the book yields no median; page_position is then called without a
    // reference.
    std::optional<Position> reference;
    double mlat = 0, mlon = 0;
    if (median_position(book.pages, mlat, mlon)) reference = Position{mlat, mlon};

    // Empty until the first page is placed, which is why the first point keeps a leg of zeros.
    std::optional<Position> from;
    for (const int page : pages) {
        // The test for less than 1 comes first, so a negative number never reaches the cast, where
        // it would become a huge one.
        if (page < 1 || static_cast<std::size_t>(page) > book.pages.size()) {
            error = "the book has no page " + std::to_string(page) + " (it holds " +
                    std::to_string(book.pages.size()) + ")";
            return false;
        }
        const WaypointRecord& w = book.pages[static_cast<std::size_t>(page - 1)];
        Position at;
        if (!page_position(*triplet, reference, w, at.latitude_dms, at.longitude_dms)) {
            error = "page " + std::to_string(page) + " has no position, and its TDs give none";
            return false;
        }
        RoutePoint p;
        p.page = page;
        // The point takes decimal degrees with east positive for the writers, while `at` keeps the
        // record's own DMS form, which measure_leg takes.
        p.latitude = latitude_degrees(at.latitude_dms);
        p.longitude = east_longitude_degrees(at.longitude_dms);
        p.from_tds = !page_has_position(w);
        if (from) {
            p.leg = measure_leg(*triplet, *from, at);
            r.total_nm += p.leg.distance_nm;
        }
        from = at;
        r.points.push_back(p);
    }
    // Hundredths added: the sum to hundredths again, without the binary
    // remainders.
    r.total_nm = std::round(r.total_nm * 100) / 100;
    route = std::move(r);
    return true;
}

bool fit_route_names(const BookPages& book, BookRoute& route, int length,
                     std::vector<std::string>& changes, std::string& error) {
    // Each page once, in the order the route first reaches it.
    std::vector<ExportedPage> pages;
    // A route 1-3-5-1 gives three entries here, for pages 1, 3 and 5. Listing page 1 twice would
    // make it compete with itself for a unique name.
    for (const RoutePoint& p : route.points) {
        bool seen = false;
        for (const ExportedPage& e : pages) seen = seen || e.page == p.page;
        if (!seen) pages.push_back({p.page, p.latitude, p.longitude, p.from_tds});
    }
    // Returns before any point is touched, so the route keeps its former names on failure.
    if (!fit_names(book, pages, length, changes, error)) return false;
    // Matched by page number, so both visits to page 1 in 1-3-5-1 get the same name.
    for (RoutePoint& p : route.points)
        for (const ExportedPage& e : pages)
            if (e.page == p.page) p.fitted_name = e.fitted_name;
    return true;
}

bool write_route_gpx(std::ostream& out, const BookPages& book, const BookRoute& route,
                     const SymbolTable& symbols) {
    GpxRoute rte;
    rte.name = route_name(book, route);
    rte.description = route_summary(route);
    for (std::size_t i = 0; i < route.points.size(); ++i) {
        const RoutePoint& p = route.points[i];
        const WaypointRecord& w = page_of(book, p);
        // Brought within 0 to 9, as it serves as an index into the symbol names below.
        const int type = type_of_page(w);
        const std::string comments(trim(record_text_utf8(text_of(w.comments))));
        // The comments head the description too, for the units that keep
        // only <desc>.
        rte.points.push_back({p.latitude, p.longitude, name_of(book, p), comments,
                              (comments.empty() ? "" : comments + "; ") + leg_text(route, i),
                              symbols.names[static_cast<std::size_t>(type)],
                              structure_type_name(w.structure_type)});
    }
    const std::string title = book.path.filename().string() + " " + route.triplet;
    return write_gpx_route(out, record_text_utf8(title), rte);
}

bool write_route_kml(std::ostream& out, const BookPages& book, const BookRoute& route) {
    pugi::xml_document doc;
    pugi::xml_node document = kml_document(doc, route_name(book, route));
    pugi::xml_node style = document.append_child("Style");
    // The line's styleUrl "#route" refers to this id; the two must change together.
    style.append_attribute("id") = "route";
    pugi::xml_node line_style = style.append_child("LineStyle");
    xml_child(line_style, "color", "ff0000ff");  // alpha, blue, green, red: red
    xml_child(line_style, "width", "3");

    pugi::xml_node line = document.append_child("Placemark");
    xml_child(line, "name", route_name(book, route));
    xml_child(line, "description", route_summary(route));
    xml_child(line, "styleUrl", "#route");
    pugi::xml_node string = line.append_child("LineString");
    xml_child(string, "tessellate", "1");
    // KML wants longitude before latitude, with a comma inside a pair and a space between pairs.
    std::string coordinates;
    for (const RoutePoint& p : route.points)
        coordinates += (coordinates.empty() ? "" : " ") + degrees_text(p.longitude) + "," +
                       degrees_text(p.latitude);
    xml_child(string, "coordinates", coordinates);

    // One mark per point, not per page: a page visited twice gets two, each with its own leg text.
    for (std::size_t i = 0; i < route.points.size(); ++i) {
        const RoutePoint& p = route.points[i];
        pugi::xml_node mark = document.append_child("Placemark");
        xml_child(mark, "name", name_of(book, p));
        xml_child(mark, "description", leg_text(route, i));
        xml_child(mark.append_child("Point"), "coordinates",
                  degrees_text(p.longitude) + "," + degrees_text(p.latitude));
    }
    return save_xml(doc, out);
}

bool write_route_csv(std::ostream& out, const BookPages& book, const BookRoute& route,
                     const std::string& datum) {
    std::string s = kRouteCsvHeader;
    s += '\n';
    std::vector<std::string> f(14);
    std::vector<std::string_view> views(14);
    // Running sum up to the row's point: legs of 12.34 and 5.10 give 0.00, 12.34 and 17.44 down
    // the column.
    double total = 0;
    for (std::size_t i = 0; i < route.points.size(); ++i) {
        const RoutePoint& p = route.points[i];
        const WaypointRecord& w = page_of(book, p);
        f[0] = std::to_string(i + 1);
        f[1] = std::to_string(p.page);
        f[2] = guarded_text(name_of(book, p));
        f[3] = degrees_text(p.latitude);
        f[4] = degrees_text(p.longitude);
        f[5] = latitude_dm_text(p.latitude);
        f[6] = longitude_dm_text(p.longitude);
        // The TDs as the page stores them, also where the position was computed from them.
        f[7] = exact_number_text(w.td1);
        f[8] = exact_number_text(w.td2);
        if (i == 0) {
            f[9] = f[10] = f[11] = "";
        } else {
            total += p.leg.distance_nm;
            f[9] = heading_text(p.leg.true_heading, 1);
            f[10] = heading_text(p.leg.magnetic_heading, 1);
            f[11] = distance_text(p.leg.distance_nm);
        }
        f[12] = distance_text(total);
        f[13] = datum;
        // The views point into the strings of f, which each row assigns anew, so they must be
        // taken again before every append.
        for (std::size_t k = 0; k < f.size(); ++k) views[k] = f[k];
        append_csv_record(s, views);
    }
    return write_text(out, s);
}

}  // namespace wq::interchange
