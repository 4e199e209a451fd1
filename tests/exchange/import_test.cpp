// wqbook import: a page imported is byte for byte the page the Add dialog
// stores; bad rows reported by line and left out; the book's limit; books
// and files refused with nothing written; the waypoints of a GPX made by
// gpsbabel, and a book's own GPX export imported again.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "engine/triplet.h"
#include "formats/coords.h"
#include "formats/csv.h"
#include "platform/platform.h"
#include "tests/tools/tool_run.h"
#include "tests/util/command_output.h"
#include "tests/waypoints/fixture.h"
#include "tools/wqbook/interchange_commands.h"
#include "util/number.h"
#include "waypoints/waypoints.h"

namespace wq::test {
namespace {

ToolRun import_rows(const std::string& book, const std::string& csv_file, bool dry_run = false,
                    const std::string& trust = "", bool closed_form = false) {
    tool::ImportArgs args;
    args.book = book;
    args.input = csv_file;
    args.dry_run = dry_run;
    args.trust = trust;
    args.closed_form = closed_form;
    return run_tool(
        [&](std::ostream& out, std::ostream& err) { return tool::run_import(args, out, err); });
}

ToolRun import_gpx(const std::string& book, const std::string& file, bool dry_run = false,
                   const std::string& sym_table = "") {
    tool::ImportArgs args;
    args.book = book;
    args.input = file;
    args.dry_run = dry_run;
    args.sym_table = sym_table;
    return run_tool(
        [&](std::ostream& out, std::ostream& err) { return tool::run_import(args, out, err); });
}

class ImportTest : public BookUiTest {
  protected:
    // Runs the Add dialog on QZ50BOOK.ABC with `script`, then imports
    // `csv` into QZ50BOOK.IMP that starts with the same pages, and compares
    // the new record's bytes. Add places TDs by the closed form: so does
    // import with --closed-form.
    void same_as_add(const std::vector<WaypointRecord>& start, const std::string& script,
                     const std::string& csv) {
        write_book("ABC", "7980WY", start);
        write_book("IMP", "7980WY", start);
        ASSERT_TRUE(run(script, [&] { add_waypoints(sh); }));
        write_raw("rows.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
        const ToolRun r = import_rows("QZ50BOOK.IMP", "rows.csv", false, "", true);
        EXPECT_EQ(r.status, 0) << r.err;
        const int record = static_cast<int>(start.size()) + 2;
        ASSERT_EQ(record_bytes("QZ50BOOK.ABC", record).size(), kBookRecordSize);
        EXPECT_EQ(record_bytes("QZ50BOOK.IMP", record), record_bytes("QZ50BOOK.ABC", record));
        EXPECT_EQ(file_bytes("QZ50BOOK.IMP"), file_bytes("QZ50BOOK.ABC"));
    }
};

TEST_F(ImportTest, APageByPositionIsThePageAddStores) {
    same_as_add({},
                "{Tab}{Enter}"
                "2930{Enter}8500{Enter}SEA BUOY{Enter}7{Enter}12{Enter}LEDGE 1{Enter}"
                "x{Enter}{Enter}{Enter}{Enter}q{Enter}{Enter}"
                "{Tab}{Enter}",
                "latitude,longitude,name,type,memory,comments,flags\n"
                "29.5,-85,SEA BUOY,7,12,LEDGE 1,x   q\n");
}

TEST_F(ImportTest, APageByTdsIsThePageAddStores) {
    // The book's page gives the crossing reference, as it does for Add.
    same_as_add({page("BASE", 29.30, 85.0)},
                "{Enter}"
                "14183.1{Enter}46488.3{Enter}WRECK 9{Enter}9{Enter}{Enter}DEEP{Enter}"
                "{Enter}a{Enter}{Enter}{Enter}{Enter}{Enter}"
                "{Tab}{Enter}",
                "Name,TD1,TD2,Type,Comments,Flags\nWRECK 9,14183.1,46488.3,9,DEEP, A\n");
}

// By default a page by TDs gets the exact position of its TDs: the page is
// Add's but for the position, whose TDs by the engine are the ones given.
TEST_F(ImportTest, APageByTdsGetsTheExactPositionOfItsTds) {
    write_book("IMP", "7980WY", {page("BASE", 29.30, 85.0)});
    write_book("ADD", "7980WY", {page("BASE", 29.30, 85.0)});
    const std::string csv = "Name,TD1,TD2\nWRECK 9,14183.1,46488.3\n";
    write_raw("rows.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    ASSERT_EQ(import_rows("QZ50BOOK.IMP", "rows.csv").status, 0);
    ASSERT_EQ(import_rows("QZ50BOOK.ADD", "rows.csv", false, "", true).status, 0);
    const WaypointRecord exact = page_of("QZ50BOOK.IMP", 3);
    WaypointRecord closed = page_of("QZ50BOOK.ADD", 3);
    EXPECT_EQ(exact.td1, 14183.1);
    EXPECT_EQ(exact.td2, 46488.3);
    const Triplet t = Triplet::make("7980WY", 0).value();
    const TdPair back = t.tds_at({exact.latitude_dms, exact.longitude_dms});
    EXPECT_NEAR(back.td1, 14183.1, kExactTdTolerance);
    EXPECT_NEAR(back.td2, 46488.3, kExactTdTolerance);
    // The closed form's whole seconds are a few dozen metres away.
    const double apart_m =
        interchange::distance_metres(interchange::latitude_degrees(exact.latitude_dms),
                                     interchange::east_longitude_degrees(exact.longitude_dms),
                                     interchange::latitude_degrees(closed.latitude_dms),
                                     interchange::east_longitude_degrees(closed.longitude_dms));
    EXPECT_GT(apart_m, 1.0);
    EXPECT_LT(apart_m, 100.0);
    // The decimal-minute form follows the exact DMS form, as Add derives it.
    WaypointRecord derived = exact;
    waypoint_dms_to_minutes(derived);
    EXPECT_EQ(derived.latitude_ddmm, exact.latitude_ddmm);
    EXPECT_EQ(derived.longitude_ddmm, exact.longitude_ddmm);
    // Everything else is Add's page.
    closed.latitude_dms = exact.latitude_dms;
    closed.longitude_dms = exact.longitude_dms;
    closed.latitude_ddmm = exact.latitude_ddmm;
    closed.longitude_ddmm = exact.longitude_ddmm;
    EXPECT_EQ(encode(closed), encode(exact));
}

// A position the triplet cannot serve is refused with the reason, never
// stored with made-up TDs; so is one whose TDs the chain's limits refuse.
TEST_F(ImportTest, PositionsOutOfCoverageAreRefused) {
    write_book("IMP", "7980WY", {page("BASE", 29.30, 85.0)});
    const std::string csv =
        "name,latitude,longitude\n"
        "NEPAL,29.7,85.4\n"  // a Gulf longitude without its minus sign
        "SYDNEY,-33.86,151.21\n"
        "INLAND,29.0,-104.0\n"  // within reach, TD1 below its limit
        "GULF,29.7,-85.4\n";
    write_raw("rows.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    const ToolRun r = import_rows("QZ50BOOK.IMP", "rows.csv");
    EXPECT_EQ(r.status, 1);
    for (const char* line :
         {"line 2: the position lies outside the chain's coverage: it lies 7",
          "line 3: the position lies outside the chain's coverage: it lies",
          "line 4: the position lies outside the chain's coverage: TD1 lies below its limit"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_NE(r.err.find("beyond loran reach (1200 nm)"), std::string::npos) << r.err;
    EXPECT_EQ(control_of("QZ50BOOK.IMP").record_count, 3);
    EXPECT_EQ(trimmed(page_of("QZ50BOOK.IMP", 3).name), "GULF");
}

TEST_F(ImportTest, BadRowsAreReportedByLineAndTheRestAddedInOrder) {
    write_book("IMP", "7980WY", {page("BASE", 29.30, 85.0)});
    const std::string csv =
        "name,td1,td2,latitude,longitude,type,memory\n"
        "FIRST,14183.1,46488.3,,,,\n"
        "BAD TD,14183.x,46488.3,,,,\n"
        "LOW,10500,46488.3,,,,\n"
        "NOTHING,,,,,,\n"
        "ZERO LAT,,,0,-85,,\n"
        "\"BY, POSITION\",,,29.75,-85.5,,\n"
        "BAD TYPE,,,29.75,-85.5,12,\n"
        "BAD MEMORY,,,29.75,-85.5,,100\n"
        "ONE TD,14183.1,,,,,\n"
        "EXPONENT,1.4e4,46488.3,,,,\n";
    write_raw("rows.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    const std::vector<uint8_t> before = file_bytes("QZ50BOOK.IMP");

    const ToolRun dry = import_rows("QZ50BOOK.IMP", "rows.csv", true);
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(file_bytes("QZ50BOOK.IMP"), before);  // a dry run writes nothing
    EXPECT_NE(dry.out.find("would add page 3: BY, POSITION"), std::string::npos) << dry.out;

    const ToolRun r = import_rows("QZ50BOOK.IMP", "rows.csv");
    EXPECT_EQ(r.status, 1);
    for (const char* line :
         {"line 3: TD1 \"14183.x\" is not a number (a number is an optional sign",
          "line 4: TD1 lies below its limit", "line 5: the row holds neither",
          "line 6: a latitude of 0", "line 8: the type", "line 9: the memory",
          "line 10: TD2 is missing", "line 11: TD1 \"1.4e4\" is not a number"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_EQ(control_of("QZ50BOOK.IMP").record_count, 4);
    EXPECT_EQ(trimmed(page_of("QZ50BOOK.IMP", 3).name), "FIRST");
    EXPECT_EQ(trimmed(page_of("QZ50BOOK.IMP", 4).name), "BY, POSITION");
    EXPECT_EQ(file_size("QZ50BOOK.IMP"), 4 * kBookRecordSize);
}

// A book made in the program (pages added by position and by TDs, notes
// written in Edit), with a page of TDs only and one of a position only,
// exported and imported into a new empty book of its triplet: the same
// pages byte for byte, the same notes file, the same control record.
TEST_F(ImportTest, ExportThenImportGivesBackTheVeryPagesAndNotes) {
    write_book("ABC", "7980WY", {});  // the current book of the settings
    ASSERT_TRUE(
        run("{Tab}{Enter}"
            "2930.17{Enter}8500.42{Enter}  SEA BUOY{Enter}7{Enter}12{Enter}"
            "LEDGE, 1 \"x\"{Enter}x{Enter}{Enter}{Enter}{Enter}q{Enter}{Enter}"
            "{Enter}"
            "2945.5{Enter}8512.253{Enter}DROP{Enter}{Enter}{Enter}{Enter}"
            "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"
            "{Tab}{Enter}",
            [&] { add_waypoints(sh); }));
    ASSERT_TRUE(
        run("{Enter}"
            "14183.1{Enter}46488.3{Enter}WRECK 9{Enter}9{Enter}{Enter}DEEP{Enter}"
            "{Enter}a{Enter}{Enter}{Enter}{Enter}{Enter}"
            "{Tab}{Enter}",
            [&] { add_waypoints(sh); }));
    const std::string to_note = "{Down}{Down}{Down}{Down}", save = "{Tab}{Right}{Enter}";
    // Notes written out of page order, and one written and then cleared
    // (its record kept, blank).
    ASSERT_TRUE(run("3{Enter}" + to_note + "  WRECK ON THE LEDGE" + save + "{Esc}",
                    [&] { edit_waypoints(sh); }));
    ASSERT_TRUE(run("2{Enter}" + to_note + "GONE" + save + "{Esc}", [&] { edit_waypoints(sh); }));
    ASSERT_TRUE(
        run("2{Enter}" + to_note + "{Home}{C-End}" + save + "{Esc}", [&] { edit_waypoints(sh); }));
    ASSERT_TRUE(run("1{Enter}" + to_note + "deep & \"cold\", <here>" + save + "{Esc}",
                    [&] { edit_waypoints(sh); }));
    std::vector<WaypointRecord> pages;
    for (int r = 2; r <= 4; ++r) pages.push_back(page_of("QZ50BOOK.ABC", r));
    ASSERT_EQ(pages[0].note_record, 3);
    ASSERT_EQ(pages[1].note_record, 2);
    ASSERT_EQ(pages[2].note_record, 1);
    ASSERT_NE(pages[0].latitude_ddmm, 2930.0);  // typed with decimals of a minute
    // A page of TDs only and a page of a position only, as converted old
    // books hold them.
    const TdPair tds = Triplet::make("7980WY", 0)->tds_at({29.4012, 85.3034});
    pages.push_back(page("TDS ONLY", 0, 0, tds.td1, tds.td2));
    pages.push_back(page("NO TDS", 29.1530, 84.5959));
    pages.back().latitude_ddmm = 2915.5;
    pages.back().longitude_ddmm = 8459.9833;
    write_book("ABC", "7980WY", pages, -1, 3);
    write_book("DST", "7980WY", {});

    std::ostringstream out, err;
    ASSERT_EQ(tool::run_export({"QZ50BOOK.ABC", "", "pages.csv"}, out, err), 0) << err.str();
    const ToolRun r = import_rows("QZ50BOOK.DST", "pages.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    for (int record = 1; record <= 6; ++record)
        EXPECT_EQ(record_bytes("QZ50BOOK.DST", record), record_bytes("QZ50BOOK.ABC", record))
            << "record " << record;
    EXPECT_EQ(file_bytes("QZ50BOOK.DST"), file_bytes("QZ50BOOK.ABC"));
    EXPECT_EQ(file_bytes("QZ50NOTE.DST"), file_bytes("QZ50NOTE.ABC"));
    EXPECT_EQ(trimmed(note_of("QZ50NOTE.DST", 1).text), "  WRECK ON THE LEDGE");

    // Into a book that has pages already, each note takes the next record,
    // as Edit gives it, and a cleared note makes none.
    write_book("MOR", "7980WY", {page("BASE", 29.30, 85.0)});
    EXPECT_EQ(import_rows("QZ50BOOK.MOR", "pages.csv").status, 0);
    EXPECT_EQ(control_of("QZ50BOOK.MOR").note_count, 2);
    EXPECT_EQ(page_of("QZ50BOOK.MOR", 3).note_record, 1);
    EXPECT_EQ(page_of("QZ50BOOK.MOR", 4).note_record, 0);
    EXPECT_EQ(page_of("QZ50BOOK.MOR", 5).note_record, 2);
    EXPECT_EQ(trimmed(note_of("QZ50NOTE.MOR", 1).text), "deep & \"cold\", <here>");
    EXPECT_EQ(note_of("QZ50NOTE.MOR", 2).owner_record, 5);

    // The same export with its degrees edited in a spreadsheet: the stored
    // numbers no longer match and the edited position is taken.
    std::string csv = text_of_file("pages.csv");
    const std::size_t at = csv.find("29.502833");
    ASSERT_NE(at, std::string::npos) << csv;
    csv.replace(at, 9, "29.504833");  // 0.12 nm: still agrees with its TDs
    write_raw("edited.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    write_book("ED", "7980WY", {});
    EXPECT_EQ(import_rows("QZ50BOOK.ED", "edited.csv").status, 0);
    EXPECT_NEAR(interchange::latitude_degrees(page_of("QZ50BOOK.ED", 2).latitude_dms), 29.504833,
                1e-9);
}

// TDs and a position that disagree by more than half a mile: refused with
// both positions named, unless --trust says which to keep.
TEST_F(ImportTest, TdsAndAPositionThatDisagreeAreRefusedUnlessOneIsTrusted) {
    const std::optional<Triplet> t = Triplet::make("7980WY", 0);
    const TdPair tds = t->tds_at({29.4000, 85.3000});  // 29.666667 -85.500000
    const std::string td_text =
        interchange::exact_number_text(tds.td1) + "," + interchange::exact_number_text(tds.td2);
    // 0.3 nm north of it, and 11 nm away.
    const std::string csv = "name,td1,td2,latitude,longitude\nNEAR," + td_text +
                            ",29.671667,-85.5\nFAR," + td_text + ",29.583333,-85.166667\n";
    write_raw("rows.csv", std::vector<uint8_t>(csv.begin(), csv.end()));

    write_book("IMP", "7980WY", {});
    const ToolRun r = import_rows("QZ50BOOK.IMP", "rows.csv");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 3: the TDs place the page at 29.666667 -85.500000, 18."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("from the position given, 29.583333 -85.166667; --trust tds or --trust "
                         "position says which to keep"),
              std::string::npos)
        << r.err;
    // The near row keeps both as given.
    ASSERT_EQ(control_of("QZ50BOOK.IMP").record_count, 2);
    WaypointRecord w = page_of("QZ50BOOK.IMP", 2);
    EXPECT_EQ(w.td1, tds.td1);
    EXPECT_EQ(w.td2, tds.td2);
    EXPECT_NEAR(interchange::latitude_degrees(w.latitude_dms), 29.671667, 1e-9);

    struct {
        const char* trust;
        double lat, lon;  // where the far page lands
        bool tds_as_given;
    } cases[] = {{"tds", 29 + 40 / 60.0, -85.5, true}, {"position", 29.583333, -85.166667, false}};
    for (const auto& c : cases) {
        write_book("IMP", "7980WY", {});
        const ToolRun trusted = import_rows("QZ50BOOK.IMP", "rows.csv", false, c.trust);
        EXPECT_EQ(trusted.status, 0) << c.trust << "\n" << trusted.err;
        w = page_of("QZ50BOOK.IMP", 3);
        EXPECT_LT(interchange::distance_metres(interchange::latitude_degrees(w.latitude_dms),
                                               interchange::east_longitude_degrees(w.longitude_dms),
                                               c.lat, c.lon),
                  0.05)
            << c.trust;
        const TdPair at = t->tds_at({w.latitude_dms, w.longitude_dms});
        EXPECT_NEAR(at.td1, w.td1, 1e-6) << c.trust;  // the other form computed from it
        EXPECT_NEAR(at.td2, w.td2, 1e-6) << c.trust;
        EXPECT_EQ(w.td1 == tds.td1 && w.td2 == tds.td2, c.tds_as_given) << c.trust;
    }
}

// A row giving both, whose TDs the exact search does not settle (these
// TDs, on the Gulf coast, where it does not converge), is compared with
// the program's own figure for them and kept as given.
TEST_F(ImportTest, BothKeptWhereTheExactSearchDoesNotConverge) {
    const std::string csv =
        "name,td1,td2,latitude,longitude\nHARD,14006.09,46693.54,29.5903,-85.5975\n";
    write_raw("hard.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    write_book("HRD", "7980WY", {});
    const ToolRun r = import_rows("QZ50BOOK.HRD", "hard.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    const WaypointRecord w = page_of("QZ50BOOK.HRD", 2);
    EXPECT_EQ(w.td1, 14006.09);
    EXPECT_EQ(w.td2, 46693.54);
    EXPECT_NEAR(interchange::latitude_degrees(w.latitude_dms), 29.5903, 1e-6);
}

// Calibrated positions out of convert import as they are, beside the TDs
// that were read.
TEST_F(ImportTest, ConvertOutputImportsWithItsCalibratedPositions) {
    const std::optional<Triplet> t = Triplet::make("7980WY", 0);
    std::string spots = "td1,td2,latitude,longitude\n", rows = "name,td1,td2\n";
    for (const auto& [lat, lon] : {std::pair{29.5, -85.0}, {30.0, -86.5}, {28.5, -83.5}}) {
        const TdPair at =
            t->tds_at({interchange::latitude_dms_of(lat), interchange::longitude_dms_of(lon)});
        spots += interchange::exact_number_text(at.td1 + 2.8) + "," +
                 interchange::exact_number_text(at.td2 - 3.9) + "," + std::to_string(lat) + "," +
                 std::to_string(lon) + "\n";
    }
    const TdPair read =
        t->tds_at({interchange::latitude_dms_of(29.2), interchange::longitude_dms_of(-85.6)});
    rows += "FIX," + interchange::exact_number_text(read.td1 + 2.8) + "," +
            interchange::exact_number_text(read.td2 - 3.9) + "\n";
    write_raw("spots.csv", std::vector<uint8_t>(spots.begin(), spots.end()));
    write_raw("tds.csv", std::vector<uint8_t>(rows.begin(), rows.end()));
    tool::ConvertArgs cv;
    cv.triplet = "7980WY";
    cv.calibrate = "spots.csv";
    cv.calibrate_constant = true;
    cv.quiet = true;
    cv.input = "tds.csv";
    cv.gpx = "converted.gpx";
    std::ostringstream out, err;
    ASSERT_EQ(tool::run_convert(cv, out, err), 0) << err.str();
    const std::string converted = out.str();
    write_raw("converted.csv", std::vector<uint8_t>(converted.begin(), converted.end()));
    interchange::CsvReader reader(converted);
    std::vector<std::string_view> f;
    ASSERT_TRUE(reader.next(f));
    ASSERT_TRUE(reader.next(f));
    const double lat = std::stod(std::string(f[3])), lon = std::stod(std::string(f[4]));
    EXPECT_NEAR(lat, 29.2, 1.5 / 3600);  // the calibration took the offset off
    EXPECT_NEAR(lon, -85.6, 1.5 / 3600);

    write_book("IMP", "7980WY", {});
    const ToolRun r = import_rows("QZ50BOOK.IMP", "converted.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    const WaypointRecord w = page_of("QZ50BOOK.IMP", 2);
    EXPECT_NEAR(interchange::latitude_degrees(w.latitude_dms), lat, 1e-9);
    EXPECT_NEAR(interchange::east_longitude_degrees(w.longitude_dms), lon, 1e-9);
    EXPECT_EQ(w.td1, read.td1 + 2.8);  // the TDs as they were read

    // Its GPX too: the description says the position is calibrated, so both
    // are kept; without that word the two disagree and the waypoint is
    // refused.
    write_book("GPC", "7980WY", {});
    const ToolRun from_gpx = import_gpx("QZ50BOOK.GPC", "converted.gpx");
    EXPECT_EQ(from_gpx.status, 0) << from_gpx.err;
    const WaypointRecord g = page_of("QZ50BOOK.GPC", 2);
    EXPECT_NEAR(interchange::latitude_degrees(g.latitude_dms), lat, 1e-6);
    EXPECT_NEAR(interchange::east_longitude_degrees(g.longitude_dms), lon, 1e-6);
    EXPECT_EQ(g.td1, w.td1);
    EXPECT_EQ(g.td2, w.td2);
    std::string gpx = text_of_file("converted.gpx");
    const std::string said = " (position calibrated on known spots)";
    ASSERT_NE(gpx.find(said), std::string::npos) << gpx;
    gpx.erase(gpx.find(said), said.size());
    write_raw("plain.gpx", std::vector<uint8_t>(gpx.begin(), gpx.end()));
    const ToolRun plain = import_gpx("QZ50BOOK.GPC", "plain.gpx");
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.err.find("--trust tds or --trust position"), std::string::npos) << plain.err;

    // However far a calibration moves a row, convert's output keeps it; the
    // same TDs and position in a CSV of the user's own are refused.
    const std::string far = "name,td1,td2,latitude,longitude,lat_dm,lon_dm,crossings,status\nFAR," +
                            interchange::exact_number_text(read.td1) + "," +
                            interchange::exact_number_text(read.td2) +
                            ",29.25,-85.6,N29 15.0000,W085 36.0000,2,ok\n";
    write_raw("far.csv", std::vector<uint8_t>(far.begin(), far.end()));
    const std::string own = "name,td1,td2,latitude,longitude\nFAR," +
                            interchange::exact_number_text(read.td1) + "," +
                            interchange::exact_number_text(read.td2) + ",29.25,-85.6\n";
    write_raw("own.csv", std::vector<uint8_t>(own.begin(), own.end()));
    EXPECT_EQ(import_rows("QZ50BOOK.IMP", "far.csv").status, 0);
    EXPECT_NEAR(interchange::latitude_degrees(page_of("QZ50BOOK.IMP", 3).latitude_dms), 29.25,
                1e-9);
    const ToolRun refused = import_rows("QZ50BOOK.IMP", "own.csv");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("2.99 nm from the position given, 29.250000 -85.600000"),
              std::string::npos)
        << refused.err;
}

// A notebook's TDs, converted with --gpx and the GPX imported: each page
// keeps its TDs as typed (one decimal here, as a notebook has them), its
// type (by number or name; none when the row has none), name, comments,
// flags, memory position and note, whatever separators the texts hold.
TEST_F(ImportTest, ConvertGpxImportsWithTheTdsAsTypedAndTheTypes) {
    const std::optional<Triplet> t = Triplet::make("7980WY", 0);
    const struct {
        double lat, lon;
        const char* name;
        const char* type;
        const char* symbol;
        int want_type;
        const char* comments;
        const char* flags;
        const char* memory;
        const char* note;
    } rows[] = {
        {29.5, -85.0, "LEDGE", "2", "Reef", 2, "40 FT; 7980WY TD1 1 TD2 2", "A   Z", "12",
         "GOOD; note: x; page 9"},
        {30.0, -86.5, "OLD WRECK", "wreck", "", 9, "", "", "", ""},
        {29.2, -85.6, "", "", "skull and crossbones", 7, "plain", "", "", ""},
    };
    std::string csv = "name,td1,td2,type,symbol,comments,flags,memory,note\n";
    std::vector<std::string> td1s, td2s;
    for (const auto& r : rows) {
        const TdPair at =
            t->tds_at({interchange::latitude_dms_of(r.lat), interchange::longitude_dms_of(r.lon)});
        td1s.push_back(fixed_text(at.td1, 1, Rounding::nearest_even));
        td2s.push_back(fixed_text(at.td2, 1, Rounding::nearest_even));
        csv += std::string(r.name) + "," + td1s.back() + "," + td2s.back() + "," + r.type + "," +
               r.symbol + ",\"" + r.comments + "\"," + r.flags + "," + r.memory + ",\"" + r.note +
               "\"\n";
    }
    write_raw("notebook.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    tool::ConvertArgs cv;
    cv.triplet = "7980WY";
    cv.input = "notebook.csv";
    cv.gpx = "notebook.gpx";
    std::ostringstream out, err;
    ASSERT_EQ(tool::run_convert(cv, out, err), 0) << err.str();

    write_book("NBK", "7980WY", {});
    const ToolRun r = import_gpx("QZ50BOOK.NBK", "notebook.gpx");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(control_of("QZ50BOOK.NBK").record_count, 4);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const WaypointRecord w = page_of("QZ50BOOK.NBK", static_cast<int>(i) + 2);
        EXPECT_EQ(w.td1, std::stod(td1s[i])) << i;
        EXPECT_EQ(w.td2, std::stod(td2s[i])) << i;
        EXPECT_EQ(w.structure_type, rows[i].want_type) << i;
        EXPECT_EQ(trimmed(w.name), *rows[i].name ? rows[i].name : "ROW 3");
        EXPECT_EQ(trimmed(w.comments), rows[i].comments);
        EXPECT_EQ(std::string({w.flag1, w.flag2, w.flag3, w.flag4, w.flag5}),
                  i == 0 ? "A   Z" : "     ");
        EXPECT_EQ(w.loran_memory, i == 0 ? 12 : 0);
        EXPECT_NEAR(interchange::latitude_degrees(w.latitude_dms), rows[i].lat, 2.0 / 3600);
    }
    EXPECT_EQ(trimmed(note_of("QZ50NOTE.NBK", 1).text), rows[0].note);
}

// Positions in the notation of GPS sets and charts; the type by its name.
TEST_F(ImportTest, PositionsInEveryNotationAndTypesByName) {
    write_book("DST", "7980WY", {});
    const std::string csv =
        "latitude,longitude,type\n"
        "29.5,-85,wreck\n"
        "29 30.000N,085 00.000W,2\n"
        "N29\xC2\xB0"
        "30'00\",W85\xC2\xB0"
        "00'00\",\n"
        "29.5,-85,SHOAL\n"
        "29 60N,85W,\n"
        "29.5,85.5W x,\n";
    write_raw("types.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    const ToolRun types = import_rows("QZ50BOOK.DST", "types.csv");
    EXPECT_EQ(types.status, 1);
    EXPECT_EQ(page_of("QZ50BOOK.DST", 2).structure_type, 9);
    for (int r = 3; r <= 4; ++r) EXPECT_EQ(record_bytes("QZ50BOOK.DST", r).size(), kBookRecordSize);
    EXPECT_EQ(page_of("QZ50BOOK.DST", 3).latitude_dms, page_of("QZ50BOOK.DST", 2).latitude_dms);
    EXPECT_EQ(page_of("QZ50BOOK.DST", 4).longitude_dms, page_of("QZ50BOOK.DST", 2).longitude_dms);
    EXPECT_NE(types.err.find("line 5: the type"), std::string::npos) << types.err;
    EXPECT_NE(types.err.find("line 6: latitude \"29 60N\": minutes of 60 or more"),
              std::string::npos)
        << types.err;
    EXPECT_NE(types.err.find("line 7: \"85.5W x\": \"x\" is no part"), std::string::npos)
        << types.err;
    EXPECT_NE(types.err.find("3 pages added, 3 rows left out"), std::string::npos) << types.err;
}

TEST_F(ImportTest, AFullBookTakesNoMorePages) {
    // 32,765 pages: room for one more.
    write_book("IMP", "7980WY", std::vector<WaypointRecord>(32765, page("P", 29.30, 85.0)));
    const std::string csv = "latitude,longitude\n29.5,-85\n29.6,-85\n29.7,-85\n";
    write_raw("rows.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    const ToolRun r = import_rows("QZ50BOOK.IMP", "rows.csv");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the book is full (32766 pages): 2 more rows"), std::string::npos)
        << r.err;
    EXPECT_EQ(control_of("QZ50BOOK.IMP").record_count, 32767);
    EXPECT_EQ(file_size("QZ50BOOK.IMP"), 32767 * kBookRecordSize);
}

// A kill at each crash point of an import (every write of the notes and
// the book, platform/'s steps), for N along the whole run: the book and its
// notes read (record 1, the pages within the count, the notes within the
// note count) exactly as before or exactly with every row, never half of
// them; the import run again then gives the very files an import never
// killed gives, every page once.
TEST_F(ImportTest, AKillAtAnyStepLeavesTheBookAsBeforeOrWithEveryRow) {
    WaypointRecord noted = page("BASE", 29.30, 85.0);
    noted.note_record = 1;
    const auto fresh_book = [&] {
        write_book("IMP", "7980WY", {noted, page("OTHER", 29.40, 85.1)}, -1, 1);
        NoteRecord n = blank_note();
        n.owner_record = 2;
        set_text(n.text, "THE FIRST NOTE");
        const auto bytes = encode(n);
        write_raw("QZ50NOTE.IMP", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    };
    const std::string csv =
        "name,latitude,longitude,note\n"
        "ONE,29.5,-85,A NOTE\nTWO,29.6,-85,\nBAD,95,-85,\nTHREE,29.7,-85,ANOTHER NOTE\n"
        "FOUR,29.8,-85,\n";
    write_raw("rows.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    // What the program reads of the book and its notes.
    const auto as_read = [&] {
        const BookControlRecord c = control_of("QZ50BOOK.IMP");
        std::vector<uint8_t> seen = file_bytes("QZ50BOOK.IMP");
        seen.resize(static_cast<std::size_t>(c.record_count) * kBookRecordSize);
        std::vector<uint8_t> notes = file_bytes("QZ50NOTE.IMP");
        notes.resize(static_cast<std::size_t>(c.note_count) * kNoteRecordSize);
        seen.insert(seen.end(), notes.begin(), notes.end());
        return seen;
    };
    const auto names = [] {
        std::vector<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(".")) n.push_back(e.path());
        std::sort(n.begin(), n.end());
        return n;
    };

    // The whole run once, to learn its steps and what it leaves.
    fresh_book();
    const std::vector<uint8_t> before = as_read();
    const std::vector<std::string> files = names();
    set_crash_after_steps(0);
    const ToolRun whole = import_rows("QZ50BOOK.IMP", "rows.csv");
    ASSERT_EQ(whole.status, 1) << whole.err;  // BAD left out
    const long steps = file_steps_taken();
    const std::vector<uint8_t> after = as_read(), book_after = file_bytes("QZ50BOOK.IMP"),
                               notes_after = file_bytes("QZ50NOTE.IMP");
    ASSERT_EQ(control_of("QZ50BOOK.IMP").record_count, 7);
    ASSERT_EQ(control_of("QZ50BOOK.IMP").note_count, 3);
    ASSERT_GE(steps, 3);  // the notes, the pages, the counts

    for (long step = 1; step <= steps; ++step) {
        fresh_book();
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            set_crash_after_steps(step);
            import_rows("QZ50BOOK.IMP", "rows.csv");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "step " << step << " of " << steps << " was not reached";
        EXPECT_TRUE(as_read() == (step == steps ? after : before))
            << "killed after step " << step << " of " << steps;
        EXPECT_EQ(names(), files) << "step " << step;
        if (step == steps) continue;
        set_crash_after_steps(0);
        EXPECT_EQ(import_rows("QZ50BOOK.IMP", "rows.csv").status, 1) << "step " << step;
        EXPECT_EQ(file_bytes("QZ50BOOK.IMP"), book_after) << "run again after step " << step;
        EXPECT_EQ(file_bytes("QZ50NOTE.IMP"), notes_after) << "run again after step " << step;
    }
}

// An import that fails (here its standard output, on a full disk) leaves
// the book and its notes byte for byte as they were: the notes it had
// written past the note count give their room back, so that a full disk is
// no fuller for it.
TEST_F(ImportTest, AFailedImportGivesBackTheRoomItsRecordsTook) {
    WaypointRecord noted = page("BASE", 29.30, 85.0);
    noted.note_record = 1;
    write_book("IMP", "7980WY", {noted}, -1, 1);
    NoteRecord n = blank_note();
    n.owner_record = 2;
    set_text(n.text, "THE FIRST NOTE");
    const auto bytes = encode(n);
    write_raw("QZ50NOTE.IMP", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    std::string csv = "name,latitude,longitude,note\n";
    for (int i = 0; i < 40; ++i)
        csv += "ROW " + std::to_string(i) + ",29.5,-85,NOTE " + std::to_string(i) + "\n";
    write_raw("rows.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    const std::vector<uint8_t> book = file_bytes("QZ50BOOK.IMP"),
                               notes = file_bytes("QZ50NOTE.IMP");
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    tool::StandardOutput out(full);
    std::ostringstream err;
    tool::ImportArgs args;
    args.book = "QZ50BOOK.IMP";
    args.input = "rows.csv";
    EXPECT_EQ(tool::run_import(args, out, err), 2) << err.str();
    ::close(full);
    EXPECT_NE(err.str().find("nothing imported"), std::string::npos) << err.str();
    EXPECT_EQ(file_bytes("QZ50BOOK.IMP"), book);
    EXPECT_EQ(file_bytes("QZ50NOTE.IMP"), notes);
}

// A book reached through a symbolic link has its notes beside its own file,
// where the link leads: import writes them there, and export and the
// program read them from there.
TEST_F(ImportTest, TheNotesOfABookReachedThroughALinkLieBesideTheBook) {
    write_book("ABC", "7980WY", {page("BASE", 29.30, 85.0)});  // the settings' book
    std::filesystem::create_directory("store");
    std::filesystem::rename("QZ50BOOK.ABC", "store/QZ50BOOK.ABC");
    std::filesystem::create_symlink("store/QZ50BOOK.ABC", "QZ50BOOK.ABC");
    const std::string csv = "name,latitude,longitude,note\nNOTED,29.5,-85,BESIDE THE BOOK\n";
    write_raw("rows.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    const ToolRun r = import_rows("QZ50BOOK.ABC", "rows.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists("QZ50NOTE.ABC"));
    EXPECT_EQ(trimmed(note_of("store/QZ50NOTE.ABC", 1).text), "BESIDE THE BOOK");

    std::ostringstream out, err;
    ASSERT_EQ(tool::run_export({"QZ50BOOK.ABC", "", "-"}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("BESIDE THE BOOK"), std::string::npos) << out.str() << err.str();

    std::string why;
    ASSERT_TRUE(open_book(sh, BookAccess::read, why)) << why;
    ASSERT_TRUE(open_notes(sh, why)) << why;
    ASSERT_TRUE(read_note(sh, 1));
    EXPECT_EQ(trimmed(sh.note.text), "BESIDE THE BOOK");
    sh.close_book_files();
    EXPECT_FALSE(std::filesystem::exists("QZ50NOTE.ABC"));
}

// A quote never closed would swallow every row after it: the whole input
// is refused, naming the line where the quote opened, and the book is not
// touched. A line too long or a zero byte refuse it the same way.
TEST_F(ImportTest, AnInputThatCannotBeReadWholeImportsNothing) {
    write_book("IMP", "7980WY", {page("BASE", 29.30, 85.0)});
    std::string rows;
    for (int i = 0; i < 50; ++i) rows += "ROW " + std::to_string(i) + ",29.5,-85\n";
    struct Case {
        std::string csv;
        const char* err_has;
    } cases[] = {
        {"name,latitude,longitude\nA,29.5,-85\n\"OPEN,29.5,-85\n" + rows,
         "the quoted field opened on line 3 is not closed"},
        {"name,latitude,longitude\n" + rows + std::string((1 << 20) + 1, 'x') + "\n",
         "line 52 is longer than 1 MB"},
        {"name,latitude,longitude\n" + std::string("A\0B", 3) + ",29.5,-85\n" + rows,
         "line 2 holds a zero byte"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> before = file_bytes("QZ50BOOK.IMP");
        write_raw("rows.csv", std::vector<uint8_t>(c.csv.begin(), c.csv.end()));
        for (bool dry_run : {false, true}) {
            const ToolRun r = import_rows("QZ50BOOK.IMP", "rows.csv", dry_run);
            EXPECT_EQ(r.status, 2) << c.err_has;
            EXPECT_EQ(r.out, "") << c.err_has;
            EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("nothing imported"), std::string::npos) << r.err;
            EXPECT_EQ(file_bytes("QZ50BOOK.IMP"), before) << c.err_has;
        }
    }
    // Quoted fields that span lines are rows as any other.
    const std::string csv = "name,comments,latitude,longitude\n\"TWO\",\"LINE\nBREAK\",29.5,-85\n";
    write_raw("rows.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    const ToolRun r = import_rows("QZ50BOOK.IMP", "rows.csv");
    EXPECT_EQ(r.status, 1) << r.err;  // a line end is no character of a book
    EXPECT_NE(r.err.find("line 2: the comments"), std::string::npos) << r.err;
}

// A spreadsheet's text that is not UTF-8 is read as Windows-1252, said once.
TEST_F(ImportTest, TextThatIsNotUtf8IsReadAsWindows1252) {
    write_book("IMP", "7980WY", {});
    const std::string csv = "name,comments,latitude,longitude\nCAF\xc9,\xb0 LEDGE,29.5,-85\n";
    write_raw("rows.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    const ToolRun r = import_rows("QZ50BOOK.IMP", "rows.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string notice = "is not UTF-8: its texts are read as Windows-1252";
    const std::size_t at = r.err.find(notice);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(notice, at + 1), std::string::npos) << r.err;
    const WaypointRecord w = page_of("QZ50BOOK.IMP", 2);
    EXPECT_EQ(trimmed(w.name), "CAF\x90");         // É in the PC character set
    EXPECT_EQ(trimmed(w.comments), "\xf8 LEDGE");  // and the degree sign
}

// Rows that name another triplet than the book's (an export of a 7980WY
// book into a 7980XY one): their position, or the position their own TDs
// give on their own triplet, and the book's TDs computed for it.
TEST_F(ImportTest, RowsOfAnotherTripletTakeTheirPositionAndTheBooksTds) {
    const std::optional<Triplet> wy = Triplet::make("7980WY", 0), xy = Triplet::make("7980XY", 0);
    ASSERT_TRUE(wy && xy);
    const TdPair at_wreck = wy->tds_at({29.4000, 85.3000});
    write_book("SRC", "7980WY",
               {page("WRECK", 29.4000, 85.3000, at_wreck.td1, at_wreck.td2),
                page("LEDGE", 29.3000, 85.0000, wy->tds_at({29.3, 85.0}).td1,
                     wy->tds_at({29.3, 85.0}).td2)});
    write_book("DST", "7980XY", {page("BASE", 29.3500, 85.1000)});
    std::ostringstream out, err;
    ASSERT_EQ(tool::run_export({"QZ50BOOK.SRC", "", "pages.csv"}, out, err), 0) << err.str();
    // A row with TDs alone, of its own triplet.
    const std::string tds_only = "name,triplet,td1,td2\nBY WY TDS,7980wy," +
                                 interchange::exact_number_text(at_wreck.td1) + "," +
                                 interchange::exact_number_text(at_wreck.td2) + "\n";
    write_raw("tds.csv", std::vector<uint8_t>(tds_only.begin(), tds_only.end()));

    ASSERT_EQ(import_rows("QZ50BOOK.DST", "pages.csv").status, 0);
    const ToolRun r = import_rows("QZ50BOOK.DST", "tds.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(control_of("QZ50BOOK.DST").record_count, 5);
    const struct {
        const char* name;
        double lat, lon;
    } want[] = {
        {"WRECK", 29.4000, 85.3000}, {"LEDGE", 29.3000, 85.0000}, {"BY WY TDS", 29.4000, 85.3000}};
    for (int i = 0; i < 3; ++i) {
        const WaypointRecord w = page_of("QZ50BOOK.DST", i + 3);
        EXPECT_EQ(trimmed(w.name), want[i].name);
        EXPECT_EQ(trimmed(w.triplet_code), "7980XY") << want[i].name;
        EXPECT_NEAR(interchange::latitude_degrees(w.latitude_dms),
                    interchange::latitude_degrees(want[i].lat), 1.5 / 3600)
            << want[i].name;
        EXPECT_NEAR(interchange::latitude_degrees(w.longitude_dms),
                    interchange::latitude_degrees(want[i].lon), 1.5 / 3600)
            << want[i].name;
        const TdPair book = xy->tds_at({w.latitude_dms, w.longitude_dms});
        EXPECT_NEAR(w.td1, book.td1, 1e-6) << want[i].name;
        EXPECT_NEAR(w.td2, book.td2, 1e-6) << want[i].name;
    }
    const std::string unknown = "triplet,td1,td2\n7980QQ,14000,46000\n";
    write_raw("bad.csv", std::vector<uint8_t>(unknown.begin(), unknown.end()));
    const ToolRun bad = import_rows("QZ50BOOK.DST", "bad.csv");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("line 2: the row's triplet 7980QQ is not in the chain table"),
              std::string::npos)
        << bad.err;
}

// Texts a spreadsheet would run as formulas are exported with a leading
// apostrophe; import takes exactly that apostrophe off again.
TEST_F(ImportTest, FormulaLikeTextsRoundTripThroughAGuardedCsv) {
    const struct {
        const char* text;
        const char* cell;
    } cases[] = {
        {"=SUM(A1)", "'=SUM(A1)"}, {"+1 BUOY", "'+1 BUOY"}, {"-X-", "'-X-"}, {"@CMD", "'@CMD"},
        {"'=QUOTED", "''=QUOTED"}, {"'PLAIN", "'PLAIN"},    {"A=B", "A=B"},
    };
    std::vector<WaypointRecord> pages;
    for (const auto& c : cases) {
        WaypointRecord w = page(c.text, 29.3000, 85.0000);
        set_text(w.comments, c.text);
        pages.push_back(w);
    }
    write_book("SRC", "7980WY", pages);
    write_book("DST", "7980WY", {});
    std::ostringstream out, err;
    ASSERT_EQ(tool::run_export({"QZ50BOOK.SRC", "", "-"}, out, err), 0) << err.str();
    const std::string exported = out.str();  // the reader keeps a view of it
    interchange::CsvReader reader(exported);
    std::vector<std::string_view> f;
    ASSERT_TRUE(reader.next(f));
    for (const auto& c : cases) {
        ASSERT_TRUE(reader.next(f));
        EXPECT_EQ(f[1], c.cell) << c.text;   // name
        EXPECT_EQ(f[12], c.cell) << c.text;  // comments
        EXPECT_EQ(f[2].substr(0, 1), "2") << "numbers are never guarded";
        EXPECT_EQ(f[3].substr(0, 1), "-") << "numbers are never guarded";
    }
    const std::string csv = out.str();
    write_raw("pages.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    const ToolRun r = import_rows("QZ50BOOK.DST", "pages.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const WaypointRecord w = page_of("QZ50BOOK.DST", static_cast<int>(i) + 2);
        EXPECT_EQ(trimmed(w.name), cases[i].text);
        EXPECT_EQ(trimmed(w.comments), cases[i].text);
    }
}

// A dry run writes nothing, so a book that cannot be written serves it.
TEST_F(ImportTest, ADryRunWorksOnAReadOnlyBook) {
    write_book("IMP", "7980WY", {page("BASE", 29.30, 85.0)});
    const std::string csv = "name,latitude,longitude\nNEW,29.5,-85\n";
    write_raw("rows.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    std::filesystem::permissions("QZ50BOOK.IMP", std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
    const std::vector<uint8_t> before = file_bytes("QZ50BOOK.IMP");
    EXPECT_TRUE(as_plain_user([] {
        const ToolRun dry = import_rows("QZ50BOOK.IMP", "rows.csv", true);
        const ToolRun wet = import_rows("QZ50BOOK.IMP", "rows.csv");
        return dry.status == 0 && dry.out.find("would add page 2: NEW") != std::string::npos &&
               wet.status == 2 && wet.err.find("is read-only") != std::string::npos;
    }));
    EXPECT_EQ(file_bytes("QZ50BOOK.IMP"), before);
}

TEST_F(ImportTest, RefusedBooksAndUnreadableFilesWriteNothing) {
    const std::string csv = "latitude,longitude\n29.5,-85\n";
    write_raw("rows.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    write_raw("nohead.csv", {'a', ',', 'b', '\n', '1', ',', '2', '\n'});
    write_book("IMP", "7980WY", {page("ONE", 29.30, 85.0)});
    write_book("CUT", "7980WY", {page("ONE", 29.30, 85.0)}, 5);  // count past the file
    write_book("ZER", "7980WY", {page("ONE", 29.30, 85.0)}, 0);  // count below 1
    write_book("UNK", "7980QQ", {page("ONE", 29.30, 85.0)});     // no such triplet
    std::vector<uint8_t> not_book = file_bytes("QZ50BOOK.IMP");
    std::fill_n(not_book.begin(), 8, 'X');
    write_raw("QZ50BOOK.NOT", not_book);
    struct Case {
        const char *book, *csv, *err_has;
    } cases[] = {
        {"QZ50BOOK.IMP", "missing.csv", "cannot open"},
        {"QZ50BOOK.IMP", "nohead.csv", "neither td1 and td2 nor latitude and longitude"},
        {"QZ50BOOK.CUT", "rows.csv", "is damaged"},
        {"QZ50BOOK.ZER", "rows.csv", "is damaged"},
        {"QZ50BOOK.UNK", "rows.csv", "is damaged: its triplet 7980QQ"},
        {"QZ50BOOK.NOT", "rows.csv", "is not a book"},
        {"QZ50BOOK.XYZ", "rows.csv", "cannot be found"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> before = file_bytes(c.book);
        const ToolRun r = import_rows(c.book, c.csv);
        EXPECT_EQ(r.status, 2) << c.book << " " << c.csv;
        EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
        EXPECT_EQ(file_bytes(c.book), before) << c.book;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists("QZ50BOOK.XYZ"));

    // Held by another program: refused at once.
    const std::vector<uint8_t> before = file_bytes("QZ50BOOK.IMP");
    const int fd = ::open("QZ50BOOK.IMP", O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    const ToolRun held = import_rows("QZ50BOOK.IMP", "rows.csv");
    ::close(fd);
    EXPECT_EQ(held.status, 2);
    EXPECT_NE(held.err.find("in use"), std::string::npos) << held.err;
    EXPECT_EQ(file_bytes("QZ50BOOK.IMP"), before);

    // A read-only book, as a user without the right to write it.
    std::filesystem::permissions("QZ50BOOK.IMP", std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
    EXPECT_TRUE(as_plain_user([&] {
        const ToolRun r = import_rows("QZ50BOOK.IMP", "rows.csv");
        return r.status == 2 && r.err.find("is read-only") != std::string::npos;
    }));
    EXPECT_EQ(file_bytes("QZ50BOOK.IMP"), before);
}

// A GPX as a GPS unit's software writes it, made by gpsbabel from a CSV:
// each waypoint a page at its position with the book's TDs for it, the name
// and comment cut to what a page keeps (and the cut told), the type from
// the symbol (gpsbabel writes the name as the comment of a waypoint
// without one: no comment then); the waypoints outside the chain's
// coverage, or with no position, told and left out; a dry run writes
// nothing.
TEST_F(ImportTest, AGpxFromGpsbabelImports) {
    const std::string csv =
        "name,lat,lon,comment,symbol\n"
        "A NAME LONGER THAN TWENTY,29.5,-85.2,a comment longer than thirty characters,Shipwreck\n"
        "MID ATLANTIC,45.0,-40.0,x,Reef\n"
        "LEDGE,29.7,-85.1,,Dropoff\n"
        "FLAGGED,29.6,-85.3,,Flag Blue\n";
    write_raw("marks.csv", std::vector<uint8_t>(csv.begin(), csv.end()));
    const CommandOutput made =
        run_command("gpsbabel -i unicsv -f marks.csv -o gpx -F marks.gpx 2>&1");
    ASSERT_EQ(made.status, 0) << made.out;
    // A waypoint without lon, by hand.
    std::ifstream in("marks.gpx");
    std::string gpx((std::istreambuf_iterator<char>(in)), {});
    gpx.insert(gpx.rfind("</gpx>"), "<wpt lat=\"29.5\"><name>NO LON</name></wpt>\n");
    write_raw("marks.gpx", std::vector<uint8_t>(gpx.begin(), gpx.end()));

    write_book("GPX", "7980WY", {});
    const std::vector<uint8_t> empty = file_bytes("QZ50BOOK.GPX");
    const ToolRun dry = import_gpx("QZ50BOOK.GPX", "marks.gpx", true);
    EXPECT_EQ(dry.status, 1) << dry.err;
    EXPECT_EQ(file_bytes("QZ50BOOK.GPX"), empty);
    EXPECT_NE(dry.out.find("would add page 2: LEDGE"), std::string::npos) << dry.out;

    const ToolRun r = import_gpx("QZ50BOOK.GPX", "marks.gpx");
    EXPECT_EQ(r.status, 1) << r.err;
    for (const char* piece :
         {"waypoint 1 (line ", "the name is cut to 20 characters: \"A NAME LONGER THAN T\"",
          "the comment is cut to 30 characters: \"a comment longer than thirty c\"",
          "waypoint 2 (line ", "outside the chain's coverage", "waypoint 5 (line ",
          "no lat and lon", "3 pages added, 2 waypoints left out"})
        EXPECT_NE(r.err.find(piece), std::string::npos) << piece << "\n" << r.err;
    ASSERT_EQ(control_of("QZ50BOOK.GPX").record_count, 4);
    const Triplet t = *Triplet::make("7980WY", 0);
    const struct {
        const char* name;
        const char* comments;
        double lat, lon;
        int type;
    } want[] = {{"A NAME LONGER THAN T", "a comment longer than thirty c", 29.5, -85.2, 9},
                {"LEDGE", "", 29.7, -85.1, 2},
                {"FLAGGED", "", 29.6, -85.3, 0}};
    for (int i = 0; i < 3; ++i) {
        const WaypointRecord w = page_of("QZ50BOOK.GPX", i + 2);
        EXPECT_EQ(trimmed(w.name), want[i].name);
        EXPECT_EQ(trimmed(w.comments), want[i].comments);
        EXPECT_EQ(w.structure_type, want[i].type) << want[i].name;
        EXPECT_NEAR(interchange::latitude_degrees(w.latitude_dms), want[i].lat, 1e-6);
        EXPECT_NEAR(interchange::east_longitude_degrees(w.longitude_dms), want[i].lon, 1e-6);
        const TdPair tds = t.tds_at({w.latitude_dms, w.longitude_dms});
        EXPECT_NEAR(w.td1, tds.td1, 1e-6) << want[i].name;
        EXPECT_NEAR(w.td2, tds.td2, 1e-6) << want[i].name;
    }
    EXPECT_NE(r.err.find("\"Flag Blue\" is no structure type's"), std::string::npos) << r.err;

    // A symbol table of one's own: Flag Blue is a landmark now.
    write_raw("mine.csv", {'6', ',', 'F', 'l', 'a', 'g', ' ', 'B', 'l', 'u', 'e', '\n'});
    write_book("OWN", "7980WY", {});
    ASSERT_EQ(import_gpx("QZ50BOOK.OWN", "marks.gpx", false, "mine.csv").status, 1);
    EXPECT_EQ(page_of("QZ50BOOK.OWN", 4).structure_type, 6);

    // Not XML, not GPX: nothing imported.
    const std::string broken = "<?xml version=\"1.0\"?>\n<gpx><wpt lat=\"29\" lon=\"-85\">\n";
    write_raw("broken.gpx", std::vector<uint8_t>(broken.begin(), broken.end()));
    const std::string kml = "<kml><Placemark/></kml>\n";
    write_raw("other.xml", std::vector<uint8_t>(kml.begin(), kml.end()));
    const struct {
        const char* file;
        const char* err_has;
    } bad[] = {{"broken.gpx", "not XML"}, {"other.xml", "not a GPX file"}};
    for (const auto& b : bad) {
        const ToolRun refused = import_gpx("QZ50BOOK.OWN", b.file);
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find(b.err_has), std::string::npos) << refused.err;
    }
    EXPECT_EQ(control_of("QZ50BOOK.OWN").record_count, 4);
}

// A GPX in Windows-1252 or Latin-1 imports as such (said once when no
// declaration says so); a waypoint holding a reference to a character XML
// has not, or a character a book has not, is told by name and left out,
// the others added; from a file and from a pipe.
TEST_F(ImportTest, GpxTextsInTheirEncodingAndRefusedCharactersNamed) {
    struct Case {
        std::string head;
        std::string names[3];  // the bytes of each waypoint's <name>
        const char* first;     // page 2's name in the PC character set
        bool notice;           // "is not UTF-8" said
        const char* told;      // what the refusal of waypoint 2 says
    };
    const Case cases[] = {
        {"",
         {"CAF\xC9", "\x80 5", "B"},
         "CAF\x90",
         true,
         "waypoint 2 (line 3): the name holds U+20AC \"\u20AC\", a character a book cannot keep"},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n",
         {"\xB0 LEDGE", "A\x9F", "B"},
         "\xF8 LEDGE",
         false,
         "U+0178"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n",
         {"CAF\xC9", "\x80", "B"},
         "CAF\x90",
         false,
         "the name holds U+0080, a character"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
         {"CAF\u00C9", "NUL&#0;HIDDEN", "B"},
         "CAF\x90",
         false,
         "its <name> holds &#0;, a reference to U+0000, which XML does not allow"},
        {"", {"ONE", "TAB&#9;HERE", "B"}, "ONE", false, "the name holds TAB, a character"},
    };
    for (const Case& c : cases) {
        std::string gpx = c.head + "<gpx version=\"1.1\">\n";
        for (const std::string& n : c.names)
            gpx += "<wpt lat=\"29.5\" lon=\"-85\"><name>" + n + "</name></wpt>\n";
        gpx += "</gpx>\n";
        write_raw("marks.gpx", std::vector<uint8_t>(gpx.begin(), gpx.end()));
        for (const bool piped : {false, true}) {
            write_book("GPX", "7980WY", {});
            ToolRun r;
            if (piped) {
                std::istringstream in(gpx);
                tool::ImportArgs args;
                args.book = "QZ50BOOK.GPX";
                args.input = "-";
                args.in = &in;
                r = run_tool(
                    [&](std::ostream& o, std::ostream& e) { return tool::run_import(args, o, e); });
            } else {
                r = import_gpx("QZ50BOOK.GPX", "marks.gpx");
            }
            const std::string shown = c.names[1] + (piped ? " piped" : "");
            EXPECT_EQ(r.status, 1) << shown << r.err;
            EXPECT_NE(r.err.find(c.told), std::string::npos) << shown << "\n" << r.err;
            const std::string notice = "is not UTF-8: its texts are read as Windows-1252";
            const std::size_t at = r.err.find(notice);
            EXPECT_EQ(at != std::string::npos, c.notice) << shown << "\n" << r.err;
            if (at != std::string::npos) {
                EXPECT_EQ(r.err.find(notice, at + 1), std::string::npos) << r.err;
            }
            ASSERT_EQ(control_of("QZ50BOOK.GPX").record_count, 3) << shown;
            EXPECT_EQ(trimmed(page_of("QZ50BOOK.GPX", 2).name), c.first) << shown;
            EXPECT_EQ(trimmed(page_of("QZ50BOOK.GPX", 3).name), "B") << shown;
        }
    }
}

// A book's own GPX export imports again into a book of its triplet: every
// page with its name, comments, type, flags, memory position, note and
// position, its TDs those the description shows (two decimals, cut, as the
// program shows them); from a file and from a
// pipe.
TEST_F(ImportTest, ABooksOwnGpxExportImportsAgain) {
    std::vector<WaypointRecord> pages;
    const double spots[][2] = {{29.3000, 85.0000}, {29.4512, 84.3030}, {30.0506, 86.2959}};
    for (int i = 0; i < 3; ++i) {
        WaypointRecord w = page("SPOT " + std::to_string(i + 1), spots[i][0], spots[i][1]);
        const TdPair tds = Triplet::make("7980WY", 0)->tds_at({w.latitude_dms, w.longitude_dms});
        w.td1 = tds.td1;
        w.td2 = tds.td2;
        w.structure_type = static_cast<int16_t>(3 * i + 2);
        set_text(w.comments, "COMMENT " + std::to_string(i));
        w.loran_memory = static_cast<int16_t>(10 + i);
        w.flag1 = 'A';
        w.flag4 = 'Z';
        pages.push_back(w);
    }
    // The second page has a note holding what a description separates by.
    const std::string note_text = "GOOD BOTTOM; 40 FT, \"SNAPPER\" <HOLE>";
    pages[1].note_record = 1;
    write_book("SRC", "7980WY", pages, -1, 1);
    NoteRecord note = blank_note();
    note.owner_record = 3;
    set_text(note.text, note_text);
    const auto note_bytes = encode(note);
    write_raw("QZ50NOTE.SRC", std::vector<uint8_t>(note_bytes.begin(), note_bytes.end()));
    std::ostringstream out, err;
    ASSERT_EQ(tool::run_export({"QZ50BOOK.SRC", "pages.gpx", ""}, out, err), 0) << err.str();

    for (const bool piped : {false, true}) {
        write_book("DST", "7980WY", {});
        std::filesystem::remove("QZ50NOTE.DST");
        ToolRun r;
        if (piped) {
            std::ifstream f("pages.gpx");
            std::stringstream in;
            in << f.rdbuf();
            tool::ImportArgs args;
            args.book = "QZ50BOOK.DST";
            args.input = "-";
            args.in = &in;
            r = run_tool(
                [&](std::ostream& o, std::ostream& e) { return tool::run_import(args, o, e); });
        } else {
            r = import_gpx("QZ50BOOK.DST", "pages.gpx");
        }
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(control_of("QZ50BOOK.DST").record_count, 4);
        for (int i = 0; i < 3; ++i) {
            const WaypointRecord a = pages[static_cast<std::size_t>(i)];
            const WaypointRecord b = page_of("QZ50BOOK.DST", i + 2);
            EXPECT_EQ(trimmed(b.name), trimmed(a.name));
            EXPECT_EQ(trimmed(b.comments), trimmed(a.comments));
            EXPECT_EQ(b.structure_type, a.structure_type);
            EXPECT_EQ(b.loran_memory, a.loran_memory);
            EXPECT_EQ(std::string({b.flag1, b.flag2, b.flag3, b.flag4, b.flag5}), "A  Z ");
            EXPECT_NEAR(interchange::latitude_degrees(b.latitude_dms),
                        interchange::latitude_degrees(a.latitude_dms), 1e-6);
            EXPECT_NEAR(interchange::east_longitude_degrees(b.longitude_dms),
                        interchange::east_longitude_degrees(a.longitude_dms), 1e-6);
            EXPECT_EQ(b.td1, std::stod(fixed_text(a.td1, 2, Rounding::cut)));
            EXPECT_EQ(b.td2, std::stod(fixed_text(a.td2, 2, Rounding::cut)));
            EXPECT_EQ(b.note_record, i == 1 ? 1 : 0) << i;
        }
        EXPECT_EQ(trimmed(note_of("QZ50NOTE.DST", 1).text), note_text);
        EXPECT_EQ(control_of("QZ50BOOK.DST").note_count, 1);
    }
}

}  // namespace
}  // namespace wq::test
