#pragma once
// Number fields of the printed and shown reports that never lose digits: a
// number that does not fit its field shows as the field's width of "*",
// and headings are brought into 0..359 before they are shown.
#include <string>

namespace wq {

// format_fixed(value, int_width, dec_width) when the integer part and its
// sign fit int_width positions; otherwise int_width + 1 + dec_width "*".
std::string fit_fixed(double value, int int_width, int dec_width);
// format_int(value, width, zero_fill) when the number and its sign fit
// `width` positions; otherwise `width` "*".
std::string fit_int(int value, int width, bool zero_fill);
// A whole-degree heading brought into 0..359.
int heading_0_359(int degrees);

// Places `text` at 1-based column `col` of `line`, cut at the line's end.
void place_text(std::string& line, int col, const std::string& text);

}  // namespace wq
