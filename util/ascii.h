#pragma once
// Letter case and character classes of the ASCII letters and digits only.
// Every text of the program is PC character set bytes (file names, record
// fields, menu texts, key codes), and the C library's toupper and isalpha
// follow the locale: under a Latin locale they change or accept bytes above
// 127 (an accented letter, a frame glyph), under a Turkish one even 'i'. The
// terminal backend sets the user's locale, so nothing here may consult it.
#include <cstdint>
#include <string>
#include <string_view>

namespace wq {

constexpr char upper_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr uint8_t upper_ascii(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}
inline std::string upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper_ascii(c);
    return out;
}

// Two texts equal but for the case of their ASCII letters (file names found
// whatever their case).
constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
    return true;
}

// `text` begins with `prefix` but for the case of their ASCII letters.
constexpr bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

constexpr bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace wq
