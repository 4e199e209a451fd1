#pragma once
// Texts without the blanks around them. Which bytes count as blanks depends
// on where the text comes from, so each caller names its set: record and
// edit fields are padded with spaces, a stored settings text may hold zeros
// where it was never set, CSV and list fields may be indented with tabs,
// and a line or an environment setting may end in a line break.
#include <string>
#include <string_view>

namespace wq {

// Record fields and edit fields: padded with spaces only.
inline constexpr std::string_view kSpaces = " ";
// Fields of a CSV file or of a list file: spaces and tabs.
inline constexpr std::string_view kBlanks = " \t";
// Lines of a text file and settings from the environment: also CR and LF.
inline constexpr std::string_view kWhiteSpace = " \t\r\n";
// Stored settings texts: spaces, and the zeros of a text never set.
inline constexpr std::string_view kPadding{" \0", 2};

// `s` without the bytes of `blanks` at either end.
constexpr std::string_view trim(std::string_view s, std::string_view blanks = kBlanks) {
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// `s` without the bytes of `blanks` at its end.
constexpr std::string_view trim_right(std::string_view s, std::string_view blanks = kSpaces) {
    const std::size_t last = s.find_last_not_of(blanks);
    return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

// Text without trailing spaces (for texts taken from edit fields).
inline std::string rtrim(std::string_view s) {
    return std::string(trim_right(s));
}

}  // namespace wq
