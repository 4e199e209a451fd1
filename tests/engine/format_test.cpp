// The coordinate number forms, the number texts, list splitting and the TD
// limit check.
#include "engine/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/geodesy.h"

namespace wq {
namespace {

struct DmsCase {
    double dms;
    double degrees;
};

TEST(DmsForm, ReadsMinutesAndSecondsFromTheDecimalDigits) {
    const DmsCase cases[] = {
        {30.59, 30.0 + 59.0 / 60.0},
        {40.30, 40.5},  // stored a little below 40.3: still 30 whole minutes
        {30.5938236, 30.0 + 59.0 / 60.0 + 38.236 / 3600.0},
        {-8.1736312, -8.29342},
        {0.0, 0.0},
        {30.75, 31.25},  // 75 minutes simply add
        {29.2959, 29.0 + 29.0 / 60.0 + 59.0 / 3600.0},
        {0.0001, 1.0 / 3600.0},
        {-0.30, -0.5},
        {85.0001, 85.0 + 1.0 / 3600.0},
        {46.46463218, 46.0 + 46.0 / 60.0 + 46.3218 / 3600.0},
    };
    for (const DmsCase& c : cases)
        EXPECT_NEAR(dms_to_degrees(c.dms), c.degrees, 1e-12) << "dms " << c.dms;
}

TEST(DmsForm, WholeMinutesSurviveArithmetic) {
    // Every whole minute written as degrees + minutes / 100, whatever the
    // rounding of the sum, reads back as that minute and no seconds.
    for (int d = 0; d < 180; d += 7) {
        for (int m = 0; m < 60; ++m) {
            const double x = d + m / 100.0;
            EXPECT_NEAR(dms_to_degrees(x), d + m / 60.0, 1e-12) << d << " deg " << m << " min";
        }
    }
}

TEST(DmsForm, NonCoordinatesStayFiniteOrPassThrough) {
    EXPECT_TRUE(std::isfinite(dms_to_degrees(1e300)));
    EXPECT_TRUE(std::isnan(dms_to_degrees(std::nan(""))));
    EXPECT_FALSE(std::isfinite(dms_to_degrees(INFINITY)));
}

// The digits of a DMS number are read at ten decimals, rounded half away
// from zero; the degrees are then formed from the whole degrees, minutes and
// seconds in one fixed order, so the result is the same double for the same
// digits however the rounding was done.
TEST(DmsForm, DigitsAreReadAtTenDecimalsRoundedHalfUp) {
    struct Case {
        double dms;
        double sign, degrees, minutes, seconds;
    };
    const Case cases[] = {
        {29.5959999, 1, 29, 59, 59.999},
        {29.5959999999, 1, 29, 59, 59.999999},
        {29.59599999995, 1, 29, 59, 60.0},  // a half in the eleventh decimal goes up
        {29.59599999999, 1, 29, 59, 60.0},
        {0.5959599999, 1, 0, 59, 59.599999},
        {89.59599999994, 1, 89, 59, 59.999999},  // just below a half goes down
        {40.30, 1, 40, 30, 0},                   // stored a little below 40.3
        {-85.1009074, -1, 85, 10, 9.074},
        {12.34567890125, 1, 12, 34, 56.789013},
        {0.00000000005, 1, 0, 0, 0.000001},    // exactly half a unit: up
        {0.00000000025, 1, 0, 0, 0.000003},    // 2.5 units: away from zero, not to even
        {4.9999999999999995e-11, 1, 0, 0, 0},  // the largest double below half a unit
        {99999.9999, 1, 99999, 99, 99},        // the largest number read by its digits
        {-0.0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const double want = c.sign * ((c.seconds / 60.0 + c.minutes) / 60.0 + c.degrees);
        const double got = dms_to_degrees(c.dms);
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the bits are the point
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
            << std::setprecision(17) << c.dms << " reads " << got << ", not " << want;
    }
}

// The fine DMS form rounds to whole millionths of a second, half away from
// zero.
TEST(DmsForm, FineFormRoundsHalfMillionthsOfASecondUp) {
    struct Case {
        double degrees;
        double millionths;  // of a second
    };
    const Case cases[] = {
        {0.5 / 3.6e9, 1},             // exactly half (the product is 0.5): up
        {1.5 / 3.6e9, 2},             // one and a half: away from zero, not to even
        {1.3888888888888886e-10, 0},  // the product just below half
        {-0.5 / 3.6e9, -1},
    };
    for (const Case& c : cases) {
        const double want = c.millionths / 1e6 / 10000.0;
        EXPECT_EQ(degrees_to_fine_dms(c.degrees), want) << std::setprecision(17) << c.degrees;
    }
}

TEST(DmsForm, DegreesToDmsRoundsToWholeSecondsAndCarries) {
    const DmsCase cases[] = {
        {30.0, 29.9999999},
        {29.2959, 29.0 + 29.0 / 60.0 + 59.4 / 3600.0},
        {29.3000, 29.0 + 29.0 / 60.0 + 59.5 / 3600.0},  // a half second goes up
        {-5.0003, -(5.0 + 3.0 / 3600.0)},
        {0.0, 0.0},
        {40.3, 40.5},
    };
    for (const DmsCase& c : cases)
        EXPECT_NEAR(degrees_to_dms(c.degrees), c.dms, 1e-12) << "degrees " << c.degrees;
}

struct MinutesCase {
    double ddmm;
    double dms;
};

TEST(DecimalMinutes, ConvertsBothWays) {
    const MinutesCase to_dms[] = {
        {-817.36, -8.17216}, {3059.38, 30.59228}, {4030.0, 40.30}, {3075.0, 30.75}};
    for (const MinutesCase& c : to_dms)
        EXPECT_NEAR(minutes_to_dms(c.ddmm), c.dms, 1e-12) << "ddmm " << c.ddmm;
    const MinutesCase to_minutes[] = {{-817.36, -8.17216},
                                      {3059.0 + 55.0 / 60.0, 30.5955},
                                      {4030.0, 40.30},
                                      {3059.0 + 38.236 / 60.0, 30.5938236}};
    for (const MinutesCase& c : to_minutes)
        EXPECT_NEAR(dms_to_minutes(c.dms), c.ddmm, 1e-9) << "dms " << c.dms;
    EXPECT_EQ(dms_to_minutes(40.30), 4030.0);  // exactly, not 4029.99...
}

struct Record {
    double latitude_ddmm = 0, longitude_ddmm = 0, latitude_dms = 0, longitude_dms = 0;
};

TEST(DecimalMinutes, LatitudeZeroMeansNoPosition) {
    Record r{0.0, 7000.0, 5.0, 6.0};
    waypoint_minutes_to_dms(r);
    EXPECT_EQ(r.latitude_dms, 0.0);
    EXPECT_EQ(r.longitude_dms, 0.0);
    Record s{5.0, 6.0, 0.0, 70.0};
    waypoint_dms_to_minutes(s);
    EXPECT_EQ(s.latitude_ddmm, 0.0);
    EXPECT_EQ(s.longitude_ddmm, 0.0);
    Record t{3059.38, -817.36, 0, 0};
    waypoint_minutes_to_dms(t);
    EXPECT_NEAR(t.latitude_dms, 30.59228, 1e-12);
    EXPECT_NEAR(t.longitude_dms, -8.17216, 1e-12);
}

struct FixedCase {
    double value;
    int16_t int_width, dec_width;
    const char* text;
};

TEST(FormatFixed, CutsToTheRequestedWidths) {
    const FixedCase cases[] = {
        {14183.0949453, 5, 2, "14183.09"},
        {3059.63727, 5, 2, " 3059.63"},
        {0.0, 5, 2, "    0.00"},
        {7.5, 3, 1, "  7.5"},
        {123456.7, 5, 1, "23456.7"},
        {0.5, 5, 2, "0.00"},
        {-817.36, 5, 2, " -817.36"},
        {59.999, 3, 1, " 59.9"},   // cut, never rounded
        {-0.0, 5, 2, "    0.00"},  // no minus zero
        {0.5, 3, 1, "   .5"},      // no digit before the point
        {1e-20, 3, 2, "   .00"},   // tiny, still without an exponent
        {9999999999999998.0, 5, 2, "99998.00"},
        // A whole number of hundredths one step of binary rounding below
        // itself is shown as that number; a value really below it is cut.
        {3329.9499999999994, 5, 2, " 3329.95"},
        {-3329.9499999999994, 5, 2, "-3329.95"},
        {0.29 * 100.0, 5, 2, "   29.00"},  // 28.999999999999996
        {3329.9499999, 5, 2, " 3329.94"},
        {14183.099999999, 5, 2, "14183.09"},
    };
    for (const FixedCase& c : cases) {
        std::string text = "junk";
        format_fixed(c.value, text, c.int_width, c.dec_width);
        EXPECT_EQ(text, c.text) << "value " << c.value << " widths " << c.int_width << ","
                                << c.dec_width;
    }
}

// 33 29 57 N entered by latitude comes out of the decimal-minute conversion
// one step of binary rounding below 3329.95; the record shows 3329.95.
// The number text is the value to 15 significant digits; written with
// printf's %.*e and %.*f it must read the same for the values the program
// shows: TDs, coordinates in both forms, distances, and values on the
// binary edges of hundredths.
TEST(FormatFixed, SameTextsAsPrintfsDigits) {
    auto reference = [](double value, int int_width, int dec_width) {
        const double magnitude = std::fabs(value);
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.14e", magnitude);
        int decimals = 14 - std::atoi(std::strchr(buf, 'e') + 1);
        decimals = std::clamp(decimals, 0, 40);
        std::snprintf(buf, sizeof buf, "%.*f", decimals, magnitude);
        std::string digits = buf;
        if (digits.find('.') != std::string::npos) {
            while (digits.back() == '0') digits.pop_back();
            if (digits.back() == '.') digits.pop_back();
        }
        std::string number;
        if (digits == "0") {
            number = " 0";
        } else {
            if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
            number = (value < 0 ? "-" : " ") + digits;
        }
        std::string s = "   " + number + "000";
        std::size_t point = s.find('.');
        if (point == std::string::npos) {
            s = "   " + number + ".000";
            point = s.find('.');
        }
        if (static_cast<std::size_t>(int_width) > point) return std::string("0.00");
        return s.substr(point - static_cast<std::size_t>(int_width),
                        static_cast<std::size_t>(int_width + 1 + dec_width));
    };
    std::mt19937_64 rng(1980);
    std::uniform_real_distribution<double> td(9000, 99999), ddmm(-18000, 18000), nm(0, 2000);
    std::uniform_int_distribution<int> hundredths(0, 9999999);
    for (int i = 0; i < 5000; ++i) {
        const double h = hundredths(rng) / 100.0;
        const double values[] = {
            td(rng), ddmm(rng),    nm(rng), h, std::nextafter(h, 0.0), std::nextafter(h, 1e9),
            -h,      1.0 / (1 + i)};
        for (double v : values) {
            for (auto [iw, dw] : {std::pair{5, 2}, std::pair{3, 1}, std::pair{4, 2}}) {
                std::string text;
                format_fixed(v, text, static_cast<int16_t>(iw), static_cast<int16_t>(dw));
                ASSERT_EQ(text, reference(v, iw, dw))
                    << std::setprecision(17) << v << " in " << iw << "." << dw;
            }
        }
    }
}

TEST(FormatFixed, DecimalMinutesOfWholeSecondsShowTheirHundredths) {
    struct Case {
        double dms;
        const char* shown;
    };
    const Case cases[] = {{33.2957, " 3329.95"}, {-33.2957, "-3329.95"}, {30.5938236, " 3059.63"}};
    for (const Case& c : cases) {
        std::string text;
        format_fixed(dms_to_minutes(c.dms), text, 5, 2);
        EXPECT_EQ(text, c.shown) << c.dms;
    }
}

TEST(FormatFixed, ValuesOutOfAnyFieldGiveStarsOfTheFieldWidth) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double odd[] = {1e16, -1e300, inf, -inf, std::nan("")};
    for (double v : odd) {
        std::string text;
        format_fixed(v, text, 5, 2);
        EXPECT_EQ(text, "********") << "value " << v;
        format_fixed(v, text, 3, 0);
        EXPECT_EQ(text, "****") << "value " << v;
    }
    std::string text;
    format_fixed(12.5, text, -3, -1);  // nonsense widths: no crash, no text beyond the point
    EXPECT_EQ(text, ".");
}

struct IntCase {
    int16_t value, width, zero_fill;
    const char* text;
};

TEST(FormatInt, RightAlignsAndKeepsTheLastCharacters) {
    const IntCase cases[] = {
        {7, 3, 1, "007"},         {7, 3, 0, "  7"},          {7, 0, 0, "7"},
        {1234, 3, 0, "234"},      {-5, 3, 1, "0-5"},         {7, 0, 1, ""},
        {-32768, 0, 0, "-32768"}, {12, 20, 0, "        12"},  // u is all there is
        {12, -4, 0, ""},
    };
    for (const IntCase& c : cases) {
        std::string text = "junk";
        format_int(c.value, text, c.width, c.zero_fill);
        EXPECT_EQ(text, c.text) << "value " << c.value << " width " << c.width << " fill "
                                << c.zero_fill;
    }
}

struct SplitCase {
    const char* text;
    const char* separator;
    std::vector<std::string> items;  // from index 1
};

TEST(SplitList, ItemsFromIndexOneAndTheTextKeepsTheLastPiece) {
    const SplitCase cases[] = {
        {"1,,2", ",", {"1", "", "2"}},
        {"ABC", ",", {"ABC"}},
        {"", ",", {""}},
        {"a, b,", ",", {"a", " b", ""}},
        {"x--y--z", "--", {"x", "y", "z"}},
        {"no separator", "", {"no separator"}},
    };
    for (const SplitCase& c : cases) {
        std::string text = c.text;
        std::vector<std::string> items(1);  // room for nothing: the vector grows
        int16_t count = 0;
        split_list(text, c.separator, items, count);
        ASSERT_EQ(count, static_cast<int16_t>(c.items.size())) << "text \"" << c.text << "\"";
        for (std::size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(items[i + 1], c.items[i]) << "text \"" << c.text << "\" item " << i + 1;
        EXPECT_EQ(text, c.items.back()) << "text \"" << c.text << "\"";
    }
}

struct LimitCase {
    double td1, td2;
    int chain;
    char s1, s2;
    int16_t status;
};

TEST(TdLimits, FollowTheLimitTable) {
    const LimitCase cases[] = {
        {14183.1, 46488.3, 8, 'W', 'Y', 0},
        {10500, 46488.3, 8, 'W', 'Y', 1000},
        {31000, 46488.3, 8, 'W', 'Y', 0},  // the maximum itself is inside
        {14183.1, 62000.5, 8, 'W', 'Y', 1},
        {31000.5, 41999, 8, 'W', 'Y', 110},
        {42000, 42000, 8, 'Y', 'Y', 0},  // 7980 Y starts at 42000, below its coding delay
        {1e9, -1e9, 3, 'W', 'X', 0},     // 5970: no limits
        {26000, 1, 2, 'X', 'Z', 1},      // 5930 Z: limits 0 - 0
        {26000, 30000, 2, 'X', 'Z', 1},
        {26000, 0, 2, 'X', 'Z', 0},
        {21000, 43000, 5, 'X', 'Z', 0},       // 7930 X from 21000 and Z limits
        {30000.5, 56000, 13, 'W', 'Y', 100},  // 9970 W ends at 30000
        {20000, 43000.5, 15, 'X', 'Y', 1},    // 9990 Y ends at 43000
        {20000, 20000, 12, 'X', 'Q', 1001},   // an unknown letter gives limits 0 - 0
        {1e9, 1e9, 0, 'W', 'Y', 0},           // no chain chosen: nothing to check
        {std::nan(""), 46488.3, 8, 'W', 'Y', 1000},
    };
    for (const LimitCase& c : cases) {
        EXPECT_EQ(td_limit_status(c.td1, c.td2, c.chain, c.s1, c.s2), c.status)
            << "chain " << c.chain << " " << c.s1 << c.s2 << " td " << c.td1 << " " << c.td2;
    }
    struct Settings {
        int16_t chain_index = 8;
        char secondary1 = 'W', secondary2 = 'Y';
        int16_t dialog_status = 77;
    } settings;
    check_td_limits(31000.5, 41999, settings);
    EXPECT_EQ(settings.dialog_status, 110);
}

// Every result the check can give (each TD inside, below or above its
// limits) taken apart again into the TD and the side it came from.
TEST(TdLimits, ResultIsTakenApartIntoTheTdAndItsSide) {
    struct Side {
        int16_t low, high;
    };
    const Side sides[] = {{0, 0}, {1, 0}, {0, 1}};  // inside, below, above
    for (const Side& a : sides) {
        for (const Side& b : sides) {
            const auto status =
                static_cast<int16_t>(1000 * a.low + 100 * a.high + 10 * b.low + b.high);
            const TdLimitFaults f = td_limit_faults(status);
            EXPECT_EQ(f.td1_low, a.low == 1) << status;
            EXPECT_EQ(f.td1_high, a.high == 1) << status;
            EXPECT_EQ(f.td2_low, b.low == 1) << status;
            EXPECT_EQ(f.td2_high, b.high == 1) << status;
            EXPECT_EQ(f.td1(), a.low + a.high != 0) << status;
            EXPECT_EQ(f.td2(), b.low + b.high != 0) << status;
            EXPECT_EQ(f.any(), status != 0) << status;
        }
    }
    // Out of the check itself: TD1 above and TD2 below.
    const TdLimitFaults f = td_limit_faults(td_limit_status(31000.5, 41999, 8, 'W', 'Y'));
    EXPECT_TRUE(f.td1_high && f.td2_low && !f.td1_low && !f.td2_high);
}

TEST(TdLimits, FaultsAreSaidInWords) {
    const std::pair<int16_t, const char*> cases[] = {
        {0, ""},
        {1000, "TD1 lies below its limit"},
        {100, "TD1 lies above its limit"},
        {10, "TD2 lies below its limit"},
        {1, "TD2 lies above its limit"},
        {1001, "TD1 lies below its limit and TD2 lies above its limit"},
        {110, "TD1 lies above its limit and TD2 lies below its limit"},
    };
    for (auto [status, words] : cases)
        EXPECT_EQ(td_limit_words(td_limit_faults(status)), words) << status;
}

}  // namespace
}  // namespace wq
