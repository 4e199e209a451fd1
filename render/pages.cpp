// Splitting a printer stream into pages.
#include "render/pages.h"

#include <algorithm>
#include <cstdint>

#include "ui/cp437.h"

namespace wq {

namespace {

constexpr uint8_t kEject = 140;
constexpr uint8_t kCondensed = 15;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kReset = 64;  // 27 64: reset the printer

// Characters in a UTF-8 line (each CP437 byte becomes one code point).
int utf8_length(const std::string& s) {
    int n = 0;
    for (char c : s) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    return n;
}

bool blank_page(const PrintedPage& p) {
    return std::all_of(p.lines.begin(), p.lines.end(),
                       [](const std::string& l) { return l.empty(); });
}

}  // namespace

int PrintedPage::columns() const {
    int widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, utf8_length(l));
    return std::max(condensed ? kCondensedColumns : kPlainColumns, widest);
}

std::vector<PrintedPage> split_printer_stream(std::string_view stream) {
    std::vector<PrintedPage> pages(1);
    std::string line;     // the current line as PC character set bytes
    std::size_t pos = 0;  // where the next byte prints on it
    bool line_started = false;
    auto end_line = [&] {
        std::size_t end = line.find_last_not_of(' ');
        line.resize(end == std::string::npos ? 0 : end + 1);
        pages.back().lines.push_back(cp437_to_utf8(line));
        line.clear();
        pos = 0;
        line_started = false;
    };
    for (std::size_t i = 0; i < stream.size(); ++i) {
        uint8_t b = static_cast<uint8_t>(stream[i]);
        if (b == kEject) {
            if (line_started) end_line();
            pages.emplace_back();
            line = " ";  // the column the eject took
            pos = 1;
            line_started = true;
        } else if (b == '\n') {
            end_line();
        } else if (b == '\r') {
            pos = 0;  // back to the start of the line; what follows overprints
        } else if (b < 32) {
            if (b == kCondensed) pages.back().condensed = true;
            if (b == kEsc && i + 1 < stream.size() && static_cast<uint8_t>(stream[i + 1]) == kReset)
                ++i;
        } else {
            // Overprinting a character with a blank leaves the character.
            if (pos < line.size()) {
                if (b != ' ') line[pos] = static_cast<char>(b);
            } else {
                line.push_back(static_cast<char>(b));
            }
            ++pos;
            line_started = true;
        }
    }
    if (line_started) end_line();
    // Lines of blanks at the end of a page are paper the printer feeds
    // anyway; dropping them keeps a page from ending in empty rows.
    for (PrintedPage& p : pages) {
        while (!p.lines.empty() && p.lines.back().empty()) p.lines.pop_back();
    }
    while (!pages.empty() && blank_page(pages.back())) pages.pop_back();
    return pages;
}

std::string pages_as_text(const std::vector<PrintedPage>& pages) {
    std::string out;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) out += '\f';
        for (const std::string& l : pages[i].lines) {
            out += l;
            out += '\n';
        }
    }
    return out;
}

}  // namespace wq
