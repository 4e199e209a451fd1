#pragma once
// A printer stream read back as pages, the way the printer would lay it out.
//
// The stream is what the reports send to a port: PC character set text,
// lines ended by 13 10, the page eject 140 at the end of every page, the
// condensed-print switch 15 (and its end 20) on register pages and the
// reset 27 64 at the start of a vicinity sheet. Reading it:
// * 140 is the page eject where the reports put one: at the start of the
//   stream, or at the start of a line (after a line end, with nothing but
//   control bytes between). Anywhere else, as inside a name, a comment or
//   a note, it is the letter it stands for in the PC character set, î.
// * The eject starts a new page. It takes a print column of its own, so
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
#include <functional>
#include <span>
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

// A page holding more lines than this without an eject goes on on the
// next sheet, as the paper would.
constexpr std::size_t kMostSheetLines = 200;
// A printed line longer than this is no printer stream.
constexpr std::size_t kMostLineBytes = std::size_t{1} << 20;

// The splitting done as the bytes come, holding one page at a time: each
// page is handed to `page` as soon as it is whole (blank pages only once a
// page with text follows them). feed() is false, with `error`, for a line
// longer than kMostLineBytes, or when `page` is false (its own error).
//
// A report this program composed itself knows where its ejects are: with
// `ejects_marked` every 140 fed is the letter î, wherever it stands, and
// eject() is the page eject, placed where the report put one.
class PrinterStreamSplitter {
  public:
    using PageSink = std::function<bool(const PrintedPage&, std::string& error)>;
    explicit PrinterStreamSplitter(PageSink page, bool ejects_marked = false);
    bool feed(std::string_view bytes, std::string& error);
    // The page eject at this point of the stream (it takes a column, as the
    // byte does). False as feed() is.
    bool eject(std::string& error);
    // The end of the stream: the last page. False as feed() is.
    bool finish(std::string& error);
    // Pages handed on so far.
    long pages() const { return handed_; }

  private:
    bool end_page(std::string& error);
    void end_line();
    bool hand_on(const PrintedPage& p, std::string& error);

    PageSink sink_;
    PrintedPage page_;
    std::string line_;     // the current line as PC character set bytes
    std::size_t pos_ = 0;  // where the next byte prints on it
    bool line_started_ = false;
    bool at_line_start_ = true;  // no counted byte since the last line end
    bool ejects_marked_ = false;
    bool skip_reset_ = false;  // an ESC at the end of the last piece
    std::size_t line_bytes_ = 0;
    long blank_pages_ = 0;  // blank pages waiting for a page with text
    long handed_ = 0;
};

std::vector<PrintedPage> split_printer_stream(std::string_view stream);

// The pages of a report composed by this program: `ejects` are the offsets
// in `stream` of the bytes 140 that are page ejects (rising); every other
// 140 is the letter î, a name's or a note's, even at the start of a line.
std::vector<PrintedPage> split_composed_pages(std::string_view stream,
                                              std::span<const std::size_t> ejects);

// The pages as UTF-8 text: every line ends with a newline and a form feed
// stands between two pages.
std::string pages_as_text(const std::vector<PrintedPage>& pages);

}  // namespace wq
