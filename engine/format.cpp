// Coordinate forms, number texts, list splitting and the TD limit check.
//
// Notation
//   DMS form          DD.MMSSss, degrees + minutes/100 + seconds/10000, signed
//   decimal-minute    sign x (whole degrees x 100 + minutes), DDMM.mm
//   number text       a value in decimal with up to 15 significant digits, a
//                     blank or "-" in front, no digit before the point when the
//                     integer part is 0 (" .5")
#include "engine/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace wq {

namespace {

// A double holds 15 significant decimal digits faithfully; the 16th and 17th
// are the noise of binary rounding. Texts stop at 15, so that noise never
// survives the cut: 33 29 57 in decimal minutes is 3329.9499999999994, which
// reads 3329.95000000000 and is shown as 3329.95.
constexpr int kSignificantDigits = 15;
// Values whose number text would need an exponent. format_fixed shows them
// as a field of '*', the usual sign of a number too wide for its field.
constexpr double kLargestPlainValue = 1e16;
// Decimals beyond this are zero in every text the program shows.
constexpr int kMostDecimals = 40;

// Digit split of the decimal-minute conversion, as in dms_to_degrees: the
// whole part is taken at ten decimals so that 40.30 gives 4030.
constexpr double kWholeDigitScale = 1e8;  // 10^8 units of the x 100 value
constexpr double kDigitLimit = 1e5;       // beyond: plain arithmetic

// TD limits per chain (index 1-15 of the chain list) and secondary W, X, Y,
// Z, microseconds, both ends inclusive. They differ from the chain table on
// purpose in places (5930 Z, 7930, 7980 Y, 9970 W, 9990 Y): the check
// follows this table. A W minimum below 0 marks a chain without limits.
struct TdLimit {
    double minimum;
    double maximum;
};
constexpr std::array<std::array<TdLimit, 4>, 15> kTdLimitTable = {{
    {{{0, 0}, {11000, 31000}, {29000, 49000}, {0, 0}}},                  // 4990
    {{{0, 0}, {11000, 31000}, {25000, 45000}, {0, 0}}},                  // 5930
    {{{-1, 0}, {0, 0}, {0, 0}, {0, 0}}},                                 // 5970
    {{{0, 0}, {11000, 31000}, {27000, 47000}, {41000, 61000}}},          // 5990
    {{{11000, 31000}, {21000, 41000}, {0, 0}, {43000, 63000}}},          // 7930
    {{{0, 0}, {11000, 31000}, {26000, 46000}, {0, 0}}},                  // 7960
    {{{26000, 46000}, {11000, 31000}, {46000, 66000}, {60000, 80000}}},  // 7970
    {{{11000, 31000}, {23000, 43000}, {42000, 62000}, {59000, 79000}}},  // 7980
    {{{0, 0}, {11000, 31000}, {29000, 49000}, {47000, 67000}}},          // 7990
    {{{11000, 31000}, {28000, 48000}, {44000, 64000}, {72000, 92000}}},  // 8970
    {{{11000, 31000}, {27000, 47000}, {40000, 60000}, {0, 0}}},          // 9940
    {{{11000, 31000}, {25000, 45000}, {39000, 59000}, {54000, 74000}}},  // 9960
    {{{11000, 30000}, {30000, 50000}, {55000, 75000}, {75000, 95000}}},  // 9970
    {{{11000, 31000}, {30000, 50000}, {0, 0}, {0, 0}}},                  // 9980
    {{{0, 0}, {11000, 31000}, {29000, 43000}, {43000, 63000}}},          // 9990
}};

TdLimit limit_of(int chain_index, char letter) {
    const auto& row = kTdLimitTable[static_cast<std::size_t>(chain_index - 1)];
    switch (letter) {
        case 'W':
            return row[0];
        case 'X':
            return row[1];
        case 'Y':
            return row[2];
        case 'Z':
            return row[3];
        default:
            return {0, 0};
    }
}

// The number text of `value` (finite, below 10^16 in magnitude).
std::string number_text(double value) {
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    // The decimal exponent after rounding to 15 significant digits tells how
    // many decimals those digits reach. std::to_chars with a precision
    // writes what printf's %.*e and %.*f write, several times faster: a
    // printed sheet may format three numbers for every page of a book.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                           kSignificantDigits - 1);
    const char* e = std::find(buf, r.ptr, 'e');
    int exponent = 0;
    if (e != r.ptr) {
        const char* from = e + 1;
        if (from != r.ptr && *from == '+') ++from;
        std::from_chars(from, r.ptr, exponent);
    }
    int decimals = kSignificantDigits - 1 - exponent;
    if (decimals < 0) decimals = 0;
    if (decimals > kMostDecimals) decimals = kMostDecimals;
    r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, decimals);
    std::string_view digits(buf, static_cast<std::size_t>(r.ptr - buf));
    if (digits.find('.') != std::string_view::npos) {
        while (!digits.empty() && digits.back() == '0') digits.remove_suffix(1);
        if (!digits.empty() && digits.back() == '.') digits.remove_suffix(1);
    }
    // Zero, also a value too small to show, has no sign.
    if (digits.empty() || digits == "0") return " 0";
    // No digit before the point when the integer part is 0.
    if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.remove_prefix(1);
    std::string text(1, negative ? '-' : ' ');
    text.append(digits);
    return text;
}

}  // namespace

double minutes_to_dms(double ddmm) {
    const double sign = ddmm < 0 ? -1.0 : 1.0;
    const double x = std::fabs(ddmm);
    const double w = std::floor(x);  // degrees x 100 + whole minutes
    return sign * (w + (x - w) * 60.0 / 100.0) / 100.0;
}

double dms_to_minutes(double dms) {
    const double sign = dms < 0 ? -1.0 : 1.0;
    const double x = std::fabs(dms);
    const double y = x * 100.0;
    double w = std::trunc(y);
    if (x < kDigitLimit) {
        // The whole part comes from the decimal digits of x: rounded to ten
        // decimals first, so 40.30 (just below 40.3) gives 4030, not 4029.
        w = std::floor(std::round(y * kWholeDigitScale) / kWholeDigitScale);
    }
    double seconds = (y - w) * 100.0;
    if (seconds < 0) seconds = 0;  // representation error below a whole minute
    return sign * (w + (seconds * 100.0 / 60.0) / 100.0);
}

void format_fixed(double value, std::string& text, int16_t int_width, int16_t dec_width) {
    const int iw = int_width < 0 ? 0 : int_width;
    const int dw = dec_width < 0 ? 0 : dec_width;
    if (!std::isfinite(value) || std::fabs(value) >= kLargestPlainValue) {
        // Huge, infinite or NaN: a full field of '*' instead of digits that
        // would mean nothing.
        text.assign(static_cast<std::size_t>(iw + 1 + dw), '*');
        return;
    }
    std::string s = "   " + number_text(value) + "000";
    std::size_t point = s.find('.');
    if (point == std::string::npos) {
        s = "   " + number_text(value) + ".000";
        point = s.find('.');
    }
    // point is the 0-based index: point characters precede it.
    if (static_cast<std::size_t>(iw) > point) {
        text = "0.00";
        return;
    }
    text = s.substr(point - static_cast<std::size_t>(iw),
                    static_cast<std::size_t>(iw) + 1 + static_cast<std::size_t>(dw));
}

void format_int(int16_t value, std::string& text, int16_t width, int16_t zero_fill) {
    const std::string t = std::to_string(value);
    if (width == 0 && zero_fill == 0) {
        text = t;
        return;
    }
    if (width <= 0) {
        text.clear();
        return;
    }
    const std::string u = (zero_fill > 0 ? std::string(8, '0') : std::string(8, ' ')) + t;
    const auto w = static_cast<std::size_t>(width);
    text = u.size() <= w ? u : u.substr(u.size() - w);
}

void split_list(std::string& text, std::string_view separator, std::vector<std::string>& items,
                int16_t& count) {
    // items[0] is unused; the vector grows to hold every piece.
    count = 1;
    auto store = [&](std::string piece) {
        if (items.size() <= static_cast<std::size_t>(count))
            items.resize(static_cast<std::size_t>(count) + 1);
        items[static_cast<std::size_t>(count)] = std::move(piece);
    };
    if (separator.empty()) {  // nothing to split at: one piece
        store(text);
        return;
    }
    for (;;) {
        const std::size_t p = text.find(separator);
        if (p == std::string::npos || count == INT16_MAX) {
            store(text);
            return;
        }
        store(text.substr(0, p));
        text.erase(0, p + separator.size());
        ++count;
    }
}

int16_t td_limit_status(double td1, double td2, int chain_index, char secondary1, char secondary2) {
    // No chain chosen (or a damaged index): nothing to check against.
    if (chain_index < 1 || chain_index > 15) return 0;
    if (limit_of(chain_index, 'W').minimum < 0) return 0;
    const TdLimit l1 = limit_of(chain_index, secondary1);
    const TdLimit l2 = limit_of(chain_index, secondary2);
    int16_t status = 0;
    // A TD that is no number at all counts as below its minimum.
    if (td1 < l1.minimum || std::isnan(td1)) status += 1000;
    if (td1 > l1.maximum) status += 100;
    if (td2 < l2.minimum || std::isnan(td2)) status += 10;
    if (td2 > l2.maximum) status += 1;
    return status;
}

TdLimitFaults td_limit_faults(int16_t status) {
    // The sums are decimal digits, one a fault: 1000, 100, 10, 1.
    TdLimitFaults f;
    f.td1_low = status / 1000 % 10 != 0;
    f.td1_high = status / 100 % 10 != 0;
    f.td2_low = status / 10 % 10 != 0;
    f.td2_high = status % 10 != 0;
    return f;
}

std::string td_limit_words(const TdLimitFaults& f) {
    std::string r;
    if (f.td1_low)
        r = "TD1 lies below its limit";
    else if (f.td1_high)
        r = "TD1 lies above its limit";
    if (f.td2()) {
        if (!r.empty()) r += " and ";
        r += f.td2_low ? "TD2 lies below its limit" : "TD2 lies above its limit";
    }
    return r;
}

}  // namespace wq
