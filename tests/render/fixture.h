#pragma once
// A printer stream of two reports, composed with the printer-output unit as
// the reports compose theirs, and a reader of PDFs through pdftotext.
#include <stdio.h>

#include <array>
#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "reports/printout.h"
#include "tests/util/command_output.h"

namespace wq::test {

// A vicinity-like sheet on two pages (reset first, a degree sign, pages
// ended with the eject and a line end), then a register-like report on two
// condensed pages (15 at each header, ended without a line end, the last
// line 132 characters wide).
inline std::string two_reports() {
    Printout p;
    print_control(p, "\x1b@");
    print_tab(p, 10);
    print_line(p, "WAYPOINT VICINITY INFO");
    print_line(p, "");
    print_line(p, "CENTRE 29\xf8 17' 30\" N");
    print_page_eject(p, true);
    print_line(p, "SECOND SHEET PAGE");
    print_page_eject(p, false);
    for (int page = 1; page <= 2; ++page) {
        print_control(p, std::string(1, kCondensedOn));
        print_text(p, "WAYPOINT REGISTER");
        print_tab(p, 40);
        print_text(p, "BOOK ABC");
        print_control(p, std::string(1, kCondensedOff));
        print_line_end(p);
        print_line(p, std::string(132, page == 1 ? 'W' : 'V'));
        print_page_eject(p, false);
    }
    return p.bytes;
}

// Runs a command and gives its standard output.
inline std::string command_output(const std::string& command) {
    return run_command(command).out;
}

// One word of a PDF page as pdftotext places it.
struct PdfWord {
    double x_min, x_max;
    std::string text;
};
struct PdfPage {
    double width = 0, height = 0;
    std::vector<PdfWord> words;
};

// Word texts come as XML: the five entities back to their characters.
inline std::string xml_text(std::string s) {
    const std::pair<const char*, const char*> entities[] = {
        {"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
            s.replace(at, std::string(from).size(), to);
    }
    return s;
}

// The pages and words of a PDF, read back by pdftotext -bbox.
inline std::vector<PdfPage> read_pdf(const std::string& path) {
    const std::string html = command_output("pdftotext -bbox '" + path + "' - 2>/dev/null");
    std::vector<PdfPage> pages;
    const std::regex page_re(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    const std::regex word_re(
        R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
    std::size_t at = 0;
    while (at < html.size()) {
        std::size_t next_page = html.find("<page ", at);
        std::size_t next_word = html.find("<word ", at);
        if (next_page == std::string::npos && next_word == std::string::npos) break;
        std::smatch m;
        if (next_page != std::string::npos &&
            (next_word == std::string::npos || next_page < next_word)) {
            std::string tag = html.substr(next_page, html.find('>', next_page) - next_page + 1);
            if (std::regex_search(tag, m, page_re))
                pages.push_back({std::stod(m[1]), std::stod(m[2]), {}});
            at = next_page + 1;
        } else {
            std::string tag =
                html.substr(next_word, html.find("</word>", next_word) + 7 - next_word);
            if (std::regex_search(tag, m, word_re) && !pages.empty())
                pages.back().words.push_back({std::stod(m[1]), std::stod(m[2]), xml_text(m[3])});
            at = next_word + 1;
        }
    }
    return pages;
}

// The words of a page joined by blanks, for finding phrases.
inline std::string page_words(const PdfPage& p) {
    std::string s;
    for (const PdfWord& w : p.words) s += (s.empty() ? "" : " ") + w.text;
    return s;
}

}  // namespace wq::test
