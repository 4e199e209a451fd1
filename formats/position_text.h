#pragma once
// A position as people write it, read and written in one place for every
// argument and every CSV position column of the companion tool.
//
// Read: signed decimal degrees, north and EAST positive ("30.083333
// -85.75"); hemisphere letters before or after, any case ("30.0833N",
// "w85.75"); degrees and decimal minutes ("30 05.000N", "N30°05.000'",
// "30:05.000"); degrees, minutes and seconds ("30 05 00N", "30°05'00\"N",
// "30:05:00"). The degree sign may be UTF-8, or the single byte of Latin-1
// (0xB0) or of the PC character set (0xF8). Refused, with the text named:
// minutes or seconds of 60 or more, a latitude beyond 90 or a longitude
// beyond 180, a minus sign together with a hemisphere letter, anything left
// over.
//
// The book's own DMS form DD.MMSSss (west positive) is another notation,
// read and written only where a caller asks for it.
#include <string>
#include <string_view>
#include <vector>

namespace wq::interchange {

enum class Axis { latitude, longitude };

// One coordinate of `axis` in decimal degrees (north or east positive).
// False with `error` naming the text and what is wrong with it.
bool parse_coordinate(std::string_view text, Axis axis, double& degrees, std::string& error);

// `count` coordinates written one after another (latitude, longitude,
// latitude, ...), as one text or as several words: "30 05N 85 45W",
// "30.0833 -85.75", "30.0833,-85.75". Where the words could be split more
// than one way, the split giving every coordinate the same number of parts
// is taken; when that does not decide, the text is refused. `degrees` gets
// `count` values.
bool parse_coordinates(std::string_view text, int count, std::vector<double>& degrees,
                       std::string& error);

// A coordinate in the book's DMS form DD.MMSSss (a plain signed number,
// longitudes WEST positive), its minutes and seconds below 60; `dms` gets
// the number as written.
bool parse_book_coordinate(std::string_view text, Axis axis, double& dms, std::string& error);

// How a position is printed.
enum class PositionForm {
    dd_and_ddm,  // "30.083333 -85.750000  N30°05.0000' W085°45.0000'"
    dd,          // "30.083333 -85.750000"
    ddm,         // "N30°05.0000' W085°45.0000'"
    dms,         // "N30°05'00.00\" W085°45'00.00\""
    book,        // "3005.00 8545.00": DDMM.mm north and west positive, as the program's
                 // dialogs take and show it
};

// The form named by `name` ("dd", "ddm", "dms", "book"); false otherwise.
bool position_form_named(std::string_view name, PositionForm& form);

// A latitude and an east longitude in decimal degrees, in `form` (UTF-8).
std::string position_text(double latitude, double longitude, PositionForm form);

// The UTF-8 degree sign the tool writes.
inline constexpr const char* kDegreeSign = "\xC2\xB0";

}  // namespace wq::interchange
