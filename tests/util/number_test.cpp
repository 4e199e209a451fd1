#include "util/number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace wq {
namespace {

struct ReadCase {
    std::string text;
    double expected;
};

// The one form a number may take wherever the tool reads one (arguments,
// CSV fields, the spots file): a sign, digits and at most one point, the
// whole text and nothing else. An exponent, a word, blanks or a second
// point or sign refuse it, and a refused text leaves the value alone.
TEST(ParseDecimal, TakesTheWholeTextInTheOneFormOnly) {
    struct Case {
        std::string text;
        bool taken;
        double value;
    } cases[] = {
        {"14183.1", true, 14183.1},
        {"-0.5", true, -0.5},
        {"+7", true, 7},
        {".25", true, 0.25},
        {"-.5", true, -0.5},
        {"2.", true, 2},
        {"0", true, 0},
        {"00029.2959", true, 29.2959},
        {"0.1000000000000000055511151231257827", true, 0.1},
        {"1.4e4", false, 0},
        {"2.9e1", false, 0},
        {"1E5", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"+-5", false, 0},
        {"--5", false, 0},
        {"1.2.3", false, 0},
        {" 7", false, 0},
        {"7 ", false, 0},
        {"1,5", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"-infinity", false, 0},
        {"0x1A", false, 0},
        {std::string(400, '9'), false, 0},
        {"\xb3"
         "5",
         false, 0},
    };
    for (const Case& c : cases) {
        double v = 1234.5;
        EXPECT_EQ(parse_decimal(c.text, v), c.taken) << "text \"" << c.text << "\"";
        EXPECT_EQ(v, c.taken ? c.value : 1234.5) << "text \"" << c.text << "\"";
    }
}

// Every text of the form reads as from_chars reads it, to the last bit:
// short ones (up to 15 digits, which are read as an integer over a power
// of ten) and longer ones, with the point anywhere, leading zeros and a
// sign, -0 keeping its sign.
TEST(ParseDecimal, ReadsEveryTextAsTheNearestDouble) {
    std::mt19937_64 rng(15);
    auto bits = [](double v) {
        std::uint64_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (int trial = 0; trial < 400000; ++trial) {
        const int digits = 1 + static_cast<int>(rng() % (trial % 4 == 0 ? 24 : 16));
        std::string t;
        for (int i = 0; i < digits; ++i) {
            // Runs of nines and zeros, where a rounding goes wrong first.
            const std::uint64_t r = rng() % 10;
            t.push_back(trial % 3 == 0 ? (r < 5 ? '9' : '0') : static_cast<char>('0' + r));
        }
        const auto point = rng() % (static_cast<std::uint64_t>(digits) + 2);
        if (point <= static_cast<std::uint64_t>(digits)) t.insert(point, ".");
        double want = 0;
        std::from_chars(t.data(), t.data() + t.size(), want, std::chars_format::fixed);
        const bool negative = rng() % 2 == 0;
        if (negative) want = -want;
        const std::string text = (negative ? "-" : (rng() % 4 == 0 ? "+" : "")) + t;
        double got = 1234.5;
        ASSERT_TRUE(parse_decimal(text, got)) << text;
        ASSERT_EQ(bits(got), bits(want)) << text;
    }
    double z = 0;
    ASSERT_TRUE(parse_decimal("-0.000", z));
    EXPECT_TRUE(std::signbit(z));
}

TEST(ReadNumber, ReadsTheLeadingDecimalNumber) {
    const ReadCase cases[] = {
        {"14183.1", 14183.1},
        {"  -4.5", -4.5},
        {"+7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"3059.38 N", 3059.38},
        {".5", 0.5},
        {"-.25", -0.25},
        {"9E9", 9},
        {"1.2.3", 1.2},
        {"- 5", 0},
        {"0007", 7},
        {"45.30", 45.3},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(read_number(c.text), c.expected) << "text: \"" << c.text << "\"";
    }
}

TEST(ReadNumber, DecimalFractionsReadExactly) {
    // Read as mantissa / 10^k, so the nearest double is produced and no
    // binary summing error shifts the value.
    EXPECT_EQ(read_number("46488.3"), 46488.3);
    EXPECT_EQ(read_number("30.5955"), 30.5955);
}

TEST(ReadNumber, HugeInputStaysFinite) {
    std::string digits(400, '9');
    double v = read_number(digits);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_GT(v, 1e300);
}

struct RoundCase {
    double value;
    int expected;
};

TEST(RoundToInt16, HalvesToEvenAndClamps) {
    const RoundCase cases[] = {
        {2.5, 2},
        {1.5, 2},
        {-2.5, -2},
        {0.5, 0},
        {2.51, 3},
        {-0.49, 0},
        {32767.4, 32767},
        {40000, 32767},
        {-40000, -32768},
        {9e9, 32767},
        {std::numeric_limits<double>::infinity(), 32767},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(round_to_int16(c.value), c.expected) << "value: " << c.value;
    }
}

TEST(FitsInt16, TellsWhetherTheRoundedValueFits) {
    EXPECT_TRUE(fits_int16(32767.4));
    EXPECT_FALSE(fits_int16(32767.5));  // rounds to 32768
    EXPECT_TRUE(fits_int16(-32768));
    EXPECT_FALSE(fits_int16(9e9));
    EXPECT_FALSE(fits_int16(std::nan("")));
}

// The three ways the program writes a number with a count of decimals, on
// the values where they part: exact binary halves (0.125, 2.5, 0.03125) go
// to the even digit, or away from zero, or are cut; a TD stored a hair
// below its two decimals (14183.1) still shows them when cut; a value that
// shows as zero has no minus sign under any rule.
TEST(FixedText, EachRuleRoundsHalvesItsOwnWay) {
    struct Case {
        double value;
        int decimals;
        std::string even, away, cut;
    } cases[] = {
        {0.125, 2, "0.12", "0.13", "0.12"},
        {0.375, 2, "0.38", "0.38", "0.37"},
        {2.5, 0, "2", "3", "2"},
        {-2.5, 0, "-2", "-3", "-2"},
        {0.5, 0, "0", "1", "0"},
        {1.5, 0, "2", "2", "1"},
        {0.03125, 4, "0.0312", "0.0313", "0.0312"},
        {14183.1, 2, "14183.10", "14183.10", "14183.10"},
        {-0.0001, 2, "0.00", "0.00", "0.00"},
        {-0.004, 2, "0.00", "0.00", "0.00"},
        {-0.0, 4, "0.0000", "0.0000", "0.0000"},
        {7, 0, "7", "7", "7"},
        {123.456789, 6, "123.456789", "123.456789", "123.456789"},
        {-29.29595, 1, "-29.3", "-29.3", "-29.2"},
    };
    for (const Case& c : cases) {
        const std::string shown = std::to_string(c.value) + " to " + std::to_string(c.decimals);
        EXPECT_EQ(fixed_text(c.value, c.decimals, Rounding::nearest_even), c.even) << shown;
        EXPECT_EQ(fixed_text(c.value, c.decimals, Rounding::scaled_half_away), c.away) << shown;
        EXPECT_EQ(fixed_text(c.value, c.decimals, Rounding::cut), c.cut) << shown;
        std::string appended = "x,";
        append_fixed(appended, c.value, c.decimals, Rounding::nearest_even);
        EXPECT_EQ(appended, "x," + c.even) << shown;
    }
    // Every decimal count the printed numbers use, against printf's digits.
    for (double v : {29.2959, -85.00005, 0.1, 47000.65, 14183.125, -0.05}) {
        for (int d = 0; d <= 6; ++d) {
            char want[64];
            std::snprintf(want, sizeof want, "%.*f", d, v);
            std::string w = want;
            if (w[0] == '-' && w.find_first_not_of("-0.") == std::string::npos) w.erase(0, 1);
            EXPECT_EQ(fixed_text(v, d, Rounding::nearest_even), w) << v << " to " << d;
        }
    }
}

}  // namespace
}  // namespace wq
