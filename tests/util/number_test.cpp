#include "util/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace wq {
namespace {

struct ReadCase {
    std::string text;
    double expected;
};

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

}  // namespace
}  // namespace wq
