// The vicinity report: its scratch record, the order of the neighbours, the
// screen list and the printed sheet.
#include "reports/vicinity.h"

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "fixture.h"
#include "tests/support/golden.h"
#include "tests/support/sheet_lines.h"
#include "util/bytes.h"

namespace wq::test {
namespace {

// ---------------------------------------------------------------- records

TEST(VicinityRecordLayout, FieldsLieAtTheirOffsetsAndRoundTrip) {
    VicinityRecord r;
    r.td1 = 14183.09;
    r.td2 = 46488.3;
    r.latitude_dms = 29.3;
    r.longitude_dms = -85.0;
    r.distance = 12.36;
    r.heading = 359;
    r.loran_memory = -2;
    r.record_number = 0x1234;
    set_text(r.name, "BUOY");
    set_text(r.comments, "RED NUN");
    const auto b = encode(r);
    ASSERT_EQ(b.size(), 130u);
    std::span<const uint8_t> in(b);
    EXPECT_EQ(bytes::get_f64(in, 0), 14183.09);
    EXPECT_EQ(bytes::get_f64(in, 24), -85.0);
    EXPECT_EQ(bytes::get_f64(in, 32), 12.36);
    EXPECT_EQ(b[40], 359 & 0xFF);
    EXPECT_EQ(b[41], 359 >> 8);
    EXPECT_EQ(b[42], 0xFE);
    EXPECT_EQ(b[43], 0xFF);
    EXPECT_EQ(b[44], 0x34);
    EXPECT_EQ(b[45], 0x12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[46]), 20), "BUOY                ");
    for (std::size_t i = 66; i < 71; ++i) EXPECT_EQ(b[i], 0) << "reserved byte " << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[71]), 30),
              "RED NUN                       ");
    for (std::size_t i = 101; i < 130; ++i) EXPECT_EQ(b[i], 0) << "reserved byte " << i;
    EXPECT_EQ(decode_vicinity(b), r);

    // Any byte image comes back as it went in.
    std::array<uint8_t, kVicinityRecordSize> image{};
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
    EXPECT_EQ(encode(decode_vicinity(image)), image);
}

// ---------------------------------------------------------------- order

struct SortCase {
    std::vector<double> distances;  // of entries 1..k, in book order
    std::vector<int16_t> expected;  // entry numbers, nearest first
};

TEST(VicinityOrder, HeapSortFixesWhereEqualDistancesComeOut) {
    // Worked by hand through sift / build / extract: equal distances come
    // out neither in book order nor reversed.
    const SortCase cases[] = {
        {{5, 5, 5, 5, 5}, {2, 3, 4, 5, 1}},
        {{2, 1, 2, 1}, {2, 4, 3, 1}},
        {{3, 1, 2, 3, 1, 0, 2}, {6, 5, 2, 3, 7, 4, 1}},
        {{7}, {1}},
        {{}, {}},
    };
    for (const SortCase& c : cases) {
        std::vector<int16_t> index(1, 0);
        std::vector<double> distance(1, 0.0);
        for (std::size_t i = 0; i < c.distances.size(); ++i) {
            index.push_back(static_cast<int16_t>(i + 1));
            distance.push_back(c.distances[i]);
        }
        vicinity_heap_sort(index, distance);
        EXPECT_EQ(std::vector<int16_t>(index.begin() + 1, index.end()), c.expected)
            << "distances " << ::testing::PrintToString(c.distances);
        EXPECT_TRUE(std::is_sorted(distance.begin() + 1, distance.end()));
    }
}

TEST(VicinityNames, MemoryPositionTakesTheEndOfTheName) {
    struct NameCase {
        std::string name;
        int16_t memory;
        std::string text;
    };
    const NameCase cases[] = {
        {"BUOY", 12, "BUOY" + std::string(13, ' ') + "(12)"},
        {"ABCDEFGHIJKLMNOPQRST", 1234, "ABCDEFGHIJKLMNO(1234)"},
        {"BUOY", 0, "BUOY" + std::string(16, ' ')},
        {"BUOY", -3, "BUOY" + std::string(16, ' ')},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(vicinity_name_text(make_text<20>(c.name), c.memory), c.text)
            << c.name << " " << c.memory;
}

// ---------------------------------------------------------------- sheets

std::string rule() {
    return std::string(77, '=') + "\r\n";
}
std::string column_block() {
    return rule() + "       NAME      (WP) PAGE  7980W    7980Y   DIST  HEAD     DESCRIPTION\r\n" +
           rule();
}

bool is_entry(const std::string& line) {
    return line.size() == 79;
}

class VicinitySheet : public ReportTest {
  protected:
    // A centre (page 1) and `neighbours` pages k minutes of latitude north of
    // it, written in reverse order of distance so that the sort has work.
    void write_meridian_book(int neighbours, char flag2) {
        WaypointRecord centre = page("home port", kCentreLat, kCentreLon, 14183.09, 46488.3, 7);
        centre.flag1 = 'A';
        centre.flag2 = flag2;
        centre.flag3 = 'B';
        centre.flag4 = 'C';
        centre.flag5 = 'D';
        centre.structure_type = 9;
        set_text(centre.comments, "SUNKEN TUG IN 60 FT");
        centre.note_record = 1;
        std::vector<WaypointRecord> pages{centre};
        for (int k = neighbours; k >= 1; --k) {
            WaypointRecord w = page("MARK " + std::to_string(k), north_of_centre(k), kCentreLon,
                                    14000 + k, 46000 + k, static_cast<int16_t>(k % 3 == 0 ? k : 0));
            set_text(w.comments, "MARK NUMBER " + std::to_string(k) + " OF THE LINE NORTH");
            pages.push_back(w);
        }
        write_book(pages);
        write_note(1, std::string(64, 'a') + std::string(64, 'b') + std::string(64, 'c') +
                          std::string(62, 'd'));
    }

    std::string error_;

    Printout compose(int centre_record = 2) {
        open_for_report();
        Printout p;
        EXPECT_EQ(vicinity_sheet(sh, centre_record, p), VicinityOutcome::done);
        EXPECT_FALSE(scratch_left());
        return p;
    }

    // The sheet of the home port centre of write_meridian_book down to its
    // column header.
    static std::string head() { return golden_bytes("vicinity_head.txt"); }

    // Checks entry line `line` against neighbour `k` of the meridian book
    // (page neighbours + 2 - k): its fields at their columns, the heading
    // due north and a distance of about a nautical mile per minute of
    // latitude.
    static void expect_entry(const std::string& line, int k, int neighbours) {
        ASSERT_EQ(line.size(), 79u) << line;
        const std::string name = "MARK " + std::to_string(k);
        const std::string memory = k % 3 == 0 ? "(" + std::to_string(k) + ")" : "";
        EXPECT_EQ(line.substr(0, 21), name + std::string(21 - name.size() - memory.size(), ' ') +
                                          (memory.empty() ? "" : memory))
            << line;
        const int page_number = neighbours + 2 - k;
        char buf[8];
        std::snprintf(buf, sizeof buf, "%4d", page_number);
        EXPECT_EQ(line.substr(21, 4), buf) << line;
        EXPECT_EQ(line.substr(25, 1), " ");
        EXPECT_EQ(line.substr(26, 8), std::to_string(14000 + k) + ".00") << line;
        EXPECT_EQ(line.substr(35, 8), std::to_string(46000 + k) + ".00") << line;
        // The meridian arc at 29.5 deg N is 0.9972 nm per minute.
        const double dist = std::atof(line.substr(44, 5).c_str());
        EXPECT_NEAR(dist, 0.9972 * k, 0.12) << line;
        EXPECT_EQ(line.substr(51, 3), "000") << line;
        EXPECT_EQ(line.substr(56, 20),
                  ("MARK NUMBER " + std::to_string(k) + " OF THE LINE NORTH").substr(0, 20))
            << line;
        EXPECT_EQ(line.substr(76), "   ");
    }
};

TEST_F(VicinitySheet, PlainCentreOf45PagesPrintsTheNearest40OnOnePage) {
    write_meridian_book(44, ' ');
    const Printout p = compose();
    const std::string h = head();
    std::string want_head = h;
    // A plain centre's flags: the second one is a blank.
    want_head.replace(want_head.find("FLAGS= AHBCD"), 12, "FLAGS= A BCD");
    ASSERT_EQ(escaped_bytes(p.bytes.substr(0, want_head.size())), escaped_bytes(want_head));

    const std::vector<std::string> lines = lines_of(p.bytes.substr(want_head.size()));
    ASSERT_EQ(lines.size(), 41u) << "40 entry lines, then the final eject";
    for (int i = 0; i < 40; ++i) expect_entry(lines[static_cast<std::size_t>(i)], i + 1, 44);
    EXPECT_EQ(escaped_bytes(lines.back()), "{140}")
        << "the eject ends the sheet without a line end";
}

TEST_F(VicinitySheet, HomePortWith41NeighboursStartsASecondPageWithItsColumnHeader) {
    write_meridian_book(41, 'H');
    const Printout p = compose();
    const std::string h = head();
    ASSERT_EQ(escaped_bytes(p.bytes.substr(0, h.size())), escaped_bytes(h));
    const std::string rest = p.bytes.substr(h.size());
    const std::vector<std::string> lines = lines_of(rest);
    ASSERT_EQ(lines.size(), 41u + 1 + 3 + 1);
    for (int i = 0; i < 41; ++i) expect_entry(lines[static_cast<std::size_t>(i)], i + 1, 41);
    // The 41st entry fills the page; the eject with its line end, the column
    // header block of page 2, and the final eject straight after it.
    const std::string tail = rest.substr(rest.find(lines[40]) + 79);
    EXPECT_EQ(escaped_bytes(tail), escaped_bytes("\r\n" + std::string(1, kPageEject) + "\r\n" +
                                                 column_block() + std::string(1, kPageEject)));
}

TEST_F(VicinitySheet, HomePortPagesHold41ThenFrom51stEntryOn56) {
    write_meridian_book(120, 'H');
    const Printout p = compose();
    std::vector<int> per_page;
    int entries = 0;
    for (const std::string& line : lines_of(p.bytes)) {
        if (is_entry(line)) ++entries;
        if (!line.empty() && line[0] == kPageEject) {
            per_page.push_back(entries);
            entries = 0;
        }
    }
    // 41, then 56 (entries 42..97), then the 23 left.
    EXPECT_EQ(per_page, (std::vector<int>{41, 56, 23}));
    // After each page eject with a line end the column header block follows.
    const std::string eject_then_header = std::string(1, kPageEject) + "\r\n" + column_block();
    std::size_t found = 0;
    for (std::size_t at = p.bytes.find(eject_then_header); at != std::string::npos;
         at = p.bytes.find(eject_then_header, at + 1))
        ++found;
    EXPECT_EQ(found, 2u);
}

TEST(VicinitySheetHead, CentrePositionKeepsItsHemisphereInEveryChain) {
    // Line 4: latitude (4.2), two blanks, longitude (5.2), TAB(60), the TDs.
    // East longitudes are negative: from 100 degrees east on (the western
    // Pacific chains) the sign takes a column of its own, as does the sign
    // of a latitude from 10 degrees south on, rather than an overflowed field
    // or the digits of the opposite hemisphere.
    struct PositionCase {
        double latitude_ddmm, longitude_ddmm;
        std::string text;
    };
    const PositionCase cases[] = {
        {2930.00, 8500.00, "2930.00   8500.00"},   {3502.00, -12920.27, "3502.00  -12920.27"},
        {6217.59, -704.26, "6217.59   -704.26"},   {5249.44, -17310.49, "5249.44  -17310.49"},
        {-1530.00, 8500.00, "-1530.00   8500.00"}, {-930.00, 8500.00, "-930.00   8500.00"},
        {915.00, 13809.50, " 915.00  13809.50"},
    };
    for (const PositionCase& c : cases) {
        VicinityCentre centre;
        centre.page = blank_waypoint();
        set_text(centre.page.name, "MARK");
        centre.page.latitude_dms = 1.0;  // a page with its own position
        centre.page.latitude_ddmm = c.latitude_ddmm;
        centre.page.longitude_ddmm = c.longitude_ddmm;
        centre.page.td1 = 14183.09;
        centre.page.td2 = 46488.3;
        centre.record = 2;
        Printout p;
        compose_vicinity_head(p, centre, SettingsRecord{});
        const std::vector<std::string> lines = lines_of(p.bytes);
        ASSERT_GT(lines.size(), 3u);
        EXPECT_EQ(lines[3], c.text + std::string(59 - c.text.size(), ' ') + "14183.09  46488.30")
            << c.latitude_ddmm << " " << c.longitude_ddmm;
    }
}

TEST_F(VicinitySheet, CentreAloneEndsAfterTheColumnHeader) {
    write_meridian_book(0, ' ');
    const Printout p = compose();
    // A plain centre's flags: the second one is a blank.
    EXPECT_EQ(readable(escaped_bytes(p.bytes)), golden_text("vicinity_centre_alone.txt"));
}

TEST_F(VicinitySheet, DistancesAndHeadingsComeFromTheBooksOwnTriplet) {
    // Pages with a position and one with TDs alone, measured on the book's
    // triplet and correction, whatever the engine's default triplet was set
    // to after the book was opened.
    write_meridian_book(3, ' ');
    BookFile book;
    std::string error;
    ASSERT_TRUE(open_book_file("QZ50BOOK.ABC", BookAccess::read, book, error)) << error;
    std::vector<WaypointRecord> pages;
    ASSERT_TRUE(read_all_pages(book, pages, error)) << error;
    book.close();
    const auto [td1, td2] = tds_at(north_of_centre(5), kCentreLon);
    pages.push_back(page("TDS ONLY", 0, 0, td1, td2));
    write_book(pages, "7980WY", -2.5);
    const Printout want = compose();
    ASSERT_NE(want.bytes.find("TDS ONLY"), std::string::npos);
    sh.close_all_files();

    open_for_report();
    int16_t mode = CALC_SET_TRIPLET;
    double a = 12, b = 0, c = 0, d = 0;
    loran_calc(mode, a, b, c, d, "9960WX");
    loran_set_reference(45.0, 70.0);
    Printout p;
    ASSERT_EQ(vicinity_sheet(sh, 2, p), VicinityOutcome::done);
    EXPECT_EQ(escaped_bytes(p.bytes), escaped_bytes(want.bytes));
}

TEST_F(VicinitySheet, SheetsComposedOneAfterAnotherCountTheEjectInTheNextTitleLine) {
    // Several sheets on one printout, as the float plan prints them: each
    // ends with the eject and no line end, so the next title line starts
    // behind the eject byte and its TAB(56) needs one blank fewer.
    write_meridian_book(2, ' ');
    open_for_report();
    Printout p;
    ASSERT_EQ(vicinity_sheet(sh, 2, p), VicinityOutcome::done);
    const std::size_t first = p.bytes.size();
    ASSERT_TRUE(prepare_scratch_file(sh, error_));
    ASSERT_EQ(vicinity_sheet(sh, 3, p), VicinityOutcome::done);
    EXPECT_FALSE(scratch_left());
    const std::string second = p.bytes.substr(first);
    const std::string title =
        "THE WAVEQUILLBOOK" + std::string(37, ' ') + "WAYPOINT VICINITY INFO\r\n";
    EXPECT_EQ(escaped_bytes(p.bytes.substr(first - 1, title.size() + 1)),
              escaped_bytes(std::string(1, kPageEject) + title));
    EXPECT_EQ(second.find('\x1b'), std::string::npos) << "no printer reset inside a plan";
    EXPECT_NE(second.find("MARK 2"), std::string::npos) << "the second sheet's own centre";
}

}  // namespace
}  // namespace wq::test
