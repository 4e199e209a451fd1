// wqbook convert: rows in order with failed rows in place and the exit
// status; calibration on small synthetic sets of known spots.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <future>

#include "formats/coords.h"
#include "tests/tools/fixture.h"
#include "tools/wqbook/interchange_commands.h"
#include "tools/wqbook/subcommands.h"

namespace wq::test {
namespace {

// A place and the TDs read there, in decimal degrees east positive.
struct Spot {
    double lat, lon, td1, td2;
};

Spot spot_at(double lat, double lon, double offset1 = 0, double offset2 = 0) {
    Spot s{lat, lon, 0, 0};
    engine_tds("7980WY", interchange::latitude_dms_of(lat), interchange::longitude_dms_of(lon),
               s.td1, s.td2);
    s.td1 += offset1;
    s.td2 += offset2;
    return s;
}

// The position columns convert adds to each row (input columns and the
// uncertainty left out).
std::vector<std::string> added_columns(const std::string& csv) {
    std::vector<std::string> out;
    const auto rows = rows_of(csv);
    const int uncertainty = rows.empty() ? -1 : interchange::find_column(rows[0], "uncertainty_m");
    for (const auto& row : rows) {
        std::string joined;
        for (std::size_t i = row.size() >= 8 ? row.size() - 8 : 0; i < row.size(); ++i)
            if (static_cast<int>(i) != uncertainty) joined += row[i] + "|";
        out.push_back(joined);
    }
    return out;
}

std::string number(double v) {
    return interchange::exact_number_text(v);
}

std::string spots_csv(const std::vector<Spot>& spots, const char* extra_header = "",
                      const std::vector<std::string>& extra = {}) {
    std::string s = std::string("td1,td2,latitude,longitude") + extra_header + "\n";
    for (std::size_t i = 0; i < spots.size(); ++i)
        s += number(spots[i].td1) + "," + number(spots[i].td2) + "," + number(spots[i].lat) + "," +
             number(spots[i].lon) + (i < extra.size() ? extra[i] : "") + "\n";
    return s;
}

std::string tds_csv(const std::vector<Spot>& points) {
    std::string s = "td1,td2\n";
    for (const Spot& p : points) s += number(p.td1) + "," + number(p.td2) + "\n";
    return s;
}

// Metres between each converted row and the point it was made from.
std::vector<double> errors_of(const ToolRun& r, const std::vector<Spot>& points) {
    const auto rows = rows_of(r.out);
    std::vector<double> e;
    EXPECT_EQ(rows.size(), points.size() + 1) << r.out << r.err;
    if (rows.size() != points.size() + 1) return e;
    const int lat = interchange::find_column(rows[0], "latitude");
    const int lon = interchange::find_column(rows[0], "longitude");
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& row = rows[i + 1];
        EXPECT_EQ(row.back(), "ok");
        e.push_back(interchange::distance_metres(std::stod(row[static_cast<std::size_t>(lat)]),
                                                 std::stod(row[static_cast<std::size_t>(lon)]),
                                                 points[i].lat, points[i].lon));
    }
    return e;
}

tool::ConvertArgs args_of(const std::string& triplet, const std::string& calibrate = "",
                          bool constant = false, bool quiet = false) {
    tool::ConvertArgs a;
    a.triplet = triplet;
    a.calibrate = calibrate;
    a.calibrate_constant = constant;
    a.quiet = quiet;
    return a;
}

class ConvertTest : public InterchangeTest {};

TEST_F(ConvertTest, EveryRowInItsPlaceWithItsStatus) {
    const Spot a = spot_at(29.5, -85.0), b = spot_at(28.25, -88.75);
    const std::string input =
        "Name,TD1,Td2,comments,triplet\n"
        "\"BUOY, NORTH\"," +
        number(a.td1) + "," + number(a.td2) +
        ",first,\n"
        "BAD,14183.x,46488.3,,\n"
        "FAR,5000,46488.3,,\n"
        "OTHER," +
        number(a.td1) + "," + number(a.td2) +
        ",,1234XY\n"
        "EMPTY,,46488.3,,\n"
        "APART,11200,47400,,\n"
        "SECOND," +
        number(b.td1) + "," + number(b.td2) + ",\"say \"\"hi\"\"\",7980wy\n";
    const ToolRun r = convert(args_of("7980WY"), input);
    EXPECT_EQ(r.status, 1) << r.err;
    const auto rows = rows_of(r.out);
    ASSERT_EQ(rows.size(), 8u) << r.out;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Name", "TD1", "Td2", "comments", "triplet",
                                                 "latitude", "longitude", "lat_dm", "lon_dm",
                                                 "datum", "uncertainty_m", "crossings", "status"}));
    struct Want {
        const char* name;
        const char* status;
    } want[] = {{"BUOY, NORTH", "ok"},   {"BAD", "bad number"},
                {"FAR", "out of range"}, {"OTHER", "unknown triplet"},
                {"EMPTY", "bad number"}, {"APART", "lines do not meet"},
                {"SECOND", "ok"}};
    for (std::size_t i = 0; i < 7; ++i) {
        ASSERT_EQ(rows[i + 1].size(), 13u) << want[i].name;
        EXPECT_EQ(rows[i + 1][0], want[i].name);
        EXPECT_EQ(rows[i + 1][12], want[i].status) << want[i].name;
        // The datum named beside each position, and only there; every ok
        // row says how far it may lie off, no other row does.
        const bool ok = std::string(want[i].status) == "ok";
        EXPECT_EQ(rows[i + 1][9], ok ? "WGS84" : "") << want[i].name;
        EXPECT_EQ(rows[i + 1][10].empty(), !ok) << want[i].name;
        if (!ok) {
            EXPECT_EQ(rows[i + 1][5], "") << want[i].name;
        }
    }
    EXPECT_EQ(rows[7][3], "say \"hi\"");
    // East-positive decimal degrees beside degrees and minutes with the
    // hemisphere letters, as export writes them.
    EXPECT_NEAR(std::stod(rows[1][5]), 29.5, 2.0 / 3600);
    EXPECT_NEAR(std::stod(rows[1][6]), -85.0, 2.0 / 3600);
    EXPECT_EQ(rows[1][7], interchange::latitude_dm_text(std::stod(rows[1][5])));
    EXPECT_EQ(rows[1][8], interchange::longitude_dm_text(std::stod(rows[1][6])));
    EXPECT_EQ(rows[1][8].substr(0, 7), "W085 00");
    // The book's DMS form, west positive, on asking for it; --near in it too.
    tool::ConvertArgs dms = args_of("7980WY");
    dms.dms_form = true;
    dms.near = {"29.24", "85.06"};
    const auto dms_rows = rows_of(convert(dms, input).out);
    EXPECT_EQ(dms_rows[0][7], "lat_dms");
    EXPECT_EQ(dms_rows[1][5], rows[1][5]);
    EXPECT_NEAR(std::stod(dms_rows[1][8]), 85.0, 0.0002);
    EXPECT_NEAR(std::stod(rows[7][6]), -88.75, 2.0 / 3600);
    EXPECT_EQ(rows[1][11], "2");  // both crossings lie within reach of the master
    EXPECT_NE(r.err.find("two positions within loran reach"), std::string::npos) << r.err;
    // Named waters take the crossing near them and leave nothing to warn of.
    tool::ConvertArgs near = args_of("7980WY");
    near.near = {"29.4", "-85.1"};
    const ToolRun named = convert(near, input);
    EXPECT_EQ(named.err, "");
    EXPECT_EQ(rows_of(named.out)[1], rows[1]);
    near.near = {"29 24N", "085 06W"};  // the same waters in degrees and minutes
    EXPECT_EQ(convert(near, input).out, named.out);

    // --triplet is read as a row's triplet column is: case and blanks aside.
    for (const char* t : {"7980wy", " 7980Wy "}) {
        const ToolRun lower = convert(args_of(t), input);
        EXPECT_EQ(lower.status, 1) << t << "\n" << lower.err;
        EXPECT_EQ(lower.out, r.out) << t;
    }

    // Every row converted: status 0.
    const ToolRun good =
        convert(args_of("7980WY"), "td1,td2\n" + number(a.td1) + "," + number(a.td2) + "\n");
    EXPECT_EQ(good.status, 0) << good.err;
}

// Positions are exact by default: their TDs are the row's, to a millionth
// of a microsecond; --closed-form gives the program's whole seconds. A row
// whose position lies beyond loran reach is out of coverage.
TEST_F(ConvertTest, ExactPositionsByDefaultAndRowsOutOfCoverageSaidSo) {
    const Spot gulf = spot_at(29.512345, -85.023456);
    const Spot caribbean = spot_at(15.0, -70.0);  // 1270 nm from the master
    const std::string input = tds_csv({gulf, caribbean});
    const ToolRun exact = convert(args_of("7980WY"), input);
    tool::ConvertArgs closed_args = args_of("7980WY");
    closed_args.closed_form = true;
    const ToolRun closed = convert(closed_args, input);
    for (const ToolRun* r : {&exact, &closed}) {
        EXPECT_EQ(r->status, 1) << r->err;
        const auto rows = rows_of(r->out);
        ASSERT_EQ(rows.size(), 3u) << r->out;
        EXPECT_EQ(rows[1].back(), "ok");
        EXPECT_EQ(rows[2].back(), "out of coverage");
        EXPECT_EQ(rows[2][2], "");  // no position for it
    }
    const auto e = rows_of(exact.out)[1];
    const auto c = rows_of(closed.out)[1];
    // Six decimals of a degree hold the exact position to some 6 cm.
    const double exact_m =
        interchange::distance_metres(std::stod(e[2]), std::stod(e[3]), gulf.lat, gulf.lon);
    const double closed_m =
        interchange::distance_metres(std::stod(c[2]), std::stod(c[3]), gulf.lat, gulf.lon);
    std::printf("[ measured ] convert of one Gulf pair: exact %.3f m off, closed form %.1f m\n",
                exact_m, closed_m);
    EXPECT_LT(exact_m, 0.1);
    EXPECT_GT(closed_m, 1.0);
    EXPECT_EQ(e[4], "N29 30.7407");
    EXPECT_EQ(e[5], "W085 01.4074");
    // The book's DMS form carries whole seconds, rounded with the carry.
    tool::ConvertArgs dms_args = args_of("7980WY");
    dms_args.dms_form = true;
    const auto d = rows_of(convert(dms_args, input).out)[1];
    EXPECT_EQ(d[4], "29.3044");  // 29 30 44.44
    EXPECT_EQ(d[5], "85.0124");  // 85 01 24.44
}

// The command line as a user types it: options in any order, the input
// file last, after the two numbers of --near as well.
TEST_F(ConvertTest, TheInputFileMayFollowEveryOption) {
    const Spot a = spot_at(29.5, -85.0);
    write_text("tds.csv", "name,td1,td2\nA," + number(a.td1) + "," + number(a.td2) + "\n");
    const char* lines[] = {
        "convert --triplet 7980WY --near 29.4 -85.1 tds.csv",
        "convert --near 29.4 -85.1 --triplet 7980WY tds.csv",
        "convert --triplet 7980WY tds.csv --near 29.4 -85.1",
        "convert --near 29.4 -85.1 --triplet 7980WY --quiet tds.csv",
    };
    std::string first;
    for (const char* line : lines) {
        std::vector<std::string> words;
        std::istringstream in(line);
        for (std::string w; in >> w;) words.push_back(w);
        std::ostringstream out, err;
        EXPECT_EQ(tool::run_command_line(words, out, err), 0) << line << "\n" << err.str();
        const auto rows = rows_of(out.str());
        ASSERT_EQ(rows.size(), 2u) << line << "\n" << err.str();
        EXPECT_EQ(rows[1].back(), "ok") << line;
        EXPECT_NEAR(std::stod(rows[1][3]), 29.5, 2.0 / 3600) << line;
        if (first.empty()) first = out.str();
        EXPECT_EQ(out.str(), first) << line;
    }
}

// --gpx never names a file the run reads: refused before any row.
TEST_F(ConvertTest, TheGpxIsNeverWrittenOverTheFilesRead) {
    const Spot a = spot_at(29.5, -85.0, 0.5, -0.5);
    const std::string tds = tds_csv({a}), spots = spots_csv({a});
    write_text("tds.csv", tds);
    write_text("spots.csv", spots);
    struct Case {
        const char *gpx, *err_has;
    } cases[] = {
        {"tds.csv", "is the input"},
        {"./TDS.CSV", "is the input"},
        {"spots.csv", "is the spots file"},
    };
    for (const Case& c : cases) {
        tool::ConvertArgs args = args_of("7980WY", "spots.csv");
        args.input = "tds.csv";
        args.gpx = c.gpx;
        const ToolRun r = convert(args, "");
        EXPECT_EQ(r.status, 2) << c.gpx;
        EXPECT_EQ(r.out, "") << c.gpx;
        EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
        EXPECT_EQ(bytes_of("tds.csv"), std::vector<uint8_t>(tds.begin(), tds.end()));
        EXPECT_EQ(bytes_of("spots.csv"), std::vector<uint8_t>(spots.begin(), spots.end()));
    }
}

TEST_F(ConvertTest, BadUsageAndUnreadableFilesGiveStatusTwoAndNoRows) {
    tool::ConvertArgs from_file = args_of("7980WY"), near = args_of("7980WY"),
                      gpx_out = args_of("7980WY");
    from_file.input = "missing.csv";
    tool::ConvertArgs from_directory = args_of("7980WY");
    from_directory.input = ".";
    near.near = {"95", "0"};
    tool::ConvertArgs near_minutes = args_of("7980WY");
    near_minutes.near = {"29 60N", "85W"};
    gpx_out.gpx = "-";
    struct Case {
        tool::ConvertArgs args;
        std::string input;
        const char* err_has;
    } cases[] = {
        {args_of("7980WY"), "name,lat\nA,1\n", "td1 and td2"},
        {args_of("7980WY"), "", "empty"},
        {args_of(""), "td1,td2\n1,2\n", "no triplet"},
        {args_of("7980QQ"), "td1,td2\n1,2\n", "unknown triplet"},
        {from_file, "", "cannot open"},
        {from_directory, "", "is a directory"},
        {args_of("7980WY", "."), "td1,td2\n1,2\n", "is a directory"},
        {args_of("7980WY", "missing.csv"), "td1,td2\n1,2\n", "cannot open"},
        {args_of("7980WY", "", true), "td1,td2\n1,2\n", "--calibrate"},
        {near, "td1,td2\n1,2\n", "--near: bad position: latitude \"95\": a latitude beyond 90"},
        {near_minutes, "td1,td2\n1,2\n",
         "--near: bad position: latitude \"29 60N\": minutes of 60"},
        {gpx_out, "td1,td2\n1,2\n", "--gpx"},
    };
    for (const Case& c : cases) {
        const ToolRun r = convert(c.args, c.input);
        EXPECT_EQ(r.status, 2) << c.err_has;
        EXPECT_EQ(r.out, "") << c.err_has;
        EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
    }
}

TEST_F(ConvertTest, AConstantOffsetIsRecoveredExactly) {
    const double o1 = 0.8, o2 = -1.3;
    write_text("spots.csv", spots_csv({spot_at(29.5, -85.0, o1, o2), spot_at(30.0, -86.5, o1, o2),
                                       spot_at(28.5, -83.5, o1, o2)}));
    std::vector<Spot> clean, read;
    for (double lon : {-84.2, -85.6, -87.1}) {
        clean.push_back(spot_at(29.2, lon));
        read.push_back(spot_at(29.2, lon, o1, o2));
    }
    const ToolRun truth = convert(args_of("7980WY"), tds_csv(clean));
    const ToolRun off = convert(args_of("7980WY"), tds_csv(read));
    EXPECT_NE(added_columns(off.out), added_columns(truth.out));  // the offset moves them
    for (bool constant : {false, true}) {
        const ToolRun r = convert(args_of("7980WY", "spots.csv", constant), tds_csv(read));
        EXPECT_EQ(r.status, 0) << r.err;
        // The positions of the pairs without their offset, digit for digit,
        // and, being exact, the very points the pairs were made at.
        EXPECT_EQ(added_columns(r.out), added_columns(truth.out)) << "constant " << constant;
        for (double m : errors_of(r, clean)) EXPECT_LT(m, 0.1) << "constant " << constant;
        EXPECT_NE(r.err.find("residual TD1 +0.800 us, TD2 -1.300 us"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(constant ? "TD1 +0.800 us, TD2 -1.300 us"
                                      : "TD1 +0.800 to +0.800 us, TD2 -1.300 to -1.300 us"),
                  std::string::npos)
            << r.err;
    }
    const ToolRun quiet = convert(args_of("7980WY", "spots.csv", false, true), tds_csv(read));
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(added_columns(quiet.out), added_columns(truth.out));
}

TEST_F(ConvertTest, AnOffsetChangingAlongTheCoastIsFollowedNearEachSpot) {
    // The land-path delay grows from west to east along 29.5 N.
    auto offset1 = [](double lon) { return 0.6 * (lon + 86.0); };
    auto offset2 = [](double lon) { return -0.9 * (lon + 86.0); };
    std::vector<Spot> spots, points;
    for (double lon = -88.0; lon <= -84.0; lon += 1.0) {
        spots.push_back(spot_at(29.5, lon, offset1(lon), offset2(lon)));
        // A point about 2 km north-east of each spot.
        const double plon = lon + 0.015;
        points.push_back(spot_at(29.5 + 0.015, plon, offset1(plon), offset2(plon)));
    }
    write_text("spots.csv", spots_csv(spots));
    const auto plain = errors_of(convert(args_of("7980WY"), tds_csv(points)), points);
    const auto constant =
        errors_of(convert(args_of("7980WY", "spots.csv", true), tds_csv(points)), points);
    const auto weighted =
        errors_of(convert(args_of("7980WY", "spots.csv"), tds_csv(points)), points);
    ASSERT_EQ(weighted.size(), points.size());
    const double worst_plain = *std::max_element(plain.begin(), plain.end());
    const double worst_constant = *std::max_element(constant.begin(), constant.end());
    const double worst_weighted = *std::max_element(weighted.begin(), weighted.end());
    EXPECT_GT(worst_plain, 300.0);
    EXPECT_GT(worst_constant, 300.0);  // the median cannot follow both ends
    for (std::size_t i = 0; i < weighted.size(); ++i)
        EXPECT_LT(weighted[i], 60.0) << "point " << i << ": " << weighted[i] << " m";
    EXPECT_LT(worst_weighted, worst_constant);
}

TEST_F(ConvertTest, SpotsOfAnotherTripletAreRefused) {
    const Spot s = spot_at(29.5, -85.0, 0.5, 0.5);
    write_text("mixed.csv", spots_csv({s, s}, ",triplet", {",9960XY", ",7980wy"}));
    const ToolRun r = convert(args_of("7980WY", "mixed.csv"), tds_csv({s}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("line 2 is for triplet 9960XY, not 7980WY: refused"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("spot on line 3"), std::string::npos) << r.err;

    write_text("other.csv", spots_csv({s}, ",triplet", {",9960XY"}));
    const ToolRun none = convert(args_of("7980WY", "other.csv"), tds_csv({s}));
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("no spot of triplet 7980WY"), std::string::npos) << none.err;
}

TEST_F(ConvertTest, GpxGetsTheConvertedRowsOnly) {
    const Spot a = spot_at(29.5, -85.0), b = spot_at(30.0, -86.5);
    tool::ConvertArgs args = args_of("7980WY");
    args.gpx = "rows.gpx";
    const ToolRun r =
        convert(args, "name,td1,td2,comments\nA & B," + number(a.td1) + "," + number(a.td2) +
                          ",first\nBAD,x,1,\n," + number(b.td1) + "," + number(b.td2) + ",\n");
    EXPECT_EQ(r.status, 1);
    const auto rows = gpsbabel_read("gpx", "rows.gpx");
    ASSERT_EQ(rows.size(), 3u);
    const int name = column(rows[0], "name"), lat = column(rows[0], "latitude"),
              lon = column(rows[0], "longitude");
    EXPECT_EQ(rows[1][static_cast<std::size_t>(name)], "A & B");
    EXPECT_EQ(rows[2][static_cast<std::size_t>(name)], "ROW 3");  // unnamed: its row number
    EXPECT_NEAR(std::stod(rows[1][static_cast<std::size_t>(lat)]), 29.5, 2.0 / 3600);
    EXPECT_NEAR(std::stod(rows[2][static_cast<std::size_t>(lon)]), -86.5, 2.0 / 3600);
}

TEST_F(ConvertTest, AProgressCountOnlyOnATerminalAndALargeInput) {
    std::string big = "td1,td2\n";
    const Spot a = spot_at(29.5, -85.0);
    const std::string row = number(a.td1) + "," + number(a.td2) + "\n";
    while (big.size() < (1u << 20)) big += row;
    struct Case {
        bool terminal;
        bool large;
        bool shown;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        tool::ConvertArgs args = args_of("7980WY");
        args.err_is_terminal = c.terminal;
        const ToolRun r = convert(args, c.large ? big : "td1,td2\n" + row);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err.find("\rconverted ") != std::string::npos, c.shown)
            << c.terminal << c.large << r.err.substr(0, 80);
    }
}

// What would refuse the whole input is found before any row is written: a
// quote never closed (which would swallow the rows after it), a line too
// long to be a row, bytes that are not text.
TEST_F(ConvertTest, AnInputThatCannotBeReadWholeGivesNoRowAtAll) {
    const Spot a = spot_at(29.5, -85.0);
    const std::string row = "A," + number(a.td1) + "," + number(a.td2) + "\n";
    struct Case {
        std::string input;
        const char* err_has;
    } cases[] = {
        {"name,td1,td2\n" + row + "\"OPEN," + number(a.td1) + ",1\n" + row + row,
         "the quoted field opened on line 3 is not closed"},
        {"name,td1,td2\n" + row + "\"" + std::string(1 << 20, 'Q') + "\n" + row,
         "opened on line 3 is not closed within 1 MB"},
        {"name,td1,td2\n" + row + std::string((1 << 20) + 10, 'L') + "\n",
         "line 3 is longer than 1 MB"},
        {"name,td1,td2\n" + row + row + std::string("B\0", 2) + row, "line 4 holds a zero byte"},
        {std::string(3000, '\0'), "line 1 holds a zero byte"},
    };
    for (const Case& c : cases) {
        tool::ConvertArgs args = args_of("7980WY");
        args.gpx = "rows.gpx";
        const ToolRun r = convert(args, c.input);
        EXPECT_EQ(r.status, 2) << c.err_has;
        EXPECT_EQ(r.out, "") << c.err_has;
        EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("no row converted"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists("rows.gpx")) << c.err_has;
    }
}

TEST_F(ConvertTest, QuotedFieldsSpanningLinesStillConvert) {
    const Spot a = spot_at(29.5, -85.0), b = spot_at(30.0, -86.5);
    const ToolRun r =
        convert(args_of("7980WY"), "name,td1,td2,comments\n\"TWO\nLINES\"," + number(a.td1) + "," +
                                       number(a.td2) + ",\"say \"\"hi\"\"\r\nthere\"\nNEXT," +
                                       number(b.td1) + "," + number(b.td2) + ",\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const auto rows = rows_of(r.out);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    EXPECT_EQ(rows[1][0], "TWO\nLINES");
    EXPECT_EQ(rows[1][3], "say \"hi\"\r\nthere");
    EXPECT_EQ(rows[1].back(), "ok");
    EXPECT_EQ(rows[2][0], "NEXT");
    EXPECT_EQ(rows[2].back(), "ok");
}

// Whatever bytes the names hold, the GPX is XML: text that is not UTF-8
// is read as Windows-1252 (said once), control characters become glyphs.
TEST_F(ConvertTest, TheGpxIsXmlWhateverTheNamesHold) {
    const Spot a = spot_at(29.5, -85.0);
    const std::string tds = "," + number(a.td1) + "," + number(a.td2);
    struct Case {
        const char* what;
        std::string rows;
        std::vector<std::string> names;
        bool notice;
    } cases[] = {
        {"Windows-1252",
         "CAF\xc9" + tds + ",\x93quoted\x94\nBELL\x07" + tds + ",\n",
         {"CAF\xc3\x89", "BELL\xe2\x80\xa2"},
         true},
        {"UTF-8 with control characters",
         "CAF\xc3\x89" + tds + ",\x01\n\x1b[2J" + tds + ",\n",
         {"CAF\xc3\x89", "\xe2\x86\x90[2J"},
         false},
    };
    for (const Case& c : cases) {
        tool::ConvertArgs args = args_of("7980WY");
        args.gpx = "rows.gpx";
        const ToolRun r = convert(args, "name,td1,td2,comments\n" + c.rows);
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        const std::string notice = "is not UTF-8: its texts are read as Windows-1252";
        const std::size_t at = r.err.find(notice);
        EXPECT_EQ(at != std::string::npos, c.notice) << c.what << r.err;
        if (at != std::string::npos) {
            EXPECT_EQ(r.err.find(notice, at + 1), std::string::npos) << "said once";
        }
        const auto rows = gpsbabel_read("gpx", "rows.gpx");
        ASSERT_EQ(rows.size(), c.names.size() + 1) << c.what;
        const auto name = static_cast<std::size_t>(column(rows[0], "name"));
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(rows[i + 1][name], c.names[i]) << c.what;
    }
    // The CSV rows keep the bytes as they came.
    const ToolRun r = convert(args_of("7980WY"), "name,td1,td2\nCAF\xc9" + tds + "\n");
    EXPECT_EQ(rows_of(r.out)[1][0], "CAF\xc9");
}

// A FIFO or a device named as the GPX is written straight through, never
// replaced by a file; a failed write says why.
TEST_F(ConvertTest, AGpxOntoAFifoOrADeviceIsWrittenStraightThrough) {
    const Spot a = spot_at(29.5, -85.0);
    const std::string rows = "name,td1,td2\nA," + number(a.td1) + "," + number(a.td2) + "\n";
    ASSERT_EQ(::mkfifo("pipe.gpx", 0600), 0);
    auto reader = std::async(std::launch::async, [] { return text_of_file("pipe.gpx"); });
    tool::ConvertArgs args = args_of("7980WY");
    args.gpx = "pipe.gpx";
    const ToolRun r = convert(args, rows);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string gpx = reader.get();
    EXPECT_NE(gpx.find("<name>A</name>"), std::string::npos) << gpx;
    struct stat st {};
    ASSERT_EQ(::lstat("pipe.gpx", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    args.gpx = "/dev/full";
    const ToolRun full = convert(args, rows);
    EXPECT_EQ(full.status, 2);
    EXPECT_NE(full.err.find("cannot write /dev/full: No space left on device"), std::string::npos)
        << full.err;
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// 7980WY 14006.09 46693.54 lies in the gap where the model's secondary
// phase steps (a station's signal takes 537 us), where no point has
// exactly these TDs: td2ll, convert, import and export each give the one
// position, whose TDs lie within the step (under 0.01 us) of the pair.
TEST_F(ConvertTest, APairInTheGapOfThePhaseStepGetsItsPositionEverywhere) {
    auto run = [](const std::string& line) {
        std::vector<std::string> words;
        std::istringstream in(line);
        for (std::string w; in >> w;) words.push_back(w);
        std::ostringstream out, err;
        const int status = tool::run_command_line(words, out, err);
        return ToolRun{status, out.str(), err.str()};
    };
    const ToolRun td2ll = run("td2ll 7980WY 14006.09 46693.54 --format dd");
    ASSERT_EQ(td2ll.status, 0) << td2ll.err;
    double lat = 0, lon = 0;
    ASSERT_EQ(std::sscanf(td2ll.out.c_str(), "%lf %lf", &lat, &lon), 2) << td2ll.out;
    double td1 = 0, td2 = 0;
    engine_tds("7980WY", interchange::latitude_dms_of(lat), interchange::longitude_dms_of(lon), td1,
               td2);
    // Within the step, and (a tenth of a metre in the printed digits aside)
    // the TD that does not jump there exact.
    EXPECT_LT(std::max(std::fabs(td1 - 14006.09), std::fabs(td2 - 46693.54)), 0.0098 + 1e-3);
    EXPECT_GT(std::max(std::fabs(td1 - 14006.09), std::fabs(td2 - 46693.54)), 1e-3);

    const ToolRun c = convert(args_of("7980WY"), "td1,td2\n14006.09,46693.54\n");
    EXPECT_EQ(c.status, 0) << c.err;
    const auto rows = rows_of(c.out);
    ASSERT_EQ(rows.size(), 2u) << c.out;
    EXPECT_EQ(rows[1].back(), "ok");
    EXPECT_EQ(rows[1][2] + " " + rows[1][3] + "\n", td2ll.out);

    // A page off the Florida panhandle says which crossing the book means;
    // a page holding only the TDs is exported at their position.
    write_book("QZ50BOOK.ABC", "7980WY",
               {make_page("A", 29.30, 85.0, 0, 0), make_page("GAP", 0, 0, 14006.09, 46693.54)});
    write_text("gap.csv", "name,td1,td2\nGAP,14006.09,46693.54\n");
    const ToolRun import = run("import QZ50BOOK.ABC gap.csv --dry-run");
    EXPECT_EQ(import.status, 0) << import.err;
    EXPECT_NE(
        import.out.find("GAP | " + rows[1][2] + " " + rows[1][3] + " | TD1 14006.09 TD2 46693.54"),
        std::string::npos)
        << import.out << import.err;
    const ToolRun exported = run("export QZ50BOOK.ABC --csv -");
    EXPECT_EQ(exported.status, 0) << exported.err;
    const auto pages = rows_of(exported.out);
    ASSERT_EQ(pages.size(), 3u) << exported.out << exported.err;
    EXPECT_EQ(pages[2][1], "GAP");
    EXPECT_EQ(pages[2][2] + " " + pages[2][3], rows[1][2] + " " + rows[1][3]);
}

}  // namespace
}  // namespace wq::test
