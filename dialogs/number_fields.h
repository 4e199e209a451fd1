#pragma once
// Numbers in the fixed-width fields of the reports' screens and sheets.
//
// A field never shows a number with its leading digits cut off: a value too
// wide for its field fills the field with '*' instead, so that a distance
// of 1234.5 nm can never read as 234.5. Headings are brought into 0 to 359
// degrees once a magnetic correction has been added.
#include <cstdint>
#include <string>

namespace wq {

// The fixed form (decimals cut, not rounded) in int_width + 1 + dec_width
// characters, or as many '*' when the value does not fit in front of the
// point (or is not a number).
std::string fixed_field(double value, int int_width, int dec_width);

// A heading in degrees (magnetic correction included), taken to the nearest
// whole degree (halves to even) and brought into 0..359: 359.6 gives 0,
// -12 gives 348.
int16_t heading_degrees(double heading);

// A travel time of `minutes` (taken to the nearest whole minute, halves to
// even) as hours in three blank-filled positions, ":" and two zero-filled
// minute digits: 148.32 gives "  2:28". 1000 hours or more give "******".
std::string travel_time_field(double minutes);

// A coordinate in the decimal-minute form (DDMM.mm, west and north
// positive) in the fixed form with two decimals. An east longitude from 100
// degrees on, or a south latitude from 10 degrees on, needs one column more
// than the field for its sign: it takes that column, one to the left of the
// field, rather than show as an overflowed field or as the opposite
// hemisphere. Only a value that does not fit even so shows as '*'.
std::string coordinate_field(double ddmm, int int_width);
// The column where coordinate_field's text starts for a field that starts
// at `col`: one to the left when the text took the column for its sign.
int coordinate_column(int col, const std::string& text, int int_width);

// A whole number right-aligned in `width` positions (blank-filled), or
// `width` '*' when it needs more.
std::string int_field(int value, int width);

// Writes `text` over `line` from 1-based column `col` on; what would run
// past the end of the line is cut.
void put_at(std::string& line, int col, const std::string& text);

}  // namespace wq
