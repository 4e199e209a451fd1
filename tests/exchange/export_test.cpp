// wqbook export: GPX, KML and CSV read back by gpsbabel (names, positions,
// east positive longitudes, escaping, GPX symbols by structure type, a
// symbol table of one's own), pages from TDs, pages left out, refusals.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <set>

#include "tests/tools/fixture.h"
#include "tools/wqbook/interchange_commands.h"

namespace wq::test {
namespace {

ToolRun export_book(const tool::ExportArgs& args) {
    return run_tool(
        [&](std::ostream& out, std::ostream& err) { return tool::run_export(args, out, err); });
}

struct Expected {
    std::string name;
    double lat, lon;  // decimal degrees, east positive
};

class ExportTest : public InterchangeTest {
  protected:
    void SetUp() override {
        InterchangeTest::SetUp();
        double td1 = 0, td2 = 0;
        engine_tds("7980WY", 29.3000, 85.0000, td1, td2);
        WaypointRecord a = make_page("A&B <\"C\">", 29.3000, 85.0000, td1, td2);
        set_text(a.comments, "x<y & \"z\", ok");
        a.note_record = 1;
        a.structure_type = 9;
        a.flag1 = 'X';
        a.flag5 = 'Q';
        a.loran_memory = 12;
        // 1 deg 30 min EAST: west-positive DMS -1.3000.
        WaypointRecord east = make_page("EAST", 29.1500, -1.3000, 0, 0);
        WaypointRecord south = make_page("SOUTH", -12.3015, 85.4530, 0, 0);
        WaypointRecord tds_only = make_page("TDS ONLY", 0, 0, td1, td2);
        WaypointRecord neither = make_page("NOTHING", 0, 0, 0, 0);
        write_book("QZ50BOOK.ABC", "7980WY", {a, east, south, tds_only, neither},
                   {"deep & \"cold\" <here>"});
    }

    // The pages export must give, in order; the TD-only page at the exact
    // position its TDs were made from.
    const std::vector<Expected> expected = {
        {"A&B <\"C\">", 29.5, -85.0},
        {"EAST", 29.25, 1.5},
        {"SOUTH", -(12 + 30 / 60.0 + 15 / 3600.0), -(85 + 45 / 60.0 + 30 / 3600.0)},
        {"TDS ONLY", 29.5, -85.0},
    };

    void check_positions(const std::vector<std::vector<std::string>>& rows) {
        ASSERT_EQ(rows.size(), expected.size() + 1);
        const int name = column(rows[0], "name"), lat = column(rows[0], "latitude"),
                  lon = column(rows[0], "longitude");
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const auto& row = rows[i + 1];
            const Expected& e = expected[i];
            const double tolerance = 1e-6;
            EXPECT_EQ(row[static_cast<std::size_t>(name)], e.name);
            EXPECT_NEAR(std::stod(row[static_cast<std::size_t>(lat)]), e.lat, tolerance) << e.name;
            EXPECT_NEAR(std::stod(row[static_cast<std::size_t>(lon)]), e.lon, tolerance) << e.name;
        }
    }
};

TEST_F(ExportTest, GpxReadsBackThroughGpsbabel) {
    const ToolRun r = export_book({"QZ50BOOK.ABC", "out.gpx", ""});
    EXPECT_EQ(r.status, 1) << r.err;  // one page left out
    // Exactly one warning line, for the page with neither form.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("page 5"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");

    const auto rows = gpsbabel_read("gpx", "out.gpx");
    check_positions(rows);
    const int notes = column(rows[0], "notes"), description = column(rows[0], "description");
    // <cmt> comes back as the description, <desc> as the notes.
    EXPECT_EQ(rows[1][static_cast<std::size_t>(description)], "x<y & \"z\", ok");
    const std::string& desc1 = rows[1][static_cast<std::size_t>(notes)];
    for (const char* piece :
         {"7980WY", "TD1 14183.09", "page 1", "flags X---Q", "memory 12", "deep & \"cold\" <here>"})
        EXPECT_NE(desc1.find(piece), std::string::npos) << piece << " in " << desc1;
    EXPECT_EQ(desc1.find("computed from the TDs"), std::string::npos);
    EXPECT_NE(rows[4][static_cast<std::size_t>(notes)].find("computed from the TDs"),
              std::string::npos);

    const std::string gpx = text_of_file("out.gpx");
    EXPECT_NE(gpx.find("<type>WRECK</type>"), std::string::npos);
    EXPECT_NE(gpx.find("A&amp;B &lt;"), std::string::npos);
}

// A name typed with blanks before it is a waypoint name without them.
TEST_F(ExportTest, GpxNamesAreTrimmedOnBothSides) {
    write_book("QZ50BOOK.BLK", "7980WY", {make_page("   INSET  NAME", 29.3, 85.0, 0, 0)});
    const ToolRun r = export_book({"QZ50BOOK.BLK", "-", ""});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("<name>INSET  NAME</name>"), std::string::npos) << r.out;
}

TEST_F(ExportTest, CsvReadsBackThroughGpsbabelAndKeepsEveryColumn) {
    const ToolRun r = export_book({"QZ50BOOK.ABC", "", "out.csv"});
    EXPECT_EQ(r.status, 1) << r.err;
    check_positions(gpsbabel_read("unicsv", "out.csv"));

    const std::string csv = text_of_file("out.csv");
    interchange::CsvReader reader(csv);
    std::vector<std::string_view> f;
    ASSERT_TRUE(reader.next(f));
    const std::vector<std::string> header(f.begin(), f.end());
    ASSERT_TRUE(reader.next(f));
    auto at = [&](const char* name) {
        return std::string(f[static_cast<std::size_t>(column(header, name))]);
    };
    EXPECT_EQ(at("page"), "1");
    EXPECT_EQ(at("lat_dm"), "N29 30.0000");
    EXPECT_EQ(at("lon_dm"), "W085 00.0000");
    EXPECT_EQ(at("type"), "WRECK");
    EXPECT_EQ(at("flags"), "X   Q");
    EXPECT_EQ(at("memory"), "12");
    EXPECT_EQ(at("comments"), "x<y & \"z\", ok");
    EXPECT_EQ(at("note"), "deep & \"cold\" <here>");
    EXPECT_EQ(at("triplet"), "7980WY");
    // The TDs come out exactly as stored.
    double td1 = 0, td2 = 0;
    engine_tds("7980WY", 29.3000, 85.0000, td1, td2);
    EXPECT_EQ(std::stod(at("td1")), td1);
    EXPECT_EQ(std::stod(at("td2")), td2);
    ASSERT_TRUE(reader.next(f));
    EXPECT_EQ(at("lon_dm"), "E001 30.0000");
    ASSERT_TRUE(reader.next(f));
    EXPECT_EQ(at("lat_dm"), "S12 30.2500");
}

// --closed-form places a page holding only TDs as the program does: whole
// seconds, a few dozen metres from the exact position.
TEST_F(ExportTest, ClosedFormPlacesTdOnlyPagesAsTheProgramDoes) {
    tool::ExportArgs args{"QZ50BOOK.ABC", "", "-"};
    const ToolRun exact = export_book(args);
    args.closed_form = true;
    const ToolRun closed = export_book(args);
    auto tds_only_row = [](const std::string& csv) {
        const auto rows = rows_of(csv);
        for (const auto& row : rows)
            if (row.size() > 1 && row[1] == "TDS ONLY") return row;
        return std::vector<std::string>{};
    };
    const auto e = tds_only_row(exact.out), c = tds_only_row(closed.out);
    ASSERT_GT(e.size(), 3u) << exact.out;
    ASSERT_GT(c.size(), 3u) << closed.out;
    EXPECT_EQ(e[2], "29.500000");
    EXPECT_EQ(e[3], "-85.000000");
    // The closed form gives 29 29 59 N, 85 00 01 W for these TDs.
    EXPECT_EQ(c[2], "29.499722");
    EXPECT_EQ(c[3], "-85.000278");
}

TEST_F(ExportTest, RefusesAndWritesNothingItWasNotAskedTo) {
    write_text("NOTABOOK.XYZ", std::string(300, 'x'));
    write_text("QZ50BOOK.CUT", "QZ50CTRL");
    write_book("QZ50BOOK.DEF", "7980WY", {make_page("NO NOTES", 29.3, 85.0, 0, 0)});
    const std::vector<uint8_t> book = bytes_of("QZ50BOOK.ABC");
    const std::vector<uint8_t> notes = bytes_of("QZ50NOTE.ABC");
    struct Case {
        tool::ExportArgs args;
        const char* err_has;
    } cases[] = {
        {{"QZ50BOOK.ABC", "QZ50BOOK.ABC", ""}, "the book itself"},
        {{"QZ50BOOK.ABC", "", "./QZ50BOOK.ABC"}, "the book itself"},
        // The notes file is the book's too, whatever the case of its name,
        // and also while the book has none yet.
        {{"QZ50BOOK.ABC", "", "QZ50NOTE.ABC"}, "the book's notes file"},
        {{"QZ50BOOK.ABC", "./qz50note.abc", ""}, "the book's notes file"},
        {{"QZ50BOOK.DEF", "QZ50NOTE.DEF", ""}, "the book's notes file"},
        {{"QZ50BOOK.DEF", "", "qz50note.def"}, "the book's notes file"},
        {{"NOTABOOK.XYZ", "out.gpx", ""}, "no book"},
        {{"QZ50BOOK.CUT", "out.gpx", ""}, "no control record"},
        {{"MISSING.ABC", "", "out.csv"}, "cannot be found"},
        {{"QZ50BOOK.ABC", "", ""}, "exactly one"},
        {{"QZ50BOOK.ABC", "out.gpx", "out.csv"}, "exactly one"},
    };
    for (const Case& c : cases) {
        const ToolRun r = export_book(c.args);
        EXPECT_EQ(r.status, 2) << c.args.book << " " << c.args.gpx << c.args.csv;
        EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists("out.gpx"));
        EXPECT_FALSE(std::filesystem::exists("out.csv"));
    }
    EXPECT_EQ(bytes_of("QZ50BOOK.ABC"), book);
    EXPECT_EQ(bytes_of("QZ50NOTE.ABC"), notes);
    // Nothing but the files the test made.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 5);
}

TEST_F(ExportTest, WaitsForNoWriterAndSaysTheBookIsInUse) {
    const int fd = ::open("QZ50BOOK.ABC", O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const ToolRun r = export_book({"QZ50BOOK.ABC", "-", ""});
    ::close(fd);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("in use"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// Each structure type's <sym> as gpsbabel reads it back, from the default
// table and from a table of one's own over it, and through a GPS unit's own
// file format.
TEST_F(ExportTest, GpxSymbolsByStructureTypeReadBackThroughGpsbabel) {
    std::vector<WaypointRecord> pages;  // one page of each type, 0 to 9
    for (int t = 0; t <= 9; ++t) {
        WaypointRecord w = make_page("TYPE " + std::to_string(t), 29.1 + 0.01 * t, 85.0, 0, 0);
        w.structure_type = static_cast<int16_t>(t);
        pages.push_back(w);
    }
    write_book("QZ50BOOK.SYM", "7980WY", pages);
    const std::vector<std::string> defaults = {
        "Waypoint", "Fishing Area", "Dropoff",     "Reef",        "Fishing Hot Spot Facility",
        "Crossing", "Scenic Area",  "Danger Area", "Buoy, White", "Shipwreck"};
    std::vector<std::string> own = defaults;
    own[9] = "Skull and Crossbones";
    own[8] = "Navaid, Red";
    own[2] = "Fishing Area";
    write_text("symbols.csv",
               "type,symbol\n# mine\nWRECK,Skull and Crossbones\n8,\"Navaid, Red\"\n"
               "dropoff/ledge , Fishing Area\n");
    struct Case {
        const char* table;
        const std::vector<std::string>& symbols;
    } cases[] = {{"", defaults}, {"symbols.csv", own}};
    for (const Case& c : cases) {
        tool::ExportArgs args{"QZ50BOOK.SYM", "sym.gpx", ""};
        args.sym_table = c.table;
        ASSERT_EQ(export_book(args).status, 0);
        const auto rows = gpsbabel_read("gpx", "sym.gpx");
        ASSERT_EQ(rows.size(), 11u);
        const int name = column(rows[0], "name"), symbol = column(rows[0], "symbol");
        for (int t = 0; t <= 9; ++t) {
            const auto& row = rows[static_cast<std::size_t>(t + 1)];
            EXPECT_EQ(row[static_cast<std::size_t>(name)], "TYPE " + std::to_string(t));
            EXPECT_EQ(row[static_cast<std::size_t>(symbol)], c.symbols[static_cast<std::size_t>(t)])
                << c.table << " type " << t;
        }
    }

    // The default names are ones GPS units know: they survive a unit's own
    // format, which keeps a symbol as its number in the units' table (a
    // name no unit knows comes back as the generic one).
    tool::ExportArgs plain{"QZ50BOOK.SYM", "unit.gpx", ""};
    ASSERT_EQ(export_book(plain).status, 0);
    const CommandOutput unit = run_command("gpsbabel -i gpx -f unit.gpx -o gdb -F unit.gdb 2>&1");
    ASSERT_EQ(unit.status, 0) << unit.out;
    const auto back = gpsbabel_read("gdb", "unit.gdb");
    ASSERT_EQ(back.size(), 11u);
    for (int t = 0; t <= 9; ++t)
        EXPECT_EQ(back[static_cast<std::size_t>(t + 1)]
                      [static_cast<std::size_t>(column(back[0], "symbol"))],
                  defaults[static_cast<std::size_t>(t)])
            << "type " << t;

    struct Bad {
        const char* text;
        const char* err_has;
    } bad[] = {
        {"type,symbol\n10,Anchor\n", "line 2: 10 is no structure type"},
        {"WRECK\n", "line 1: give a type and a symbol"},
        {"3,\n", "line 1: the symbol name is empty"},
        {"3,\"Reef\n", "not closed"},
    };
    for (const Bad& b : bad) {
        write_text("bad.csv", b.text);
        tool::ExportArgs args{"QZ50BOOK.SYM", "bad.gpx", ""};
        args.sym_table = "bad.csv";
        const ToolRun r = export_book(args);
        EXPECT_EQ(r.status, 2) << b.text;
        EXPECT_NE(r.err.find(b.err_has), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists("bad.gpx"));
    }
    tool::ExportArgs missing{"QZ50BOOK.SYM", "bad.gpx", ""};
    missing.sym_table = "nowhere.csv";
    EXPECT_EQ(export_book(missing).status, 2);
}

// The KML: gpsbabel reads back every placemark's name and position (to
// 1e-6 degree) and its description with the comments, triplet and TDs,
// page, flags, memory position and note; a style per type present.
TEST_F(ExportTest, KmlReadsBackThroughGpsbabel) {
    tool::ExportArgs args{"QZ50BOOK.ABC", "", ""};
    args.kml = "out.kml";
    const ToolRun r = export_book(args);
    EXPECT_EQ(r.status, 1) << r.err;  // the page with neither form left out
    const auto rows = gpsbabel_read("kml", "out.kml");
    check_positions(rows);
    const int description = column(rows[0], "description");
    const std::string& d = rows[1][static_cast<std::size_t>(description)];
    for (const char* piece : {"x<y & \"z\", ok", "7980WY", "TD1 14183.09", "page 1", "flags X---Q",
                              "memory 12", "deep & \"cold\" <here>"})
        EXPECT_NE(d.find(piece), std::string::npos) << piece << " in " << d;

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file("out.kml"));
    const pugi::xml_node document = doc.child("kml").child("Document");
    std::set<std::string> styles;
    for (pugi::xml_node s : document.children("Style")) styles.insert(s.attribute("id").value());
    EXPECT_EQ(styles, (std::set<std::string>{"type-0", "type-9"}));
    const pugi::xml_node first = document.child("Placemark");
    EXPECT_STREQ(first.child_value("styleUrl"), "#type-9");
    std::map<std::string, std::string> data;
    for (pugi::xml_node f : first.child("ExtendedData").children("Data"))
        data[f.attribute("name").value()] = f.child_value("value");
    EXPECT_EQ(data["td1"], "14183.09");
    EXPECT_EQ(data["type"], "WRECK");
    EXPECT_EQ(data["symbol"], "Shipwreck");
    EXPECT_EQ(data["memory"], "12");
    EXPECT_EQ(data["note"], "deep & \"cold\" <here>");

    // And on to another format through gpsbabel: a GPX of the same points.
    const CommandOutput moved = run_command("gpsbabel -i kml -f out.kml -o gpx -F moved.gpx 2>&1");
    ASSERT_EQ(moved.status, 0) << moved.out;
    check_positions(gpsbabel_read("gpx", "moved.gpx"));
}

// The three exports of the fixture's book against their reference files in
// tests/golden, byte for byte, so that a change of a single byte shows as a
// diff. The reference files are what the checks above proved right: each
// is read back here through gpsbabel to the same names and positions.
TEST_F(ExportTest, EachFormatGivesTheBytesOfItsReferenceFile) {
    struct Case {
        const char* golden;
        const char* babel_format;
        tool::ExportArgs args;
    };
    tool::ExportArgs kml{"QZ50BOOK.ABC", "", ""};
    kml.kml = "-";
    const Case cases[] = {
        {"export_book.gpx", "gpx", {"QZ50BOOK.ABC", "-", ""}},
        {"export_book.kml", "kml", kml},
        {"export_book.csv", "unicsv", {"QZ50BOOK.ABC", "", "-"}},
    };
    for (const Case& c : cases) {
        const ToolRun r = export_book(c.args);
        EXPECT_EQ(r.status, 1) << c.golden << ": " << r.err;  // the page with neither form
        const std::filesystem::path reference =
            std::filesystem::path(WQ_SOURCE_DIR) / "tests" / "golden" / c.golden;
        EXPECT_EQ(r.out, text_of_file(reference.string())) << c.golden;
        check_positions(gpsbabel_read(c.babel_format, reference.string()));
    }
}

}  // namespace
}  // namespace wq::test
