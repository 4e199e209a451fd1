// The one notation of positions: every written form accepted, every
// impossible one refused with its text named, and every printed form read
// back.
#include "formats/position_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wq::interchange {
namespace {

// Fractions of a degree, so an expected value can be put together from the same parts as its text:
// 30 05 30.5S is -(30 + 5 * kMin + 30.5 * kSec).
constexpr double kMin = 1.0 / 60, kSec = 1.0 / 3600;

// The axis comes from the caller, and the sign from either a leading sign or a hemisphere letter,
// before or after the number and in either case. S and W make the value negative, so "w85.75" and
// "-85.75" are the same longitude.
TEST(PositionText, EveryWrittenFormOfOneCoordinate) {
    const struct {
        // A literal is broken after a byte such as \xB0 when a digit follows, because a hex escape
        // takes in every hex digit after it: "\xB005" would be one escape too large for a char.
        // Keep the breaks when adding cases.
        const char* text;
        Axis axis;
        // Signed decimal degrees, north and east positive.
        double degrees;
    } cases[] = {
        {"30.083333", Axis::latitude, 30.083333},
        {"-85.75", Axis::longitude, -85.75},
        {"+30.5", Axis::latitude, 30.5},
        {".5", Axis::latitude, 0.5},
        {" 29.7 ", Axis::latitude, 29.7},
        {"30.0833N", Axis::latitude, 30.0833},
        {"30.0833n", Axis::latitude, 30.0833},
        {"85.75W", Axis::longitude, -85.75},
        {"N30.0833", Axis::latitude, 30.0833},
        {"w85.75", Axis::longitude, -85.75},
        {"S 12.5", Axis::latitude, -12.5},
        {"151.2 e", Axis::longitude, 151.2},
        {"30 05.000N", Axis::latitude, 30 + 5 * kMin},
        {"N30\xC2\xB0"
         "05.000'",
         Axis::latitude, 30 + 5 * kMin},
        {"30:05.000", Axis::latitude, 30 + 5 * kMin},
        {"-85:45.5", Axis::longitude, -(85 + 45.5 * kMin)},
        {"W085\xC2\xB0"
         "45.0000'",
         Axis::longitude, -85.75},
        {"30 05 00N", Axis::latitude, 30 + 5 * kMin},
        {"30\xC2\xB0"
         "05'00\"N",
         Axis::latitude, 30 + 5 * kMin},
        {"30:05:00", Axis::latitude, 30 + 5 * kMin},
        {"30 05 30.5S", Axis::latitude, -(30 + 5 * kMin + 30.5 * kSec)},
        {"N30\xC2\xB0"
         "05'00.00\"",
         Axis::latitude, 30 + 5 * kMin},
        // Primes and curly quotes, the masculine ordinal typed for a degree
        // sign, and the one-byte degree signs of Latin-1 and the PC set.
        {"30\xC2\xB0"
         "05\xE2\x80\xB2"
         "10\xE2\x80\xB3"
         "N",
         Axis::latitude, 30 + 5 * kMin + 10 * kSec},
        {"30\xC2\xBA"
         "05\xE2\x80\x99"
         "10\xE2\x80\x9D",
         Axis::latitude, 30 + 5 * kMin + 10 * kSec},
        {"85\xB0"
         "45'W",
         Axis::longitude, -85.75},
        {"85\xF8"
         "45'W",
         Axis::longitude, -85.75},
        {"30 05 10''", Axis::latitude, 30 + 5 * kMin + 10 * kSec},
        {"90", Axis::latitude, 90},
        {"S90 00", Axis::latitude, -90},
        {"-180", Axis::longitude, -180},
        {"E180:00:00", Axis::longitude, 180},
    };
    for (const auto& c : cases) {
        double v = 0;
        std::string error;
        ASSERT_TRUE(parse_coordinate(c.text, c.axis, v, error)) << c.text << ": " << error;
        // The expected sums and the parser may round their last bits differently, so the
        // comparison allows 1e-12 of a degree, far below any digit written in the cases.
        EXPECT_NEAR(v, c.degrees, 1e-12) << c.text;
    }
}

// Letters are read as hemispheres even inside words, which explains two of the reasons. In "nan"
// the first n passes as N and the complaint falls on "a"; in "1e5" the e passes as E and "5" is
// left over, so an exponent does not get through as a number.
TEST(PositionText, ImpossibleCoordinatesAreRefusedWithTheirText) {
    const struct {
        const char* text;
        Axis axis;
        // A part of the message, found anywhere in it. The longer ones also pin the axis name and
        // the quoted text that stand before the reason.
        const char* reason;
    } cases[] = {
        {"30 60N", Axis::latitude, "latitude \"30 60N\": minutes of 60 or more"},
        {"29 75.5", Axis::latitude, "minutes of 60 or more"},
        {"30:05:60", Axis::latitude, "latitude \"30:05:60\": seconds of 60 or more"},
        {"90.5", Axis::latitude, "latitude \"90.5\": a latitude beyond 90 degrees"},
        {"N90 00.1", Axis::latitude, "beyond 90 degrees"},
        {"180.000001", Axis::longitude, "a longitude beyond 180 degrees"},
        {"-30S", Axis::latitude, "latitude \"-30S\": a minus sign together with S"},
        {"W-85.75", Axis::longitude, "a minus sign together with W"},
        {"-85.75W", Axis::longitude, "a minus sign together with W"},
        {"30.0833E", Axis::latitude, "the letter E names a longitude"},
        {"N85", Axis::longitude, "the letter N names a latitude"},
        {"30.5x", Axis::latitude, "\"30.5x\": \"x\" is no part of a latitude or longitude"},
        {"30.5 N W", Axis::latitude, "\"W\" is left over"},
        {"30 05 00 10", Axis::latitude, "\"10\" is left over"},
        {"30.5 07", Axis::latitude, "only the last number may have decimals"},
        {"30 -05", Axis::latitude, "a sign belongs before the degrees only"},
        {"30'05", Axis::latitude, "the marks must follow degrees, minutes, seconds"},
        {"30:", Axis::latitude, "a \":\" must stand between two numbers"},
        {"30,5", Axis::latitude, "\",5\" is left over"},
        {"nan", Axis::latitude, "\"a\" is no part"},
        {"1e5", Axis::latitude, "\"5\" is left over"},
        {"", Axis::latitude, "the text is empty"},
        {"N", Axis::latitude, "no number"},
        {"30\xC2\xB1", Axis::latitude, "\"\xC2\xB1\" is no part"},
    };
    for (const auto& c : cases) {
        // A value no coordinate can have, so the last check shows that a refused text leaves the
        // caller's variable untouched.
        double v = 12345;
        std::string error;
        EXPECT_FALSE(parse_coordinate(c.text, c.axis, v, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(v, 12345) << c.text;
    }
}

// A letter, a sign, a comma or a decimal part settles where a coordinate ends. With bare whole
// numbers the ranges must decide: "30 05 85 45" can only be 30 05 and 85 45, since 30 with 05 85
// 45 has 85 minutes and 30 05 85 with 45 has 85 seconds.
TEST(PositionText, PairsAndListsAreCutWhereTheWritingSays) {
    const struct {
        const char* text;
        int count;
        // Latitude and longitude in turn, starting with latitude; the -170 in a list of four is
        // legal only because it stands in a longitude's place.
        std::vector<double> degrees;
    } cases[] = {
        {"30.083333 -85.75", 2, {30.083333, -85.75}},
        {"30.083333,-85.75", 2, {30.083333, -85.75}},
        {"30.0833N 85.75W", 2, {30.0833, -85.75}},
        {"N30.0833 W85.75", 2, {30.0833, -85.75}},
        {"30 05.000N 085 45.000W", 2, {30 + 5 * kMin, -85.75}},
        {"N 30 05.000 W 085 45.000", 2, {30 + 5 * kMin, -85.75}},
        {"30\xC2\xB0"
         "05'00\"N 85\xC2\xB0"
         "45'00\"W",
         2,
         {30 + 5 * kMin, -85.75}},
        {"30:05:00 -85:45:00", 2, {30 + 5 * kMin, -85.75}},
        {"30 05 85 45", 2, {30 + 5 * kMin, 85.75}},
        {"30 05 00N 85 45W", 2, {30 + 5 * kMin, -85.75}},
        {"30\xC2\xB0"
         "05'00\" 85\xC2\xB0"
         "45'",
         2,
         {30 + 5 * kMin, 85.75}},
        {"30 05 00 85 45", 2, {30 + 5 * kMin, 85.75}},  // only one cut works
        {"N30\xC2\xB0"
         "05.0000' W085\xC2\xB0"
         "45.0000'",
         2,
         {30 + 5 * kMin, -85.75}},
        {"29.5 -85 -12.5 -170", 4, {29.5, -85, -12.5, -170}},
        {"29 30N 85W 12 30S 170 00E", 4, {29.5, -85, -12.5, 170}},
    };
    for (const auto& c : cases) {
        std::vector<double> v;
        std::string error;
        ASSERT_TRUE(parse_coordinates(c.text, c.count, v, error)) << c.text << ": " << error;
        // Stops the test on a wrong count, as the loop below indexes the expected values by the
        // size of the result.
        ASSERT_EQ(v.size(), c.degrees.size()) << c.text;
        for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], c.degrees[i], 1e-12) << c.text;
    }
}

// The message quotes only the coordinate at fault once the cut is known. "30 15 20 40 10" has no
// such cut: 30 15 with 20 40 10 and 30 15 20 with 40 10 are both possible, so it is refused, not
// guessed. A comma separates and is no decimal point, so "30,5 -85,2" falls into the three pieces
// 30, 5 -85 and 2.
TEST(PositionText, PairsThatCannotBeReadAreRefused) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"30 65N 85 45W", "latitude \"30 65N\": minutes of 60 or more"},
        {"30 05N 85 75W", "longitude \"85 75W\": minutes of 60 or more"},
        {"W85 N30", "latitude \"W85\": the letter W names a longitude"},
        {"29.7 185.4", "a longitude beyond 180 degrees"},
        {"30.5", "not 2 coordinates"},
        {"30,5 -85,2", "3 coordinates where 2 are wanted"},
        {"30.5,", "a comma must stand between two coordinates"},
        {"30 15 20 40 10", "cannot tell where one coordinate ends"},
        {"30.5 -85.2 7", "longitude \"-85.2 7\": only the last number may have decimals"},
    };
    for (const auto& c : cases) {
        std::vector<double> v;
        std::string error;
        EXPECT_FALSE(parse_coordinates(c.text, 2, v, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
    // A long run of numbers is refused at once, not searched for cuts.
    std::string many;
    // 20000 numbers, where four coordinates of degrees, minutes and seconds can use 12 at most.
    for (int i = 0; i < 20000; ++i) many += "1 ";
    std::vector<double> v;
    std::string error;
    EXPECT_FALSE(parse_coordinates(many, 4, v, error));
    EXPECT_NE(error.find("too long for 4 coordinates"), std::string::npos) << error;
    // A number too long for a double is far beyond any coordinate.
    double d = 0;
    // 400 nines are about 1e400, past the largest double of about 1.8e308. The overflow must end
    // in the ordinary range message, not in a complaint about the number's form.
    EXPECT_FALSE(parse_coordinate(std::string(400, '9'), Axis::latitude, d, error));
    EXPECT_NE(error.find("a latitude beyond 90 degrees"), std::string::npos) << error;
}

// Here the digits after the point are minutes and seconds packed together: 29.2959 is 29 degrees
// 29 minutes 59 seconds. So 29.75 fails for its 75 minutes and 29.3075 for its 75 seconds, though
// both are ordinary decimal degrees. Hemisphere letters are not taken in this form.
TEST(PositionText, TheBooksOwnFormOnlyWithItsMinutesAndSecondsBelowSixty) {
    const struct {
        const char* text;
        Axis axis;
        double dms;
    } good[] = {{"29.2959", Axis::latitude, 29.2959},
                {"85", Axis::longitude, 85},
                {"-12.5", Axis::latitude, -12.5},
                {"179.5959", Axis::longitude, 179.5959}};
    for (const auto& c : good) {
        double v = 0;
        std::string error;
        ASSERT_TRUE(parse_book_coordinate(c.text, c.axis, v, error)) << c.text << ": " << error;
        // The value comes back still packed, not converted to decimal degrees, so it must equal
        // the literal exactly.
        EXPECT_EQ(v, c.dms) << c.text;
    }
    const struct {
        const char* text;
        const char* reason;
    } bad[] = {{"29.75", "latitude \"29.75\": minutes of 60 or more"},
               {"29.3075", "seconds of 60 or more"},
               {"90.0001", "beyond 90 degrees"},
               {"29.30N", "expected the form DD.MMSS"},
               {"", "expected the form DD.MMSS"}};
    for (const auto& c : bad) {
        double v = 0;
        std::string error;
        EXPECT_FALSE(parse_book_coordinate(c.text, Axis::latitude, v, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
}

TEST(PositionText, EveryPrintedFormAndItsRounding) {
    const double lat = 30 + 5 * kMin, lon = -85.75;
    EXPECT_EQ(position_text(lat, lon, PositionForm::dd_and_ddm),
              "30.083333 -85.750000  N30\xC2\xB0"
              "05.0000' W085\xC2\xB0"
              "45.0000'");
    EXPECT_EQ(position_text(lat, lon, PositionForm::dd), "30.083333 -85.750000");
    EXPECT_EQ(position_text(lat, lon, PositionForm::ddm),
              "N30\xC2\xB0"
              "05.0000' W085\xC2\xB0"
              "45.0000'");
    EXPECT_EQ(position_text(lat, lon, PositionForm::dms),
              "N30\xC2\xB0"
              "05'00.00\" W085\xC2\xB0"
              "45'00.00\"");
    // The printed book form runs degrees and minutes together and counts west as positive: -85.75
    // prints as 8545.00, and 151.25 east gets the minus sign. South keeps its minus.
    EXPECT_EQ(position_text(lat, lon, PositionForm::book), "3005.00 8545.00");
    EXPECT_EQ(position_text(-12.5, 151.25, PositionForm::book), "-1230.00 -15115.00");
    // Rounded once, then split: never 60 minutes; no minus sign on a zero.
    EXPECT_EQ(position_text(29.99999999, -0.0000001, PositionForm::ddm),
              "N30\xC2\xB0"
              "00.0000' E000\xC2\xB0"
              "00.0000'");
    // 0.99999999 of a degree is 59 minutes 59.999964 seconds, which rounds to 60.00 at two
    // decimals; the carry has to run through the minutes into the degrees. The tiny west longitude
    // rounds to zero and takes E.
    EXPECT_EQ(position_text(29.99999999, -0.0000001, PositionForm::dms),
              "N30\xC2\xB0"
              "00'00.00\" E000\xC2\xB0"
              "00'00.00\"");
    EXPECT_EQ(position_text(29.99999999, -0.0000001, PositionForm::book), "3000.00 000.00");
    // Each printed form reads back, within what it keeps.
    const struct {
        PositionForm form;
        // Half of the last printed digit, the most that rounding can move a value: six decimals of
        // a degree, four of a minute, two of a second. The book form is not in the table, since
        // 3005.00 would be read as degrees far beyond 90.
        double within;
    } forms[] = {{PositionForm::dd, 5e-7},
                 {PositionForm::ddm, 0.00005 * kMin},
                 {PositionForm::dms, 0.005 * kSec},
                 {PositionForm::dd_and_ddm, 5e-7}};
    // Three times each value is still below 180, so one number gives both a latitude and a
    // longitude, in the south-west and the north-east.
    for (const double p : {-33.861234567, 0.5, 47.123456789}) {
        for (const auto& f : forms) {
            const std::string text = position_text(p, p * 3, f.form);
            std::vector<double> v;
            std::string error;
            // The combined form holds the position twice, four coordinates where two are wanted,
            // so only the decimal half before the double space is read back. Changing that gap in
            // the output breaks this cut.
            const std::string first =
                f.form == PositionForm::dd_and_ddm ? text.substr(0, text.find("  ")) : text;
            ASSERT_TRUE(parse_coordinates(first, 2, v, error)) << text << ": " << error;
            EXPECT_NEAR(v[0], p, f.within) << text;
            EXPECT_NEAR(v[1], p * 3, f.within) << text;
        }
    }
    PositionForm form{};
    EXPECT_TRUE(position_form_named("ddm", form));
    EXPECT_EQ(form, PositionForm::ddm);
    // Form names are matched by case, unlike the hemisphere letters.
    EXPECT_FALSE(position_form_named("DDM", form));
}

}  // namespace
}  // namespace wq::interchange
