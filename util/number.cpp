#include "util/number.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "util/ascii.h"

namespace wq {

bool parse_decimal(std::string_view s, double& value) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // The form checked and the digits gathered in one pass: up to 15
    // digits make an integer that a double holds exactly (more are left
    // to from_chars below).
    int digits = 0, points = 0, decimals = 0;
    std::int64_t whole = 0;
    for (char c : s) {
        if (is_ascii_digit(c)) {
            if (++digits <= 15) whole = whole * 10 + (c - '0');
            decimals += points;
        } else if (c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    if (digits == 0 || points > 1) return false;
    double v = 0;
    // A power of ten up to 10^22 is exact as well: the quotient of the
    // two, rounded once, is the nearest double to the text, as from_chars
    // reads it.
    if (digits <= 15) {
        static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        v = static_cast<double>(whole) / kPowers[decimals];
        value = negative ? -v : v;
        return true;
    }
    const auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    value = negative ? -v : v;
    return true;
}

// Skips leading spaces, not tabs, and stops at the first character that cannot continue the
// number: " -45.3x" gathers mantissa 453 with one fraction digit and gives -45.3, and "1.2.3"
// gives 1.2.
double read_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Digits are gathered as an integer mantissa and a count of fraction
    // digits, so that "45.3" is 453 / 10 and not 45 + 0.3 summed in binary.
    long double mantissa = 0;
    int fraction_digits = 0;
    bool seen_point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            // Beyond this size further fraction digits are dropped, being far below a double's
            // precision.
            if (mantissa < 1e30L) {
                mantissa = mantissa * 10 + (c - '0');
                if (seen_point) ++fraction_digits;
            } else if (!seen_point) {
                mantissa *= 10;  // keep the magnitude of absurdly long numbers
            }
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    long double v = mantissa / std::pow(10.0L, fraction_digits);
    double d = static_cast<double>(v);
    if (!std::isfinite(d)) d = negative ? -1e308 : 1e308;
    return negative ? -d : d;
}

void append_fixed(std::string& out, double value, int decimals, Rounding rounding) {
    if (rounding == Rounding::scaled_half_away) {
        char text[24];
        char* end = text;
        switch (decimals) {
            case 0:
                end = write_scaled_fixed<0>(text, value);
                break;
            case 1:
                end = write_scaled_fixed<1>(text, value);
                break;
            case 2:
                end = write_scaled_fixed<2>(text, value);
                break;
            case 3:
                end = write_scaled_fixed<3>(text, value);
                break;
            case 4:
                end = write_scaled_fixed<4>(text, value);
                break;
            case 5:
                end = write_scaled_fixed<5>(text, value);
                break;
            default:
                end = write_scaled_fixed<6>(text, value);
                break;
        }
        out.append(text, end);
        return;
    }
    // std::to_chars with a precision writes what printf's %.*f writes.
    char buf[400];
    const int shown = rounding == Rounding::cut ? decimals + 8 : decimals;
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, shown);
    std::string_view t(buf, static_cast<std::size_t>(r.ptr - buf));
    if (rounding == Rounding::cut) {
        const std::size_t point = t.find('.');
        if (point != std::string_view::npos)
            t = t.substr(0, decimals > 0 ? point + 1 + static_cast<std::size_t>(decimals) : point);
    }
    if (t.size() > 1 && t[0] == '-' && t.find_first_not_of("-0.") == std::string_view::npos)
        t.remove_prefix(1);
    out.append(t);
}

std::string fixed_text(double value, int decimals, Rounding rounding) {
    std::string out;
    append_fixed(out, value, decimals, rounding);
    return out;
}

int16_t round_to_int16(double value) {
    // NaN would pass both range comparisons and reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    double r = std::nearbyint(value);  // default rounding mode: halves to even
    if (r > 32767.0) return 32767;
    if (r < -32768.0) return -32768;
    return static_cast<int16_t>(r);
}

bool fits_int16(double value) {
    if (!std::isfinite(value)) return false;
    double r = std::nearbyint(value);
    // The rounded value is tested, so 32767.4 fits, 32767.5 does not, and -32768.5 does, its even
    // neighbour being -32768.
    return r >= -32768.0 && r <= 32767.0;
}

}  // namespace wq
