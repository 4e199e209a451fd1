// The float plan: its printed form byte for byte, and the dialog's runs on a
// small book.
#include "reports/float_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "fixture.h"
#include "tests/support/golden.h"
#include "tests/support/sheet_lines.h"
#include "tools/wqbook/interchange_commands.h"

namespace wq::test {
namespace {

// How often `needle` stands in `hay`, and where each one starts.
std::vector<std::size_t> places(const std::string& hay, const std::string& needle) {
    std::vector<std::size_t> at;
    for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1))
        at.push_back(p);
    return at;
}

TEST(FloatPlanForm, ByteForByte) {
    SettingsRecord s = vessel_settings();
    set_text(s.telephone_min, "555-0100");
    FloatPlanFields fields{"DEC 24 2026", "3", "12,3", "", "BACK BY DARK"};

    PlanLeg out_leg;
    out_leg.page = 12;
    out_leg.record = blank_waypoint();
    set_text(out_leg.record.name, "BLACK ROCK");
    out_leg.record.td1 = 14183.095;
    out_leg.record.td2 = 46488.317;
    out_leg.record.latitude_ddmm = 2917.596;
    out_leg.record.longitude_ddmm = 8500.004;
    out_leg.record.loran_memory = 7;
    set_text(out_leg.record.comments, "GOOD FISHING");
    out_leg.distance_nm = 12.345;
    out_leg.heading = 7;
    PlanLeg back = out_leg;
    back.page = 3;
    set_text(back.record.name, "PASS");
    back.record.loran_memory = 0;
    set_text(back.record.comments, "");
    back.distance_nm = 1234.5;  // does not fit: shown as overflowed
    back.heading = 359;

    Printout p;
    compose_float_plan(p, s, fields, {out_leg, back},
                       {"ANN", "BEN", "CY", "DOT", "ED", "FAY", "GUS"});

    // The overflowed distance shows as stars; the eject ends the form
    // without a line end.
    EXPECT_EQ(readable(escaped_bytes(p.bytes)), golden_text("float_plan.txt"));
}

class FloatPlanDialogTest : public ReportTest {
  protected:
    // Pages 1..12, page i lying i minutes of latitude north of the centre.
    void write_pages(double magnetic_correction = 0) {
        std::vector<WaypointRecord> pages;
        for (int i = 1; i <= 12; ++i) {
            const double lat = north_of_centre(i);
            auto [td1, td2] = tds_at(lat, kCentreLon);
            pages.push_back(page("WP" + std::to_string(i), lat, kCentreLon, td1, td2));
        }
        extra(pages);
        write_book(pages, "7980WY", magnetic_correction);
    }
    virtual void extra(std::vector<WaypointRecord>&) {}

    static std::string printed() {
        std::ifstream f("LPT1.PRN", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    // Types the five fields and ends on button 1 (Print all).
    static std::string fields(const std::string& origin, const std::string& stops,
                              const std::string& passengers = "ANN,BEN") {
        return "DEC 24{Tab}" + origin + "{Tab}" + stops + "{Tab}" + passengers + "{Tab}{Tab}";
    }
};

TEST_F(FloatPlanDialogTest, PrintAllGivesTwoPlansThenASheetPerWaypointInPlanOrder) {
    write_pages();
    backend.later("{Esc}");  // ends the dialog once the printing is over
    ASSERT_TRUE(run(fields("3", "12,7") + "{Enter}{Enter}", [&] { float_plan(sh); }));
    const std::string out = printed();
    ASSERT_EQ(places(out, "FLOAT PLAN").size(), 2u);
    // Three legs a plan: 3 -> 12, 12 -> 7, 7 -> 3.
    const std::vector<std::size_t> legs = places(out, "|Page:");
    ASSERT_EQ(legs.size(), 6u);
    const char* pages[] = {"  12", "   7", "   3"};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(out.substr(legs[i] + 6, 4), pages[i % 3]) << "leg " << i + 1;
    EXPECT_NE(out.find("| 000|"), std::string::npos);  // northward to page 12
    EXPECT_EQ(places(out, "| 180|").size(), 4u);       // and back south twice, in both plans
    // The sheets follow the second plan, for pages 12, 7 and 3.
    const std::vector<std::size_t> sheets = places(out, "PAGE=");
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_GT(sheets[0], places(out, "FLOAT PLAN")[1]);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(out.substr(sheets[i] + 5, 4), pages[i]);
    EXPECT_TRUE(backend.showed("Float plan has been printed."));
    EXPECT_FALSE(scratch_left());
    EXPECT_FALSE(sh.book_file.is_open());
}

// Escape during the pass of one vicinity sheet of "Print all" ends that
// sheet only: the two plans and the other sheets still print.
TEST_F(FloatPlanDialogTest, EscapeDuringASheetEndsThatSheetAlone) {
    write_pages();
    backend.later("{Esc}");  // ends the dialog once the printing is over
    // The Escape after the paper prompt's OK reaches the first sheet's pass
    // (page 12) at its first look at the keyboard.
    ASSERT_TRUE(run(fields("3", "12,7") + "{Enter}{Enter}{Esc}", [&] { float_plan(sh); }));
    const std::string out = printed();
    EXPECT_EQ(places(out, "FLOAT PLAN").size(), 2u);
    const std::vector<std::size_t> sheets = places(out, "PAGE=");
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(out.substr(sheets[0] + 5, 4), "   7");
    EXPECT_EQ(out.substr(sheets[1] + 5, 4), "   3");
    EXPECT_TRUE(backend.showed("Float plan has been printed."));
    EXPECT_FALSE(scratch_left());
}

// "Print all" keeps the mark (its brackets in the highlight colour) it was
// opened with wherever the focus goes; the other two buttons never get it.
TEST_F(FloatPlanDialogTest, PrintAllStaysTheMarkedButton) {
    write_pages();
    // The window's interior starts at screen row 5, column 12: the buttons
    // stand on screen row 17 at columns 16, 35 and 55.
    const std::string tabs[] = {"", "{Tab}", "{Tab}{Tab}", "{Tab}{Tab}{Tab}{Tab}{Tab}{Tab}"};
    for (const std::string& t : tabs) {
        sh.close_all_files();
        window_close(ui, 2);
        EXPECT_FALSE(run(fields("3", "12") + t, [&] { float_plan(sh); })) << t;
        ASSERT_EQ(row_text(17, 16, 1), "<") << t;
        ASSERT_EQ(row_text(17, 35, 1), "<") << t;
        ASSERT_EQ(row_text(17, 55, 1), "<") << t;
        EXPECT_EQ(ui.screen.fore(17, 16), sh.colours.window_highlight) << t;
        EXPECT_NE(ui.screen.fore(17, 35), sh.colours.window_highlight) << t;
        EXPECT_NE(ui.screen.fore(17, 55), sh.colours.window_highlight) << t;
    }
}

TEST_F(FloatPlanDialogTest, PrintPlanPrintsOnePlanAndNoSheets) {
    write_pages();
    backend.later("{Esc}");
    ASSERT_TRUE(run(fields("3", "12,7") + "{Tab}{Enter}{Enter}", [&] { float_plan(sh); }));
    const std::string out = printed();
    EXPECT_EQ(places(out, "FLOAT PLAN").size(), 1u);
    EXPECT_EQ(places(out, "|Page:").size(), 3u);
    EXPECT_EQ(out.find("WAYPOINT VICINITY INFO"), std::string::npos);
    EXPECT_TRUE(backend.showed("Float plan has been printed."));
}

TEST_F(FloatPlanDialogTest, HalvesGoToTheEvenNumberAfterAndBeforeTheOnePlus) {
    // A stop of 6.5 is page 6 (6.5 to 6, then the record 7); an origin of
    // 6.5 is record 8 (6.5 + 1 = 7.5 to 8), page 7.
    write_pages();
    backend.later("{Esc}");
    ASSERT_TRUE(run(fields("6.5", "6.5") + "{Tab}{Enter}{Enter}", [&] { float_plan(sh); }));
    const std::string out = printed();
    const std::vector<std::size_t> legs = places(out, "|Page:");
    ASSERT_EQ(legs.size(), 2u);
    EXPECT_EQ(out.substr(legs[0] + 6, 4), "   6");
    EXPECT_EQ(out.substr(legs[1] + 6, 4), "   7");
}

TEST_F(FloatPlanDialogTest, RefusedPlansPrintNothing) {
    struct Case {
        std::string stops;
        std::string passengers;
        std::string alert;
    };
    const Case cases[] = {
        {"5,,6", "ANN", "Page number  invalid."},
        {"5,6,", "ANN", "Page number  invalid."},
        {"5,99", "ANN", "Page number 99 invalid."},
        {"1,2,3,4,5,6,7,8,9,10,1,2,3,4,5,6,7,8,9,10", "ANN", "at most 19 stops"},
        {"5", "A,B,C,D,E,F,G,H,I,J,K", "at most 10 passengers"},
    };
    for (const Case& c : cases) {
        write_pages();
        backend.screens.clear();
        // Print all, paper OK, the alert's Continue, then Escape.
        ASSERT_TRUE(run(fields("3", c.stops, c.passengers) + "{Enter}{Enter}{Enter}{Esc}", [&] {
            float_plan(sh);
        })) << c.stops;
        EXPECT_TRUE(backend.showed(c.alert)) << c.stops;
        EXPECT_FALSE(backend.showed("Float plan has been printed.")) << c.stops;
        EXPECT_FALSE(std::filesystem::exists("LPT1.PRN")) << c.stops;
    }
}

TEST_F(FloatPlanDialogTest, TheSamePointTwiceIsALegOfNoDistanceWithTheCorrectedHeading) {
    write_pages(-5);
    backend.later("{Esc}");
    ASSERT_TRUE(run(fields("3", "3") + "{Tab}{Enter}{Enter}", [&] { float_plan(sh); }));
    const std::vector<std::string> lines = lines_of(printed());
    int legs = 0;
    for (const std::string& l : lines)
        if (l.rfind("| WP3 ", 0) == 0) {
            ++legs;
            EXPECT_EQ(l.substr(41, 5), "  0.0") << l;
            EXPECT_EQ(l.substr(49, 3), "355") << l;
        }
    EXPECT_EQ(legs, 2);
}

// The tool's route measures the plan's legs as the plan prints them: each
// leg's distance and magnetic heading (the book's correction added, taken
// to whole degrees by the plan), a page holding only TDs placed alike.
class FloatPlanAndRoute : public FloatPlanDialogTest {
    void extra(std::vector<WaypointRecord>& pages) override {
        pages.clear();
        auto [td1, td2] = tds_at(29.1000, 84.4500);
        pages.push_back(page("HARBOUR", 29.3000, 85.0000));
        pages.push_back(page("WEST LEDGE", 29.2000, 85.4000));
        pages.push_back(page("BY TDS", 0, 0, td1, td2));
        pages.push_back(page("NORTH REEF", 29.5500, 84.5000));
    }
};

TEST_F(FloatPlanAndRoute, RouteLegsAreThePlansLegs) {
    write_pages(-6.5);
    backend.later("{Esc}");
    ASSERT_TRUE(run(fields("1", "2,3,4") + "{Tab}{Enter}{Enter}", [&] { float_plan(sh); }));
    const std::vector<std::string> lines = lines_of(printed());

    tool::RouteArgs args;
    args.book = "QZ50BOOK.ABC";
    args.pages = {"1", "2", "3", "4", "1"};
    std::ostringstream out, err;
    ASSERT_EQ(tool::run_route(args, out, err), 0) << err.str();
    std::istringstream table(out.str());
    std::string row;
    std::getline(table, row);  // the header
    const char* reached[] = {"WEST LEDGE", "BY TDS", "NORTH REEF", "HARBOUR"};
    for (const char* name : reached) {
        ASSERT_TRUE(std::getline(table, row));
        std::istringstream words(row);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        ASSERT_GE(w.size(), 3u) << row;
        const double magnetic = std::stod(w[w.size() - 2]), nm = std::stod(w.back());
        const auto leg = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind(std::string("| ") + name + " ", 0) == 0;
        });
        ASSERT_NE(leg, lines.end()) << name;
        // The plan's distance to tenths and its heading to whole degrees.
        EXPECT_NEAR(std::stod(leg->substr(41, 5)), nm, 0.05 + 1e-9) << *leg << "\n" << row;
        const int heading = std::stoi(leg->substr(49, 3));
        const double apart = std::fmod(std::fabs(heading - magnetic), 360.0);
        EXPECT_LE(std::min(apart, 360 - apart), 0.55) << *leg << "\n" << row;
    }
}

class FloatPlanPositions : public FloatPlanDialogTest {
    void extra(std::vector<WaypointRecord>& pages) override {
        // Page 13: no position, TDs that convert; page 14: neither.
        auto [td1, td2] = tds_at(north_of_centre(20), kCentreLon);
        pages.push_back(page("TDS ONLY", 0, 0, td1, td2));
        pages.push_back(page("NOWHERE", 0, 0, 0, 0));
        // Page 15: a latitude no place has, beside TDs that convert.
        pages.push_back(page("OFF CHART", 95, kCentreLon, td1, td2));
    }
};

TEST_F(FloatPlanPositions, APageWithoutPositionTakesItFromItsTdsOrIsRefused) {
    write_pages();
    backend.later("{Esc}");
    ASSERT_TRUE(run(fields("3", "13") + "{Tab}{Enter}{Enter}", [&] { float_plan(sh); }));
    std::string out = printed();
    const std::size_t at = out.find("| TDS ONLY");
    ASSERT_NE(at, std::string::npos);
    // About 20 minutes north of the centre, as far as the TDs tell.
    EXPECT_NEAR(std::stod(out.substr(at + 56, 7)), 2950.0, 0.1) << out.substr(at, 77);
    EXPECT_EQ(out.substr(at + 49, 3), "000");

    std::filesystem::remove("LPT1.PRN");
    backend.screens.clear();
    ASSERT_TRUE(
        run(fields("3", "14") + "{Tab}{Enter}{Enter}{Enter}{Esc}", [&] { float_plan(sh); }));
    EXPECT_TRUE(backend.showed("Page 14 has no position"));
    EXPECT_FALSE(std::filesystem::exists("LPT1.PRN"));
}

TEST_F(FloatPlanPositions, APositionOutOfRangeGivesWayToTheTds) {
    write_pages();
    backend.later("{Esc}");
    ASSERT_TRUE(run(fields("3", "15") + "{Tab}{Enter}{Enter}", [&] { float_plan(sh); }));
    std::string out = printed();
    const std::size_t at = out.find("| OFF CHART");
    ASSERT_NE(at, std::string::npos);
    // The leg from page 3 runs to where the TDs lie, 17 minutes of latitude
    // north, never to a latitude of 95 degrees.
    EXPECT_NEAR(std::stod(out.substr(at + 41, 5)), 17.0, 0.2) << out.substr(at, 77);
    EXPECT_EQ(out.substr(at + 49, 3), "000");
}

TEST_F(FloatPlanDialogTest, OriginIsCheckedAndItsNameShown) {
    write_pages();
    backend.screens.clear();
    // 99 is no page: the alert, the focus stays; then 7 is.
    ASSERT_FALSE(run("{Tab}99{Tab}{Enter}{BS}{BS}7{Tab}", [&] { float_plan(sh); }));
    EXPECT_TRUE(backend.showed("<---<<< Page Number invalid."));
    EXPECT_EQ(row_text(8, 43, 20), "WP7                 ");
    // The help box follows the focus, now on the stops.
    EXPECT_EQ(row_text(22, 8, 64),
              "Enter the page numbers of the waypoints you plan to visit in the");
}

TEST_F(FloatPlanDialogTest, FocusAndHelpFollowTheKeys) {
    struct Case {
        const char* keys;
        const char* help_row_22;
    };
    const Case cases[] = {
        {"", "Enter the date of the trip in any format you desire.(12 Chars max.)"},
        {"{S-Tab}", "Select <Print All> to print 2 float plans and a waypoint vicinity"},
        {"{S-Tab}{Down}", "Enter the date of the trip in any format you desire.(12 Chars max.)"},
        {"{S-Tab}{Up}", "Enter any remarks or comments you may have about this trip or any"},
        {"{Down}", "Enter the page number of the pass you use to and from sea or any"},
        {"{Tab}3{Down}{Up}", "Enter the page number of the pass you use to and from sea or any"},
        // Round the buttons and back up the fields.
        {"{S-Tab}{Left}{Left}{Up}",
         "Enter any remarks or comments you may have about this trip or any"},
        {"{S-Tab}{Right}{Down}",
         "Enter the date of the trip in any format you desire.(12 Chars max.)"},
        {"{S-Tab}{S-Tab}{S-Tab}{S-Tab}",
         "Enter any remarks or comments you may have about this trip or any"},
        {"{S-Tab}{S-Tab}{S-Tab}{S-Tab}{S-Tab}{S-Tab}",
         "Enter the page numbers of the waypoints you plan to visit in the"},
        {"{S-Tab}{S-Tab}{S-Tab}{S-Tab}{Up}{Up}{Up}{Up}{Up}",
         "Enter the date of the trip in any format you desire.(12 Chars max.)"},
        {"{S-Tab}{Tab}", "Enter the date of the trip in any format you desire.(12 Chars max.)"},
        {"{Left}{Right}{Up}",
         "Enter the date of the trip in any format you desire.(12 Chars max.)"},
    };
    for (const Case& c : cases) {
        write_pages();
        ASSERT_FALSE(run(c.keys, [&] { float_plan(sh); })) << c.keys;
        EXPECT_EQ(row_text(22, 8, static_cast<int>(std::string(c.help_row_22).size())),
                  c.help_row_22)
            << c.keys;
        window_close(ui, 0);
        sh.close_all_files();
    }
}

TEST_F(FloatPlanDialogTest, CancelOrEscapeEndsWithTheScreenPutBack) {
    write_pages();
    screen_print(ui, 22, 6, "UNDER THE HELP BOX", 15, 1);
    const std::string before = ui.screen.dump();
    for (const char* keys :
         {"{Esc}", "{S-Tab}{Enter}", "{Tab}3{Tab}{Tab}{Tab}{Tab}{Enter}{Tab}{Enter}"}) {
        ASSERT_TRUE(run(keys, [&] { float_plan(sh); })) << keys;
        EXPECT_EQ(ui.screen.dump(), before) << keys;
        EXPECT_FALSE(scratch_left()) << keys;
        EXPECT_FALSE(std::filesystem::exists("LPT1.PRN")) << keys;
    }
}

TEST_F(FloatPlanDialogTest, APrinterThatFailsIsAnAlertAndNeverPrinted) {
    write_pages();
    ::setenv("WAVEQUILLBOOK_LPT1", "no-such-directory/printer.prn", 1);
    backend.later("{Enter}{Esc}");  // the failure's OK, then the end
    ASSERT_TRUE(run(fields("3", "12,7") + "{Enter}{Enter}", [&] { float_plan(sh); }));
    EXPECT_TRUE(backend.showed("PRINTING FAILED"));
    EXPECT_FALSE(backend.showed("Float plan has been printed."));
    EXPECT_FALSE(scratch_left());
}

}  // namespace
}  // namespace wq::test
