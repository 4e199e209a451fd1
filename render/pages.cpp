// Splitting a printer stream into pages.
#include "render/pages.h"

#include <algorithm>
#include <cstdint>

#include "util/cp437.h"

namespace wq {

namespace {

// Byte 140 is also a printable CP437 character, so feed() takes it as an eject only at the start
// of a line and only while ejects_marked_ is false; elsewhere it is stored as text.
constexpr uint8_t kEject = 140;
constexpr uint8_t kCondensed = 15;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kReset = 64;  // 27 64: reset the printer

// Characters in a UTF-8 line (each CP437 byte becomes one code point).
int utf8_length(const std::string& s) {
    int n = 0;
    // Continuation bytes have the form 10xxxxxx and are not counted: the two bytes C3 A9 of one
    // accented letter add 1.
    for (char c : s) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

int PrintedPage::columns() const {
    int widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, utf8_length(l));
    return std::max(condensed ? kCondensedColumns : kPlainColumns, widest);
}

PrinterStreamSplitter::PrinterStreamSplitter(PageSink page, bool ejects_marked)
    : sink_(std::move(page)), ejects_marked_(ejects_marked) {}

// The line in progress goes to the old page, and the new page opens with one blank already in
// place, so its first character lands in the second column. line_bytes_ runs on across an eject;
// only a newline in feed() resets it.
bool PrinterStreamSplitter::eject(std::string& error) {
    if (++line_bytes_ > kMostLineBytes) {
        error = "a printed line is longer than 1 MB: the input is not a printer stream";
        return false;
    }
    if (line_started_) end_line();
    if (!end_page(error)) return false;
    line_ = " ";  // the column the eject took
    pos_ = 1;
    line_started_ = true;
    at_line_start_ = false;
    return true;
}

// Trailing blanks go before the conversion to UTF-8, so a line of blanks alone becomes an empty
// string, which is what end_page() and finish() test for.
void PrinterStreamSplitter::end_line() {
    std::size_t end = line_.find_last_not_of(' ');
    line_.resize(end == std::string::npos ? 0 : end + 1);
    page_.lines.push_back(cp437_to_utf8(line_));
    line_.clear();
    pos_ = 0;
    line_started_ = false;
}

bool PrinterStreamSplitter::hand_on(const PrintedPage& p, std::string& error) {
    ++handed_;
    return sink_(p, error);
}

// Lines of blanks at the end of a page are paper the printer feeds anyway;
// dropping them keeps a page from ending in empty rows.
bool PrinterStreamSplitter::end_page(std::string& error) {
    while (!page_.lines.empty() && page_.lines.back().empty()) page_.lines.pop_back();
    if (page_.lines.empty()) {
        // A blank page is only counted here and handed on once a page with text follows. Text A,
        // two ejects, then text B gives A, one blank page, B; blank pages at the end of the stream
        // never reach the sink.
        ++blank_pages_;
    } else {
        const PrintedPage blank;
        for (; blank_pages_ > 0; --blank_pages_)
            if (!hand_on(blank, error)) return false;
        if (!hand_on(page_, error)) return false;
    }
    page_ = PrintedPage{};
    return true;
}

bool PrinterStreamSplitter::feed(std::string_view stream, std::string& error) {
    for (std::size_t i = 0; i < stream.size(); ++i) {
        const auto b = static_cast<uint8_t>(stream[i]);
        // The previous call ended on an escape byte, so its second byte arrives here. Without this
        // flag a reset split between two calls would leave a printed "@".
        if (skip_reset_) {
            skip_reset_ = false;
            if (b == kReset) continue;
        }
        if (++line_bytes_ > kMostLineBytes) {
            error = "a printed line is longer than 1 MB: the input is not a printer stream";
            return false;
        }
        if (b == kEject && at_line_start_ && !ejects_marked_) {
            --line_bytes_;  // eject() counts it
            if (!eject(error)) return false;
            continue;
        }
        if (b == '\n' || b == '\r') {
            if (b == '\n') {
                end_line();
                line_bytes_ = 0;
                if (page_.lines.size() >= kMostSheetLines) {
                    // end_page() replaces page_, and no eject was seen here, so the condensed
                    // setting is carried to the sheet that continues the text.
                    const bool condensed = page_.condensed;
                    if (!end_page(error)) return false;
                    page_.condensed = condensed;
                }
            }
            pos_ = 0;  // back to the start of the line; what follows overprints
            at_line_start_ = true;
        } else if (b < 32) {
            // Control bytes take no column and leave at_line_start_ alone, so an eject after them
            // still counts as being at the line start.
            if (b == kCondensed) page_.condensed = true;
            if (b == kEsc) {
                if (i + 1 < stream.size()) {
                    if (static_cast<uint8_t>(stream[i + 1]) == kReset) ++i;
                } else {
                    skip_reset_ = true;
                }
            }
        } else {
            // Overprinting a character with a blank leaves the character.
            if (pos_ < line_.size()) {
                // For "AB", a carriage return, then " C", the blank keeps A and C replaces B,
                // giving "AC".
                if (b != ' ') line_[pos_] = static_cast<char>(b);
            } else {
                line_.push_back(static_cast<char>(b));
            }
            ++pos_;
            line_started_ = true;
            at_line_start_ = false;
        }
    }
    return true;
}

bool PrinterStreamSplitter::finish(std::string& error) {
    if (line_started_) end_line();
    // The page the final eject leaves, and blank pages before it, are none.
    while (!page_.lines.empty() && page_.lines.back().empty()) page_.lines.pop_back();
    if (page_.lines.empty()) return true;
    return end_page(error);
}

std::vector<PrintedPage> split_printer_stream(std::string_view stream) {
    std::vector<PrintedPage> pages;
    PrinterStreamSplitter splitter([&pages](const PrintedPage& p, std::string&) {
        pages.push_back(p);
        return true;
    });
    // The sink always succeeds, so only an overlong line stops the split; the pages completed
    // until then are returned.
    std::string error;
    if (!splitter.feed(stream, error)) return pages;
    splitter.finish(error);
    return pages;
}

std::vector<PrintedPage> split_composed_pages(std::string_view stream,
                                              std::span<const std::size_t> ejects) {
    std::vector<PrintedPage> pages;
    PrinterStreamSplitter splitter(
        [&pages](const PrintedPage& p, std::string&) {
            pages.push_back(p);
            return true;
        },
        true);
    std::string error;
    std::size_t from = 0;
    for (std::size_t at : ejects) {
        // Offsets must ascend: a repeated one, one behind the last eject or one past the end is
        // passed over. This also keeps `from` within the stream for the substr() calls.
        if (at < from || at >= stream.size()) continue;
        if (!splitter.feed(stream.substr(from, at - from), error) || !splitter.eject(error))
            return pages;
        from = at + 1;
    }
    if (!splitter.feed(stream.substr(from), error)) return pages;
    splitter.finish(error);
    return pages;
}

std::string pages_as_text(const std::vector<PrintedPage>& pages) {
    std::string out;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The form feed separates pages, so none follows the last one.
        if (i > 0) out += '\f';
        for (const std::string& l : pages[i].lines) {
            out += l;
            out += '\n';
        }
    }
    return out;
}

}  // namespace wq
