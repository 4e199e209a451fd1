// wqbook plot: SVG, PNG and PDF charts of a small book, read back: names,
// title, graticule and scale labels, a PNG of the chart's size that is not
// blank; land and water where they are, and the chart without land when the
// shorelines are missing; the legend of the types present; names that
// never overlap; the stray page left out; --around and --area; refusals
// with nothing written.
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <set>

#include "formats/coords.h"
#include "render/chart.h"
#include "tests/tools/fixture.h"
#include "tools/wqbook/interchange_commands.h"

namespace wq::test {
namespace {

ToolRun plot(const std::string& book, const std::string& svg, const std::string& png,
             const std::string& pdf, interchange::ChartReport* report = nullptr,
             std::vector<std::string> around = {}, double radius = -1,
             std::vector<std::string> area = {}) {
    tool::PlotArgs args;
    args.book = book;
    args.svg = svg;
    args.png = png;
    args.pdf = pdf;
    args.report = report;
    args.around = std::move(around);
    args.radius = radius;
    args.area = std::move(area);
    return run_tool(
        [&](std::ostream& out, std::ostream& err) { return tool::run_plot(args, out, err); });
}

// A page of a structure type.
WaypointRecord typed_page(std::string_view name, double lat_dms, double lon_dms, int type) {
    WaypointRecord w = make_page(name, lat_dms, lon_dms, 0, 0);
    w.structure_type = static_cast<int16_t>(type);
    return w;
}

// The DMS form of decimal degrees (west positive for longitudes), for
// building books from decimal positions.
double dms(double degrees) {
    const double a = std::fabs(degrees);
    const double d = std::floor(a), m = std::floor((a - d) * 60 + 1e-9);
    const double sec = ((a - d) * 60 - m) * 60;
    return std::copysign(d + m / 100 + sec / 10000, degrees);
}

std::string pdf_text(const std::string& file) {
    const CommandOutput r = run_command("pdftotext -layout '" + file + "' - 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
}

class PlotTest : public InterchangeTest {
  protected:
    void SetUp() override {
        InterchangeTest::SetUp();
        double td1 = 0, td2 = 0;
        engine_tds("7980WY", 29.4000, 85.3000, td1, td2);
        write_book(
            "QZ50BOOK.GLF", "7980WY",
            {make_page("SEA BUOY", 29.3000, 85.0000, 0, 0),
             make_page("LEDGE & ROCK", 29.4500, 84.4500, 0, 0),
             make_page("WRECK 2", 28.5000, 85.1500, 0, 0), make_page("BY TDS", 0, 0, td1, td2)});
    }
    const std::vector<std::string> names = {"SEA BUOY", "LEDGE & ROCK", "WRECK 2", "BY TDS"};
};

TEST_F(PlotTest, PdfShowsNamesTitleGraticuleAndScale) {
    const ToolRun r = plot("QZ50BOOK.GLF", "", "", "chart.pdf");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = pdf_text("chart.pdf");
    for (const std::string& name : names) EXPECT_NE(text.find(name), std::string::npos) << name;
    for (const char* piece : {"GLF", "7980WY", "29\u00b000'N", "85\u00b000'W", " nm"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
    // West longitudes are labelled west, never as east.
    EXPECT_EQ(text.find("'E"), std::string::npos) << text;
}

// A long name on the eastmost waypoint is drawn whole, inside the chart.
TEST_F(PlotTest, ANameAtTheEastEdgeStaysOnTheChart) {
    write_book(
        "QZ50BOOK.EDG", "7980WY",
        {make_page("WEST", 29.3, 86.0, 0, 0), make_page("EASTERN LONG NAME XY", 29.3, 85.0, 0, 0)});
    const ToolRun r = plot("QZ50BOOK.EDG", "", "", "edge.pdf");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = pdf_text("edge.pdf");
    EXPECT_NE(text.find("EASTERN LONG NAME XY"), std::string::npos) << text;
    EXPECT_NE(text.find("WEST"), std::string::npos) << text;
    EXPECT_NE(text.find("(2 waypoints)"), std::string::npos) << text;

    write_book("QZ50BOOK.ONE", "7980WY", {make_page("ALONE", 29.3, 86.0, 0, 0)});
    ASSERT_EQ(plot("QZ50BOOK.ONE", "", "", "one.pdf").status, 0);
    EXPECT_NE(pdf_text("one.pdf").find("(1 waypoint)"), std::string::npos);
}

TEST_F(PlotTest, SvgIsValidAndNamesEveryWaypoint) {
    const ToolRun r = plot("QZ50BOOK.GLF", "chart.svg", "", "");
    ASSERT_EQ(r.status, 0) << r.err;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file("chart.svg"));
    const pugi::xml_node svg = doc.child("svg");
    ASSERT_TRUE(svg);
    EXPECT_STREQ(svg.attribute("width").value(), "1000pt");
    EXPECT_NE(std::string(svg.child_value("title")).find("7980WY"), std::string::npos);
    const std::string desc = svg.child_value("desc");
    for (const std::string& name : names) EXPECT_NE(desc.find(name), std::string::npos) << name;
    // The drawn text: at least one glyph for every letter of the names.
    std::size_t letters = 0, glyphs = 0;
    for (const std::string& name : names)
        letters += static_cast<std::size_t>(
            std::count_if(name.begin(), name.end(), [](char c) { return c != ' '; }));
    for (pugi::xpath_node n : doc.select_nodes("//use")) glyphs += n.node() ? 1 : 0;
    EXPECT_GE(glyphs, letters);
}

// Names holding control bytes, DEL and the high half of the PC character
// set still give an SVG a strict XML parser reads.
TEST_F(PlotTest, SvgIsXmlWhateverTheNamesHold) {
    write_book("QZ50BOOK.ODD", "7980WY",
               {make_page(std::string("A\x01\x1b\x7f") + "&<\"", 29.30, 85.0, 0, 0),
                make_page("\x8c\xff\x9b\xe4", 29.40, 85.1, 0, 0)});
    const ToolRun r = plot("QZ50BOOK.ODD", "odd.svg", "", "");
    ASSERT_EQ(r.status, 0) << r.err;
    expect_xml("odd.svg");
}

cairo_status_t read_from(void* closure, unsigned char* data, unsigned int length) {
    auto* s = static_cast<std::pair<const std::string*, std::size_t>*>(closure);
    if (s->second + length > s->first->size()) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(s->first->data() + s->second, length, data);
    s->second += length;
    return CAIRO_STATUS_SUCCESS;
}

TEST_F(PlotTest, PngHasTheChartSizeAndIsNotBlank) {
    const ToolRun r = plot("QZ50BOOK.GLF", "", "chart.png", "");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string png = text_of_file("chart.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    std::pair<const std::string*, std::size_t> source{&png, 0};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(read_from, &source);
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), interchange::kChartWidth);
    EXPECT_EQ(cairo_image_surface_get_height(image), interchange::kChartHeight);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    std::set<uint32_t> colours;
    int reddish = 0;
    for (int y = 0; y < interchange::kChartHeight; ++y)
        for (int x = 0; x < interchange::kChartWidth; ++x) {
            uint32_t px = 0;
            std::memcpy(&px, data + y * stride + x * 4, 4);
            px &= 0xFFFFFF;
            colours.insert(px);
            const int red = static_cast<int>(px >> 16), green = static_cast<int>((px >> 8) & 0xFF);
            if (red > 150 && green < 80) ++reddish;  // the markers
        }
    cairo_surface_destroy(image);
    EXPECT_GT(colours.size(), 10u);
    EXPECT_GT(reddish, 4 * 20);  // four markers of a few dozen pixels each
}

TEST_F(PlotTest, RefusesAndWritesNothing) {
    write_book("QZ50BOOK.NON", "7980WY", {make_page("NOWHERE", 0, 0, 0, 0)});
    struct Case {
        const char *book, *svg, *png, *pdf, *err_has;
    } cases[] = {
        {"QZ50BOOK.GLF", "", "", "", "exactly one"},
        {"QZ50BOOK.GLF", "chart.svg", "chart.png", "", "exactly one"},
        {"QZ50BOOK.GLF", "QZ50BOOK.GLF", "", "", "the book itself"},
        {"QZ50BOOK.GLF", "", "qz50note.glf", "", "the book's notes file"},
        {"QZ50BOOK.NON", "chart.svg", "", "", "no position to plot"},
        {"MISSING.BOK", "", "chart.png", "", "cannot be found"},
    };
    const std::vector<uint8_t> book = bytes_of("QZ50BOOK.GLF");
    for (const Case& c : cases) {
        const ToolRun r = plot(c.book, c.svg, c.png, c.pdf);
        EXPECT_EQ(r.status, 2) << c.err_has;
        EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists("chart.svg"));
        EXPECT_FALSE(std::filesystem::exists("chart.png"));
    }
    EXPECT_EQ(bytes_of("QZ50BOOK.GLF"), book);
    EXPECT_FALSE(std::filesystem::exists("qz50note.glf"));
}

// A PNG read back through cairo, its pixels as 0xRRGGBB.
class PngImage {
  public:
    explicit PngImage(const std::string& file) {
        image_ = cairo_image_surface_create_from_png(file.c_str());
    }
    ~PngImage() { cairo_surface_destroy(image_); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
    bool ok() const { return cairo_surface_status(image_) == CAIRO_STATUS_SUCCESS; }
    unsigned at(double x, double y) const {
        const int stride = cairo_image_surface_get_stride(image_);
        uint32_t px = 0;
        std::memcpy(&px,
                    cairo_image_surface_get_data(image_) + static_cast<int>(y) * stride +
                        static_cast<int>(x) * 4,
                    4);
        return px & 0xFFFFFF;
    }
    // True when the pixel of a position and its eight neighbours all have `colour`.
    bool all(const interchange::ChartReport& r, double lat, double lon, unsigned colour) const {
        const double x = r.frame.x(lon), y = r.frame.y(lat);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (at(x + dx, y + dy) != colour) return false;
        return true;
    }

  private:
    cairo_surface_t* image_;
};

// Land where the shorelines put land, water where they put the sea or a
// lake, at the detail that suits each chart; every colour away from the
// markers, names and lines.
TEST_F(PlotTest, LandAndWaterWhereTheShorelinesPutThem) {
    struct Place {
        double lat, lon;
        bool land;
        const char* what;
    };
    struct Case {
        interchange::ChartArea area;
        std::vector<Place> places;
    } cases[] = {
        {{24.5, -88.5, 31.5, -79.5},
         {{28.95, -81.95, true, "inland Florida"},
          {30.8, -84.6, true, "south Georgia"},
          {26.5, -84.5, false, "the Gulf"},
          {29.3, -79.8, false, "the Atlantic off Florida"},
          {26.95, -80.83, false, "Lake Okeechobee"}}},
        {{41.0, -92.0, 47.5, -82.0},
         {{43.7, -87.1, false, "Lake Michigan"},
          {44.5, -89.5, true, "Wisconsin"},
          {43.4, -84.6, true, "the lower peninsula of Michigan"}}},
        {{29.3, -85.5, 29.9, -84.8},
         {{29.85, -85.1, true, "the Florida panhandle shore, close up"},
          {29.55, -85.35, false, "off Cape San Blas"}}},
    };
    for (const Case& c : cases) {
        interchange::ChartOptions options;
        options.area = c.area;
        std::string png, error;
        interchange::ChartReport report;
        ASSERT_TRUE(interchange::draw_chart("T", {}, options, interchange::ChartFormat::png, png,
                                            report, error))
            << error;
        ASSERT_TRUE(report.land_drawn) << report.coastline_notice;
        write_text("area.png", png);
        const PngImage image("area.png");
        ASSERT_TRUE(image.ok());
        for (const Place& p : c.places)
            EXPECT_TRUE(image.all(report, p.lat, p.lon,
                                  p.land ? interchange::kLandColour : interchange::kWaterColour))
                << p.what << ": " << std::hex
                << image.at(report.frame.x(p.lon), report.frame.y(p.lat));
    }
}

// The detail follows the area shown: a close-up gets finer shorelines than
// the whole Gulf, and an ocean-wide chart the coarsest.
TEST_F(PlotTest, ShorelineDetailFollowsTheChartsScale) {
    struct Case {
        interchange::ChartArea area;
        interchange::ShoreDetail detail;
    } cases[] = {
        {{29.3, -85.5, 29.9, -84.8}, interchange::ShoreDetail::high},
        {{24.5, -88.5, 31.5, -79.5}, interchange::ShoreDetail::intermediate},
        {{0, -100, 60, -10}, interchange::ShoreDetail::crude},
    };
    for (const Case& c : cases) {
        interchange::ChartOptions options;
        options.area = c.area;
        std::string pdf, error;
        interchange::ChartReport report;
        ASSERT_TRUE(interchange::draw_chart("T", {}, options, interchange::ChartFormat::pdf, pdf,
                                            report, error));
        ASSERT_TRUE(report.land_drawn) << report.coastline_notice;
        EXPECT_EQ(report.detail, c.detail) << interchange::detail_name(report.detail);
    }
}

// Without the shoreline files the chart is drawn as before, without land,
// with one notice.
TEST_F(PlotTest, MissingShorelinesGiveAChartWithoutLandAndOneNotice) {
    auto land_pixels = [](const interchange::ChartReport& report) {
        const PngImage image("chart.png");
        EXPECT_TRUE(image.ok());
        int land = 0;
        for (double y = report.plot_top + 2; y < report.plot_top + report.plot_height - 2; y += 3)
            for (double x = report.plot_left + 2; x < report.plot_left + report.plot_width - 2;
                 x += 3)
                land += image.at(x, y) == interchange::kLandColour ? 1 : 0;
        return land;
    };
    // With the data, the chart of the Gulf book shows land.
    write_book("QZ50BOOK.SHO", "7980WY",
               {make_page("NEAR SHORE", 29.4000, 84.3000, 0, 0),
                make_page("OFF", 29.0000, 84.5000, 0, 0)});
    interchange::ChartReport with;
    ASSERT_EQ(plot("QZ50BOOK.SHO", "", "chart.png", "", &with).status, 0);
    ASSERT_TRUE(with.land_drawn);
    EXPECT_GT(land_pixels(with), 100);

    std::filesystem::create_directory("empty");
    ::setenv("WAVEQUILLBOOK_GSHHG_DIR", (std::filesystem::current_path() / "empty").c_str(), 1);
    interchange::ChartReport report;
    const ToolRun r = plot("QZ50BOOK.SHO", "", "chart.png", "", &report);
    ::unsetenv("WAVEQUILLBOOK_GSHHG_DIR");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(report.land_drawn);
    std::size_t notices = 0;
    for (std::size_t at = r.err.find("notice:"); at != std::string::npos;
         at = r.err.find("notice:", at + 1))
        ++notices;
    EXPECT_EQ(notices, 1u) << r.err;
    EXPECT_NE(r.err.find("without land"), std::string::npos) << r.err;
    EXPECT_EQ(land_pixels(report), 0);
}

// The legend lists the structure types present, each once, in order, and
// no other; the PDF shows their names.
TEST_F(PlotTest, LegendListsExactlyTheTypesPresent) {
    write_book("QZ50BOOK.TYP", "7980WY",
               {typed_page("W ONE", 29.30, 85.00, 9), typed_page("R ONE", 29.35, 85.10, 3),
                typed_page("R TWO", 29.40, 85.20, 3), typed_page("BUOY", 29.45, 85.05, 8),
                typed_page("PLAIN", 29.50, 85.15, 0)});
    interchange::ChartReport report;
    ASSERT_EQ(plot("QZ50BOOK.TYP", "", "", "types.pdf", &report).status, 0);
    EXPECT_EQ(report.legend, (std::vector<int>{0, 3, 8, 9}));
    const std::string text = pdf_text("types.pdf");
    for (const char* name : {"WRECK", "MOUND/ROCKS", "NAVIGATION AID", "(no type)"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    for (const char* name : {"DEPRESSION", "DROPOFF/LEDGE", "UNDERCUT", "PASS/INLET", "LANDMARK",
                             "MANMADE OBSTRUCTION"})
        EXPECT_EQ(text.find(name), std::string::npos) << name;
}

// A crowded reef field: 400 named spots within ten miles. Every name
// drawn lies inside the plot and overlaps no other name and no marker; the
// names that fit nowhere are counted, on the chart too.
TEST_F(PlotTest, NamesNeverOverlapAndTheOnesLeftOutAreCounted) {
    std::vector<WaypointRecord> reef;
    for (int i = 0; i < 400; ++i) {
        const double lat = 29.25 + 0.008 * (i % 20) + 0.0011 * (i % 7);
        const int row = i / 20;
        const double lon = -85.2 - 0.008 * row + 0.0007 * (i % 5);
        reef.push_back(
            typed_page("REEF BALL " + std::to_string(i + 1), dms(lat), dms(-lon), 1 + i % 9));
    }
    write_book("QZ50BOOK.REF", "7980WY", reef);
    interchange::ChartReport report;
    ASSERT_EQ(plot("QZ50BOOK.REF", "", "", "reef.pdf", &report).status, 0);
    ASSERT_GT(report.labels_left_out, 0);
    EXPECT_EQ(report.labels.size() + static_cast<std::size_t>(report.labels_left_out), 400u);
    EXPECT_GT(report.labels.size(), 5u);
    const double right = report.plot_left + report.plot_width;
    const double bottom = report.plot_top + report.plot_height;
    for (std::size_t a = 0; a < report.labels.size(); ++a) {
        const interchange::ChartLabel& l = report.labels[a];
        EXPECT_GE(l.left, report.plot_left);
        EXPECT_GE(l.top, report.plot_top);
        EXPECT_LE(l.left + l.width, right);
        EXPECT_LE(l.top + l.height, bottom);
        for (std::size_t b = a + 1; b < report.labels.size(); ++b) {
            const interchange::ChartLabel& m = report.labels[b];
            EXPECT_FALSE(l.left < m.left + m.width && m.left < l.left + l.width &&
                         l.top < m.top + m.height && m.top < l.top + l.height)
                << a << " and " << b;
        }
        // Nor over a marker: no marker's middle within 3 units of the box.
        for (const WaypointRecord& w : reef) {
            const double x = report.frame.x(interchange::east_longitude_degrees(w.longitude_dms));
            const double y = report.frame.y(interchange::latitude_degrees(w.latitude_dms));
            EXPECT_FALSE(x > l.left - 3 && x < l.left + l.width + 3 && y > l.top - 3 &&
                         y < l.top + l.height + 3)
                << l.name << " covers the marker of " << trimmed(w.name);
        }
    }
    EXPECT_NE(
        pdf_text("reef.pdf")
            .find(std::to_string(report.labels_left_out) + " names left out for want of room"),
        std::string::npos);
}

// One stray page (a longitude typed without its sign, so in the eastern
// hemisphere) is left out and named, and the chart keeps the Gulf's scale.
TEST_F(PlotTest, AStrayPageIsLeftOutAndNamed) {
    std::vector<WaypointRecord> pages;
    pages.reserve(6);
    for (int i = 0; i < 6; ++i)
        pages.push_back(
            typed_page("SPOT " + std::to_string(i + 1), 29.2 + 0.05 * i, 85.0 + 0.04 * i, 3));
    pages.insert(pages.begin() + 3, typed_page("NO SIGN", 29.3, -85.1, 3));
    write_book("QZ50BOOK.STR", "7980WY", pages);
    interchange::ChartReport report;
    const ToolRun r = plot("QZ50BOOK.STR", "", "", "stray.pdf", &report);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("page 4 (NO SIGN)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("far from all the other pages"), std::string::npos) << r.err;
    const std::string text = pdf_text("stray.pdf");
    EXPECT_NE(text.find("(6 waypoints)"), std::string::npos) << text;
    EXPECT_NE(text.find("page 4 far from the others left out"), std::string::npos) << text;
    EXPECT_EQ(text.find("NO SIGN"), std::string::npos);
    // A few tenths of a degree across, not half the world.
    EXPECT_GT(report.frame.scale, report.plot_width / (2 * 3.14159 / 180));

    // Spread evenly, nothing is stray.
    write_book("QZ50BOOK.TWO", "7980WY",
               {typed_page("A", 29.0, 85.0, 1), typed_page("B", 29.0, 80.0, 1),
                typed_page("C", 29.0, 75.0, 1)});
    const ToolRun even = plot("QZ50BOOK.TWO", "", "", "two.pdf");
    EXPECT_EQ(even.err.find("far from"), std::string::npos) << even.err;
}

std::set<std::string> drawn_names(const interchange::ChartReport& report) {
    std::set<std::string> out;
    for (const interchange::ChartLabel& l : report.labels) out.insert(l.name);
    return out;
}

// --around keeps exactly the pages within the radius, of a page or of a
// point; --area exactly those inside; the rest are counted on the chart.
TEST_F(PlotTest, AroundAndAreaKeepExactlyThePagesInside) {
    // Page 1 at 29N 85W; the others north of it by minutes of latitude
    // (a minute is 0.995 nm here), and one east (12 minutes of longitude,
    // 10.5 nm).
    const double base_lat = 29.0, base_lon = -85.0;
    struct Spot {
        const char* name;
        double dlat_minutes, dlon_minutes;
    } spots[] = {{"CENTRE", 0, 0},    {"N 5", 5, 0},   {"N 10.0", 10.0, 0},
                 {"N 10.1", 10.1, 0}, {"N 30", 30, 0}, {"E 12", 0, 12.0}};
    std::vector<WaypointRecord> pages;
    for (const Spot& s : spots)
        pages.push_back(typed_page(s.name, dms(base_lat + s.dlat_minutes / 60),
                                   dms(-(base_lon + s.dlon_minutes / 60)), 2));
    write_book("QZ50BOOK.ARD", "7980WY", pages);
    // The distances, from the same measure the tool uses: N 10.0 inside
    // 10 nm, N 10.1 beyond it.
    ASSERT_LT(interchange::distance_nm(base_lat, base_lon, base_lat + 10.0 / 60, base_lon), 10);
    ASSERT_GT(interchange::distance_nm(base_lat, base_lon, base_lat + 10.1 / 60, base_lon), 10);

    struct Case {
        std::vector<std::string> around;
        double radius;
        std::vector<std::string> area;
        std::set<std::string> kept;
        const char* footnote;
    } cases[] = {
        {{"1"}, 10, {}, {"CENTRE", "N 5", "N 10.0"}, "3 pages beyond 10.0 nm left out"},
        {{"29.0833333", "-85"}, 5.03, {}, {"CENTRE", "N 5", "N 10.0"}, "3 pages beyond 5.0 nm"},
        {{"29 05N", "85W"}, 5.03, {}, {"CENTRE", "N 5", "N 10.0"}, "3 pages beyond 5.0 nm"},
        {{"2"}, 30, {}, {"CENTRE", "N 5", "N 10.0", "N 10.1", "N 30", "E 12"}, nullptr},
        {{},
         -1,
         {"28.9", "-85.1", "29.2", "-84.95"},
         {"CENTRE", "N 5", "N 10.0", "N 10.1"},
         "2 pages outside the area left out"},
    };
    for (const Case& c : cases) {
        interchange::ChartReport report;
        const ToolRun r =
            plot("QZ50BOOK.ARD", "", "", "around.pdf", &report, c.around, c.radius, c.area);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(drawn_names(report), c.kept) << r.err;
        EXPECT_EQ(report.labels_left_out, 0);
        const std::string text = pdf_text("around.pdf");
        EXPECT_NE(text.find("(" + std::to_string(c.kept.size()) + " waypoint"), std::string::npos)
            << text;
        if (c.footnote) {
            EXPECT_NE(text.find(c.footnote), std::string::npos) << text;
        }
    }

    struct Bad {
        std::vector<std::string> around;
        double radius;
        std::vector<std::string> area;
        const char* err_has;
        std::string radius_text = {};  // --radius as typed, read over `radius`
    } bad[] = {
        {{"1"}, -1, {}, "go together"},
        {{}, 5, {}, "go together"},
        {{"1"}, 0, {}, "above 0"},
        {{"1"}, -1, {}, "above 0", "-5"},
        {{}, -1, {}, "go together", "-5"},
        {{"9"}, 5, {}, "no page 9"},
        {{"1"}, 5, {"28", "-86", "30", "-84"}, "not both"},
        {{}, -1, {"30", "-86", "28", "-84"}, "north must lie above"},
        {{}, -1, {"28", "-186", "30", "-84"}, "--area"},
        {{"29X", "85W"}, 5, {}, "--around"},
    };
    for (const Bad& b : bad) {
        tool::PlotArgs args;
        args.book = "QZ50BOOK.ARD";
        args.pdf = "bad.pdf";
        args.around = b.around;
        args.radius = b.radius;
        args.radius_text = b.radius_text;
        args.area = b.area;
        const ToolRun r = run_tool(
            [&](std::ostream& out, std::ostream& err) { return tool::run_plot(args, out, err); });
        EXPECT_EQ(r.status, 2) << b.err_has;
        EXPECT_NE(r.err.find(b.err_has), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists("bad.pdf"));
    }
}

ToolRun plot_with(const tool::PlotArgs& args) {
    return run_tool(
        [&](std::ostream& out, std::ostream& err) { return tool::run_plot(args, out, err); });
}

// A page flagged C in its first or second flag stays off the chart and is
// counted under it; --all-pages draws it.
TEST_F(PlotTest, PagesFlaggedCAreLeftOutUnlessAllPages) {
    std::vector<WaypointRecord> pages = {
        typed_page("CHARTED", 29.30, 85.00, 1), typed_page("SECRET ONE", 29.35, 85.10, 2),
        typed_page("SECRET TWO", 29.40, 85.20, 3), typed_page("FLAG3 C", 29.45, 85.05, 4)};
    pages[1].flag1 = 'C';
    pages[2].flag2 = 'c';
    pages[3].flag3 = 'C';  // the legend gives C no meaning in the third flag
    write_book("QZ50BOOK.FLG", "7980WY", pages);
    struct Case {
        bool all_pages;
        std::set<std::string> drawn;
        bool counted;
    } cases[] = {
        {false, {"CHARTED", "FLAG3 C"}, true},
        {true, {"CHARTED", "SECRET ONE", "SECRET TWO", "FLAG3 C"}, false},
    };
    for (const Case& c : cases) {
        tool::PlotArgs args;
        args.book = "QZ50BOOK.FLG";
        args.pdf = "flags.pdf";
        args.all_pages = c.all_pages;
        interchange::ChartReport report;
        args.report = &report;
        const ToolRun r = plot_with(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(drawn_names(report), c.drawn);
        const std::string text = pdf_text("flags.pdf");
        EXPECT_EQ(text.find("2 pages flagged C (don't chart) left out") != std::string::npos,
                  c.counted)
            << text;
        EXPECT_NE(text.find("(" + std::to_string(c.drawn.size()) + " waypoints)"),
                  std::string::npos)
            << text;
    }

    // A book whose every placed page is flagged C has nothing to chart, and
    // says why and what draws them.
    for (WaypointRecord& p : pages) p.flag1 = 'C';
    write_book("QZ50BOOK.FLG", "7980WY", pages);
    tool::PlotArgs args;
    args.book = "QZ50BOOK.FLG";
    args.pdf = "none.pdf";
    const ToolRun r = plot_with(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("every page placed is flagged C (don't chart); --all-pages draws them"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists("none.pdf"));
}

// A PDF is a landscape sheet of the paper asked for, letter unless a4.
TEST_F(PlotTest, PdfIsALandscapeSheetOfThePaper) {
    struct Case {
        const char* paper;
        const char* size;
    } cases[] = {
        {"", "792 x 612 pts (letter)"},
        {"letter", "792 x 612 pts (letter)"},
        {"A4", "841.89 x 595.276 pts (A4)"},
    };
    for (const Case& c : cases) {
        tool::PlotArgs args;
        args.book = "QZ50BOOK.GLF";
        args.pdf = "sheet.pdf";
        args.paper = c.paper;
        const ToolRun r = plot_with(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const CommandOutput info = run_command("pdfinfo sheet.pdf 2>&1");
        ASSERT_EQ(info.status, 0) << info.out;
        EXPECT_NE(info.out.find("Page size:       " + std::string(c.size)), std::string::npos)
            << c.paper << "\n"
            << info.out;
        for (const std::string& name : names)
            EXPECT_NE(pdf_text("sheet.pdf").find(name), std::string::npos) << c.paper << name;
    }
}

// --size sets a PNG's pixels and an SVG's points within bounds; what lies
// outside them, or is not WIDTHxHEIGHT, is refused and nothing written, as
// are --size on a PDF and --paper on the others.
TEST_F(PlotTest, SizeOfPngAndSvgWithinBounds) {
    tool::PlotArgs args;
    args.book = "QZ50BOOK.GLF";
    args.png = "big.png";
    args.size = "1600x1200";
    ASSERT_EQ(plot_with(args).status, 0);
    cairo_surface_t* png = cairo_image_surface_create_from_png("big.png");
    EXPECT_EQ(cairo_image_surface_get_width(png), 1600);
    EXPECT_EQ(cairo_image_surface_get_height(png), 1200);
    cairo_surface_destroy(png);

    args.png.clear();
    args.svg = "small.svg";
    args.size = "480X360";
    ASSERT_EQ(plot_with(args).status, 0);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file("small.svg"));
    EXPECT_STREQ(doc.child("svg").attribute("width").value(), "480pt");
    EXPECT_STREQ(doc.child("svg").attribute("height").value(), "360pt");

    struct Bad {
        const char *svg, *png, *pdf, *size, *paper, *err_has;
    } bad[] = {
        {"", "bad.png", "", "479x600", "", "480 to 5000 wide"},
        {"", "bad.png", "", "800x5001", "", "360 to 5000 high"},
        {"bad.svg", "", "", "800", "", "WIDTHxHEIGHT"},
        {"bad.svg", "", "", "800x600x2", "", "WIDTHxHEIGHT"},
        {"", "bad.png", "", "800.5x600", "", "whole pixels"},
        {"", "bad.png", "", "+800x600", "", "WIDTHxHEIGHT"},
        {"", "", "bad.pdf", "800x600", "", "--size is for --png and --svg"},
        {"", "bad.png", "", "", "a4", "--paper is for --pdf"},
        {"", "", "bad.pdf", "", "legal", "unknown paper \"legal\""},
    };
    for (const Bad& b : bad) {
        tool::PlotArgs a;
        a.book = "QZ50BOOK.GLF";
        a.svg = b.svg;
        a.png = b.png;
        a.pdf = b.pdf;
        a.size = b.size;
        a.paper = b.paper;
        const ToolRun r = plot_with(a);
        EXPECT_EQ(r.status, 2) << b.size << b.paper;
        EXPECT_NE(r.err.find(b.err_has), std::string::npos) << r.err;
        for (const char* f : {"bad.png", "bad.svg", "bad.pdf"})
            EXPECT_FALSE(std::filesystem::exists(f)) << f;
    }
}

}  // namespace
}  // namespace wq::test
