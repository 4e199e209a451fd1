// A GPS unit's own formats through gpsbabel: export --to and import --from
// round trips per format (names, types by each unit's symbols, comments,
// TDs, flags, memory), names fitted to a unit's length in every form, and
// gpsbabel missing or refusing.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "book/book_reader.h"
#include "formats/coords.h"
#include "formats/gpx.h"
#include "formats/record_text.h"
#include "tests/tools/fixture.h"
#include "tools/wqbook/gpsbabel.h"
#include "tools/wqbook/interchange_commands.h"
#include "util/ascii.h"
#include "util/number.h"

namespace wq::test {
namespace {

ToolRun export_to(const std::string& book, const std::string& format, const std::string& out,
                  int name_length = 0) {
    tool::ExportArgs args{book, "", ""};
    args.to = {format, out};
    args.name_length = name_length;
    return run_tool([&](std::ostream& o, std::ostream& e) { return tool::run_export(args, o, e); });
}

ToolRun import_from(const std::string& book, const std::string& in, const std::string& format) {
    tool::ImportArgs args;
    args.book = book;
    args.input = in;
    args.from = format;
    return run_tool([&](std::ostream& o, std::ostream& e) { return tool::run_import(args, o, e); });
}

BookPages pages_of(const std::string& file) {
    BookPages book;
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_TRUE(load_book(file, book, warnings, error)) << error;
    return book;
}

std::string name_of(const WaypointRecord& w) {
    return std::string(trim(text_of(w.name)));
}

// An environment variable set for one test and put back after it.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

class UnitFormatTest : public InterchangeTest {
  protected:
    // A page of every structure type, at positions a chain serves, with
    // their TDs; comments, flags, memory and a note on some.
    void SetUp() override {
        InterchangeTest::SetUp();
        for (int t = 0; t < 10; ++t) {
            const double lat = 29.0 + 0.1 * t, lon = 85.0 + 0.15 * t;  // DMS, west positive
            double td1 = 0, td2 = 0;
            engine_tds("7980WY", lat, lon, td1, td2);
            WaypointRecord w = make_page("SPOT " + std::to_string(t), lat, lon, td1, td2);
            w.structure_type = static_cast<int16_t>(t);
            if (t % 2 == 1) set_text(w.comments, "EDGE; 40 FT " + std::to_string(t));
            if (t == 3) {
                w.flag1 = 'X';
                w.flag5 = 'Q';
                w.loran_memory = 12;
                w.note_record = 1;
            }
            pages.push_back(w);
        }
        write_book("QZ50BOOK.SRC", "7980WY", pages, {"GROUPER; note: BIG"});
    }
    std::vector<WaypointRecord> pages;
};

TEST_F(UnitFormatTest, EachFormatGivesThePagesBack) {
    const struct {
        const char* format;
        const char* symbol_of_wreck;  // as gpsbabel reads the file back
        double degrees;               // the format's precision
    } formats[] = {{"gdb", "Shipwreck", 1e-6},
                   {"garmin_txt", "Shipwreck", 1e-6},
                   {"lowranceusr", "wreck", 1e-5},
                   {"unicsv", "Shipwreck", 1e-6}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.format);
        // A name beginning with '-' is a file, not an option of gpsbabel.
        const std::string file = std::string("-pages.") + f.format;
        const ToolRun out = export_to("QZ50BOOK.SRC", f.format, file);
        ASSERT_EQ(out.status, 0) << out.err;
        const auto rows = gpsbabel_read(f.format, file);
        ASSERT_EQ(rows.size(), pages.size() + 1);
        const int name = column(rows[0], "name"), symbol = column(rows[0], "symbol");
        for (const auto& row : rows) {
            if (row[static_cast<std::size_t>(name)] == "SPOT 9") {
                EXPECT_EQ(row[static_cast<std::size_t>(symbol)], f.symbol_of_wreck);
            }
        }

        write_book("QZ50BOOK.DST", "7980WY", {});
        std::filesystem::remove("QZ50NOTE.DST");
        const ToolRun in = import_from("QZ50BOOK.DST", file, f.format);
        ASSERT_EQ(in.status, 0) << in.err;
        const BookPages got = pages_of("QZ50BOOK.DST");
        ASSERT_EQ(got.pages.size(), pages.size());
        std::map<std::string, std::size_t> by_name;
        for (std::size_t i = 0; i < got.pages.size(); ++i) by_name[name_of(got.pages[i])] = i;
        for (const WaypointRecord& a : pages) {
            const std::string n = name_of(a);
            ASSERT_EQ(by_name.count(n), 1u) << n;
            const std::size_t at = by_name[n];
            const WaypointRecord& b = got.pages[at];
            EXPECT_EQ(b.structure_type, a.structure_type) << n;
            EXPECT_EQ(trimmed(b.comments), trimmed(a.comments)) << n;
            EXPECT_EQ(b.td1, std::stod(fixed_text(a.td1, 2, Rounding::cut))) << n;
            EXPECT_EQ(b.td2, std::stod(fixed_text(a.td2, 2, Rounding::cut))) << n;
            EXPECT_EQ(std::string({b.flag1, b.flag2, b.flag3, b.flag4, b.flag5}),
                      std::string({a.flag1, a.flag2, a.flag3, a.flag4, a.flag5}))
                << n;
            EXPECT_EQ(b.loran_memory, a.loran_memory) << n;
            EXPECT_NEAR(interchange::latitude_degrees(b.latitude_dms),
                        interchange::latitude_degrees(a.latitude_dms), f.degrees)
                << n;
            EXPECT_NEAR(interchange::east_longitude_degrees(b.longitude_dms),
                        interchange::east_longitude_degrees(a.longitude_dms), f.degrees)
                << n;
            EXPECT_EQ(got.notes[at], a.note_record > 0 ? "GROUPER; note: BIG" : "") << n;
        }

        // From the standard input too.
        std::istringstream piped(text_of_file(file));
        tool::ImportArgs args;
        args.book = "QZ50BOOK.DST";
        args.input = "-";
        args.in = &piped;
        args.from = f.format;
        const ToolRun again = run_tool(
            [&](std::ostream& o, std::ostream& e) { return tool::run_import(args, o, e); });
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(pages_of("QZ50BOOK.DST").pages.size(), 2 * pages.size());
    }
}

// Names fitted to a unit's limit in every form: cut, made unique (case
// aside) by a number in place of their last characters, a name that fits
// and comes first with its text kept, a page without a name left so; each
// change one line on stderr.
TEST_F(UnitFormatTest, NamesFitAUnitsLengthAndStayUnique) {
    const struct {
        const char* name;
        const char* fitted;
    } names[] = {{"SEA BUOY NORTH", "SEA B1"},
                 {"SEA BUOY SOUTH", "SEA B2"},
                 {"SEA BU", "SEA BU"},
                 {"sea bu", "sea b3"},
                 {"REEF", "REEF"},
                 {"", ""},
                 {"REEF", "REEF1"},
                 {"LEDGE 1 DEEP", "LEDGE"}};
    std::vector<WaypointRecord> named;
    for (const auto& n : names) {
        WaypointRecord w = pages[named.size()];
        w.note_record = 0;
        set_text(w.name, n.name);
        named.push_back(w);
    }
    write_book("QZ50BOOK.NAM", "7980WY", named);
    const int changed = 5;

    auto check = [&](const ToolRun& r, const std::vector<std::vector<std::string>>& rows) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), changed) << r.err;
        EXPECT_NE(r.err.find("page 2: \"SEA BUOY SOUTH\" is \"SEA B2\" (cut to 6 characters)"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("page 7: \"REEF\" is \"REEF1\" (another page has that name)"),
                  std::string::npos)
            << r.err;
        ASSERT_EQ(rows.size(), std::size(names) + 1);
        const int name = column(rows[0], "name");
        for (std::size_t i = 0; i < std::size(names); ++i) {
            if (*names[i].name) {
                EXPECT_EQ(rows[i + 1][static_cast<std::size_t>(name)], names[i].fitted) << i;
            }
        }
    };
    tool::ExportArgs gpx{"QZ50BOOK.NAM", "fit.gpx", ""};
    gpx.name_length = 6;
    const ToolRun g =
        run_tool([&](std::ostream& o, std::ostream& e) { return tool::run_export(gpx, o, e); });
    check(g, gpsbabel_read("gpx", "fit.gpx"));
    tool::ExportArgs csv{"QZ50BOOK.NAM", "", "fit.csv"};
    csv.name_length = 6;
    const ToolRun c =
        run_tool([&](std::ostream& o, std::ostream& e) { return tool::run_export(csv, o, e); });
    check(c, gpsbabel_read("unicsv", "fit.csv"));
    tool::ExportArgs kml{"QZ50BOOK.NAM", "", ""};
    kml.kml = "fit.kml";
    kml.name_length = 6;
    const ToolRun k =
        run_tool([&](std::ostream& o, std::ostream& e) { return tool::run_export(kml, o, e); });
    check(k, gpsbabel_read("kml", "fit.kml"));
    const ToolRun unit = export_to("QZ50BOOK.NAM", "gdb", "fit.gdb", 6);
    check(unit, gpsbabel_read("gdb", "fit.gdb"));

    // Without the room for a number, nothing is written.
    const ToolRun none = export_to("QZ50BOOK.NAM", "gdb", "none.gdb", 1);
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no name of 1 characters is left"), std::string::npos) << none.err;
    EXPECT_FALSE(std::filesystem::exists("none.gdb"));
}

// gdb in several runs of gpsbabel, joined, is the file one run writes;
// the names then come back as they were.
TEST_F(UnitFormatTest, GdbInRunsIsTheFileOfOneRun) {
    std::vector<std::string> parts;
    std::vector<interchange::GpxWaypoint> all;
    for (int part = 0; part < 3; ++part) {
        std::vector<interchange::GpxWaypoint> some;
        for (int i = 0; i < 100 + part; ++i) {
            const int n = static_cast<int>(all.size());
            interchange::GpxWaypoint w{29.0 + 0.001 * n,
                                       -85.0 - 0.001 * n,
                                       "SPOT " + std::to_string(n),
                                       "",
                                       "7980WY TD1 1 TD2 2",
                                       n % 2 ? "Reef" : "Shipwreck",
                                       ""};
            some.push_back(w);
            all.push_back(w);
        }
        std::ostringstream text;
        ASSERT_TRUE(interchange::write_gpx(text, "", some));
        parts.push_back(text.str());
    }
    std::ostringstream whole;
    ASSERT_TRUE(interchange::write_gpx(whole, "", all));
    std::string joined, once, error;
    ASSERT_TRUE(tool::gpx_to_unit_file(parts, "gdb", joined, error)) << error;
    ASSERT_TRUE(tool::gpx_to_unit_file({whole.str()}, "gdb", once, error)) << error;
    EXPECT_EQ(joined.size(), once.size());
    EXPECT_TRUE(joined == once);
    write_text("joined.gdb", joined);
    EXPECT_EQ(gpsbabel_read("gdb", "joined.gdb").size(), all.size() + 1);
}

// A book larger than one run: its pages go in runs when no name comes
// twice, and in one run when one does, so that gpsbabel makes that name
// unique as it does within a run.
TEST_F(UnitFormatTest, ALargeBookIsOneGdbWhateverItsNames) {
    std::vector<WaypointRecord> many;
    for (int i = 0; i < 4200; ++i) {
        WaypointRecord w = make_page("P" + std::to_string(i), 29.0 + 0.0001 * (i % 5000),
                                     85.0 + 0.0001 * (i % 4000), 0, 0);
        many.push_back(w);
    }
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice);
        if (twice) set_text(many[4150].name, "p1");
        write_book("QZ50BOOK.MNY", "7980WY", many);
        const ToolRun r = export_to("QZ50BOOK.MNY", "gdb", "many.gdb");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto rows = gpsbabel_read("gdb", "many.gdb");
        ASSERT_EQ(rows.size(), many.size() + 1);
        const int name = column(rows[0], "name");
        std::set<std::string> names;
        for (std::size_t i = 1; i < rows.size(); ++i)
            names.insert(upper_ascii(rows[i][static_cast<std::size_t>(name)]));
        EXPECT_EQ(names.size(), many.size());
        EXPECT_EQ(rows[4151][static_cast<std::size_t>(name)], twice ? "p1.1" : "P4150");
    }
}

// gpsbabel not there (not on PATH, or the program the setting names) or
// refusing (a format it has not, a file that is not of the format given):
// said with its own message, nothing written, the earlier output and the
// book as they were.
TEST_F(UnitFormatTest, GpsbabelMissingOrRefusingIsSaidAndWritesNothing) {
    write_text("kept.gdb", "EARLIER");
    write_text("junk.gdb", "not a gdb file at all\n");
    write_book("QZ50BOOK.DST", "7980WY", {});
    const std::string book = text_of_file("QZ50BOOK.DST");
    std::filesystem::create_directory("empty");
    const std::string empty = std::filesystem::absolute("empty").string();
    const struct {
        const char* path;     // PATH, or null to keep it
        const char* program;  // the setting, or null for none
        const char* format;
        bool export_fails;  // the export fails too (the input is the import's only)
        const char* err_has;
    } cases[] = {
        {empty.c_str(), nullptr, "gdb", true, "gpsbabel is not there"},
        {nullptr, "/no/such/gpsbabel", "gdb", true, "/no/such/gpsbabel is not there"},
        {nullptr, nullptr, "nosuchformat", true, "type 'nosuchformat' not recognized"},
        {nullptr, nullptr, "gdb", false, "gpsbabel refused the conversion from gdb to gpx ("},
        {nullptr, nullptr, "-o", true, "\"-o\" is no gpsbabel format"},
    };
    const std::string old_path = std::getenv("PATH");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err_has);
        const ScopedVariable path("PATH", c.path ? c.path : old_path.c_str());
        const ScopedVariable program(tool::kGpsbabelVariable, c.program);
        if (c.export_fails) {
            const ToolRun out = export_to("QZ50BOOK.SRC", c.format, "kept.gdb");
            EXPECT_EQ(out.status, 2);
            EXPECT_NE(out.err.find(c.err_has), std::string::npos) << out.err;
            EXPECT_EQ(text_of_file("kept.gdb"), "EARLIER");
        }
        const ToolRun in = import_from("QZ50BOOK.DST", "junk.gdb", c.format);
        EXPECT_EQ(in.status, 2);
        EXPECT_NE(in.err.find(c.err_has), std::string::npos) << in.err;
        EXPECT_EQ(text_of_file("QZ50BOOK.DST"), book);
    }
}

}  // namespace
}  // namespace wq::test
