#include "util/number.h"

#include <cmath>

namespace wq {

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

int16_t round_to_int16(double value) {
    if (std::isnan(value)) return 0;
    double r = std::nearbyint(value);  // default rounding mode: halves to even
    if (r > 32767.0) return 32767;
    if (r < -32768.0) return -32768;
    return static_cast<int16_t>(r);
}

bool fits_int16(double value) {
    if (!std::isfinite(value)) return false;
    double r = std::nearbyint(value);
    return r >= -32768.0 && r <= 32767.0;
}

}  // namespace wq
