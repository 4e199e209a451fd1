#pragma once
// A printed report as it is composed: the bytes for the printer so far and
// the print column, kept by one rule for every report.
//
// The column counts every byte of code 32 or more sent since the last line
// end, the page-eject byte 140 included; the control bytes 15 (condensed),
// 20 (end of condensed) and 27 (escape) are not counted, and neither is any
// other byte below 32. The device takes lines of up to kPrintWidth
// characters: a counted byte that would land in column kPrintWidth + 1
// first gets a line end of its own, as the printer port would insert one.
#include <string>
#include <string_view>
#include <vector>

namespace wq {

constexpr int kPrintWidth = 133;
constexpr char kPageEject = static_cast<char>(140);
constexpr char kCondensedOn = 15;
constexpr char kCondensedOff = 20;
constexpr char kEscape = 27;

struct Printout {
    std::string bytes;  // what goes to the printer, in order
    int column = 0;     // counted bytes on the current line so far
    // Where in `bytes` the page ejects stand. The byte 140 is also the
    // letter î of the PC character set, which names, comments and notes may
    // hold anywhere, a line's start included: only these are ejects.
    std::vector<std::size_t> ejects;
};

// Sends the bytes of `text`, counting them by the column rule.
void print_text(Printout& p, std::string_view text);
// TAB(n): blanks until the next character lands in column n (1-based).
// When the line is already past column n - 1, the line ends and the next
// line is filled up to column n.
void print_tab(Printout& p, int n);
// Sends control sequences (15, 20, 27 64 and the like): the same column
// rule, spelled apart so that a layout reads as what it sends.
void print_control(Printout& p, std::string_view bytes);
// Ends the line: 13 10, column back to 0.
void print_line_end(Printout& p);
// A text then a line end: one whole line.
void print_line(Printout& p, std::string_view text);
// The page eject 140; it takes a column. With `line_end` a line end follows,
// otherwise the next text continues the same line for TAB counting.
void print_page_eject(Printout& p, bool line_end);

// A printer stream written readably for tests and messages: printable ASCII
// as it is (a backslash doubled), every other byte and "{" as {n} in
// decimal (CR LF shows as {13}{10}, the page eject as {140}).
std::string escaped_bytes(std::string_view bytes);

}  // namespace wq
