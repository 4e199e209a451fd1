// wqbook route: each leg's true and magnetic heading and distance against
// hd on the same two points (a page holding only TDs where td2ll's closed
// form puts it), the headings always in 0..360 whatever the correction;
// the GPX route read back in order by gpsbabel, the KML line and the CSV;
// refusals with nothing written.
#include <cmath>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>

#include "tests/tools/fixture.h"
#include "tools/wqbook/interchange_commands.h"
#include "tools/wqbook/subcommands.h"
#include "util/number.h"

namespace wq::test {
namespace {

ToolRun wqbook(const std::vector<std::string>& words) {
    return run_tool([&](std::ostream& out, std::ostream& err) {
        return tool::run_command_line(words, out, err);
    });
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> w;
    std::istringstream in(text);
    for (std::string word; in >> word;) w.push_back(word);
    return w;
}

// One line of the legs table: its last three words.
struct PrintedLeg {
    double true_heading = 0, magnetic_heading = 0, distance = 0;
    std::string distance_text;
};

std::vector<PrintedLeg> legs_of(const std::string& table, std::string& total) {
    std::vector<PrintedLeg> legs;
    std::istringstream in(table);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        const std::vector<std::string> w = split_words(line);
        if (!w.empty() && w[0] == "total") {
            total = w.size() > 1 ? w[1] : "";
            break;
        }
        if (w.size() < 6) {
            ADD_FAILURE() << "not a leg: " << line;
            continue;
        }
        const std::size_t n = w.size();
        legs.push_back({std::stod(w[n - 3]), std::stod(w[n - 2]), std::stod(w[n - 1]), w[n - 1]});
    }
    return legs;
}

// How far apart two headings lie round the circle.
double apart(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

class RouteTest : public InterchangeTest {
  protected:
    // Pages at known DMS positions (west positive); page 4 holds only TDs,
    // page 6 neither.
    void write_route_book(double magnetic_correction) {
        double td1 = 0, td2 = 0;
        engine_tds("7980WY", 29.1000, 84.4500, td1, td2);
        const std::vector<WaypointRecord> pages = {
            make_page("START", 29.3000, 85.0000, 0, 0),
            make_page("NORTH A HAIR WEST", 29.4500, 85.00006, 0, 0),
            make_page("EAST", 29.4500, 84.3000, 0, 0),
            make_page("BY TDS", 0, 0, td1, td2),
            make_page("FAR SOUTH", 28.0000, 85.3000, 0, 0),
            make_page("NOWHERE", 0, 0, 0, 0),
        };
        BookControlRecord c = book_control("7980WY", 1 + static_cast<int>(pages.size()), 0, "");
        c.magnetic_correction = magnetic_correction;
        write_book_file("QZ50BOOK.RTE", c, pages);
    }
};

// Every leg as hd measures it between the same two points, true (no
// correction) and magnetic (the book's); the headings printed within
// 0..360, a leg round the north and a leg of no distance among them.
TEST_F(RouteTest, LegsAreWhatHdMeasuresWithTheBooksCorrection) {
    // The position td2ll's closed form gives page 4's TDs, the crossing
    // nearer the book's median position (29 30 N 85 00 W), as DD.MMSS.
    double td1 = 0, td2 = 0;
    engine_tds("7980WY", 29.1000, 84.4500, td1, td2);
    const ToolRun fix = wqbook({"td2ll", "7980WY", interchange::exact_number_text(td1),
                                interchange::exact_number_text(td2), "--closed-form", "--dms-form",
                                "--near", "29.30", "85.00"});
    ASSERT_EQ(fix.status, 0) << fix.err;
    const std::vector<std::string> by_tds = split_words(fix.out);
    ASSERT_EQ(by_tds.size(), 2u);
    const std::vector<std::vector<std::string>> at = {{"29.3000", "85.0000"},
                                                      {"29.4500", "85.00006"},
                                                      {"29.4500", "84.3000"},
                                                      by_tds,
                                                      {"28.0000", "85.3000"}};

    const std::vector<std::string> route = {"1", "2", "3", "4", "5", "1", "1"};
    for (const double correction : {3.25, -3.25, 0.0}) {
        write_route_book(correction);
        std::vector<std::string> words = {"route", "QZ50BOOK.RTE"};
        words.insert(words.end(), route.begin(), route.end());
        const ToolRun r = wqbook(words);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string total;
        const std::vector<PrintedLeg> legs = legs_of(r.out, total);
        ASSERT_EQ(legs.size(), route.size() - 1) << r.out;
        double sum = 0;
        for (std::size_t i = 0; i < legs.size(); ++i) {
            const std::vector<std::string>& a = at[std::stoul(route[i]) - 1];
            const std::vector<std::string>& b = at[std::stoul(route[i + 1]) - 1];
            std::vector<std::string> hd = {"hd", "7980WY", a[0], a[1], b[0], b[1], "--dms-form"};
            const ToolRun plain = wqbook(hd);
            hd.insert(hd.end(), {"--magnetic", fixed_text(correction, 2, Rounding::nearest_even)});
            const ToolRun magnetic = wqbook(hd);
            ASSERT_EQ(plain.status, 0) << plain.err;
            ASSERT_EQ(magnetic.status, 0) << magnetic.err;
            const std::vector<std::string> p = split_words(plain.out),
                                           m = split_words(magnetic.out);
            ASSERT_EQ(p.size(), 2u);
            ASSERT_EQ(m.size(), 2u);
            const std::string what = "correction " + std::to_string(correction) + ", leg " +
                                     std::to_string(i + 1) + "\n" + r.out;
            EXPECT_LE(apart(legs[i].true_heading, std::stod(p[0])), 0.05 + 1e-9) << what;
            EXPECT_LE(apart(legs[i].magnetic_heading, std::stod(m[0])), 0.05 + 1e-9) << what;
            EXPECT_EQ(legs[i].distance_text, p[1]) << what;
            for (const double h : {legs[i].true_heading, legs[i].magnetic_heading}) {
                EXPECT_GE(h, 0.0) << what;
                EXPECT_LT(h, 360.0) << what;
            }
            sum += legs[i].distance;
        }
        EXPECT_EQ(total, fixed_text(sum, 2, Rounding::nearest_even)) << r.out;
        // The last leg stays on page 1: no distance, the correction alone.
        EXPECT_EQ(legs.back().distance_text, "0.00");
        EXPECT_EQ(legs.back().true_heading, 0.0);
    }
}

// The GPX holds one <rte> whose points gpsbabel reads back in the order
// given, a page coming twice; the KML line and the CSV rows follow the same
// order; the legs then go to stderr when the route goes to stdout.
TEST_F(RouteTest, GpxKmlAndCsvHoldThePointsInOrder) {
    write_route_book(-2);
    const std::vector<std::string> names = {"EAST", "START", "BY TDS", "EAST"};
    const std::vector<std::string> pages = {"3", "1", "4", "3"};
    auto route_to = [&](const std::string& option, const std::string& out) {
        std::vector<std::string> words = {"route", "QZ50BOOK.RTE"};
        words.insert(words.end(), pages.begin(), pages.end());
        words.insert(words.end(), {option, out});
        return wqbook(words);
    };

    const ToolRun gpx = route_to("--gpx", "trip.gpx");
    ASSERT_EQ(gpx.status, 0) << gpx.err;
    EXPECT_NE(gpx.out.find("total "), std::string::npos) << gpx.out;
    expect_xml("trip.gpx");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file("trip.gpx"));
    EXPECT_EQ(doc.select_nodes("/gpx/rte").size(), 1u);
    EXPECT_EQ(doc.select_nodes("/gpx/wpt").size(), 0u);
    const CommandOutput read = run_command("gpsbabel -r -i gpx -f trip.gpx -o unicsv -F - 2>&1");
    ASSERT_EQ(read.status, 0) << read.out;
    std::vector<std::vector<std::string>> rows;
    interchange::CsvReader reader(read.out);
    std::vector<std::string_view> fields;
    while (reader.next(fields)) rows.emplace_back(fields.begin(), fields.end());
    ASSERT_EQ(rows.size(), names.size() + 1) << read.out;
    const int name = column(rows[0], "name");
    const int lat = column(rows[0], "latitude");
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(rows[i + 1][static_cast<std::size_t>(name)], names[i]) << read.out;
    EXPECT_EQ(rows[1][static_cast<std::size_t>(lat)], "29.750000");

    const ToolRun kml = route_to("--kml", "trip.kml");
    ASSERT_EQ(kml.status, 0) << kml.err;
    expect_xml("trip.kml");
    ASSERT_TRUE(doc.load_file("trip.kml"));
    const std::vector<std::string> line =
        split_words(doc.select_node("//LineString/coordinates").node().child_value());
    ASSERT_EQ(line.size(), names.size());
    EXPECT_EQ(line[0], "-84.500000,29.750000");
    EXPECT_EQ(line[1], "-85.000000,29.500000");
    EXPECT_EQ(line[3], line[0]);
    EXPECT_EQ(doc.select_nodes("//Placemark/Point").size(), names.size());

    const ToolRun csv = route_to("--csv", "-");
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_NE(csv.err.find("total "), std::string::npos) << csv.err;
    std::vector<std::vector<std::string>> table;
    interchange::CsvReader csv_reader(csv.out);
    while (csv_reader.next(fields)) table.emplace_back(fields.begin(), fields.end());
    ASSERT_EQ(table.size(), names.size() + 1) << csv.out;
    const int page = column(table[0], "page"), total = column(table[0], "total_nm");
    const int magnetic = column(table[0], "magnetic_heading");
    for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(table[i + 1][static_cast<std::size_t>(page)], pages[i]);
    EXPECT_EQ(table[1][static_cast<std::size_t>(magnetic)], "");
    std::string printed_total;
    legs_of(csv.err, printed_total);
    EXPECT_EQ(table.back()[static_cast<std::size_t>(total)], printed_total);
}

// --name-length fits the names as export does, a page that comes again
// keeping its one name, each change told once.
TEST_F(RouteTest, NamesFittedToAUnitsLength) {
    write_route_book(0);
    const ToolRun r = wqbook(
        {"route", "QZ50BOOK.RTE", "1", "2", "3", "1", "--gpx", "fit.gpx", "--name-length", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file("fit.gpx"));
    std::vector<std::string> names;
    for (const pugi::xpath_node& n : doc.select_nodes("/gpx/rte/rtept/name"))
        names.emplace_back(n.node().child_value());
    EXPECT_EQ(names, (std::vector<std::string>{"STAR", "NORT", "EAST", "STAR"}));
    EXPECT_NE(r.err.find("page 1: \"START\" is \"STAR\""), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("page 1:"), r.err.rfind("page 1:")) << r.err;
    EXPECT_EQ(r.err.find("page 3:"), std::string::npos) << r.err;
}

TEST_F(RouteTest, RefusalsWriteNothing) {
    write_route_book(0);
    struct Case {
        std::string line;
        const char* err_has;
    } cases[] = {
        {"route QZ50BOOK.RTE 1 --gpx out.gpx", "at least two pages"},
        {"route QZ50BOOK.RTE 1 9 --gpx out.gpx", "no page 9"},
        {"route QZ50BOOK.RTE 0 1 --gpx out.gpx", "a whole number from 1"},
        {"route QZ50BOOK.RTE 1 2.5 --gpx out.gpx", "\"2.5\""},
        {"route QZ50BOOK.RTE 1 6 --gpx out.gpx", "page 6 has no position"},
        {"route QZ50BOOK.RTE 1 2 --gpx out.gpx --csv out.csv", "excludes"},
        {"route QZ50BOOK.RTE 1 2 --gpx QZ50BOOK.RTE", "the book itself"},
        {"route MISSING.BOK 1 2 --gpx out.gpx", "MISSING.BOK"},
    };
    const std::vector<uint8_t> book = bytes_of("QZ50BOOK.RTE");
    for (const Case& c : cases) {
        const ToolRun r = wqbook(split_words(c.line));
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_NE(r.err.find(c.err_has), std::string::npos) << c.line << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.line;
        EXPECT_FALSE(std::filesystem::exists("out.gpx")) << c.line;
        EXPECT_FALSE(std::filesystem::exists("out.csv")) << c.line;
    }
    EXPECT_EQ(bytes_of("QZ50BOOK.RTE"), book);
}

}  // namespace
}  // namespace wq::test
