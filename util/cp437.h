#pragma once
// The PC character set (code page 437) as Unicode. Every one of the 256 codes
// maps to one printable glyph of its own, the control codes 1-31 and 127
// included, so that any byte of a record shows as a character and none ever
// reaches a terminal as a control code.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace wq {

extern const std::array<char32_t, 256> kCp437;

inline char32_t cp437_to_unicode(uint8_t code) {
    return kCp437[code];
}

// Appends the UTF-8 form of `cp` to `out`.
void append_utf8(std::string& out, char32_t cp);
// The UTF-8 text of a string of PC character set bytes.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace wq
