// The heading and distance calculator on the virtual screen.
#include "calculator/calculator.h"

#include "dialogs/number_fields.h"
#include "tests/reports/fixture.h"

namespace wq::test {
namespace {

// ---------------------------------------------------------------- fields

TEST(ReportFields, NumbersTooWideForTheirFieldShowAsStars) {
    struct FixedCase {
        double value;
        int int_width, dec_width;
        std::string text;
    };
    const FixedCase cases[] = {
        {12.36, 3, 1, " 12.3"},       {999.99, 3, 1, "999.9"},
        {1000.0, 3, 1, "*****"},      {1234.5, 3, 1, "*****"},
        {99.96, 2, 1, "99.9"},        {100.0, 2, 1, "****"},
        {7.5, 3, 1, "  7.5"},         {0.0, 2, 1, " 0.0"},
        {HUGE_VAL, 3, 1, "*****"},    {14183.09, 5, 2, "14183.09"},
        {123456.7, 5, 2, "********"}, {999.9999999999999, 3, 1, "*****"},
        {99999.99, 5, 2, "99999.99"},
    };
    for (const FixedCase& c : cases)
        EXPECT_EQ(fixed_field(c.value, c.int_width, c.dec_width), c.text)
            << c.value << " in " << c.int_width << "." << c.dec_width;
}

TEST(ReportFields, CoordinatesTakeOneMoreColumnForTheirSignRatherThanOverflow) {
    struct Case {
        double ddmm;
        int int_width;
        std::string text;
        int column;  // where a field starting at column 10 begins
    };
    const Case cases[] = {
        {8500.004, 5, " 8500.00", 10},   {-830.5, 5, " -830.50", 10},
        {-12920.27, 5, "-12920.27", 9},  {-3502.0, 4, "-3502.00", 9},
        {-930.0, 4, "-930.00", 10},      {2917.59, 4, "2917.59", 10},
        {-1234567.0, 5, "********", 10}, {123456.0, 5, "********", 10},
    };
    for (const Case& c : cases) {
        const std::string text = coordinate_field(c.ddmm, c.int_width);
        EXPECT_EQ(text, c.text) << c.ddmm;
        EXPECT_EQ(coordinate_column(10, text, c.int_width), c.column) << c.ddmm;
    }
}

TEST(ReportFields, HeadingsComeWithin0To359) {
    const std::pair<double, int> cases[] = {
        {45.0, 45}, {359.4, 359}, {359.6, 0}, {360.0, 0}, {365.2, 5}, {-12.0, 348},
        {-0.4, 0},  {-0.6, 359},  {0.5, 0},   {1.5, 2},   {720.0, 0},
    };
    for (auto [heading, want] : cases) EXPECT_EQ(heading_degrees(heading), want) << heading;
}

TEST(ReportFields, TravelTimesRoundToTheMinuteAndOverflowAt1000Hours) {
    const std::pair<double, std::string> cases[] = {
        {148.32, "  2:28"},  {59.6, "  1:00"},  {59.4, "  0:59"},    {0.5, "  0:00"},
        {1.5, "  0:02"},     {125.0, "  2:05"}, {59999.4, "999:59"}, {59999.6, "******"},
        {60000.0, "******"}, {1e12, "******"},
    };
    for (const auto& [minutes, want] : cases)
        EXPECT_EQ(travel_time_field(minutes), want) << minutes << " minutes";
}

// ---------------------------------------------------------------- dialog

// The calculator's interior (r, c) lies at screen (4 + r, 9 + c).
constexpr int kRow0 = 4, kCol0 = 9;

class Calculator : public ReportTest {
  protected:
    // Two pages whose TDs lie `hundredths` / 100 nm apart once turned back
    // into positions, the second east (or north-east) of the first.
    void write_pair_book(int hundredths) {
        loran_set_reference(kCentreLat, kCentreLon);
        const auto [a1, a2] = tds_at(kCentreLat, kCentreLon);
        // Positions from TDs come to whole seconds, a grid of 0.0166 nm
        // north-south by 0.0145 nm east-west here: some point of it to the
        // north-east lies at the distance asked for.
        const double want = hundredths / 100.0;
        for (int i = 0; i * 0.01658 < want; ++i) {
            const double dy = i * 0.01658;
            const int j0 = static_cast<int>(std::sqrt(want * want - dy * dy) / 0.01445);
            for (int j = std::max(0, j0 - 12); j <= j0 + 12; ++j) {
                const double lat = dms_of(29 * 3600 + 30 * 60 + i);
                const double lon = dms_of(85 * 3600 - j);
                const auto [b1, b2] = tds_at(lat, lon);
                if (std::fabs(pipeline_distance(a1, a2, b1, b2) - want) > 1e-9) continue;
                write_book({page("HARBOUR MOUTH", kCentreLat, kCentreLon, a1, a2),
                            page("NORTH REEF", lat, lon, b1, b2)});
                return;
            }
        }
        FAIL() << "no pair of pages " << hundredths << " hundredths apart";
    }
    // Whole seconds of arc in the DMS form.
    static double dms_of(int seconds) {
        const int degrees = seconds / 3600;
        return degrees + (seconds / 60 % 60) / 100.0 + (seconds % 60) / 10000.0;
    }
    // TDs to positions to a distance, as the calculator goes.
    static double pipeline_distance(double a1, double a2, double b1, double b2) {
        int16_t mode = CALC_TD_TO_POSITION;
        double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
        loran_calc(mode, a1, a2, lat1, lon1, "");
        mode = CALC_TD_TO_POSITION;
        loran_calc(mode, b1, b2, lat2, lon2, "");
        mode = CALC_HEADING_DISTANCE;
        loran_calc(mode, lat1, lon1, lat2, lon2, "");
        return lon2;
    }
    std::string at(int row, int col, int length) const {
        return row_text(kRow0 + row, kCol0 + col, length);
    }
    bool calc(std::string_view script) {
        return run(script, [&] { heading_distance_calculator(sh); });
    }
};

TEST_F(Calculator, TwoPagesGiveHeadingDistanceAndTravelTimes) {
    write_pair_book(1236);
    ASSERT_FALSE(calc("1{Enter}2{Enter}{Enter}"));
    EXPECT_EQ(at(2, 26, 35), "HARBOUR MOUTH" + std::string(22, ' '));
    EXPECT_EQ(at(5, 26, 35), "NORTH REEF" + std::string(25, ' '));
    EXPECT_EQ(at(8, 5, 54), "Heading: 090 degrees.  Distance:  12.3 nautical miles.");
    // 12.36 nm at 5 knots is 148.32 minutes; at 30 knots 24.72.
    EXPECT_EQ(at(13, 8, 6), "  2:28");
    EXPECT_EQ(at(13, 48, 6), "  0:25");
    EXPECT_EQ(ui.screen.get(kRow0 + 8, kCol0 + 38).fore, 15);
    EXPECT_EQ(ui.screen.get(kRow0 + 8, kCol0 + 38).back, 6);

    // The focus is on "Again" now: Enter clears the window for new input.
    backend.feed("1{Enter}2{Enter}{Enter}{Enter}");
    sh.close_all_files();
    ASSERT_FALSE(calc(""));
    EXPECT_EQ(at(8, 5, 54), "Heading:     degrees.  Distance:       nautical miles.");
    EXPECT_EQ(at(13, 8, 6), "      ");
    EXPECT_EQ(at(2, 26, 33), "Enter page number or TD for 7980W");
}

TEST_F(Calculator, CalcBeforeAnyValuePointsAtTheCurrentTd1) {
    write_pair_book(1236);
    // Tab moves the focus through the four fields to "Calc".
    ASSERT_FALSE(calc("{Tab}{Tab}{Tab}{Tab}{Enter}"));
    EXPECT_EQ(find_row("<---<<< This TD invalid."), 6);
    EXPECT_EQ(row_text(6, 35, 24), "<---<<< This TD invalid.");
}

TEST_F(Calculator, TabDoesNotTakeAValueOnlyEnterDoes) {
    write_pair_book(1236);
    // The current pair is taken with Enter; the destination typed and left
    // with Tab stays 0, so its TD1 is the one refused.
    ASSERT_FALSE(calc("14183.1{Enter}46488.3{Enter}14200{Tab}46500{Tab}{Enter}"));
    EXPECT_EQ(at(2, 26, 34), "Operator entered a LORAN TD.      ");
    EXPECT_EQ(find_row("<---<<< This TD invalid."), 9);
}

TEST_F(Calculator, AlertsForPagesIdenticalFixesAndUnconvertibleTds) {
    write_pair_book(1236);
    struct AlertCase {
        std::string script;
        std::string text;
        int row;  // screen row of the alert's first line
    };
    const AlertCase cases[] = {
        {"0{Enter}", "<---<<< This Page Number invalid.", 6},  // empty or 0 is page 0
        {"3{Enter}", "<---<<< This Page Number invalid.", 6},  // beyond the last page
        // 2.5 + 1 goes to the even record 4, beyond the last page.
        {"2.5{Enter}", "<---<<< This Page Number invalid.", 6},
        {"1{Enter}9{Enter}", "<---<<< This Page Number invalid.", 9},
        {"1{Enter}1{Enter}{Enter}", "Current position and destination", 10},
        // Inside the TD limits, but the lines of position do not meet: the
        // TD alert, never results from values of before.
        {"1{Enter}2{Enter}{Enter}{Enter}11001{Enter}42001{Enter}1{Enter}{Enter}",
         "<---<<< This TD invalid.", 6},
    };
    for (const AlertCase& c : cases) {
        backend.feed(c.script);
        sh.close_all_files();
        ASSERT_FALSE(calc("")) << c.script;
        EXPECT_EQ(find_row(c.text), c.row) << c.script;
        if (c.text.find("TD invalid") != std::string::npos) {
            EXPECT_EQ(at(8, 5, 54), "Heading:     degrees.  Distance:       nautical miles.")
                << "no result may stay from the calculation before: " << c.script;
        }
        window_close(ui, 0);
    }
}

TEST_F(Calculator, TdAlertStandsBesideTheTdOutsideItsLimits) {
    write_pair_book(1236);
    const std::pair<const char*, int> cases[] = {
        {"100000{Enter}46488.3{Enter}1{Enter}{Enter}", 6},  // current TD1 above
        {"14183.1{Enter}1{Enter}1{Enter}{Enter}", 7},       // current TD2 below
        {"1{Enter}100000{Enter}46488.3{Enter}{Enter}", 9},  // destination TD1 above
        {"1{Enter}14183.1{Enter}1{Enter}{Enter}", 10},      // destination TD2 below
    };
    for (auto [script, row] : cases) {
        backend.feed(script);
        sh.close_all_files();
        ASSERT_FALSE(calc("")) << script;
        EXPECT_EQ(find_row("<---<<< This TD invalid."), row) << script;
        window_close(ui, 0);
    }
}

TEST_F(Calculator, RetryReturnsToTheFieldAndExitLeaves) {
    write_pair_book(1236);
    // Retry, then the right TD pair for the current position and page 2.
    ASSERT_FALSE(calc("{Tab}{Tab}{Tab}{Tab}{Enter}{Enter}"));
    EXPECT_EQ(find_row("<---<<< This TD invalid."), 0);
    EXPECT_NE(find_row("H/D Calculations"), 0);
    sh.close_all_files();
    window_close(ui, 0);
    ASSERT_TRUE(calc("{Tab}{Tab}{Tab}{Tab}{Enter}{Tab}{Enter}"));
    EXPECT_EQ(find_row("H/D Calculations"), 0) << "Exit closes the calculator";
}

TEST_F(Calculator, DistancesOf1000NauticalMilesOrMoreShowAsStars) {
    // The third page keeps the book's median near 35 N 75 W, where each TD
    // pair's crossing is the page's own.
    const auto [a1, a2] = tds_at(20.0, 95.0);
    const auto [b1, b2] = tds_at(35.0, 75.0);
    write_book({page("CAMPECHE", 20.0, 95.0, a1, a2), page("HATTERAS", 35.0, 75.0, b1, b2),
                page("OFFSHORE", 36.0, 74.0)});
    ASSERT_FALSE(calc("1{Enter}2{Enter}{Enter}"));
    EXPECT_EQ(at(8, 38, 5), "*****");
    // About 1389 nm: 277 hours at 5 knots still fit their field.
    EXPECT_EQ(at(13, 8, 4), "277:");
}

}  // namespace
}  // namespace wq::test
