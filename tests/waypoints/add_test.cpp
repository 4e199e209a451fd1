// Adding pages by TDs and by position: the bytes stored, the count, a bad
// TD with Retry, the question between two crossings, full and damaged books.
#include <cstring>

#include "dialogs/book_dialogs.h"
#include "engine/format.h"
#include "fixture.h"
#include "tests/support/triplet.h"
#include "waypoints/waypoints.h"

namespace wq::test {
namespace {

// The 128 bytes of a page, laid out field by field at their offsets.
struct PageImage {
    double td1 = 0, td2 = 0, lat_dms = 0, lon_dms = 0;
    std::string name, triplet, flags = "     ", comments;
    int16_t memory = 0, note = 0, structure = 0;
    double lat_ddmm = 0, lon_ddmm = 0;

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> b(kBookRecordSize, ' ');
        bytes::put_f64(b, 0, td1);
        bytes::put_f64(b, 8, td2);
        bytes::put_f64(b, 16, lat_dms);
        bytes::put_f64(b, 24, lon_dms);
        std::memcpy(b.data() + 32, name.data(), std::min<std::size_t>(name.size(), 20));
        std::memcpy(b.data() + 52, triplet.data(), 6);
        std::memcpy(b.data() + 58, flags.data(), 5);
        bytes::put_i16(b, 63, memory);
        bytes::put_i16(b, 65, note);
        bytes::put_i16(b, 67, structure);
        std::memcpy(b.data() + 69, comments.data(), std::min<std::size_t>(comments.size(), 30));
        bytes::put_f64(b, 99, lat_ddmm);
        bytes::put_f64(b, 107, lon_ddmm);
        return b;
    }
};

class AddWaypoints : public BookUiTest {
  protected:
    // TDs of a position on the triplet of the open engine set-up.
    static void tds_of(const std::string& triplet, double lat_dms, double lon_dms, double& td1,
                       double& td2) {
        const Tds t = tds_on(triplet, lat_dms, lon_dms);
        td1 = t.td1;
        td2 = t.td2;
    }
    int16_t count_of(const std::string& file) { return control_of(file).record_count; }

    // Field 1 and 2, then Shift-Tab twice to "ADD RECORD" and Enter.
    static std::string entry(const std::string& first, const std::string& second) {
        return first + "{Tab}" + second + "{S-Tab}{S-Tab}{Enter}";
    }
};

TEST_F(AddWaypoints, ByPositionStoresBothFormsAndRaisesTheCount) {
    write_book("ABC", "7980WY", {});
    // LAT/LON; every field through Enter; "ADD RECORD"; then No More.
    const std::string script =
        "{Tab}{Enter}"
        "2930{Enter}8500{Enter}SEA BUOY{Enter}7{Enter}12{Enter}LEDGE 1{Enter}"
        "x{Enter}{Enter}{Enter}{Enter}q{Enter}{Enter}"
        "{Tab}{Enter}";
    ASSERT_TRUE(run(script, [&] { add_waypoints(sh); }));

    PageImage want;
    want.lat_ddmm = 2930;
    want.lon_ddmm = 8500;
    want.lat_dms = 29.30;
    want.lon_dms = 85.0;
    tds_of("7980WY", 29.30, 85.0, want.td1, want.td2);
    want.name = "SEA BUOY";
    want.triplet = "7980WY";
    want.flags = "X   Q";
    want.memory = 12;
    want.structure = 7;
    want.comments = "LEDGE 1";
    EXPECT_EQ(record_bytes("QZ50BOOK.ABC", 2), want.bytes());
    EXPECT_EQ(count_of("QZ50BOOK.ABC"), 2);
    EXPECT_EQ(file_size("QZ50BOOK.ABC"), 2 * kBookRecordSize);
    EXPECT_EQ(backend.screens_with("New Waypoint Saved... enter another?"), 1);
    EXPECT_FALSE(sh.book_file.is_open());
}

TEST_F(AddWaypoints, PageNumberShownAndDialogLaidOut) {
    write_book("ABC", "7980WY", {page("ONE", 29.30, 85.0)});
    EXPECT_FALSE(run("{Enter}", [&] { add_waypoints(sh); }));
    EXPECT_EQ(row_text(1, 75, 3), " 2 ");  // the number the new page will get
    // Window 2 interior starts at screen row 5, column 14.
    EXPECT_EQ(row_text(5, 29, 5), "7980W");
    EXPECT_EQ(row_text(5, 52, 5), "7980Y");
    EXPECT_EQ(row_text(6, 16, 10), "Loran TD1:");
    EXPECT_EQ(row_text(6, 39, 10), "Loran TD2:");
    EXPECT_EQ(row_text(8, 16, 14), "Waypoint name:");
    EXPECT_EQ(row_text(10, 39, 13), "Loran Memory:");
    EXPECT_EQ(row_text(14, 56, 6), "Flag5:");
    EXPECT_NE(backend.screens.back().find("Add Data Record"), std::string::npos);
}

TEST_F(AddWaypoints, TheFocusedButtonIsShown) {
    // Interior row 14 is screen row 18; "ADD RECORD" starts at column 24,
    // "Exit" at column 48. Their "<" is in the highlight colour when focused.
    write_book("ABC", "7980WY", {});
    struct FocusCase {
        std::string keys;
        bool add_marked, exit_marked;
    };
    const FocusCase cases[] = {
        {"", true, false},                      // in field 1: the default
        {"{S-Tab}", true, false},               // on "ADD RECORD"
        {"{S-Tab}{Right}", false, true},        // on "Exit"
        {"{S-Tab}{Right}{Down}", true, false},  // back in field 1
    };
    for (const FocusCase& c : cases) {
        EXPECT_FALSE(run("{Enter}" + c.keys, [&] { add_waypoints(sh); }));
        const int highlight = sh.colours.window_highlight;
        EXPECT_EQ(ui.screen.fore(18, 24) == highlight, c.add_marked) << c.keys;
        EXPECT_EQ(ui.screen.fore(18, 48) == highlight, c.exit_marked) << c.keys;
        window_close(ui, 0);
        sh.close_all_files();
    }
}

TEST_F(AddWaypoints, TheKeysWalkTheFieldsAndButtons) {
    // A letter typed after the keys lands in the field that has the focus
    // (1-2 the TDs, 3 name, 4 type, 5 memory, 6 comments, 7-11 flags).
    write_book("ABC", "7980WY", {});
    struct KeyCase {
        std::string keys;
        int field;
    };
    const KeyCase cases[] = {
        {"{Up}", 1},                                          // nothing above field 1
        {"{Tab}{Down}", 3},                                   // TD2, then the name's row
        {"{Tab}{Tab}{Tab}{Tab}{Down}", 6},                    // memory, the comments' row
        {"{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}{Up}", 8},  // flag 3, one back
        {"{Down}{Down}{Down}{Down}{Left}", 7},                // flag 1: Left stays
        {"{Down}{Down}{Down}{Down}{Down}{Up}", 9},            // ADD RECORD, up to flag 3
        {"{Down}{Down}{Down}{Down}{Down}{Right}{Up}", 7},     // Exit, up to flag 1
        {"{S-Tab}{Tab}", 1},                                  // ADD RECORD, Tab: field 1
        {"{S-Tab}{Right}{Tab}{S-Tab}", 11},                   // Exit, Tab: ADD RECORD
        {"{S-Tab}{Right}{S-Tab}{Tab}", 1},                    // Exit, Shift-Tab: ADD RECORD
    };
    for (const KeyCase& c : cases) {
        EXPECT_FALSE(run("{Enter}" + c.keys + "Q", [&] { add_waypoints(sh); }));
        EXPECT_EQ(field_holding('Q', 1, 11), c.field) << c.keys;
        window_close(ui, 0);
        sh.close_all_files();
    }
}

TEST_F(AddWaypoints, LatLonLabels) {
    write_book("ABC", "7980WY", {});
    EXPECT_FALSE(run("{Tab}{Enter}", [&] { add_waypoints(sh); }));
    EXPECT_EQ(row_text(5, 27, 7), "DDMM.mm");
    EXPECT_EQ(row_text(5, 49, 10), "(D)DDMM.mm");
    EXPECT_EQ(row_text(6, 16, 9), "Latitude:");
    EXPECT_EQ(row_text(6, 39, 10), "Longitude:");
}

TEST_F(AddWaypoints, ThreePagesAskTheEntryModeOnce) {
    write_book("ABC", "7980WY", {});
    std::string script = "{Tab}{Enter}";
    for (const char* lat : {"2930", "2931", "2932"}) script += entry(lat, "8500") + "{Enter}";
    script += "{Esc}";  // Escape in the fourth dialog
    ASSERT_TRUE(run(script, [&] { add_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("Are you entering LORAN or LAT/LON coordinates?"), 1);
    EXPECT_EQ(count_of("QZ50BOOK.ABC"), 4);
    EXPECT_DOUBLE_EQ(page_of("QZ50BOOK.ABC", 4).latitude_ddmm, 2932);
}

TEST_F(AddWaypoints, EscapeAtTheCoordinateQuestionChangesNothing) {
    write_book("ABC", "7980WY", {});
    auto before = file_bytes("QZ50BOOK.ABC");
    ASSERT_TRUE(run("{Esc}", [&] { add_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("Add Data Record"), 0);
    EXPECT_EQ(file_bytes("QZ50BOOK.ABC"), before);
}

TEST_F(AddWaypoints, NumbersAndFlagsAsTyped) {
    write_book("ABC", "7980WY", {page("ONE", 29.30, 85.0)});
    // Structure type a letter stores 0; memory 2.5 goes to the even 2.
    ASSERT_TRUE(run("{Tab}{Enter}2930{Enter}8500{Enter}{Enter}z{Enter}2.5{Enter}{Esc}",
                    [&] { add_waypoints(sh); }));
    EXPECT_EQ(count_of("QZ50BOOK.ABC"), 2);  // Escape left the dialog: nothing stored
    ASSERT_TRUE(
        run("{Tab}{Enter}2930{Enter}8500{Enter}{Enter}z{Enter}2.5{S-Tab}{S-Tab}{S-Tab}"
            "{S-Tab}{S-Tab}{Enter}{Esc}",
            [&] { add_waypoints(sh); }));
    WaypointRecord w = page_of("QZ50BOOK.ABC", 3);
    EXPECT_EQ(w.structure_type, 0);
    EXPECT_EQ(w.loran_memory, 2);
}

TEST_F(AddWaypoints, BadTdThenRetryStoresExactlyOnePage) {
    write_book("ABC", "7980WY", {page("ONE", 29.2959, 85.0, 14183.1, 46488.3)});
    // LORAN; TD1 at the coding delay is out of range; Retry; a good pair.
    const std::string script = "{Enter}" + entry("11000", "46488.3") + "{Enter}" +
                               entry("14183.1", "46488.3") + "{Tab}{Enter}";
    ASSERT_TRUE(run(script, [&] { add_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("BAD TIME DELAY"), 1);
    EXPECT_EQ(count_of("QZ50BOOK.ABC"), 3);
    EXPECT_EQ(file_size("QZ50BOOK.ABC"), 3 * kBookRecordSize);
    WaypointRecord w = page_of("QZ50BOOK.ABC", 3);
    EXPECT_DOUBLE_EQ(w.td1, 14183.1);
    EXPECT_DOUBLE_EQ(w.td2, 46488.3);
    EXPECT_NEAR(w.latitude_dms, 29.2959, 1e-9);
    EXPECT_NEAR(w.longitude_dms, 85.0, 1e-9);
    EXPECT_NEAR(w.latitude_ddmm, dms_to_minutes(29.2959), 1e-9);
    EXPECT_NEAR(w.longitude_ddmm, 8500.0, 1e-9);
}

TEST_F(AddWaypoints, BadTdThenExitStoresNothing) {
    write_book("ABC", "7980WY", {});
    auto before = file_bytes("QZ50BOOK.ABC");
    ASSERT_TRUE(
        run("{Enter}" + entry("14183.1", "43000") + "{Tab}{Enter}", [&] { add_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("The time delay value was out of range."), 1);
    EXPECT_EQ(file_bytes("QZ50BOOK.ABC"), before);
    EXPECT_FALSE(sh.book_file.is_open());
}

// A latitude or longitude whose minutes are 60 or more (or whose degrees
// lie beyond 90 or 180) is refused with an alert naming the field, as a bad
// TD is, instead of being carried into the degrees.
TEST_F(AddWaypoints, ImpossibleMinutesAreRefusedNamingTheField) {
    const struct {
        const char *lat, *lon, *alert;
    } cases[] = {{"2975.00", "8500", "BAD LATITUDE"}, {"2960", "8500", "BAD LATITUDE"},
                 {"-2960", "8500", "BAD LATITUDE"},   {"9030", "8500", "BAD LATITUDE"},
                 {"2930", "8560.5", "BAD LONGITUDE"}, {"2930", "-10075", "BAD LONGITUDE"},
                 {"2930", "18030", "BAD LONGITUDE"}};
    for (const auto& c : cases) {
        write_book("ABC", "7980WY", {});
        // Screens seen so far, counted over every run of this test.
        const std::string what = std::string(c.alert).find("LATITUDE") != std::string::npos
                                     ? "The latitude value was out of range"
                                     : "The longitude value was out of range";
        const int alerts = backend.screens_with(c.alert), told = backend.screens_with(what);
        // LAT/LON; the bad pair; Retry; a good pair; No More.
        ASSERT_TRUE(run("{Tab}{Enter}" + entry(c.lat, c.lon) + "{Enter}" +
                            entry("2959.99", "8500") + "{Tab}{Enter}",
                        [&] { add_waypoints(sh); }))
            << c.lat << " " << c.lon;
        EXPECT_EQ(backend.screens_with(c.alert), alerts + 1) << c.lat << " " << c.lon;
        EXPECT_EQ(backend.screens_with(what), told + 1) << c.lat << " " << c.lon;
        EXPECT_EQ(count_of("QZ50BOOK.ABC"), 2) << c.lat << " " << c.lon;
        const WaypointRecord w = page_of("QZ50BOOK.ABC", 2);
        EXPECT_EQ(w.latitude_ddmm, 2959.99);
        EXPECT_LT(w.latitude_dms, 30.0);
    }
    // Exit at the alert stores nothing.
    write_book("ABC", "7980WY", {});
    const auto before = file_bytes("QZ50BOOK.ABC");
    const int alerts = backend.screens_with("BAD LONGITUDE");
    ASSERT_TRUE(
        run("{Tab}{Enter}" + entry("2930", "8575") + "{Tab}{Enter}", [&] { add_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("BAD LONGITUDE"), alerts + 1);
    EXPECT_EQ(file_bytes("QZ50BOOK.ABC"), before);
    EXPECT_FALSE(sh.book_file.is_open());
}

TEST_F(AddWaypoints, AmbiguousFirstPageAsksWhichCrossing) {
    write_book("ABC", "7980WY", {});
    // The engine's premise: both crossings of these TDs lie within reach.
    set_triplet("7980WY");
    loran_clear_reference();
    std::array<Crossing, 2> x{};
    ASSERT_EQ(loran_crossings(14183.1, 46488.3, x), 2);
    ASSERT_LE(x[0].distance_from_master_nm, kCrossingReachNm);
    ASSERT_LE(x[1].distance_from_master_nm, kCrossingReachNm);

    // The second crossing is chosen.
    ASSERT_TRUE(run("{Enter}" + entry("14183.1", "46488.3") + "{Tab}{Enter}{Tab}{Enter}",
                    [&] { add_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("These time differences fit two positions."), 1);
    EXPECT_EQ(backend.screens_with(dms_text(x[0].latitude_dms, true)), 1);
    EXPECT_EQ(backend.screens_with(dms_text(x[1].longitude_dms, false)), 1);
    WaypointRecord w = page_of("QZ50BOOK.ABC", 2);
    EXPECT_DOUBLE_EQ(w.latitude_dms, x[1].latitude_dms);
    EXPECT_DOUBLE_EQ(w.longitude_dms, x[1].longitude_dms);
    EXPECT_EQ(count_of("QZ50BOOK.ABC"), 2);

    // Cancel stores nothing and ends the command.
    write_book("DEF", "7980WY", {});
    set_text(sh.settings.book_suffix, "DEF");
    ASSERT_TRUE(run("{Enter}" + entry("14183.1", "46488.3") + "{Esc}", [&] { add_waypoints(sh); }));
    EXPECT_EQ(count_of("QZ50BOOK.DEF"), 1);
    EXPECT_EQ(file_size("QZ50BOOK.DEF"), kBookRecordSize);
}

TEST_F(AddWaypoints, NoQuestionForAClearCrossingOrABookWithPositions) {
    // 9960 Y/X: the other crossing of these TDs lies far beyond loran reach.
    double td1 = 0, td2 = 0;
    tds_of("9960YX", 40.30, 72.0, td1, td2);
    write_book("NEW", "9960YX", {});
    set_text(sh.settings.book_suffix, "NEW");
    char t1[32], t2[32];  // eight characters fit the field
    std::snprintf(t1, sizeof t1, "%.2f", td1);
    std::snprintf(t2, sizeof t2, "%.2f", td2);
    ASSERT_TRUE(run("{Enter}" + entry(t1, t2) + "{Tab}{Enter}", [&] { add_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("fit two positions"), 0);
    WaypointRecord w = page_of("QZ50BOOK.NEW", 2);
    EXPECT_NEAR(w.latitude_dms, 40.30, 0.0002);
    EXPECT_NEAR(w.longitude_dms, 72.0, 0.0002);

    // A 7980 W/Y book with a page that has a position: its reference decides.
    write_book("ABC", "7980WY", {page("ONE", 29.2959, 85.0, 14183.1, 46488.3)});
    set_text(sh.settings.book_suffix, "ABC");
    ASSERT_TRUE(
        run("{Enter}" + entry("14183.1", "46488.3") + "{Tab}{Enter}", [&] { add_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("fit two positions"), 0);
    EXPECT_EQ(count_of("QZ50BOOK.ABC"), 3);
    EXPECT_NEAR(page_of("QZ50BOOK.ABC", 3).latitude_dms, 29.2959, 1e-9);
}

TEST_F(AddWaypoints, AFullBookIsRefusedAndNothingWritten) {
    write_book("ABC", "7980WY", {page("ONE", 29.30, 85.0)}, kMaxBookRecords);
    auto before = file_bytes("QZ50BOOK.ABC");
    ASSERT_TRUE(run("{Enter}", [&] { add_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("This book is full"), 1);
    EXPECT_EQ(backend.screens_with("Add Data Record"), 0);
    EXPECT_EQ(file_bytes("QZ50BOOK.ABC"), before);
}

TEST_F(AddWaypoints, ABookWithACountOfZeroTakesItsFirstPageAtRecordTwo) {
    // A count of zero or below is an empty book: the first page goes to
    // record 2, never over record 1.
    for (int count : {0, -5, -32768}) {
        write_book("ABC", "7980WY", {});
        std::vector<uint8_t> image = file_bytes("QZ50BOOK.ABC");
        bytes::put_i16(image, 14, static_cast<int16_t>(count));  // the record count
        write_raw("QZ50BOOK.ABC", image);
        ASSERT_TRUE(run("{Tab}{Enter}" + entry("2930", "8500") + "{Tab}{Enter}",
                        [&] { add_waypoints(sh); }))
            << "count " << count;
        EXPECT_EQ(count_of("QZ50BOOK.ABC"), 2) << "count " << count;
        EXPECT_EQ(text_of(control_of("QZ50BOOK.ABC").marker), "QZ50CTRL") << "count " << count;
        EXPECT_DOUBLE_EQ(page_of("QZ50BOOK.ABC", 2).latitude_ddmm, 2930) << "count " << count;
    }
}

TEST_F(AddWaypoints, AShortFileKeepsItsMissingPagesBlank) {
    // The count says three pages; the file holds page 1 and 50 bytes of
    // page 2. The new page goes to record 5; pages 2 and 3 must then hold
    // what they read as before (not zero bytes): page 2 its 50 bytes over a
    // blank page, page 3 a blank page.
    write_book("ABC", "7980WY", {page("ONE", 29.30, 85.0), page("TWO", 29.31, 85.0)}, 4);
    std::filesystem::resize_file("QZ50BOOK.ABC", 2 * kBookRecordSize + 50);
    const auto blank = encode(blank_waypoint());
    std::vector<uint8_t> two(blank.begin(), blank.end());
    const auto whole_two = encode(page("TWO", 29.31, 85.0));
    std::copy_n(whole_two.begin(), 50, two.begin());

    ASSERT_TRUE(
        run("{Tab}{Enter}" + entry("2932", "8500") + "{Tab}{Enter}", [&] { add_waypoints(sh); }));
    EXPECT_EQ(count_of("QZ50BOOK.ABC"), 5);
    EXPECT_EQ(record_bytes("QZ50BOOK.ABC", 3), two);
    EXPECT_EQ(record_bytes("QZ50BOOK.ABC", 4), std::vector<uint8_t>(blank.begin(), blank.end()));
    EXPECT_DOUBLE_EQ(page_of("QZ50BOOK.ABC", 5).latitude_ddmm, 2932);
}

TEST_F(AddWaypoints, AMissingBookEndsTheCommandWithAnAlert) {
    set_text(sh.settings.book_suffix, "GON");
    ASSERT_TRUE(run("{Enter}", [&] { add_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("The data book QZ50BOOK.GON is not on the data drive."), 1);
    EXPECT_FALSE(std::filesystem::exists("QZ50BOOK.GON"));
    EXPECT_FALSE(sh.book_file.is_open());
}

TEST_F(AddWaypoints, AFailedWriteIsShownAndNothingCounted) {
    write_book("ABC", "7980WY", {page("ONE", 29.30, 85.0)});
    auto before = file_bytes("QZ50BOOK.ABC");
    {
        // The disk is full: the file cannot grow past its two records.
        FileSizeLimit full(2 * kBookRecordSize);
        ASSERT_TRUE(
            run("{Tab}{Enter}" + entry("2930", "8500") + "{Enter}", [&] { add_waypoints(sh); }));
    }
    EXPECT_EQ(backend.screens_with("could not be written"), 1);
    EXPECT_EQ(backend.screens_with("The waypoint was not added."), 1);
    EXPECT_EQ(backend.screens_with("New Waypoint Saved"), 0);
    EXPECT_EQ(file_bytes("QZ50BOOK.ABC"), before);
    EXPECT_FALSE(sh.book_file.is_open());
}

TEST_F(AddWaypoints, ExpertModeOneExplainsBeforeEveryPage) {
    write_book("ABC", "7980WY", {});
    sh.settings.expert_mode = 1;
    ASSERT_TRUE(run("{Enter}{Tab}{Enter}" + entry("2930", "8500") + "{Enter}{Enter}{Esc}",
                    [&] { add_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("ADD NEW DATA RECORD"), 2);
    EXPECT_EQ(count_of("QZ50BOOK.ABC"), 2);
}

}  // namespace
}  // namespace wq::test
