// Splitting arbitrary bytes as a printer stream: no more pages than the
// ejects and the sheet length make, every line valid UTF-8 without control
// characters or trailing blanks, no page longer than a sheet or ending in
// an empty line, no blank last page, a page as wide as its longest line,
// the text form holding exactly the page breaks and line ends of the
// pages, and the same pages when the stream comes in two pieces.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "render/pages.h"

namespace {

// The characters of a valid UTF-8 text, or -1 when it is not valid. No
// character below 32 is allowed either.
int checked_length(const std::string& s) {
    int n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        if (b < 0x20) return -1;
        if (b < 0x80)
            extra = 0;
        else if ((b & 0xE0) == 0xC0 && b >= 0xC2)
            extra = 1;
        else if ((b & 0xF0) == 0xE0)
            extra = 2;
        else if ((b & 0xF8) == 0xF0 && b <= 0xF4)
            extra = 3;
        else
            return -1;
        if (i + extra >= s.size()) return -1;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return -1;
        i += extra + 1;
        ++n;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view stream(reinterpret_cast<const char*>(data), size);
    std::size_t ejects = 0, line_ends = 0;
    for (char c : stream) {
        ejects += static_cast<uint8_t>(c) == 140;
        line_ends += c == '\n';
    }

    const std::vector<wq::PrintedPage> pages = wq::split_printer_stream(stream);
    if (pages.size() > ejects + 1 + line_ends / wq::kMostSheetLines) std::abort();
    std::size_t line_count = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const wq::PrintedPage& page = pages[p];
        int widest = 0;
        bool any_text = false;
        for (const std::string& line : page.lines) {
            const int length = checked_length(line);
            if (length < 0) std::abort();
            if (!line.empty() && line.back() == ' ') std::abort();
            widest = std::max(widest, length);
            any_text = any_text || !line.empty();
        }
        if (!page.lines.empty() && page.lines.back().empty()) std::abort();
        if (page.lines.size() > wq::kMostSheetLines) std::abort();
        if (p + 1 == pages.size() && !any_text) std::abort();
        const int least = page.condensed ? wq::kCondensedColumns : wq::kPlainColumns;
        if (page.columns() != std::max(least, widest)) std::abort();
        line_count += page.lines.size();
    }

    const std::string text = wq::pages_as_text(pages);
    std::size_t feeds = 0, newlines = 0;
    for (char c : text) {
        feeds += c == '\f';
        newlines += c == '\n';
    }
    if (feeds != (pages.empty() ? 0 : pages.size() - 1) || newlines != line_count) std::abort();

    // The same stream in two pieces, cut where its first byte says.
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    std::vector<wq::PrintedPage> pieces;
    wq::PrinterStreamSplitter splitter([&pieces](const wq::PrintedPage& p, std::string&) {
        pieces.push_back(p);
        return true;
    });
    std::string error;
    if (!splitter.feed(stream.substr(0, cut), error) || !splitter.feed(stream.substr(cut), error) ||
        !splitter.finish(error))
        std::abort();
    if (pieces.size() != pages.size() || splitter.pages() != static_cast<long>(pages.size()))
        std::abort();
    for (std::size_t p = 0; p < pages.size(); ++p)
        if (pieces[p].lines != pages[p].lines || pieces[p].condensed != pages[p].condensed)
            std::abort();
    return 0;
}
