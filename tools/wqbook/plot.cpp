// wqbook plot: a chart of a book's waypoints as SVG, PNG or PDF, of all of
// them, of those around a page or a point, or of those in an area.
#include <cmath>
#include <optional>
#include <ostream>

#include "book/book_reader.h"
#include "exchange/book_export.h"
#include "formats/coords.h"
#include "formats/position_text.h"
#include "formats/record_text.h"
#include "render/chart.h"
#include "tools/wqbook/args.h"
#include "tools/wqbook/interchange_commands.h"
#include "util/ascii.h"
#include "util/number.h"

namespace wq::tool {

namespace {

// Coordinates in any notation the tool reads (decimal degrees north and
// east positive, hemisphere letters, degrees and minutes ...).
bool read_coordinates(const std::vector<std::string>& words, int count, const char* what,
                      std::vector<double>& degrees, std::ostream& err) {
    // The words are joined by single blanks and parsed as one text, so a position typed as several
    // arguments reads like a quoted one: 41 30 N stays together whether it came as one word or
    // three. count is the number of values wanted, 4 for --area and 2 for --around.
    std::string text, error;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    if (!interchange::parse_coordinates(text, count, degrees, error)) {
        err << "wqbook plot: " << what << ": " << error << "\n";
        return false;
    }
    return true;
}

std::string count_text(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Where the chart is drawn, from --area or --around (a page, or a point),
// and its size, from --paper or --size.
struct PlotPlace {
    // Set for --area only. The square around a page or a point is worked out later, by
    // points_around.
    std::optional<interchange::ChartArea> area;
    int around_page = 0;  // 0: --around gave a point, or none
    double around_lat = 0, around_lon = 0;
    // These stand for a PNG or SVG without --size; read_chart_size replaces them for a PDF.
    double width = interchange::kChartWidth, height = interchange::kChartHeight;
};

// A page flagged C in its first or second flag: "Don't chart this number",
// as the register's legend says.
bool not_to_chart(const WaypointRecord& w) {
    // Either flag is enough, and a small c counts as well.
    return upper_ascii(w.flag1) == 'C' || upper_ascii(w.flag2) == 'C';
}

// The sheet of --paper (landscape), or the size of --size WIDTHxHEIGHT;
// false (said on err) for anything else.
bool read_chart_size(const PlotArgs& args, interchange::ChartFormat format, PlotPlace& place,
                     std::ostream& err) {
    // A PDF is sized by its sheet, the other formats by width and height; the option of the other
    // kind is refused rather than ignored.
    if (format == interchange::ChartFormat::pdf) {
        if (!args.size.empty()) {
            err << "wqbook plot: --size is for --png and --svg; a PDF takes --paper letter|a4\n";
            return false;
        }
        const std::string paper = upper_ascii(args.paper);
        if (paper.empty() || paper == "LETTER") {
            place.width = interchange::kLetterLandscapeWidth;
            place.height = interchange::kLetterLandscapeHeight;
        } else if (paper == "A4") {
            place.width = interchange::kA4LandscapeWidth;
            place.height = interchange::kA4LandscapeHeight;
        } else {
            err << "wqbook plot: unknown paper \"" << args.paper << "\" (letter or a4)\n";
            return false;
        }
        return true;
    }
    if (!args.paper.empty()) {
        err << "wqbook plot: --paper is for --pdf; a PNG or SVG takes --size WIDTHxHEIGHT\n";
        return false;
    }
    if (args.size.empty()) return true;
    const std::size_t x = args.size.find_first_of("xX");
    double width = 0, height = 0;
    // x is tested first because the two halves mean nothing without it. The last test refuses a
    // point or a sign anywhere, so 1600.0x1200 fails although its width is a whole number.
    const bool whole = x != std::string::npos &&
                       parse_decimal(std::string_view(args.size).substr(0, x), width) &&
                       parse_decimal(std::string_view(args.size).substr(x + 1), height) &&
                       width == std::floor(width) && height == std::floor(height) &&
                       args.size.find_first_of(".+-") == std::string::npos;
    if (!whole || width < interchange::kChartLeastWidth || width > interchange::kChartMostSide ||
        height < interchange::kChartLeastHeight || height > interchange::kChartMostSide) {
        err << "wqbook plot: --size \"" << args.size << "\": WIDTHxHEIGHT in whole "
            << (format == interchange::ChartFormat::png ? "pixels" : "points") << ", "
            << interchange::kChartLeastWidth << " to " << interchange::kChartMostSide
            << " wide and " << interchange::kChartLeastHeight << " to "
            << interchange::kChartMostSide << " high (such as 1600x1200)\n";
        return false;
    }
    place.width = width;
    place.height = height;
    return true;
}

// The output format and the area's arguments, checked before the book is
// read; false (said on err) for bad usage.
bool read_plot_options(const PlotArgs& args, const interchange::Datum& datum,
                       interchange::ChartFormat& format, PlotPlace& place, std::ostream& err) {
    const int given =
        (args.svg.empty() ? 0 : 1) + (args.png.empty() ? 0 : 1) + (args.pdf.empty() ? 0 : 1);
    if (given != 1) {
        err << "wqbook plot: give exactly one of --svg OUT, --png OUT and --pdf OUT\n";
        return false;
    }
    // Exactly one name is set by now, so when it is neither the SVG nor the PNG it must be the
    // PDF.
    format = !args.svg.empty()   ? interchange::ChartFormat::svg
             : !args.png.empty() ? interchange::ChartFormat::png
                                 : interchange::ChartFormat::pdf;
    if (!read_chart_size(args, format, place, err)) return false;
    if (!args.around.empty() && !args.area.empty()) {
        err << "wqbook plot: give --around or --area, not both\n";
        return false;
    }
    // A radius typed is given whatever its value (a negative one is refused
    // below); without the text, -1 stands for none.
    const bool radius_given = !args.radius_text.empty() || args.radius >= 0;
    // Equal truth values mean one of the pair is missing: no --around with a radius gives true and
    // true, --around without a radius gives false and false.
    if (args.around.empty() == radius_given) {
        err << "wqbook plot: --around and --radius NM go together\n";
        return false;
    }
    // The finiteness test is needed because neither positive infinity nor NaN is <= 0. A radius of
    // 0 counts as given above and is refused here.
    if (!args.around.empty() && (!std::isfinite(args.radius) || args.radius <= 0)) {
        err << "wqbook plot: --radius must be a distance in nautical miles above 0\n";
        return false;
    }
    if (!args.area.empty()) {
        if (args.area.size() != 4) {
            err << "wqbook plot: --area takes four numbers: SOUTH WEST NORTH EAST\n";
            return false;
        }
        std::vector<double> d;
        if (!read_coordinates(args.area, 4, "--area", d, err)) return false;
        // The corners in WGS 84, the book's datum and the chart's.
        std::string error;
        // to_wgs84 changes the values in place, so the area built below, like the test of its
        // corners, uses the converted numbers.
        if (!datum.to_wgs84(d[0], d[1], error) || !datum.to_wgs84(d[2], d[3], error)) {
            err << "wqbook plot: --area: " << error << "\n";
            return false;
        }
        const interchange::ChartArea a{d[0], d[1], d[2], d[3]};
        // A west greater than the east is let through: 170 to -170 is an area across the 180th
        // meridian. Only equal longitudes are refused.
        if (a.north <= a.south || a.east == a.west) {
            err << "wqbook plot: the area's north must lie above its south and its east apart "
                   "from its west\n";
            return false;
        }
        place.area = a;
    }
    double page = 0;
    // A single argument that reads as a number is a page; anything else, including a position
    // quoted as one argument, goes to read_coordinates. So 41.5 alone is refused as a page that is
    // not whole, not taken for a latitude.
    if (args.around.size() == 1 && parse_decimal(args.around[0], page)) {
        if (page < 1 || page != std::floor(page) || page > 65535) {
            err << "wqbook plot: --around takes a page number or a latitude and longitude, not "
                << args.around[0] << "\n";
            return false;
        }
        place.around_page = static_cast<int>(page);
    } else if (!args.around.empty()) {
        std::vector<double> d;
        if (!read_coordinates(args.around, 2, "--around", d, err)) return false;
        if (std::string error; !datum.to_wgs84(d[0], d[1], error)) {
            err << "wqbook plot: --around: " << error << "\n";
            return false;
        }
        place.around_lat = d[0];
        place.around_lon = d[1];
    }
    return true;
}

// The pages within the radius of --around, the circle's square as the
// chart's area.
std::vector<interchange::ChartPoint> points_around(
    const PlotArgs& args, const PlotPlace& place,
    const std::vector<interchange::ChartPoint>& points, interchange::ChartOptions& options) {
    const double lat = place.around_lat, lon = place.around_lon;
    std::vector<interchange::ChartPoint> drawn;
    for (const interchange::ChartPoint& p : points)
        if (interchange::distance_nm(lat, lon, p.latitude, p.longitude) <= args.radius)
            drawn.push_back(p);
    // The circle's square, as an area.
    const double dlat = args.radius / 60.0;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees that is 0.5, so
    // the 0.5 degree above becomes 1 degree of longitude. The floor of 0.01 keeps the divisor away
    // from zero near the poles.
    const double dlon = dlat / std::max(std::cos(lat * 3.14159265358979323846 / 180), 0.01);
    interchange::ChartArea a{std::max(lat - dlat, -89.0), lon - dlon, std::min(lat + dlat, 89.0),
                             lon + dlon};
    // A side past the 180th meridian is brought back into range: centre 179.8 and half width 0.5
    // give an east of 180.3, which becomes -179.7. The west, 179.3, is then greater than the east,
    // a form --area also accepts.
    if (a.west < -180) a.west += 360;
    if (a.east > 180) a.east -= 360;
    options.area = a;
    options.circle = interchange::ChartCircle{lat, lon, args.radius};
    const std::size_t outside = points.size() - drawn.size();
    if (outside > 0)
        options.footnotes.push_back(count_text(outside, "page", "pages") + " beyond " +
                                    fixed_text(args.radius, 1, Rounding::nearest_even) +
                                    " nm left out");
    return drawn;
}

// The pages in the area of --area.
std::vector<interchange::ChartPoint> points_in_area(
    const interchange::ChartArea& area, const std::vector<interchange::ChartPoint>& points,
    interchange::ChartOptions& options) {
    std::vector<interchange::ChartPoint> drawn;
    for (const interchange::ChartPoint& p : points)
        if (interchange::in_area(area, p.latitude, p.longitude)) drawn.push_back(p);
    // Set even when no page is inside: run_plot then still draws the area, empty of waypoints.
    options.area = area;
    const std::size_t outside = points.size() - drawn.size();
    if (outside > 0)
        options.footnotes.push_back(count_text(outside, "page", "pages") +
                                    " outside the area left out");
    return drawn;
}

// All the pages but the ones far from the others, each of those told on err
// and the first five named under the chart.
std::vector<interchange::ChartPoint> points_near_the_others(
    const std::vector<interchange::ChartPoint>& points, const std::vector<int>& page_of,
    interchange::ChartOptions& options, std::ostream& err) {
    std::vector<interchange::ChartPoint> drawn;
    // far holds indices into points, and the single cursor next passes each one once, so they must
    // come in ascending order.
    const std::vector<std::size_t> far = interchange::far_points(points);
    std::size_t next = 0;
    // With seven far pages the note lists five numbers and ends in "and 2 more"; the tail is added
    // once, at the sixth.
    std::string named;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (next < far.size() && far[next] == i) {
            ++next;
            const interchange::ChartPoint& p = points[i];
            err << "wqbook plot: notice: page " << page_of[i] << " (" << p.name << ") at "
                << interchange::degrees_text(p.latitude) << " "
                << interchange::degrees_text(p.longitude)
                << " lies far from all the other pages: left out of the chart (--area "
                   "draws it)\n";
            // The chart names the first few; stderr has them all.
            if (next <= 5)
                named += (named.empty() ? "" : ", ") + std::to_string(page_of[i]);
            else if (next == 6)
                named += " and " + std::to_string(far.size() - 5) + " more";
            continue;
        }
        drawn.push_back(points[i]);
    }
    if (!far.empty())
        options.footnotes.push_back(std::string(far.size() == 1 ? "page " : "pages ") + named +
                                    " far from the others left out");
    return drawn;
}

// The chart's points of the pages placed, and the page of each.
void chart_points(const BookPages& book, const std::vector<interchange::ExportedPage>& pages,
                  std::vector<interchange::ChartPoint>& points, std::vector<int>& page_of) {
    for (const interchange::ExportedPage& p : pages) {
        // Page numbers start at 1 and the vector at 0: page 12 is pages[11].
        const WaypointRecord& w = book.pages[static_cast<std::size_t>(p.page - 1)];
        points.push_back({p.latitude, p.longitude, interchange::record_text_utf8(text_of(w.name)),
                          w.structure_type});
        // Each point has its page at the same index here; the later steps rely on the two vectors
        // staying in step.
        page_of.push_back(p.page);
    }
}

// The pages flagged C left off the chart (`points` and `page_of` without
// them) and counted under it; how many.
std::size_t leave_out_flagged(const BookPages& book, std::vector<interchange::ChartPoint>& points,
                              std::vector<int>& page_of, interchange::ChartOptions& options) {
    std::vector<interchange::ChartPoint> charted;
    std::vector<int> charted_pages;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (not_to_chart(book.pages[static_cast<std::size_t>(page_of[i] - 1)])) continue;
        charted.push_back(points[i]);
        charted_pages.push_back(page_of[i]);
    }
    // Counted before the vectors are replaced, while points still has its full length.
    const std::size_t flagged = points.size() - charted.size();
    if (flagged > 0)
        options.footnotes.push_back(count_text(flagged, "page", "pages") +
                                    " flagged C (don't chart) left out");
    points = std::move(charted);
    page_of = std::move(charted_pages);
    return flagged;
}

}  // namespace

// The options are checked first, then the book is read, the pages to draw are chosen, and the
// chart is made in memory before any output is opened. So bad usage, an unreadable book or a
// failed drawing leaves an existing output file as it was.
int run_plot(const PlotArgs& given, std::ostream& out, std::ostream& err) {
    PlotArgs args = given;
    if (!args.radius_text.empty() && !parse_decimal(args.radius_text, args.radius)) {
        err << "wqbook plot: malformed --radius \"" << args.radius_text << "\": " << kNumberForm
            << "\n";
        return kBadInput;
    }
    interchange::ChartFormat format{};
    PlotPlace place;
    interchange::Datum datum;
    if (!datum_arg(args.datum, "plot", datum, err)) return kBadInput;
    if (!read_plot_options(args, datum, format, place, err)) return kBadInput;
    const std::string& target = !args.svg.empty()   ? args.svg
                                : !args.png.empty() ? args.png
                                                    : args.pdf;

    BookPages book;
    std::vector<std::string> warnings;
    std::string error;
    if (!load_book(args.book, book, warnings, error)) {
        err << "wqbook plot: " << error << "\n";
        return kBadInput;
    }
    // The list may be shorter than the book, so a page is found by its number p.page and not by
    // its place in the list.
    const std::vector<interchange::ExportedPage> pages =
        interchange::exported_pages(book, warnings);
    for (const std::string& w : warnings) err << "wqbook plot: warning: " << w << "\n";
    std::vector<interchange::ChartPoint> points;
    std::vector<int> page_of;
    chart_points(book, pages, points, page_of);
    // The lookup comes before the flagged pages are taken out, so a page flagged C can still be
    // the centre, even if it is not drawn itself.
    if (place.around_page > 0) {
        std::size_t k = 0;
        while (k < page_of.size() && page_of[k] != place.around_page) ++k;
        if (k == page_of.size()) {
            err << "wqbook plot: the book has no page " << place.around_page
                << " with a position\n";
            return kBadInput;
        }
        place.around_lat = points[k].latitude;
        place.around_lon = points[k].longitude;
    }

    interchange::ChartOptions options;
    options.width = place.width;
    options.height = place.height;
    // This must come before the choice below: otherwise flagged pages would be counted in the
    // other footnotes and weigh in the search for far ones.
    const std::size_t flagged =
        args.all_pages ? 0 : leave_out_flagged(book, points, page_of, options);

    // The pages drawn: those in the area, those within the radius, or all
    // but the ones far from the others.
    const std::vector<interchange::ChartPoint> drawn =
        !args.around.empty() ? points_around(args, place, points, options)
        : place.area         ? points_in_area(*place.area, points, options)
                             : points_near_the_others(points, page_of, options, err);

    const std::string suffix = book.suffix.empty() ? book.path.filename().string() : book.suffix;
    const std::string title = "Book " + interchange::record_text_utf8(suffix) + "  " +
                              book_triplet(book.control) + "  (" + std::to_string(drawn.size()) +
                              (drawn.size() == 1 ? " waypoint)" : " waypoints)");
    std::string bytes;
    interchange::ChartReport report;
    // With --area or --around, options.area is set and a chart without waypoints is still
    // attempted. Without either, an empty list leaves nothing to take the chart's extent from, so
    // the run ends in an error.
    if (drawn.empty() && !options.area) {
        err << "wqbook plot: there is no position to plot";
        if (points.empty() && flagged > 0)
            err << ": every page placed is flagged C (don't chart); --all-pages draws them";
        err << "\n";
        return kBadInput;
    }
    // The left side runs first, so nothing is delivered when drawing fails; whichever fails puts
    // its reason in error. book_files keeps the chart from being written over the book or its
    // notes.
    if (!interchange::draw_chart(title, drawn, options, format, bytes, report, error) ||
        !deliver_output(target, bytes, out, book_files(args.book), error)) {
        err << "wqbook plot: " << error << "\n";
        return kBadInput;
    }
    if (!report.coastline_notice.empty())
        err << "wqbook plot: notice: " << report.coastline_notice << "\n";
    // The caller's report is filled only when the chart has been delivered.
    if (args.report) *args.report = report;
    // The status tells of pages that got no position, not of those left off the chart: a book of
    // 100 pages with 98 placed returns kNoAnswer, while pages flagged, far or outside the area do
    // not change it.
    return pages.size() == book.pages.size() ? kDone : kNoAnswer;
}

}  // namespace wq::tool
