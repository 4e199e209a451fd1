// Exporting a damaged book: the input is a control record and page records
// (notes after the separator "NOTES!", one per line), decoded as the book
// reader decodes them, then exported as the tool's export does. Every page
// exported has a position on the earth and appears once, in page order; a
// page left out is told in a warning. The GPX and KML files are valid UTF-8
// XML without control characters or character references, each holding one
// waypoint or placemark per exported page, the GPX read back by the tool's
// own reader; the CSV reads back as its header and one whole row per page.
// A route through every page and back to the first, when the book gives
// one, has a point per page in each of its GPX, KML and CSV forms, and
// every heading it prints lies within 0 and 360, every distance finite.
//
// A control record whose triplet the engine does not know gets a known
// one, chosen by the image's first byte, as a book of the program always
// holds one.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_reader.h"
#include "book/records.h"
#include "engine/engine.h"
#include "exchange/book_export.h"
#include "exchange/book_route.h"
#include "formats/coords.h"
#include "formats/csv.h"
#include "formats/gpx.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace wq;

std::size_t count_elements(const pugi::xml_node& node, const char* name) {
    std::size_t n = std::strcmp(node.name(), name) == 0 ? 1 : 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        n += count_elements(c, name);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::vector<std::string> triplets = wq::fuzz::known_triplets();
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = all.find("NOTES!");
    std::vector<uint8_t> image(data, data + (cut == std::string_view::npos ? size : cut));
    if (image.size() < kBookRecordSize) return 0;
    if (image.size() > 33 * kBookRecordSize) image.resize(33 * kBookRecordSize);
    if (!loran_triplet_known(std::string(reinterpret_cast<const char*>(image.data()) + 8, 6))) {
        const std::string& t = triplets[image[0] % triplets.size()];
        std::memcpy(image.data() + 8, t.data(), 6);
    }

    BookPages book;
    book.path = "QZ50BOOK.FZZ";
    book.suffix = "FZZ";
    book.control =
        decode_control(std::span<const uint8_t, kBookRecordSize>(image.data(), kBookRecordSize));
    for (std::size_t off = kBookRecordSize; off + kBookRecordSize <= image.size();
         off += kBookRecordSize)
        book.pages.push_back(decode_waypoint(
            std::span<const uint8_t, kBookRecordSize>(image.data() + off, kBookRecordSize)));
    std::string_view notes =
        cut == std::string_view::npos ? std::string_view() : all.substr(cut + 6);
    for (std::size_t p = 0; p < book.pages.size(); ++p) {
        const std::size_t end = std::min(notes.find('\n'), notes.size());
        book.notes.emplace_back(notes.substr(0, std::min<std::size_t>(end, 254)));
        notes.remove_prefix(std::min(end + 1, notes.size()));
    }

    std::vector<std::string> warnings;
    const std::vector<interchange::ExportedPage> pages =
        interchange::exported_pages(book, warnings);
    if (pages.size() > book.pages.size() || warnings.size() < book.pages.size() - pages.size())
        std::abort();
    int last = 0;
    for (const interchange::ExportedPage& p : pages) {
        if (p.page <= last || p.page > static_cast<int>(book.pages.size())) std::abort();
        if (!interchange::valid_degrees(p.latitude, p.longitude)) std::abort();
        last = p.page;
    }

    std::ostringstream gpx, kml, csv;
    if (!interchange::write_book_gpx(gpx, book, pages) ||
        !interchange::write_book_kml(kml, book, pages) ||
        !interchange::write_book_csv(csv, book, pages))
        std::abort();
    for (const std::ostringstream* xml : {&gpx, &kml}) {
        const std::string text = xml->str();
        if (!wq::fuzz::clean_xml_text(text)) std::abort();
        pugi::xml_document doc;
        if (!doc.load_buffer(text.data(), text.size())) std::abort();
        const char* item = xml == &gpx ? "wpt" : "Placemark";
        if (count_elements(doc, item) != pages.size()) std::abort();
    }
    std::vector<interchange::GpxWaypointIn> back;
    int others = 0;
    std::string error;
    if (!interchange::read_gpx_waypoints(gpx.str(), back, others, error) ||
        back.size() != pages.size())
        std::abort();

    const std::string table = csv.str();
    interchange::CsvReader reader(table);
    std::vector<std::string_view> fields;
    if (!reader.next(fields) || reader.unterminated()) std::abort();
    const std::size_t columns = fields.size();
    std::size_t rows = 0;
    while (reader.next(fields)) {
        if (reader.unterminated() || fields.size() != columns) std::abort();
        ++rows;
    }
    if (rows != pages.size()) std::abort();

    std::vector<int> stops;
    for (std::size_t p = 1; p <= book.pages.size(); ++p) stops.push_back(static_cast<int>(p));
    stops.push_back(1);
    interchange::BookRoute route;
    if (!interchange::book_route(book, stops, route, error)) return 0;
    if (route.points.size() != stops.size() || !std::isfinite(route.total_nm)) std::abort();
    for (const interchange::RoutePoint& p : route.points) {
        if (!interchange::valid_degrees(p.latitude, p.longitude)) std::abort();
        for (const double h : {p.leg.true_heading, p.leg.magnetic_heading})
            if (!(h >= 0 && h < 360)) std::abort();
        const std::string shown = heading_text(p.leg.magnetic_heading, 1);
        if (shown.size() > 5 || shown == "360.0") std::abort();
        if (!(p.leg.distance_nm >= 0 && std::isfinite(p.leg.distance_nm))) std::abort();
    }
    std::ostringstream rte, line, rows_out;
    if (!interchange::write_route_gpx(rte, book, route) ||
        !interchange::write_route_kml(line, book, route) ||
        !interchange::write_route_csv(rows_out, book, route))
        std::abort();
    for (const std::ostringstream* xml : {&rte, &line}) {
        const std::string text = xml->str();
        if (!wq::fuzz::clean_xml_text(text)) std::abort();
        pugi::xml_document doc;
        if (!doc.load_buffer(text.data(), text.size())) std::abort();
        const std::size_t want = xml == &rte ? stops.size() : stops.size() + 1;
        if (count_elements(doc, xml == &rte ? "rtept" : "Placemark") != want) std::abort();
    }
    const std::string route_table = rows_out.str();
    interchange::CsvReader route_reader(route_table);
    std::size_t route_rows = 0;
    while (route_reader.next(fields)) ++route_rows;
    if (route_rows != stops.size() + 1) std::abort();
    return 0;
}
