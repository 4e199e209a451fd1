#pragma once
// Printed sheets kept as golden files under tests/golden/, readable: the
// bytes in the escaped form of escaped_bytes (printable ASCII as it is,
// every other byte as {n}), with a line break after each {10} so that a
// file shows one printed line a line and a failing comparison shows which.
// A raw line break is never part of the escaped form, so the breaks carry
// no bytes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#ifndef WQ_SOURCE_DIR
#error "a test program that compares golden files defines WQ_SOURCE_DIR"
#endif

namespace wq::test {

// `escaped` as a golden file holds it: a line break after each {10}.
inline std::string readable(std::string_view escaped) {
    std::string out;
    constexpr std::string_view line_feed = "{10}";
    for (std::size_t from = 0; from < escaped.size();) {
        const std::size_t at = escaped.find(line_feed, from);
        const std::size_t end =
            at == std::string_view::npos ? escaped.size() : at + line_feed.size();
        out.append(escaped.substr(from, end - from));
        if (at != std::string_view::npos) out.push_back('\n');
        from = end;
    }
    return out;
}

// The text of tests/golden/`name`, its one final line break taken off: what
// readable() gives for the bytes it keeps.
inline std::string golden_text(std::string_view name) {
    const std::filesystem::path file =
        std::filesystem::path(WQ_SOURCE_DIR) / "tests" / "golden" / name;
    std::ifstream in(file, std::ios::binary);
    if (!in) return "(no golden file " + file.string() + ")";
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The bytes tests/golden/`name` keeps: {n} is the byte n, a doubled
// backslash one backslash, line breaks nothing. A file that does not decode
// gives a text saying so, which no printed sheet equals.
inline std::string golden_bytes(std::string_view name) {
    const std::string text = golden_text(name);
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') continue;
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            bytes.push_back('\\');
            ++i;
        } else if (c == '{') {
            const std::size_t close = text.find('}', i);
            int value = 0;
            bool digits = close != std::string::npos && close > i + 1 && close - i <= 4;
            for (std::size_t k = i + 1; digits && k < close; ++k) {
                digits = text[k] >= '0' && text[k] <= '9';
                value = value * 10 + (text[k] - '0');
            }
            if (!digits || value > 255) return "(golden file " + std::string(name) + " garbled)";
            bytes.push_back(static_cast<char>(value));
            i = close;
        } else {
            bytes.push_back(c);
        }
    }
    return bytes;
}

}  // namespace wq::test
