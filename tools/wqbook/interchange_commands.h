#pragma once
// The interchange subcommands of wqbook: export, convert, import, plot and
// route.
// Each runs as a function on its arguments and two streams and returns the
// exit status: 0 done, 1 some input could not be converted (everything else
// still written), 2 bad usage or a file that cannot be read or written.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "tools/wqbook/subcommands.h"

namespace wq::interchange {
struct ChartReport;
struct SymbolTable;
}  // namespace wq::interchange

namespace wq::tool {

struct ExportArgs {
    std::string book;            // path of a QZ50BOOK.xxx
    std::string gpx, csv;        // exactly one of gpx, csv and kml names the
    bool closed_form = false;    // pages holding only TDs placed by the program's closed form
    std::string kml = {};        // output; "-" is stdout
    std::string sym_table = {};  // the GPS symbols of the structure types, or ""
    std::string datum = {};      // the CSV's positions in this datum; "" WGS 84
    // A GPS unit's format through gpsbabel: its code and the output, or empty.
    std::vector<std::string> to = {};
    int name_length = 0;  // names fitted to this many characters; 0 keeps them
};
int run_export(const ExportArgs& args, std::ostream& out, std::ostream& err);

struct ConvertArgs {
    std::string triplet;              // for rows without a triplet column
    std::vector<std::string> near;    // empty, or latitude and longitude (any notation)
    bool dms_form = false;            // --near and the output in the book's DD.MMSS form
    std::string calibrate;            // the known spots, or ""
    bool calibrate_constant = false;  // one median correction everywhere
    bool keep_all_spots = false;      // no spot left out, however it misfits
    bool quiet = false;               // no calibration report on stderr
    std::string gpx;                  // also write the converted rows here, or ""
    std::string input = "-";          // the TD file; "-" is `in`
    std::istream* in = &std::cin;
    bool err_is_terminal = false;  // a progress count may be shown
    bool closed_form = false;      // the program's closed-form positions, not the exact ones
    std::string columns = {};      // --columns: FIELD=NAME or N=FIELD items, or ""
    bool no_header = false;        // the first line is a row: --columns numbers the columns
    std::string datum = {};        // --near, the spots and the output's positions; "" WGS 84
    std::string sym_table = {};    // the GPS symbols of the GPX's structure types, or ""
};
int run_convert(const ConvertArgs& args, std::ostream& out, std::ostream& err);

struct ImportArgs {
    std::string book;          // path of the QZ50BOOK.xxx to add pages to
    std::string input;         // the CSV or GPX; "-" is `in`
    bool dry_run = false;      // tell what would be added, write nothing
    std::string trust;         // "", "tds" or "position": the form kept when a row's two disagree
    bool closed_form = false;  // positions of TDs as the Add command computes them
    std::istream* in = &std::cin;
    std::string sym_table = {};  // the GPS symbols of the structure types, or ""
    std::string columns = {};    // --columns: FIELD=NAME or N=FIELD items, or ""
    bool no_header = false;      // the first line is a row: --columns numbers the columns
    std::string datum = {};      // of CSV positions without a datum column; "" WGS 84
    std::string from = {};       // the input is of this gpsbabel format, or "" (CSV or GPX)
};
int run_import(const ImportArgs& args, std::ostream& out, std::ostream& err);

struct PlotArgs {
    std::string book;                            // path of a QZ50BOOK.xxx
    std::string svg, png, pdf;                   // exactly one names the output; "-" is stdout
    std::vector<std::string> around;             // a page number, or a latitude and longitude
    double radius = -1;                          // nautical miles around them; -1 when not given
    std::string radius_text = {};                // --radius as typed, read over `radius`
    std::vector<std::string> area;               // south, west, north, east (decimal degrees)
    interchange::ChartReport* report = nullptr;  // what was drawn, when wanted
    std::string paper = {};                      // the PDF's sheet: letter (default) or a4
    std::string size = {};                       // WIDTHxHEIGHT of a PNG or SVG, or ""
    bool all_pages = false;                      // the pages flagged C drawn too
    std::string datum = {};                      // of --around LAT LON and --area; "" WGS 84
};
int run_plot(const PlotArgs& args, std::ostream& out, std::ostream& err);

struct RouteArgs {
    std::string book;                // path of a QZ50BOOK.xxx
    std::vector<std::string> pages;  // the page numbers in the order of the route
    std::string gpx, kml, csv;       // at most one names an output; "-" is stdout
    std::string sym_table = {};      // the GPS symbols of the structure types, or ""
    std::string datum = {};          // the CSV's positions in this datum; "" WGS 84
    int name_length = 0;             // names fitted to this many characters; 0 keeps them
};
// The legs on `out` (on `err` when the route itself goes to stdout).
int run_route(const RouteArgs& args, std::ostream& out, std::ostream& err);

// The files a command reads, which it never writes.
struct KeptFile {
    std::string path;
    std::string what;  // "the book itself", "the input", ...
};

// An output of a command written as it is made: "-" is the command's
// `out`; a file follows the platform's rule (platform/output_file.h): a
// regular file or a new name is replaced only when whole, so that a
// failure or a kill leaves the earlier file as it was; a FIFO or a device
// is written straight through. The target is refused when it is one of
// `keep` (the same file by another path or link, or, for one not made yet,
// the same name in the same directory without regard to case).
class ToolOutput {
  public:
    ToolOutput() = default;
    ToolOutput(const ToolOutput&) = delete;
    ToolOutput& operator=(const ToolOutput&) = delete;
    ~ToolOutput();  // an output not finished is dropped
    bool open(const std::string& target, std::ostream& out, const std::vector<KeptFile>& keep,
              std::string& error);
    std::ostream& stream() { return *stream_; }
    // Flushes and puts a file in place; false with `error` saying why
    // ("cannot write OUT: No space left on device").
    bool finish(std::string& error);
    // Why the stream failed, for a message: "cannot write OUT: reason".
    std::string failure() const;

  private:
    std::string target_;
    std::ostream* stream_ = nullptr;  // the command's `out` for "-"
    OutputFile file_;
    std::unique_ptr<OutputFileStream> file_stream_;
};

// The tool's standard output: a stream over a file descriptor (1 in main)
// that keeps the system's reason for the first failed write ("No space
// left on device"); every later write then fails at once.
class StandardOutput : public std::ostream {
  public:
    explicit StandardOutput(int fd);
    ~StandardOutput() override;
    const std::string& reason() const { return buf_.reason(); }

  private:
    struct Buf : GatheringBuf {
        explicit Buf(int descriptor) : fd(descriptor) {}
        bool put(std::string_view bytes, std::string& reason) override;
        int fd;
    };
    Buf buf_;
};

// "cannot write to the standard output: REASON", the one message for a
// failed standard output `out` (the reason is the system's when `out` is a
// StandardOutput). The failure counts as told from then on.
std::string standard_output_failure(std::ostream& out);
// Whether standard_output_failure has been given for `out`.
bool standard_output_failure_told(std::ostream& out);

// Delivers `content` whole to `target` through a ToolOutput. False with
// `error` set on failure.
bool deliver_output(const std::string& target, const std::string& content, std::ostream& out,
                    const std::vector<KeptFile>& keep, std::string& error);

// True when `target` is one of `keep` (as deliver_output refuses it), with
// `error` saying which.
bool is_kept_file(const std::string& target, const std::vector<KeptFile>& keep, std::string& error);

// The symbol table of --sym-table FILE (the default table with the file's
// lines over it; the default alone for ""). False with a message on `err`.
bool symbol_table(const std::string& file, interchange::SymbolTable& table, const char* command,
                  std::ostream& err);

// The files of the book at `book`: the book and the notes file beside it.
std::vector<KeptFile> book_files(const std::string& book);

}  // namespace wq::tool
