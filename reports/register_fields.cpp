/*
 * Checks that a number fits its field before handing it to the engine's formatters, and brings
 * headings and text placement within bounds for report lines.
 */
#include "reports/register_fields.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/format.h"

namespace wq {

std::string fit_fixed(double value, int int_width, int dec_width) {
    const int sign = value < 0 ? 1 : 0;
    bool fits = std::isfinite(value) && int_width > sign;
    // A minus sign uses up one integer position: with int_width 3, 999 fits, but -100 does not,
    // since 100 is not below 10^2.
    if (fits) fits = std::trunc(std::fabs(value)) < std::pow(10.0, int_width - sign);
    if (!fits) return std::string(static_cast<std::size_t>(int_width + 1 + dec_width), '*');
    std::string text;
    format_fixed(value, text, static_cast<int16_t>(int_width), static_cast<int16_t>(dec_width));
    return text;
}

std::string fit_int(int value, int width, bool zero_fill) {
    // The text length includes the minus sign, so -12 needs width 3. The range test protects the
    // cast to int16_t below.
    if (std::to_string(value).size() > static_cast<std::size_t>(width) || value < INT16_MIN ||
        value > INT16_MAX)
        return std::string(static_cast<std::size_t>(width), '*');
    std::string text;
    format_int(static_cast<int16_t>(value), text, static_cast<int16_t>(width),
               static_cast<int16_t>(zero_fill ? 1 : 0));
    return text;
}

int heading_0_359(int degrees) {
    int h = degrees % 360;
    // The remainder keeps the sign of `degrees`: -90 stays -90 and becomes 270, while 360 gives 0.
    return h < 0 ? h + 360 : h;
}

void place_text(std::string& line, int col, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(col - 1) + i;
        if (at >= line.size()) break;
        line[at] = text[i];
    }
}

}  // namespace wq
