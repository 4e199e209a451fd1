#pragma once
// How a number typed into a field is read: a decimal number from the start of
// the text (blanks skipped, optional sign, digits, an optional point and
// fraction); no number reads as 0. A whole number taken from it goes to the
// nearest integer, halves to the even one.
#include <cstdint>
#include <string_view>

namespace wq {

// The value of the leading decimal number of `text`, 0 when there is none.
// An exponent is not part of the form: "9E9" reads as 9.
double read_number(std::string_view text);

// Nearest integer, halves to even, brought into the 16-bit range
// (-32768..32767) instead of overflowing; NaN gives 0.
int16_t round_to_int16(double value);

// True when `value` rounds (halves to even) to a whole number that fits a
// 16-bit signed field.
bool fits_int16(double value);

}  // namespace wq
