// wqbook plot: SVG, PNG and PDF charts of a small book, read back: names,
// title, graticule and scale labels, a PNG of the chart's size that is not
// blank; refusals with nothing written.
#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <set>

#include "fixture.h"
#include "interchange/chart.h"
#include "tools/wqbook/interchange_commands.h"

namespace wq::test {
namespace {

// Drives one plot run in process: the three paths go into PlotArgs, run_plot writes to the streams
// run_tool hands it, and the returned ToolRun carries the status and error text the tests check.
// An empty path means that format is not asked for, so a good call fills exactly one of svg, png
// and pdf.
ToolRun plot(const std::string& book, const std::string& svg, const std::string& png,
             const std::string& pdf) {
    tool::PlotArgs args;
    args.book = book;
    args.svg = svg;
    args.png = png;
    args.pdf = pdf;
    return run_tool(
        [&](std::ostream& out, std::ostream& err) { return tool::run_plot(args, out, err); });
}

// The trailing "-" sends the extracted text to standard output, and 2>&1 adds pdftotext's own
// errors to it, so a failed status prints its reason. The path sits in single quotes and must not
// contain one.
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
        // The times are computed from a position, so the "BY TDS" page below can hold them with a
        // zero latitude and longitude. It reaches the chart only if plotting works out a position
        // from the time differences.
        engine_tds("7980WY", 29.4000, 85.3000, td1, td2);
        write_book(
            "QZ50BOOK.GLF", "7980WY",
            {make_page("SEA BUOY", 29.3000, 85.0000, 0, 0),
             make_page("LEDGE & ROCK", 29.4500, 84.4500, 0, 0),
             make_page("WRECK 2", 28.5000, 85.1500, 0, 0), make_page("BY TDS", 0, 0, td1, td2)});
    }
    // Must match the pages written in SetUp; the PDF and SVG tests look for each of these names.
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
    // Longitudes count positive to the west, so 85.0 lies east of 86.0 and the 20-character name
    // belongs to the eastern page.
    write_book(
        "QZ50BOOK.EDG", "7980WY",
        {make_page("WEST", 29.3, 86.0, 0, 0), make_page("EASTERN LONG NAME XY", 29.3, 85.0, 0, 0)});
    const ToolRun r = plot("QZ50BOOK.EDG", "", "", "edge.pdf");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = pdf_text("edge.pdf");
    EXPECT_NE(text.find("EASTERN LONG NAME XY"), std::string::npos) << text;
    EXPECT_NE(text.find("WEST"), std::string::npos) << text;
    EXPECT_NE(text.find("(2 waypoints)"), std::string::npos) << text;

    // A single page gives positions with no spread in either direction; the plot must still
    // succeed, and the count turns singular.
    write_book("QZ50BOOK.ONE", "7980WY", {make_page("ALONE", 29.3, 86.0, 0, 0)});
    ASSERT_EQ(plot("QZ50BOOK.ONE", "", "", "one.pdf").status, 0);
    EXPECT_NE(pdf_text("one.pdf").find("(1 waypoint)"), std::string::npos);
}

TEST_F(PlotTest, SvgIsValidAndNamesEveryWaypoint) {
    const ToolRun r = plot("QZ50BOOK.GLF", "chart.svg", "", "");
    ASSERT_EQ(r.status, 0) << r.err;
    pugi::xml_document doc;
    // Loading fails unless the file is well-formed XML, so the "&" in "LEDGE & ROCK" has to be
    // written escaped; pugixml turns it back, and the search in desc uses the plain name.
    ASSERT_TRUE(doc.load_file("chart.svg"));
    const pugi::xml_node svg = doc.child("svg");
    ASSERT_TRUE(svg);
    EXPECT_STREQ(svg.attribute("width").value(), "1000pt");
    EXPECT_NE(std::string(svg.child_value("title")).find("7980WY"), std::string::npos);
    const std::string desc = svg.child_value("desc");
    for (const std::string& name : names) EXPECT_NE(desc.find(name), std::string::npos) << name;
    // The drawn text: at least one glyph for every letter of the names.
    std::size_t letters = 0, glyphs = 0;
    // Blanks are left out because they need no drawn glyph: 7 + 10 + 6 + 5 gives 28 for the four
    // names.
    for (const std::string& name : names)
        letters += static_cast<std::size_t>(
            std::count_if(name.begin(), name.end(), [](char c) { return c != ' '; }));
    for (pugi::xpath_node n : doc.select_nodes("//use")) glyphs += n.node() ? 1 : 0;
    EXPECT_GE(glyphs, letters);
}

// Read callback for cairo. The closure pairs the PNG bytes with the offset already consumed, and
// both must outlive the decoding call. A request running past the end fails whole, leaving the
// offset where it was.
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
    // Must hold before the pixels are touched, since a failed decode gives an error surface
    // without image data.
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), interchange::kChartWidth);
    EXPECT_EQ(cairo_image_surface_get_height(image), interchange::kChartHeight);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    std::set<uint32_t> colours;
    int reddish = 0;
    for (int y = 0; y < interchange::kChartHeight; ++y)
        for (int x = 0; x < interchange::kChartWidth; ++x) {
            // Each pixel is a native-endian 32-bit word; the mask drops the top byte and leaves
            // 0xRRGGBB. So 0xC81414 has red 200 and green 20 and counts as reddish, while white
            // fails on its green of 255.
            uint32_t px = 0;
            std::memcpy(&px, data + y * stride + x * 4, 4);
            px &= 0xFFFFFF;
            colours.insert(px);
            const int red = static_cast<int>(px >> 16), green = static_cast<int>((px >> 8) & 0xFF);
            if (red > 150 && green < 80) ++reddish;  // the markers
        }
    // Only after the loop, because data points into the surface's own memory.
    cairo_surface_destroy(image);
    EXPECT_GT(colours.size(), 10u);
    EXPECT_GT(reddish, 4 * 20);  // four markers of a few dozen pixels each
}

TEST_F(PlotTest, RefusesAndWritesNothing) {
    // With neither a position nor time differences, this page leaves its book with nothing to
    // draw.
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
    // Taken before the runs, so that the case naming the book as its own SVG output would show up
    // as changed bytes.
    const std::vector<uint8_t> book = bytes_of("QZ50BOOK.GLF");
    // The lower-case "qz50note.glf" must still be recognised as the notes file of QZ50BOOK.GLF, so
    // the refusal cannot depend on letter case.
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

}  // namespace
}  // namespace wq::test
