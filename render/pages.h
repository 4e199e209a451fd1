#pragma once
// A printer stream read back as pages, the way the printer would lay it out.
//
// The stream is what the reports send to a port: PC character set text,
// lines ended by 13 10, the page eject 140 at the end of every page, the
// condensed-print switch 15 (and its end 20) on register pages and the
// reset 27 64 at the start of a vicinity sheet. Reading it:
// * 140 starts a new page. The eject takes a print column of its own, so
//   when a report goes on without a line end (the next page's header) that
//   first line starts one blank in, where the column count puts it.
// * 10 ends a line; 13 goes back to its start, so that what follows
//   overprints it (a blank leaves what is under it). Every other byte below
//   32 is dropped, and so is the byte after 27 when it is the reset 64.
// * A page that holds the byte 15 anywhere is condensed: set so that 132
//   columns fit the width of the paper; other pages take 80 columns.
// * The text becomes Unicode (UTF-8): 248 is the degree sign and so on.
// * Trailing blanks of a line are dropped; a page with nothing but blanks at
//   the end of the stream (what the final eject leaves) is no page.
#include <string>
#include <string_view>
#include <vector>

namespace wq {

constexpr int kPlainColumns = 80;
constexpr int kCondensedColumns = 132;

struct PrintedPage {
    std::vector<std::string> lines;  // UTF-8, trailing blanks dropped
    bool condensed = false;
    // Columns the page is set for: 80 or 132, or the longest line when one
    // is longer, so that no character falls off the paper.
    int columns() const;
};

std::vector<PrintedPage> split_printer_stream(std::string_view stream);

// The pages as UTF-8 text: every line ends with a newline and a form feed
// stands between two pages.
std::string pages_as_text(const std::vector<PrintedPage>& pages);

}  // namespace wq
