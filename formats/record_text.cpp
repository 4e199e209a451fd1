/*
 * Converts text between single-byte encodings and UTF-8. Bytes going to XML are decoded as UTF-8
 * or Windows-1252 and then pass through one filter for characters XML can't carry. Record bytes
 * are code page 437: one function turns them into UTF-8, and another goes back through a reverse
 * table built from the forward mapping on first use. The way back refuses whatever has no code,
 * and a companion function applies the same tests to name the first such character.
 */
#include "formats/record_text.h"

#include <array>
#include <cstdio>
#include <map>

#include "util/cp437.h"
#include "util/text.h"

namespace wq::interchange {

namespace {

const std::map<char32_t, char>& reverse_table() {
    static const std::map<char32_t, char> table = [] {
        std::map<char32_t, char> m;
        // emplace doesn't overwrite, so if two codes shared a character the lower one would win.
        for (int code = 0; code < 256; ++code)
            m.emplace(cp437_to_unicode(static_cast<uint8_t>(code)), static_cast<char>(code));
        return m;
    }();
    return table;
}

// Decodes one UTF-8 character at `s[i]`; false on a malformed sequence.
bool decode_utf8(std::string_view s, std::size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    if (b0 < 0x80) {
        cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1F;
        extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07;
        extra = 3;
    } else {
        return false;
    }
    // The last continuation byte must lie inside the text; a sequence cut off by the end is
    // malformed. `i` moves only on success, so callers can still find the bad byte.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: C2 B0 gives 0x02, then 0x80 | 0x30 = 0xB0.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms are not UTF-8.
    static constexpr std::array<char32_t, 4> kLeast = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[static_cast<std::size_t>(extra)]) return false;
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

// Windows-1252 at 0x80..0x9F; the five codes it leaves free keep their
// C1 code points.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t windows_1252(unsigned char b) {
    return b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b;
}

// XML 1.0 has no place for most control characters, so each one, tab and line feed included, is
// replaced by the character code page 437 gives that code.
void append_xml_char(std::string& out, char32_t cp) {
    if (cp < 0x20 || cp == 0x7F)
        cp = cp437_to_unicode(static_cast<uint8_t>(cp));
    else if (cp == 0xFFFE || cp == 0xFFFF)
        cp = 0xFFFD;
    append_utf8(out, cp);
}

}  // namespace

char32_t windows_1252_char(unsigned char b) {
    return windows_1252(b);
}

std::string windows_1252_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) append_utf8(out, windows_1252(static_cast<unsigned char>(c)));
    return out;
}

std::string xml_text(std::string_view bytes, bool windows_1252_input) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp = 0;
        const std::size_t at = i;
        // The decoder lets surrogates and values above 0x10FFFF through, so they are caught here.
        if (windows_1252_input || !decode_utf8(bytes, i, cp) || (cp >= 0xD800 && cp <= 0xDFFF) ||
            cp > 0x10FFFF) {
            // Only one byte is consumed, even if the decoder had moved on. In E9 20 the E9 lacks
            // its continuation bytes and becomes U+00E9; the blank is then read by itself.
            i = at + 1;
            cp = windows_1252(static_cast<unsigned char>(bytes[at]));
        }
        append_xml_char(out, cp);
    }
    return out;
}

std::string record_text_utf8(std::string_view bytes) {
    return cp437_to_utf8(trim_right(bytes, kSpaces));
}

// `bytes` is cleared first, so `utf8` must not view it. On failure it holds what was converted
// before the refused character.
bool utf8_to_record_text(std::string_view utf8, std::string& bytes) {
    bytes.clear();
    const auto& table = reverse_table();
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        if (!decode_utf8(utf8, i, cp)) return false;
        // Plain ASCII and the blank map to themselves; code 0's glyph is
        // a figure space, which a user never means.
        if (cp >= 0x20 && cp < 0x7F) {
            bytes.push_back(static_cast<char>(cp));
            continue;
        }
        const auto it = table.find(cp);
        if (it == table.end() || cp < 0x20) return false;
        bytes.push_back(it->second);
    }
    return true;
}

// Accepts exactly what utf8_to_record_text accepts, so the two must change together; empty means
// that every character can be kept.
std::string unkept_character(std::string_view utf8) {
    const auto& table = reverse_table();
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t at = i;
        char32_t cp = 0;
        char name[32];
        if (!decode_utf8(utf8, i, cp)) {
            std::snprintf(name, sizeof name, "the byte 0x%02X",
                          static_cast<unsigned>(static_cast<unsigned char>(utf8[at])));
            return name;
        }
        if (cp >= 0x20 && cp < 0x7F) continue;
        if (cp >= 0x20 && table.count(cp) > 0) continue;
        switch (cp) {
            case 0:
                return "NUL";
            case '\t':
                return "TAB";
            case '\n':
                return "LF";
            case '\r':
                return "CR";
            default:
                break;
        }
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
        std::string out = name;
        // A control character is not shown; another one is, as written.
        if (cp >= 0xA0) out += " \"" + std::string(utf8.substr(at, i - at)) + "\"";
        return out;
    }
    return "";
}

}  // namespace wq::interchange
