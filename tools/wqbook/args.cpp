// Numbers in, numbers out, for every wqbook subcommand.
#include "tools/wqbook/args.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/geodesy.h"

namespace wq::tool {

bool parse_number(std::string_view s, double& value) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int digits = 0, points = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    if (digits == 0 || points > 1) return false;
    double v = 0;
    const auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    value = negative ? -v : v;
    return true;
}

void complain(std::ostream& err, const std::string& message) {
    err << "wqbook: " << message << "\n";
}

bool read_number_arg(const std::string& text, const char* what, double& value, std::ostream& err) {
    if (parse_number(text, value)) return true;
    complain(err,
             std::string("malformed ") + what + " \"" + text + "\": expected a decimal number");
    return false;
}

bool read_coordinate(const std::string& text, const char* what, double limit_degrees, double& value,
                     std::ostream& err) {
    if (!read_number_arg(text, what, value, err)) return false;
    if (std::fabs(dms_to_degrees(value)) > limit_degrees) {
        complain(err, std::string(what) + " \"" + text + "\" lies beyond " +
                          std::to_string(static_cast<int>(limit_degrees)) + " degrees");
        return false;
    }
    return true;
}

std::string fixed_text(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    const std::string t = text;
    if (t[0] == '-' && t.find_first_not_of("-0.") == std::string::npos) return t.substr(1);
    return t;
}

}  // namespace wq::tool
