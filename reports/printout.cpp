/*
 * Builds the printer stream in memory. Text, TAB blanks, control bytes and ejects all go through
 * one routine that counts columns and wraps; only line ends are appended directly, and they reset
 * the column.
 */
#include "reports/printout.h"

namespace wq {

namespace {

bool counts(unsigned char c) {
    return c >= 32;
}

void put(Printout& p, char c) {
    if (counts(static_cast<unsigned char>(c))) {
        // The wrap waits for the next counted byte, so a line of exactly 133 gets no extra line
        // end.
        if (p.column >= kPrintWidth) print_line_end(p);
        ++p.column;
    }
    p.bytes.push_back(c);
}

}  // namespace

void print_text(Printout& p, std::string_view text) {
    for (char c : text) put(p, c);
}

void print_tab(Printout& p, int n) {
    if (n < 1) n = 1;
    if (n > kPrintWidth) n = kPrintWidth;
    // At column 10, TAB(11) adds nothing, while TAB(10) ends the line and writes nine blanks.
    if (p.column > n - 1) print_line_end(p);
    while (p.column < n - 1) put(p, ' ');
}

void print_control(Printout& p, std::string_view bytes) {
    print_text(p, bytes);
}

void print_line_end(Printout& p) {
    p.bytes.append("\r\n");
    p.column = 0;
}

void print_line(Printout& p, std::string_view text) {
    print_text(p, text);
    print_line_end(p);
}

void print_page_eject(Printout& p, bool line_end) {
    put(p, kPageEject);
    // The index is taken after the byte is stored, because a wrap may have put a line end before
    // it.
    p.ejects.push_back(p.bytes.size() - 1);
    if (line_end) print_line_end(p);
}

std::string escaped_bytes(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 32 && c < 127 && c != '{') {
            out.push_back(ch);
        } else {
            out += '{' + std::to_string(c) + '}';
        }
    }
    return out;
}

}  // namespace wq
