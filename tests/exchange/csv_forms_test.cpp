// CSV files as GPS programs and spreadsheets write them: other header
// names, semicolons or tabs between the fields, decimal commas, columns
// named or numbered on the command line, no header at all. Each form
// gives import the very pages, and convert the very positions, that the
// tool's own form of the same rows gives; a file that names nothing
// usable is refused with what it names.
#include <sstream>

#include "formats/coords.h"
#include "tests/tools/fixture.h"
#include "tests/tools/tool_run.h"
#include "tests/waypoints/fixture.h"
#include "tools/wqbook/interchange_commands.h"

namespace wq::test {
namespace {

// Book and file are given by their full names here, as on the command line, while write_book in
// these tests takes only the ending: write_book("OWN", ...) makes the QZ50BOOK.OWN that is passed
// in. The result carries the exit status and both output streams, so a test can check what was
// said as well as what was written.
ToolRun import_file(const std::string& book, const std::string& file, const std::string& columns,
                    bool no_header = false, bool dry_run = false) {
    tool::ImportArgs args;
    args.book = book;
    args.input = file;
    args.columns = columns;
    args.no_header = no_header;
    args.dry_run = dry_run;
    return run_tool(
        [&](std::ostream& out, std::ostream& err) { return tool::run_import(args, out, err); });
}

class CsvFormsImport : public BookUiTest {
  protected:
    // The text goes to the file byte for byte, so a byte order mark, CR LF line ends and
    // Windows-1252 bytes reach the import just as the test spells them.
    void write_text(const std::string& file, const std::string& text) {
        write_raw(file, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

// The rows of the tool's own form, then the same rows as others write them.
TEST_F(CsvFormsImport, EveryFormGivesThePagesOfTheToolsOwn) {
    write_book("OWN", "7980WY", {});
    write_text("own.csv",
               "name,latitude,longitude,comments,type\n"
               "LEDGE,29.7512,-84.9021,\"40 FT, EDGE\",2\n"
               "WRECK 9,29.5,-85.2,DEEP,9\n");
    const ToolRun own = import_file("QZ50BOOK.OWN", "own.csv", "");
    ASSERT_EQ(own.status, 0) << own.err;
    // Three records are the control record and the two pages. Without this check an import that
    // added nothing would let every form below match an equally empty book.
    ASSERT_EQ(control_of("QZ50BOOK.OWN").record_count, 3);

    // Every form must come to the same two pages. The minutes work out so: 45,072 / 60 = 0.7512
    // gives 29.7512, 54,126 / 60 = 0.9021 gives 84.9021 west, and 29 30N with 85 12W is 29.5 and
    // -85.2. Type 2 is also Dropoff or DROPOFF/LEDGE, type 9 also Shipwreck or WRECK. The tab form
    // mixes decimal commas and points between its rows, and lon=laenge must find the column Laenge
    // whatever the case.
    const struct {
        const char* what;
        std::string csv;
        const char* columns;
        bool no_header;
    } forms[] = {
        {"short names",
         "name,lat,lon,comment,type\nLEDGE,29.7512,-84.9021,\"40 FT, EDGE\",2\n"
         "WRECK 9,29.5,-85.2,DEEP,9\n",
         "", false},
        {"semicolons and decimal commas",
         "Name;Latitude;Longitude;Description;Type\r\n"
         "LEDGE;29,7512;-84,9021;40 FT, EDGE;2\r\nWRECK 9;29,5;-85,2;DEEP;9\r\n",
         "", false},
        {"tabs, the type by the unit's symbol",
         "\xEF\xBB\xBFIdent\tLat\tLng\tCmt\tSym\nLEDGE\t29,7512\t-84,9021\t40 FT, EDGE\tDropoff\n"
         "WRECK 9\t29.5\t-85.2\tDEEP\tShipwreck\n",
         "", false},
        {"x and y, minutes with a decimal comma",
         "waypoint;y;x;desc;type\nLEDGE;N29 45,072;W084 54,126;40 FT, EDGE;DROPOFF/LEDGE\n"
         "WRECK 9;29 30N;85 12W;DEEP;WRECK\n",
         "", false},
        {"names of one's own",
         "Spot,Breite,Laenge,Bemerkung,Art\nLEDGE,29.7512,-84.9021,\"40 FT, EDGE\",2\n"
         "WRECK 9,29.5,-85.2,DEEP,9\n",
         "name=Spot,lat=Breite,lon=laenge,comments=Bemerkung,type=Art", false},
        {"no header", "LEDGE;29,7512;-84,9021;40 FT, EDGE;2\nWRECK 9;29,5;-85,2;DEEP;9\n",
         "1=name,2=lat,3=lon,4=comments,5=type", true},
        {"a sheet's empty rows saved as separators",
         "Name;Latitude;Longitude;Description;Type\r\n;;;;\r\n"
         "LEDGE;29,7512;-84,9021;40 FT, EDGE;2\r\n ; ;\t; ;\r\nWRECK "
         "9;29,5;-85,2;DEEP;9\r\n;;;;\r\n"
         ";;;;\r\n",
         "", false},
    };
    for (const auto& f : forms) {
        // A new empty book for each form, with the triplet of OWN: pages left from the form before
        // would make the byte comparison fail.
        write_book("NEW", "7980WY", {});
        write_text("form.csv", f.csv);
        const ToolRun r = import_file("QZ50BOOK.NEW", "form.csv", f.columns, f.no_header);
        EXPECT_EQ(r.status, 0) << f.what << "\n" << r.err;
        // The two runs differ in book name, file name and, with the empty rows, in line numbers,
        // so the outputs can be equal only if none of these is printed there.
        EXPECT_EQ(r.out, own.out) << f.what;
        // Whole files are compared, so the control record must agree too, and separator-only rows
        // must leave no trace.
        EXPECT_EQ(file_bytes("QZ50BOOK.NEW"), file_bytes("QZ50BOOK.OWN")) << f.what;
    }
}

// A name or comment longer than a page keeps is cut to its 20 or 30
// characters, as a GPX's is, and the cut told with what is kept; blanks
// before a text count, those after it and a formula guard do not.
TEST_F(CsvFormsImport, TextsLongerThanAPageKeepsAreCutAndTheCutTold) {
    // Lengths count characters, not bytes: the last name has 22 characters in 24 bytes of UTF-8
    // and keeps 20 of them. The fourth name is 20 characters after one blank, 21 in all, so it
    // loses its final Y. In the third case the trailing blanks and the apostrophe before the
    // equals sign are not counted, which leaves exactly 20 and 30 and no note.
    const struct {
        std::string name, comment;
        std::vector<std::string> told;  // the notes on the added page's line
    } cases[] = {
        {"A VERY LONG NAME FOR A SPOT",
         "SHORT",
         {"line 2: the name is cut to 20 characters: \"A VERY LONG NAME FOR\""}},
        {"TWENTY CHARS EXACTLY", "THIRTY CHARACTERS OF COMMENT..", {}},
        {"TWENTY CHARS EXACTLY   ", "'=THIRTY CHARACTERS OF COMMENT.", {}},
        {" TWENTY CHARS EXACTLY",
         "THIRTY CHARACTERS OF A COMMENT!",
         {"line 2: the name is cut to 20 characters: \" TWENTY CHARS EXACTL\"",
          "line 2: the comment is cut to 30 characters: \"THIRTY CHARACTERS OF A COMMENT\""}},
        {"\u00C9PAVE DU CAP \u00E0 L'OUEST",
         "",
         {"line 2: the name is cut to 20 characters: \"\u00C9PAVE DU CAP \u00E0 L'OUE\""}},
    };
    for (const auto& c : cases) {
        write_book("CUT", "7980WY", {});
        write_text("cut.csv",
                   "name;lat;lon;comment\n\"" + c.name + "\";29,5;-85;\"" + c.comment + "\"\n");
        const ToolRun r = import_file("QZ50BOOK.CUT", "cut.csv", "");
        // A cut is only told, not an error: the status stays 0 and the page is still added, which
        // with the control record makes two records.
        EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err;
        EXPECT_EQ(control_of("QZ50BOOK.CUT").record_count, 2) << c.name;
        for (const std::string& note : c.told)
            EXPECT_NE(r.err.find("wqbook import: " + note + "\n"), std::string::npos)
                << note << "\n"
                << r.err;
        // Both sides are true or both false: a case with no expected notes must not mention a cut
        // at all, which the loop above, having nothing to look for, would not notice.
        EXPECT_EQ(r.err.find(" is cut to ") == std::string::npos, c.told.empty()) << r.err;
    }
}

// A spreadsheet set to a western European language saves its CSV in
// Windows-1252: --columns names the header's columns as they show, in
// UTF-8 as a terminal types them, and a refusal shows them so.
TEST_F(CsvFormsImport, ColumnsOfAWindows1252HeaderAreNamedAsTheyShow) {
    // The literal is broken after \xDF because a hex escape takes every hex digit that follows,
    // and the "e" of "e Tiefe" is one.
    write_text("de.csv",
               "Name;Breite;L\xE4nge;Bemerkung\r\nWrack M\xFCller;29,5;-85;gro\xDF"
               "e Tiefe\r\n");
    write_book("DE", "7980WY", {});
    // The name is not among the columns given, yet the page must get it: --columns adds to what
    // the header's own names already say.
    const ToolRun r =
        import_file("QZ50BOOK.DE", "de.csv", "lat=Breite,lon=L\u00E4nge,comments=Bemerkung");
    EXPECT_EQ(r.status, 0) << r.err;
    // This has to hold before page 2 is read. Record 1 is the control record, so the first
    // imported page is record 2.
    ASSERT_EQ(control_of("QZ50BOOK.DE").record_count, 2);
    EXPECT_EQ(trimmed(page_of("QZ50BOOK.DE", 2).name), "Wrack M\x81ller");  // the PC set's u umlaut
    // Sharp s changes its byte on the way, from DF in the file to E1 in the book's character set.
    // The literal is split for the same reason as above.
    EXPECT_EQ(trimmed(page_of("QZ50BOOK.DE", 2).comments),
              "gro\xE1"
              "e Tiefe");

    // Only the case of a letter may differ, not its spelling: Laenge does not find the column with
    // the umlaut.
    const ToolRun refused = import_file("QZ50BOOK.DE", "de.csv", "lat=Breite,lon=Laenge");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("(it has \"Name\", \"Breite\", \"L\u00E4nge\", \"Bemerkung\")"),
              std::string::npos)
        << refused.err;
}

TEST_F(CsvFormsImport, AHeaderNamingNothingUsableIsRefusedWithItsNames) {
    // The book starts with a page in it, so a refusal that emptied or rewrote the file would show
    // in its bytes.
    write_book("IMP", "7980WY", {page("BASE", 29.30, 85.0)});
    const std::vector<uint8_t> before = file_bytes("QZ50BOOK.IMP");
    // Each case is refused for a different reason: no position columns, two columns for one field,
    // a column the header lacks, no header and no --columns, a latitude without a longitude, an
    // empty file. Columns are counted from 1 in the messages.
    const struct {
        std::string csv;
        const char* columns;
        bool no_header;
        const char* err_has;
    } cases[] = {
        {"Spot;Northing;Easting\nA;3264000;690000\n", "", false,
         "form.csv: the header names neither td1 and td2 nor latitude and longitude (it has "
         "\"Spot\", \"Northing\", \"Easting\"); --columns td1=NAME,td2=NAME or "
         "latitude=NAME,longitude=NAME says which columns they are; nothing imported"},
        {"name,desc,comments,lat,lon\nA,B,C,29.5,-85\n", "", false,
         "two columns name the comments: \"desc\" (column 2) and \"comments\" (column 3)"},
        {"Spot,W,Y\nA,14183.1,46488.3\n", "td1=LoranW,td2=LoranY", false,
         "--columns: the header has no column \"LoranW\" (it has \"Spot\", \"W\", \"Y\")"},
        {"A,29.5,-85\n", "", true, "--no-header needs --columns"},
        {"A,29.5,-85\n", "1=name,2=lat", true,
         "--columns gives neither td1 and td2 nor latitude and longitude"},
        {"", "1=name,2=lat,3=lon", true, "form.csv is empty"},
    };
    for (const auto& c : cases) {
        write_text("form.csv", c.csv);
        const ToolRun r = import_file("QZ50BOOK.IMP", "form.csv", c.columns, c.no_header);
        EXPECT_EQ(r.status, 2) << c.err_has;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
        // The bytes were taken before the first case, and all the cases share one book, so a
        // change made by any of them is caught here.
        EXPECT_EQ(file_bytes("QZ50BOOK.IMP"), before) << c.err_has;
    }
}

// The waypoints of a book's GPX as gpsbabel writes them in its own CSV
// (Name, Description for the comment, or the <desc> where there is none,
// Symbol) come back as the pages.
TEST_F(CsvFormsImport, GpsbabelsCsvOfABooksWaypointsImports) {
    const std::vector<WaypointRecord> pages = {page("SEA BUOY", 30.05, 85.45),
                                               page("LEDGE 1", 29.40, 84.20)};
    std::vector<WaypointRecord> typed = pages;
    set_text(typed[0].comments, "SAFE WATER, RED");
    // Type 8 is exported as the symbol "Buoy, White", so its comma, like the one in the comments,
    // must survive gpsbabel's quoting and the import's reading.
    typed[0].structure_type = 8;
    typed[1].structure_type = 2;  // without comments: gpsbabel's Description is its <desc> then
    write_book("ABC", "7980WY", typed);
    tool::ExportArgs ex;
    ex.book = "QZ50BOOK.ABC";
    ex.gpx = "book.gpx";
    // Status 0 also says that no page was left out, since export gives 1 when it leaves one out.
    ASSERT_EQ(run_tool([&](std::ostream& o, std::ostream& e) {
                  return tool::run_export(ex, o, e);
              }).status,
              0);
    // Standard error is joined to the output so that a failure shows gpsbabel's own message.
    const CommandOutput made =
        run_command("gpsbabel -i gpx -f book.gpx -o unicsv -F marks.csv 2>&1");
    ASSERT_EQ(made.status, 0) << made.out;
    write_book("NEW", "7980WY", {});
    const ToolRun r = import_file("QZ50BOOK.NEW", "marks.csv", "");
    ASSERT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 2; ++i) {
        const WaypointRecord a = page_of("QZ50BOOK.ABC", i + 2), b = page_of("QZ50BOOK.NEW", i + 2);
        EXPECT_EQ(text_of(b.name), text_of(a.name));
        // For LEDGE 1 this shows that a Description filled from the <desc> is not taken for a
        // comment: the page's comments must stay as they were.
        EXPECT_EQ(text_of(b.comments), text_of(a.comments));
        EXPECT_EQ(b.structure_type, a.structure_type);
        // The positions have been through decimal text twice, so they are compared within 1e-6
        // degree, about 0.1 m of latitude, and not bit for bit.
        EXPECT_NEAR(interchange::latitude_degrees(b.latitude_dms),
                    interchange::latitude_degrees(a.latitude_dms), 1e-6);
        EXPECT_NEAR(interchange::east_longitude_degrees(b.longitude_dms),
                    interchange::east_longitude_degrees(a.longitude_dms), 1e-6);
    }
}

// The columns convert adds, row by row.
std::vector<std::string> added(const std::string& csv) {
    // The last six fields of each row are kept, lat_dm to status, so the input's own columns and
    // their names play no part in the comparison. The header row is among the rows.
    std::vector<std::string> rows;
    interchange::CsvReader reader(csv);
    std::vector<std::string_view> f;
    while (reader.next(f)) {
        std::string r;
        // A row of 11 fields starts at index 5. One of fewer than six is taken whole; without the
        // test the unsigned subtraction would wrap round and the row would come out empty.
        for (std::size_t i = f.size() >= 6 ? f.size() - 6 : 0; i < f.size(); ++i)
            r += std::string(f[i]) + "|";
        rows.push_back(r);
    }
    return rows;
}

class CsvFormsConvert : public InterchangeTest {};

TEST_F(CsvFormsConvert, EveryFormGivesThePositionsOfTheToolsOwn) {
    tool::ConvertArgs args;
    args.triplet = "7980WY";
    args.gpx = "own.gpx";
    const ToolRun own = convert(args, "name,td1,td2\nA,14183.1,46488.3\nB,14070.78,46975.78\n");
    ASSERT_EQ(own.status, 0) << own.err;
    std::ifstream own_gpx("own.gpx");
    // Kept as a whole text, since the GPX of each form must equal it byte for byte, names
    // included.
    const std::string want_gpx((std::istreambuf_iterator<char>(own_gpx)), {});
    const struct {
        const char* what;
        std::string csv;
        const char* columns;
        bool no_header;
    } forms[] = {
        {"semicolons", "Name;TD1;TD2\nA;14183,1;46488,3\nB;14070,78;46975,78\n", "", false},
        {"tabs", "Ident\tTd1\tTd2\nA\t14183,1\t46488,3\nB\t14070.78\t46975.78\n", "", false},
        {"names of one's own", "Spot,LoranW,LoranY\nA,14183.1,46488.3\nB,14070.78,46975.78\n",
         "td1=LoranW,td2=LoranY,name=Spot", false},
        {"a sheet's empty rows saved as separators",
         "Name;TD1;TD2\r\n;;\r\nA;14183,1;46488,3\r\n ;\t; \r\nB;14070,78;46975,78\r\n;;\r\n", "",
         false},
        {"no header", "A;14183,1;46488,3\nB;14070,78;46975,78\n", "1=name,2=td1,3=td2", true},
    };
    for (const auto& f : forms) {
        // One args serves all the runs, so whatever a form may change is set again for each; the
        // triplet stays.
        args.columns = f.columns;
        args.no_header = f.no_header;
        args.gpx = "form.gpx";
        const ToolRun r = convert(args, f.csv);
        EXPECT_EQ(r.status, 0) << f.what << "\n" << r.err;
        EXPECT_EQ(added(r.out), added(own.out)) << f.what << "\n" << r.out;
        std::ifstream gpx("form.gpx");
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(gpx)), {}), want_gpx) << f.what;
    }
    // Without a header, the output's names the columns --columns numbered.
    args.columns = "2=td1,3=td2";
    // The headerless form is the last of the table and leaves no_header set, which this run relies
    // on. Column 1 has no number in --columns, so its name in the output's header is empty.
    const ToolRun numbered = convert(args, "A;14183,1;46488,3\n");
    EXPECT_EQ(numbered.out.substr(0, numbered.out.find('\n')),
              ",td1,td2,latitude,longitude,lat_dm,lon_dm,datum,uncertainty_m,crossings,status");

    args.columns = "";
    // Put back together with the columns, so that the first row is read as a header again and its
    // names are all there is to go by.
    args.no_header = false;
    const ToolRun refused = convert(args, "Spot;W;Y\nA;14183,1;46488,3\n");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("the header names no td1 and td2 columns (it has \"Spot\", \"W\", "
                               "\"Y\"); --columns td1=NAME,td2=NAME says which columns they are"),
              std::string::npos)
        << refused.err;
}

// A Windows-1252 header's columns are named by --columns as they show.
TEST_F(CsvFormsConvert, ColumnsOfAWindows1252HeaderAreNamedAsTheyShow) {
    tool::ConvertArgs args;
    args.triplet = "7980WY";
    // The names contain blanks and a letter outside ASCII: a pair ends at the comma, not at a
    // blank, and the UTF-8 letter must match the header's single byte FC.
    args.columns = "td1=Kette W,td2=Kette Y,name=Stelle \u00FCber";
    const ToolRun r = convert(args,
                              "Stelle \xFC"
                              "ber;Kette W;Kette Y\nWRACK;14183,1;46488,3\n");
    EXPECT_EQ(r.status, 0) << r.err;
    args.columns = "";
    // The columns are cleared first because this header has none of the names they gave.
    const ToolRun own = convert(args, "name,td1,td2\nWRACK,14183.1,46488.3\n");
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(added(r.out), added(own.out)) << r.out;
}

// The known spots of --calibrate are read as the rows are.
TEST_F(CsvFormsConvert, TheSpotsFileReadsTheSameWay) {
    // The same rows go into all three runs, so a difference in the results can come only from the
    // spots file, which is rewritten under the same name between them.
    const std::string rows = "td1,td2\n14183.1,46488.3\n14070.78,46975.78\n";
    tool::ConvertArgs args;
    args.triplet = "7980WY";
    args.calibrate = "spots.csv";
    write_text("spots.csv",
               "td1,td2,latitude,longitude\n14071.10,46975.20,30.083333,-85.75\n"
               "13661.40,46995.50,30,-86.5\n");
    const ToolRun own = convert(args, rows);
    ASSERT_EQ(own.status, 0) << own.err;
    write_text("spots.csv",
               "TD1;TD2;Lat;Lon\n14071,10;46975,20;30,083333;-85,75\n"
               "13661,40;46995,50;30;-86,5\n");
    const ToolRun semicolons = convert(args, rows);
    EXPECT_EQ(semicolons.status, 0) << semicolons.err;
    EXPECT_EQ(semicolons.out, own.out);
    // Standard error is compared too, so whatever is told about the calibration must not depend on
    // the form of the spots file.
    EXPECT_EQ(semicolons.err, own.err);
    // Lat and y both mean the latitude, as x and y do in an import. The run is refused rather than
    // one of them chosen, and the message says which of the two inputs is meant.
    write_text("spots.csv", "TD1;TD2;Lat;Lon;y\n14071,10;46975,20;30,083333;-85,75;30\n");
    const ToolRun twice = convert(args, rows);
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("the spots file: two columns name the latitude: \"Lat\" (column 3) "
                             "and \"y\" (column 5)\n"),
              std::string::npos)
        << twice.err;
}

}  // namespace
}  // namespace wq::test
