#include "dialogs/number_fields.h"

#include <cmath>

#include "engine/format.h"

namespace wq {

std::string fixed_field(double value, int int_width, int dec_width) {
    const auto width = static_cast<std::size_t>(int_width + 1 + dec_width);
    // The fixed form keeps int_width characters before the point, the sign
    // of a negative number among them.
    // A value a hair below the limit still counts as reaching it: its text
    // of 15 significant digits rounds up to the limit (999.9999999999999
    // would read 000.0).
    constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const int digits = value < 0 ? int_width - 1 : int_width;
    const double limit = digits >= 0 && digits <= 9 ? kPowers[digits] : std::pow(10.0, digits);
    if (!std::isfinite(value) || std::fabs(value) >= limit * (1 - 1e-14))
        return std::string(width, '*');
    std::string text;
    format_fixed(value, text, static_cast<int16_t>(int_width), static_cast<int16_t>(dec_width));
    return text;
}

int16_t heading_degrees(double heading) {
    if (!std::isfinite(heading)) return 0;
    double whole = std::nearbyint(std::fmod(heading, 360.0));  // halves to even
    int h = static_cast<int>(whole) % 360;
    if (h < 0) h += 360;
    return static_cast<int16_t>(h);
}

std::string travel_time_field(double minutes) {
    if (!std::isfinite(minutes) || minutes < 0 || minutes >= 1000.0 * 60.0)
        return std::string(6, '*');
    const long m = std::lrint(minutes);  // halves to even
    const long hh = m / 60;
    if (hh >= 1000) return std::string(6, '*');
    std::string hours, mins;
    format_int(static_cast<int16_t>(hh), hours, 3, 0);
    format_int(static_cast<int16_t>(m % 60), mins, 2, 1);
    return hours + ":" + mins;
}

std::string int_field(int value, int width) {
    std::string t = std::to_string(value);
    if (t.size() > static_cast<std::size_t>(width))
        return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - t.size(), ' ') + t;
}

void put_at(std::string& line, int col, const std::string& text) {
    const auto at = static_cast<std::size_t>(col - 1);
    for (std::size_t i = 0; i < text.size() && at + i < line.size(); ++i) line[at + i] = text[i];
}

std::string coordinate_field(double ddmm, int int_width) {
    std::string text = fixed_field(ddmm, int_width, 2);
    if (ddmm >= 0 || text[0] != '*') return text;
    const std::string wider = fixed_field(ddmm, int_width + 1, 2);
    return wider[0] == '*' ? text : wider;
}

int coordinate_column(int col, const std::string& text, int int_width) {
    return static_cast<int>(text.size()) > int_width + 3 ? col - 1 : col;
}

}  // namespace wq
