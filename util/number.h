#pragma once
// What a number may look like wherever the program reads one: an optional
// sign, then digits with at most one point among them. No exponent, no
// "nan" or "inf", no digit groups. The companion tool takes a number only
// when its whole text (a CSV field's without the blanks around it) has that
// form; a field typed on the screen reads the number its text begins with,
// no number reading as 0. A whole number taken from it goes to the nearest
// integer, halves to the even one.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wq {

// The form in words, for the message that refuses a number.
inline constexpr const char* kNumberForm =
    "a number is an optional sign and digits with at most one point, such as 14183.1, -85.75 "
    "or .5, without exponent or digit groups";

// The value of `text` when the whole of it is a finite number of the form
// above ("7", "-.5", "2.", "+14183.10"); false, `value` untouched, for
// anything else ("", "1.4e4", " 7", "nan", "1,5").
bool parse_decimal(std::string_view text, double& value);

// The value of the leading decimal number of `text`, 0 when there is none.
// An exponent is not part of the form: "9E9" reads as 9.
double read_number(std::string_view text);

// How a number is brought to a count of decimals when it is written. The
// program writes with three rules and keeps each where its bytes are
// relied on; the caller names it.
enum class Rounding {
    // To the nearest of the exact binary value, halves to even, as printf's
    // %.*f: the tool's printed numbers, degrees of a position, distances.
    nearest_even,
    // The value times 10^decimals to the nearest whole number, halves away
    // from zero, in integer arithmetic (decimals at most 6, magnitude below
    // 10^9): the rows of wqbook convert, written by the million.
    scaled_half_away,
    // Toward zero, from the value's text with eight decimals more: a TD as
    // the program shows it (14183.1, stored a little below, shows 14183.10).
    cut,
};

// `value` (finite) with `decimals` decimals, appended to `out`; a value
// that shows as zero has no minus sign.
void append_fixed(std::string& out, double value, int decimals, Rounding rounding);

// The text append_fixed writes by Rounding::scaled_half_away (Decimals at
// most 6, magnitude below 10^9), written at `out`: at most 18 characters,
// the end returned. With the decimals known where it is written, the
// scale's divisions are the compiler's multiplications.
template <int Decimals>
char* write_scaled_fixed(char* out, double value) {
    static_assert(Decimals >= 0 && Decimals <= 6);
    long long scale = 1;
    for (int i = 0; i < Decimals; ++i) scale *= 10;
    long long n = std::llround(value * static_cast<double>(scale));
    if (n < 0) {
        *out++ = '-';
        n = -n;
    }
    char digits[24];
    char* const end = digits + sizeof digits;
    char* p = end;
    long long whole = n / scale, frac = n % scale;
    for (int i = 0; i < Decimals; ++i) {
        *--p = static_cast<char>('0' + frac % 10);
        frac /= 10;
    }
    if (Decimals > 0) *--p = '.';
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    const auto length = static_cast<std::size_t>(end - p);
    for (std::size_t i = 0; i < length; ++i) out[i] = p[i];
    return out + length;
}
std::string fixed_text(double value, int decimals, Rounding rounding);

// Nearest integer, halves to even, brought into the 16-bit range
// (-32768..32767) instead of overflowing; NaN gives 0.
int16_t round_to_int16(double value);

// True when `value` rounds (halves to even) to a whole number that fits a
// 16-bit signed field.
bool fits_int16(double value);

}  // namespace wq
