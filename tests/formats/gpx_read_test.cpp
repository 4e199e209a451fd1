// The GPX writer's longitudes, and the GPX reader: what it takes from a document (in its encoding,
// with its character references), what it refuses, and that a document read a buffer at a time
// gives what it gives whole.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "formats/gpx.h"

namespace wq::interchange {
namespace {

std::string gpx(const std::string& head, const std::string& body) {
    return head + "<gpx version=\"1.1\">\n" + body + "</gpx>\n";
}
const std::string kUtf8Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kNoHead;

// Texts in the encodings a GPX is written in, each read as UTF-8: declared,
// or not declared and not UTF-8 (read as Windows-1252, and said).
TEST(GpxRead, TextsAreReadInTheirEncoding) {
    struct Case {
        std::string head;
        std::string name;  // the bytes of <name>
        std::string want;  // UTF-8
        bool guessed;      // read as Windows-1252 for want of a declaration
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n", "\x80 5\x93", "\u20AC 5\u201C",
         false},
        {"<?xml version=\"1.0\" encoding=\"CP1252\"?>\n", "caf\xE9", "caf\u00E9", false},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", "caf\xE9 \xB0", "caf\u00E9 \u00B0",
         false},
        {"<?xml version=\"1.0\" encoding=\"latin1\"?>\n", "\xC5LAND", "\u00C5LAND", false},
        {"<?xml version=\"1.0\"?>\n", "caf\xE9 \x80", "caf\u00E9 \u20AC", true},
        {kNoHead, "\x96 DOCK \x96", "\u2013 DOCK \u2013", true},
        {kNoHead, "caf\u00E9 \u20AC", "caf\u00E9 \u20AC", false},
        {kUtf8Head, "caf\u00E9", "caf\u00E9", false},
        {"\xEF\xBB\xBF" + kUtf8Head, "\u00B0N", "\u00B0N", false},
    };
    for (const Case& c : cases) {
        const std::string text =
            gpx(c.head, "<wpt lat=\"29.5\" lon=\"-85\"><name>" + c.name + "</name></wpt>\n");
        std::vector<GpxWaypointIn> points;
        int others = 0;
        std::string error;
        bool guessed = false;
        ASSERT_TRUE(read_gpx_waypoints(text, points, others, error, &guessed)) << c.name << error;
        ASSERT_EQ(points.size(), 1u) << c.name;
        EXPECT_EQ(points[0].name, c.want) << c.name;
        EXPECT_EQ(guessed, c.guessed) << c.name;
    }
}

// The GPX schema takes a longitude from -180 up to, not including, 180:
// the waypoints and route points on the date line are written at -180 and
// read back there; every other longitude as it is.
TEST(GpxWrite, LongitudesStayBelow180East) {
    struct Case {
        double east_longitude;
        const char* written;
    };
    const Case cases[] = {
        {180.0, "-180.000000"},      {179.9999996, "-180.000000"}, {-180.0, "-180.000000"},
        {179.9999994, "179.999999"}, {-179.999999, "-179.999999"}, {-85.75, "-85.750000"},
        {0.0, "0.000000"},
    };
    for (const Case& c : cases) {
        GpxWaypoint p;
        p.latitude = 55;
        p.longitude = c.east_longitude;
        p.name = "DATE LINE";
        std::ostringstream waypoints;
        ASSERT_TRUE(write_gpx(waypoints, "T", {p}));
        std::vector<GpxWaypointIn> points;
        int others = 0;
        std::string error;
        ASSERT_TRUE(read_gpx_waypoints(waypoints.str(), points, others, error)) << error;
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].lon, c.written) << c.east_longitude;
        GpxRoute route;
        route.name = "R";
        route.points = {p, p};
        std::ostringstream rte;
        ASSERT_TRUE(write_gpx_route(rte, "T", route));
        const std::string attribute = std::string("lon=\"") + c.written + "\"";
        const std::string text = rte.str();
        const std::size_t first = text.find(attribute);
        ASSERT_NE(first, std::string::npos) << text;
        EXPECT_NE(text.find(attribute, first + 1), std::string::npos) << text;
    }
}

// A character reference to a character XML does not allow refuses its
// waypoint, named with where it is; the value is never cut at it. Where it
// is no reference (a CDATA section, a comment) or outside the waypoints it
// refuses nothing.
TEST(GpxRead, ReferencesToCharactersXmlHasNotRefuseTheirWaypoint) {
    struct Case {
        std::string wpt;      // inside <gpx>
        std::string refused;  // what the reason holds, "" for none
        std::string name;     // the name read, when not refused
    };
    const Case cases[] = {
        {"<wpt lat=\"29.5&#0;9\" lon=\"-85\"/>",
         "its lat attribute holds &#0;, a reference to U+0000", ""},
        {"<wpt lat=\"29.5\" lon='-85&#x1;'/>",
         "its lon attribute holds &#x1;, a reference to U+0001", ""},
        {"<wpt lat=\"29.5\" lon=\"-85\"><name>NUL&#0;HIDDEN</name></wpt>",
         "its <name> holds &#0;, a reference to U+0000", ""},
        {"<wpt lat=\"29.5\" lon=\"-85\"><cmt>A&#x1F;</cmt></wpt>",
         "<cmt> holds &#x1F;, a reference to U+001F", ""},
        {"<wpt lat=\"29.5\" lon=\"-85\"><desc>&#xFFFE;</desc></wpt>", "U+FFFE", ""},
        {"<wpt lat=\"29.5\" lon=\"-85\"><name>&#55296;</name></wpt>", "U+D800", ""},
        {"<wpt lat=\"29.5\" lon=\"-85\"><name>&#x110000;</name></wpt>", "beyond U+10FFFF", ""},
        {"<wpt lat=\"29.5\" lon=\"-85\"><name>&#00000000000000000000000000;</name></wpt>", "U+0000",
         ""},
        {"<wpt lat=\"29.5\" lon=\"-85\"><extensions><x:depth>&#0;</x:depth></extensions></wpt>",
         "<extensions> holds &#0;", ""},
        // Characters XML allows, by reference.
        {"<wpt lat=\"29.5\" lon=\"-85\"><name>A&#9;B&#x10FFFF;&#65;&amp;</name></wpt>", "",
         "A\tB\U0010FFFFA&"},
        // No references at all.
        {"<wpt lat=\"29.5\" lon=\"-85\"><name><![CDATA[&#0;]]></name></wpt>", "", "&#0;"},
        {"<wpt lat=\"29.5\" lon=\"-85\"><!-- &#0; --><name>KEPT</name></wpt>", "", "KEPT"},
        {"<wpt lat=\"29.5\" lon=\"-85\" note=\"a > b\"><name>KEPT</name></wpt>", "", "KEPT"},
        // Outside the waypoints: read past.
        {"<metadata><desc>&#0;</desc></metadata><wpt lat=\"29.5\" "
         "lon=\"-85\"><name>KEPT</name></wpt>",
         "", "KEPT"},
    };
    for (const Case& c : cases) {
        std::vector<GpxWaypointIn> points;
        int others = 0;
        std::string error;
        ASSERT_TRUE(read_gpx_waypoints(gpx(kUtf8Head, c.wpt), points, others, error))
            << c.wpt << ": " << error;
        ASSERT_EQ(points.size(), 1u) << c.wpt;
        if (c.refused.empty()) {
            EXPECT_EQ(points[0].refused, "") << c.wpt;
            EXPECT_EQ(points[0].name, c.name) << c.wpt;
        } else {
            EXPECT_NE(points[0].refused.find(c.refused), std::string::npos)
                << c.wpt << ": " << points[0].refused;
        }
    }
}

// Documents refused whole, with what the message says.
TEST(GpxRead, RefusedDocumentsSayWhy) {
    const std::string wpt = "<wpt lat=\"29.5\" lon=\"-85\"><name>&lol;</name></wpt>\n";
    std::string nest;
    for (int i = 0; i < 300; ++i) nest += "<e>";
    struct Case {
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY lol \"lol\">"
         "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>\n" +
             gpx("", wpt),
         "declares the entity \"lol\""},
        {"<!DOCTYPE gpx [<!ENTITY lol SYSTEM \"file:///etc/passwd\">]>\n" + gpx("", wpt),
         "declares the entity \"lol\""},
        {gpx(kUtf8Head, wpt), "not XML: undefined entity on line 3"},
        {gpx("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n", ""),
         "encoding \"ISO-8859-15\" is not one that is read"},
        {gpx(kUtf8Head, "<wpt lat=\"29.5\" lon=\"-85\"><name>caf\xE9</name></wpt>\n"),
         "the byte 0xE9 on line 3 is not UTF-8"},
        {gpx(kUtf8Head, "<wpt lat=\"" + std::string(1'500'000, '1') + "\" lon=\"-85\"/>\n"),
         "a tag, comment or declaration from line 3 is longer than 1 MB"},
        {gpx(kUtf8Head, "<!--" + std::string(1'500'000, 'c') + "-->\n"), "longer than 1 MB"},
        {gpx(kUtf8Head, nest), "nested deeper than 256"},
        {"<kml><Placemark/></kml>\n", "not a GPX file: its root element is <kml>"},
        {"", "not XML: no element found on line 1"},
        {gpx(kUtf8Head, "<wpt lat=\"29.5\" lon=\"-85\">\n"), "not XML: mismatched tag on line 4"},
    };
    for (const Case& c : cases) {
        std::vector<GpxWaypointIn> points;
        int others = 0;
        std::string error;
        EXPECT_FALSE(read_gpx_waypoints(c.text, points, others, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.says << " / " << error;
        EXPECT_TRUE(points.empty()) << c.says;
    }
    // A document type without entities is read.
    std::vector<GpxWaypointIn> points;
    int others = 0;
    std::string error;
    EXPECT_TRUE(read_gpx_waypoints("<!DOCTYPE gpx [<!-- don't --><!ELEMENT gpx ANY>]>\n" +
                                       gpx("", "<wpt lat=\"1\" lon=\"2\"><name>&amp;</name></wpt>"),
                                   points, others, error))
        << error;
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].name, "&");
}

// Read a few bytes at a time, a document gives what it gives whole: a
// reference or a markup cut between two readings is still found.
TEST(GpxRead, PiecesGiveWhatTheWholeGives) {
    const std::string text =
        gpx(kUtf8Head,
            "<rte><rtept lat=\"1\" lon=\"2\"/></rte>\n"
            "<wpt lat=\"29.5\" lon=\"-85\"><name>  </name><cmt>FIRST</cmt><cmt>SECOND</cmt>"
            "<![CDATA[x]]><!-- &#0; --></wpt>\n"
            "<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk>\n"
            "<wpt lat=\"29.6\" lon=\"-85\"><name>A&#0;B</name></wpt>\n"
            "<x:wpt lat=\"29.7\" lon=\"-85\"><x:name><![CDATA[&#0;]]>&#65;</x:name></x:wpt>\n");
    for (std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, text.size()}) {
        std::size_t at = 0;
        GpxStream stream([&](char* buf, std::size_t cap, std::size_t& got, std::string&) {
            got = text.copy(buf, std::min(cap, piece), at);
            at += got;
            return true;
        });
        std::vector<GpxWaypointIn> points;
        GpxWaypointIn w;
        while (stream.next(w)) points.push_back(w);
        ASSERT_FALSE(stream.failed()) << piece << ": " << stream.error();
        EXPECT_EQ(stream.other_points(), 3) << piece;
        ASSERT_EQ(points.size(), 3u) << piece;
        EXPECT_EQ(points[0].line, 4) << piece;
        EXPECT_EQ(points[0].name, "") << piece;
        EXPECT_EQ(points[0].comment, "FIRST") << piece;
        EXPECT_EQ(points[0].refused, "") << piece;
        EXPECT_NE(points[1].refused.find("U+0000"), std::string::npos) << piece;
        EXPECT_EQ(points[2].lat, "29.7") << piece;
        EXPECT_EQ(points[2].name, "&#0;A") << piece;
        EXPECT_EQ(points[2].refused, "") << piece;
    }
}

}  // namespace
}  // namespace wq::interchange
