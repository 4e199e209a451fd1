// Map datums: each named datum moves a point as PROJ's own cs2cs moves it
// (by a shift of the size the datum is known for), positions outside a
// datum's area of use and unknown names are refused, and the subcommands
// read and write their positions in the datum asked for while the book,
// GPX and the engine stay WGS 84.
#include "geometry/datum.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <span>
#include <sstream>

#include "book/records.h"
#include "formats/coords.h"
#include "tests/tools/fixture.h"
#include "tools/wqbook/interchange_commands.h"
#include "tools/wqbook/subcommands.h"

namespace wq::test {
namespace {

using interchange::Datum;

// PROJ's own answer for a point, from its cs2cs program (latitude then
// longitude, as the EPSG geographic CRSs take them). False when cs2cs gives
// no number.
bool cs2cs(const std::string& from, const std::string& to, double& lat, double& lon) {
    char line[128];
    std::snprintf(line, sizeof line, "%.9f %.9f", lat, lon);
    const CommandOutput r =
        run_command("echo '" + std::string(line) + "' | cs2cs -d 9 " + from + " " + to + " 2>&1");
    std::istringstream in(r.out);
    double a = 0, b = 0;
    if (r.status != 0 || !(in >> a >> b) || !std::isfinite(a) || !std::isfinite(b)) return false;
    lat = a;
    lon = b;
    return true;
}

double metres_between(double lat1, double lon1, double lat2, double lon2) {
    return interchange::distance_metres(lat1, lon1, lat2, lon2);
}

std::vector<uint8_t> file_bytes(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The page in record `record` (2 is page 1) of a book file.
WaypointRecord page_of(const std::string& name, int record) {
    std::vector<uint8_t> b = file_bytes(name);
    const std::size_t at = static_cast<std::size_t>(record - 1) * kBookRecordSize;
    EXPECT_GE(b.size(), at + kBookRecordSize) << name << " record " << record;
    b.resize(std::max(b.size(), at + kBookRecordSize));
    return decode_waypoint(
        std::span<const uint8_t, kBookRecordSize>(b.data() + at, kBookRecordSize));
}

// A point of each datum against cs2cs, to and from WGS 84, and the size of
// the shift: a datum read by its code or its name, a transformation picked
// wrongly, axes swapped or the direction turned would all show here.
TEST(DatumTable, EachDatumMovesAPointAsProjsOwnProgramDoes) {
    const struct Case {
        const char* name;
        const char* crs;  // the same datum for cs2cs
        double lat, lon;
        double least_m, most_m;  // the shift expected there
    } cases[] = {
        {"NAD27", "EPSG:4267", 30.0, -88.5, 10, 100},   // the Gulf of Mexico
        {"nad 27", "EPSG:4267", 41.5, -70.0, 10, 100},  // off Cape Cod
        {"NAD27", "EPSG:4267", 47.0, -124.5, 50, 150},  // off Washington
        {"NAD83", "EPSG:4269", 29.5, -85.0, 0, 0.001},  // the null transformation
        {"ED50", "EPSG:4230", 50.0, 5.0, 50, 200},      // Belgium
        {"ED50", "EPSG:4230", 43.0, 5.5, 50, 200},      // off Marseille
        {"TOKYO", "EPSG:4301", 35.0, 139.0, 300, 600},  // Tokyo Bay
        {"EPSG:4258", "EPSG:4258", 52.0, 4.0, 0, 1},    // ETRS89 by its code
        {"EPSG:4617", "EPSG:4617", 45.0, -63.0, 0, 2},  // NAD83(CSRS) by its code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.lat) + " " +
                     std::to_string(c.lon));
        Datum d;
        std::string error;
        ASSERT_TRUE(d.set_up(c.name, error)) << error;
        EXPECT_FALSE(d.is_wgs84());
        double lat = c.lat, lon = c.lon;
        ASSERT_TRUE(d.to_wgs84(lat, lon, error)) << error;
        double want_lat = c.lat, want_lon = c.lon;
        ASSERT_TRUE(cs2cs(c.crs, "EPSG:4326", want_lat, want_lon));
        EXPECT_NEAR(lat, want_lat, 1e-8);
        EXPECT_NEAR(lon, want_lon, 1e-8);
        const double shift = metres_between(c.lat, c.lon, lat, lon);
        EXPECT_GE(shift, c.least_m);
        EXPECT_LE(shift, c.most_m);

        // And back: WGS 84 to the datum, against cs2cs the other way.
        double back_lat = c.lat, back_lon = c.lon;
        ASSERT_TRUE(d.from_wgs84(back_lat, back_lon, error)) << error;
        double want_back_lat = c.lat, want_back_lon = c.lon;
        ASSERT_TRUE(cs2cs("EPSG:4326", c.crs, want_back_lat, want_back_lon));
        EXPECT_NEAR(back_lat, want_back_lat, 1e-8);
        EXPECT_NEAR(back_lon, want_back_lon, 1e-8);
        // A round trip gives the point again (to a few millimetres: the
        // inverse of a shift through the earth's centre is not exact).
        ASSERT_TRUE(d.from_wgs84(lat, lon, error)) << error;
        EXPECT_NEAR(lat, c.lat, 1e-7);
        EXPECT_NEAR(lon, c.lon, 1e-7);
    }
}

// WGS 84, by any of its names, moves nothing and asks PROJ for nothing.
TEST(DatumTable, Wgs84IsTheIdentity) {
    for (const char* name : {"WGS84", "wgs 84", " WGS-84 ", "EPSG:4326", "epsg:4326"}) {
        Datum d;
        std::string error;
        ASSERT_TRUE(d.set_up(name, error)) << name << ": " << error;
        EXPECT_TRUE(d.is_wgs84()) << name;
        EXPECT_EQ(d.name(), "WGS84") << name;
        EXPECT_TRUE(d.steps().empty()) << name;
        double lat = 89.999, lon = -179.999;  // anywhere, even where no datum reaches
        ASSERT_TRUE(d.to_wgs84(lat, lon, error));
        EXPECT_EQ(lat, 89.999);
        EXPECT_EQ(lon, -179.999);
    }
}

// A point outside a datum's area, or outside every transformation's, is
// refused and left as it was: never moved by PROJ's ballpark guess (which
// cs2cs would take).
TEST(DatumTable, APositionOutsideTheAreaOfUseIsRefused) {
    const struct Case {
        const char* name;
        double lat, lon;
    } cases[] = {
        {"TOKYO", 30.0, -88.5},                        // Japan's datum in the Gulf of Mexico
        {"ED50", 30.0, -88.5},  {"NAD27", 50.0, 5.0},  // North America's in Europe
        {"NAD27", -33.9, 18.4}, {"NAD83", 35.0, 139.0}, {"EPSG:4258", 30.0, -88.5},
    };
    for (const Case& c : cases) {
        Datum d;
        std::string error;
        ASSERT_TRUE(d.set_up(c.name, error)) << error;
        for (bool forward : {true, false}) {
            double lat = c.lat, lon = c.lon;
            error.clear();
            const bool moved =
                forward ? d.to_wgs84(lat, lon, error) : d.from_wgs84(lat, lon, error);
            EXPECT_FALSE(moved) << c.name << " " << c.lat << " " << c.lon;
            EXPECT_NE(error.find("outside the area of use"), std::string::npos) << error;
            EXPECT_NE(error.find(d.name()), std::string::npos) << error;
            EXPECT_EQ(lat, c.lat);
            EXPECT_EQ(lon, c.lon);
        }
    }
}

// Names that are no datum of latitude and longitude are refused naming the
// text; the datum set before is kept.
TEST(DatumTable, UnknownNamesAreRefusedNamingTheText) {
    const struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"NAD28", "unknown datum \"NAD28\""},
        {"", "unknown datum \"\""},
        {"EPSG:", "unknown datum \"EPSG:\""},
        {"EPSG:12x", "unknown datum \"EPSG:12x\""},
        {"EPSG:999999", "PROJ's database holds no CRS EPSG:999999"},
        {"EPSG:32616", "is not a geographic CRS"},  // a projection (UTM)
        {"EPSG:5773", "is not a geographic CRS"},   // a height
    };
    for (const Case& c : cases) {
        Datum d;
        std::string error;
        ASSERT_TRUE(d.set_up("NAD27", error));
        EXPECT_FALSE(d.set_up(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(d.name(), "NAD27");
        double lat = 30.0, lon = -88.5;
        EXPECT_TRUE(d.to_wgs84(lat, lon, error)) << "still NAD27 after " << c.text;
        EXPECT_NE(lat, 30.0);
    }
}

// The help names the transformations PROJ has here and the grids missing.
TEST(DatumTable, TheHelpSaysWhatProjOffersHere) {
    const std::string help = interchange::datum_help();
    for (const char* name : {"NAD83 (NAD83)", "NAD27 (NAD27)", "ED50 (ED50)", "TOKYO (Tokyo)"})
        EXPECT_NE(help.find(name), std::string::npos) << name << "\n" << help;
    Datum nad27;
    std::string error;
    ASSERT_TRUE(nad27.set_up("NAD27", error));
    ASSERT_FALSE(nad27.steps().empty());
    EXPECT_NE(help.find(std::to_string(nad27.steps().size()) + " transformations"),
              std::string::npos)
        << help;
    for (const interchange::DatumStep& s : nad27.steps_missing_grids())
        EXPECT_FALSE(s.grids.empty()) << s.name << " is left out for no missing grid";
    // The step taken in the Gulf is one of those in use, named with its
    // code; none is taken where the datum does not reach.
    interchange::DatumStep gulf;
    ASSERT_TRUE(nad27.step_at(29.0, -88.0, gulf));
    EXPECT_EQ(gulf.code.rfind("EPSG:", 0), 0u) << gulf.name;
    EXPECT_NE(help.find("in the Gulf of Mexico: " + gulf.name + " (" + gulf.code),
              std::string::npos)
        << help;
    EXPECT_FALSE(nad27.step_at(50.0, 5.0, gulf));
}

class DatumToolTest : public InterchangeTest {};

// td2ll, ll2td and hd in a datum: the position printed is the WGS 84 one
// moved by PROJ, and the TDs of a position are those of its WGS 84 place.
TEST_F(DatumToolTest, Td2llLl2tdAndHdReadAndPrintInTheDatum) {
    auto run = [](auto&& command) { return run_tool(command); };
    tool::Td2llArgs td;
    td.triplet = "7980WY";
    td.td1 = "14183.1";
    td.td2 = "46488.3";
    td.near = {"29.5", "-85"};
    td.format = "dd";
    const ToolRun wgs84 =
        run([&](std::ostream& o, std::ostream& e) { return tool::run_td2ll(td, o, e); });
    ASSERT_EQ(wgs84.status, 0) << wgs84.err;
    td.datum = "NAD27";
    const ToolRun nad27 =
        run([&](std::ostream& o, std::ostream& e) { return tool::run_td2ll(td, o, e); });
    ASSERT_EQ(nad27.status, 0) << nad27.err;
    double lat = 0, lon = 0, lat27 = 0, lon27 = 0;
    std::istringstream(wgs84.out) >> lat >> lon;
    std::istringstream(nad27.out) >> lat27 >> lon27;
    double want_lat = lat, want_lon = lon;
    ASSERT_TRUE(cs2cs("EPSG:4326", "EPSG:4267", want_lat, want_lon));
    EXPECT_NEAR(lat27, want_lat, 1.5e-6) << nad27.out;
    EXPECT_NEAR(lon27, want_lon, 1.5e-6) << nad27.out;
    EXPECT_GT(metres_between(lat, lon, lat27, lon27), 10);

    // ll2td of the NAD27 position gives the TDs of the WGS 84 one.
    tool::Ll2tdArgs ll;
    ll.triplet = "7980WY";
    ll.position = {std::to_string(lat27), std::to_string(lon27)};
    ll.datum = "NAD27";
    const ToolRun tds27 =
        run([&](std::ostream& o, std::ostream& e) { return tool::run_ll2td(ll, o, e); });
    ll.position = {std::to_string(lat), std::to_string(lon)};
    ll.datum = "";
    const ToolRun tds84 =
        run([&](std::ostream& o, std::ostream& e) { return tool::run_ll2td(ll, o, e); });
    ASSERT_EQ(tds27.status, 0) << tds27.err;
    double a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    std::istringstream(tds27.out) >> a1 >> a2;
    std::istringstream(tds84.out) >> b1 >> b2;
    EXPECT_NEAR(a1, b1, 0.002);
    EXPECT_NEAR(a2, b2, 0.002);
    EXPECT_NEAR(a1, 14183.1, 0.002);

    // Refusals: outside the datum's area (status 2, the area named; for
    // td2ll's answer status 1), and an unknown name (status 2, named).
    ll.datum = "ED50";
    const ToolRun outside =
        run([&](std::ostream& o, std::ostream& e) { return tool::run_ll2td(ll, o, e); });
    EXPECT_EQ(outside.status, 2);
    EXPECT_EQ(outside.out, "");
    EXPECT_NE(outside.err.find("outside the area of use of ED50"), std::string::npos)
        << outside.err;
    td.datum = "TOKYO";
    td.near.clear();
    const ToolRun far =
        run([&](std::ostream& o, std::ostream& e) { return tool::run_td2ll(td, o, e); });
    EXPECT_EQ(far.status, 1) << far.out;
    EXPECT_EQ(far.out, "");
    EXPECT_NE(far.err.find("outside the area of use of TOKYO"), std::string::npos) << far.err;
    tool::HdArgs hd;
    hd.triplet = "7980WY";
    hd.positions = {"30", "-80", "31", "-80"};
    hd.datum = "NAD 72";
    const ToolRun unknown =
        run([&](std::ostream& o, std::ostream& e) { return tool::run_hd(hd, o, e); });
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown datum \"NAD 72\""), std::string::npos) << unknown.err;
}

// convert in a datum: every position written is the WGS 84 one moved by
// PROJ and the datum column names it; --near is read in the datum; the GPX
// stays WGS 84; a row outside the datum says so in its status.
TEST_F(DatumToolTest, ConvertWritesItsPositionsInTheDatumAndTheGpxInWgs84) {
    const std::string input =
        "name,td1,td2,triplet\n"
        "SEA BUOY,14070.78,46975.78,\n"
        "OLD WRECK,13661.04,46995.98,\n"
        "BAD,1366x.04,46995.98,\n"
        "FAR EAST,17271.3252,35884.8086,9970WX\n";
    tool::ConvertArgs args;
    args.triplet = "7980WY";
    args.quiet = true;
    const auto base = rows_of(convert(args, input).out);
    args.datum = "NAD27";
    args.gpx = "rows.gpx";
    const ToolRun r = convert(args, input);
    EXPECT_EQ(r.status, 1) << r.err;  // the bad number, and the row off Japan
    const auto rows = rows_of(r.out);
    ASSERT_EQ(rows.size(), 5u) << r.out;
    ASSERT_EQ(base.size(), 5u);
    const int lat_c = column(rows[0], "latitude"), lon_c = column(rows[0], "longitude");
    const int datum_c = column(rows[0], "datum"), status_c = column(rows[0], "status");
    for (std::size_t i = 1; i <= 2; ++i) {
        ASSERT_EQ(rows[i][static_cast<std::size_t>(status_c)], "ok") << r.out;
        EXPECT_EQ(rows[i][static_cast<std::size_t>(datum_c)], "NAD27");
        double lat = std::stod(base[i][static_cast<std::size_t>(lat_c)]);
        double lon = std::stod(base[i][static_cast<std::size_t>(lon_c)]);
        ASSERT_TRUE(cs2cs("EPSG:4326", "EPSG:4267", lat, lon));
        EXPECT_NEAR(std::stod(rows[i][static_cast<std::size_t>(lat_c)]), lat, 1.5e-6);
        EXPECT_NEAR(std::stod(rows[i][static_cast<std::size_t>(lon_c)]), lon, 1.5e-6);
        EXPECT_EQ(
            rows[i][static_cast<std::size_t>(lat_c) + 2],
            interchange::latitude_dm_text(std::stod(rows[i][static_cast<std::size_t>(lat_c)])));
    }
    EXPECT_EQ(rows[3][static_cast<std::size_t>(status_c)], "bad number");
    EXPECT_EQ(rows[3][static_cast<std::size_t>(datum_c)], "");
    // The 9970 chain's position lies in Japan's waters, beyond NAD27.
    EXPECT_EQ(base[4][static_cast<std::size_t>(status_c)], "ok") << base[4][0];
    EXPECT_EQ(rows[4][static_cast<std::size_t>(status_c)], "outside the datum");
    EXPECT_EQ(rows[4][static_cast<std::size_t>(lat_c)], "");

    // The GPX holds the WGS 84 positions of the rows converted in NAD27.
    const auto gpx = gpsbabel_read("gpx", "rows.gpx");
    ASSERT_EQ(gpx.size(), 3u);
    const int glat = column(gpx[0], "latitude"), glon = column(gpx[0], "longitude");
    for (std::size_t i = 1; i <= 2; ++i) {
        EXPECT_NEAR(std::stod(gpx[i][static_cast<std::size_t>(glat)]),
                    std::stod(base[i][static_cast<std::size_t>(lat_c)]), 1.5e-6);
        EXPECT_NEAR(std::stod(gpx[i][static_cast<std::size_t>(glon)]),
                    std::stod(base[i][static_cast<std::size_t>(lon_c)]), 1.5e-6);
    }

    // --near is read in the datum: a point NAD27 does not reach is refused.
    tool::ConvertArgs near = args;
    near.gpx.clear();
    near.near = {"35", "139"};
    const ToolRun far = convert(near, input);
    EXPECT_EQ(far.status, 2);
    EXPECT_EQ(far.out, "");
    EXPECT_NE(far.err.find("--near: 35.000000 139.000000 lies outside the area of use of NAD27"),
              std::string::npos)
        << far.err;

    // Spots of --calibrate in NAD27: a spot at the NAD27 place of a WGS 84
    // truth gives the residuals of that truth.
    double lat = 30.083333, lon = -85.75;
    double td1 = 0, td2 = 0;
    engine_tds("7980WY", interchange::latitude_dms_of(lat), interchange::longitude_dms_of(lon), td1,
               td2);
    ASSERT_TRUE(cs2cs("EPSG:4326", "EPSG:4267", lat, lon));
    char spot[160];
    std::snprintf(spot, sizeof spot, "td1,td2,latitude,longitude\n%.6f,%.6f,%.7f,%.7f\n", td1 + 0.3,
                  td2 - 0.5, lat, lon);
    write_text("spots.csv", spot);
    tool::ConvertArgs cal;
    cal.triplet = "7980WY";
    cal.calibrate = "spots.csv";
    cal.datum = "NAD27";
    const ToolRun c = convert(cal, input);
    EXPECT_NE(c.err.find("residual TD1 +0.300 us, TD2 -0.500 us"), std::string::npos) << c.err;
    cal.datum = "";
    const ToolRun wrong = convert(cal, input);  // the same spot read as WGS 84
    EXPECT_EQ(wrong.err.find("residual TD1 +0.300 us, TD2 -0.500 us"), std::string::npos)
        << wrong.err;
}

// export --csv in a datum writes the positions moved and names the datum;
// import reads the datum column back, so the pages come back the same,
// and a CSV of bare positions in a datum gives the WGS 84 pages.
TEST_F(DatumToolTest, ExportedDatumIsReadBackByImport) {
    std::vector<WaypointRecord> pages;
    const double places[][2] = {{30.05, 85.45}, {29.40, 84.20}, {30.00, 86.30}};
    for (const auto& p : places) {
        double td1 = 0, td2 = 0;
        engine_tds("7980WY", p[0], p[1], td1, td2);
        pages.push_back(make_page("SPOT", p[0], p[1], td1, td2));
    }
    write_book("QZ50BOOK.ABC", "7980WY", pages);
    tool::ExportArgs ex;
    ex.book = "QZ50BOOK.ABC";
    ex.csv = "nad27.csv";
    ex.datum = "NAD27";
    const ToolRun exported =
        run_tool([&](std::ostream& o, std::ostream& e) { return tool::run_export(ex, o, e); });
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::ifstream in("nad27.csv");
    std::stringstream text;
    text << in.rdbuf();
    const auto rows = rows_of(text.str());
    ASSERT_EQ(rows.size(), 4u);
    const int lat_c = column(rows[0], "latitude"), lon_c = column(rows[0], "longitude");
    const int datum_c = column(rows[0], "datum");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][static_cast<std::size_t>(datum_c)], "NAD27");
        double lat = interchange::latitude_degrees(places[i - 1][0]);
        double lon = interchange::east_longitude_degrees(places[i - 1][1]);
        ASSERT_TRUE(cs2cs("EPSG:4326", "EPSG:4267", lat, lon));
        EXPECT_NEAR(std::stod(rows[i][static_cast<std::size_t>(lat_c)]), lat, 1.5e-6);
        EXPECT_NEAR(std::stod(rows[i][static_cast<std::size_t>(lon_c)]), lon, 1.5e-6);
    }

    auto import_into = [&](const std::string& book, const std::string& file,
                           const std::string& datum) {
        write_book(book, "7980WY", {});
        tool::ImportArgs im;
        im.book = book;
        im.input = file;
        im.datum = datum;
        return run_tool(
            [&](std::ostream& o, std::ostream& e) { return tool::run_import(im, o, e); });
    };
    // The export whole: the very pages (the stored numbers are WGS 84, and
    // agree with the NAD27 degrees moved back).
    const ToolRun whole = import_into("QZ50BOOK.DST", "nad27.csv", "");
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(file_bytes("QZ50BOOK.DST"), file_bytes("QZ50BOOK.ABC"));

    // Bare positions: the datum column, or --datum for a file without one,
    // gives the WGS 84 place; a row outside the datum and a row naming no
    // datum are refused by line.
    std::string bare = "name,latitude,longitude,datum\n";
    std::string no_column = "name,latitude,longitude\n";
    for (std::size_t i = 1; i < rows.size(); ++i) {
        bare += "P," + rows[i][static_cast<std::size_t>(lat_c)] + "," +
                rows[i][static_cast<std::size_t>(lon_c)] + ",NAD27\n";
        no_column += "P," + rows[i][static_cast<std::size_t>(lat_c)] + "," +
                     rows[i][static_cast<std::size_t>(lon_c)] + "\n";
    }
    write_text("bare.csv", bare + "Q,29.5,-85,TOKYO\nR,29.5,-85,MARS\n");
    write_text("plain.csv", no_column);
    const ToolRun by_column = import_into("QZ50BOOK.COL", "bare.csv", "");
    EXPECT_EQ(by_column.status, 1) << by_column.err;
    EXPECT_NE(by_column.err.find("line 5: 29.500000 -85.000000 lies outside the area of use of "
                                 "TOKYO"),
              std::string::npos)
        << by_column.err;
    EXPECT_NE(by_column.err.find("line 6: unknown datum \"MARS\""), std::string::npos)
        << by_column.err;
    const ToolRun by_option = import_into("QZ50BOOK.OPT", "plain.csv", "NAD27");
    EXPECT_EQ(by_option.status, 0) << by_option.err;
    const ToolRun as_wgs84 = import_into("QZ50BOOK.W84", "plain.csv", "");
    EXPECT_EQ(as_wgs84.status, 0) << as_wgs84.err;
    for (int record = 2; record <= 4; ++record) {
        const double lat = interchange::latitude_degrees(places[record - 2][0]);
        const double lon = interchange::east_longitude_degrees(places[record - 2][1]);
        for (const char* book : {"QZ50BOOK.COL", "QZ50BOOK.OPT"}) {
            const WaypointRecord w = page_of(book, record);
            EXPECT_LT(
                metres_between(interchange::latitude_degrees(w.latitude_dms),
                               interchange::east_longitude_degrees(w.longitude_dms), lat, lon),
                1.0)
                << book << " record " << record;
        }
        // Read as WGS 84, the NAD27 numbers land tens of metres off.
        const WaypointRecord w = page_of("QZ50BOOK.W84", record);
        EXPECT_GT(metres_between(interchange::latitude_degrees(w.latitude_dms),
                                 interchange::east_longitude_degrees(w.longitude_dms), lat, lon),
                  10.0);
    }
}

// route --csv in a datum: the points moved as export moves them, the legs
// the same as in WGS 84 (they are measured on the book's own positions).
TEST_F(DatumToolTest, RouteWritesItsCsvInTheDatumAndMeasuresInWgs84) {
    std::vector<WaypointRecord> pages;
    for (const auto& p : {std::pair{30.05, 85.45}, std::pair{29.40, 84.20}}) {
        double td1 = 0, td2 = 0;
        engine_tds("7980WY", p.first, p.second, td1, td2);
        pages.push_back(make_page("MARK", p.first, p.second, td1, td2));
    }
    write_book("QZ50BOOK.RTE", "7980WY", pages);
    auto route = [](const std::string& datum) {
        tool::RouteArgs ro;
        ro.book = "QZ50BOOK.RTE";
        ro.pages = {"1", "2", "1"};
        ro.csv = "-";
        ro.datum = datum;
        return run_tool(
            [&](std::ostream& o, std::ostream& e) { return tool::run_route(ro, o, e); });
    };
    const ToolRun wgs84 = route(""), nad27 = route("NAD27");
    ASSERT_EQ(wgs84.status, 0) << wgs84.err;
    ASSERT_EQ(nad27.status, 0) << nad27.err;
    const auto base = rows_of(wgs84.out), rows = rows_of(nad27.out);
    ASSERT_EQ(rows.size(), 4u) << nad27.out;
    ASSERT_EQ(base.size(), 4u);
    const int lat_c = column(rows[0], "latitude"), lon_c = column(rows[0], "longitude");
    const int datum_c = column(rows[0], "datum");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(base[i][static_cast<std::size_t>(datum_c)], "WGS84");
        EXPECT_EQ(rows[i][static_cast<std::size_t>(datum_c)], "NAD27");
        double lat = std::stod(base[i][static_cast<std::size_t>(lat_c)]);
        double lon = std::stod(base[i][static_cast<std::size_t>(lon_c)]);
        ASSERT_TRUE(cs2cs("EPSG:4326", "EPSG:4267", lat, lon));
        EXPECT_NEAR(std::stod(rows[i][static_cast<std::size_t>(lat_c)]), lat, 1.5e-6);
        EXPECT_NEAR(std::stod(rows[i][static_cast<std::size_t>(lon_c)]), lon, 1.5e-6);
        for (const char* leg : {"true_heading", "magnetic_heading", "distance_nm", "total_nm"})
            EXPECT_EQ(rows[i][static_cast<std::size_t>(column(rows[0], leg))],
                      base[i][static_cast<std::size_t>(column(base[0], leg))])
                << leg;
    }
    EXPECT_EQ(nad27.err, wgs84.err);  // the legs' table, the same
    const ToolRun outside = route("TOKYO");
    EXPECT_EQ(outside.status, 2);
    EXPECT_NE(
        outside.err.find("page 1: 30.083333 -85.750000 lies outside the area of use of TOKYO"),
        std::string::npos)
        << outside.err;
}

// plot's --around point and --area corners are read in the datum: one
// outside it is refused before the book is read.
TEST_F(DatumToolTest, PlotRefusesAnAreaOutsideTheDatum) {
    tool::PlotArgs pl;
    pl.book = "QZ50BOOK.NONE";  // never read: the area is refused first
    pl.svg = "chart.svg";
    pl.area = {"29.5", "-85.5", "30.3", "-84.2"};
    pl.datum = "ED50";
    const ToolRun r =
        run_tool([&](std::ostream& o, std::ostream& e) { return tool::run_plot(pl, o, e); });
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--area: 29.500000 -85.500000 lies outside the area of use of ED50"),
              std::string::npos)
        << r.err;
    pl.area.clear();
    pl.around = {"29.5", "-85.5"};
    pl.radius = 10;
    const ToolRun around =
        run_tool([&](std::ostream& o, std::ostream& e) { return tool::run_plot(pl, o, e); });
    EXPECT_EQ(around.status, 2);
    EXPECT_NE(around.err.find("--around: 29.500000 -85.500000 lies outside"), std::string::npos)
        << around.err;
}

}  // namespace
}  // namespace wq::test
