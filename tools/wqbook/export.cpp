// wqbook export: a book's pages as GPX 1.1 waypoints, KML placemarks, CSV, or
// a GPS unit's own format through gpsbabel.
#include <algorithm>
#include <ostream>
#include <sstream>
#include <unordered_set>

#include "book/book_reader.h"
#include "exchange/book_export.h"
#include "formats/symbols.h"
#include "tools/wqbook/args.h"
#include "tools/wqbook/gpsbabel.h"
#include "tools/wqbook/input.h"
#include "tools/wqbook/interchange_commands.h"
#include "util/ascii.h"

namespace wq::tool {

// The symbol table: the default, or the default with FILE's lines over it.
bool symbol_table(const std::string& file, interchange::SymbolTable& table, const char* command,
                  std::ostream& err) {
    // Without a file the table stays as the caller constructed it, which is the default.
    if (file.empty()) return true;
    std::string text, error;
    std::istringstream none;
    // The stream passed is empty, so no table text can come from it; the size limit is 1 << 20, or
    // 1048576.
    if (!read_small_input(file, none, 1 << 20, text, error) ||
        !interchange::read_symbol_table(text, table, error)) {
        err << "wqbook " << command << ": --sym-table " << file << ": " << error << "\n";
        return false;
    }
    return true;
}

namespace {

// The pages gdb gets in one run of gpsbabel, whose gdb writer takes a time
// that grows with the square of the waypoints (32,766 pages in one run: 24 s;
// in runs of this many: a fraction of a second each).
constexpr std::size_t kGdbPagesPerRun = 4096;

// Whether gpsbabel leaves every name as it is: each given, in ASCII, and
// none twice, case aside (a name it would have to make unique it changes
// by the names before it in the same run).
bool names_kept_by_gpsbabel(const BookPages& book,
                            const std::vector<interchange::ExportedPage>& pages) {
    std::unordered_set<std::string> seen;
    seen.reserve(pages.size());
    for (const interchange::ExportedPage& e : pages) {
        const std::string name = interchange::exported_name(book, e);
        if (name.empty()) return false;
        for (char c : name)
            if (static_cast<unsigned char>(c) >= 0x80) return false;
        if (!seen.insert(upper_ascii(name)).second) return false;
    }
    return true;
}

// The pages as a unit's file of `format`, in `content`: their GPX (the
// comments in the description only) through gpsbabel, in runs of
// kGdbPagesPerRun pages for gdb where that gives the same file. False with
// `error`.
bool unit_file(const BookPages& book, const std::vector<interchange::ExportedPage>& pages,
               const interchange::SymbolTable& symbols, const std::string& format,
               std::string& content, std::string& error) {
    const bool in_runs = is_gdb_format(format) && pages.size() > kGdbPagesPerRun &&
                         names_kept_by_gpsbabel(book, pages);
    const std::size_t per_run = in_runs ? kGdbPagesPerRun : std::max<std::size_t>(pages.size(), 1);
    std::vector<std::string> parts;
    for (std::size_t first = 0; first < std::max<std::size_t>(pages.size(), 1); first += per_run) {
        const auto from = pages.begin() + static_cast<std::ptrdiff_t>(first);
        const auto to =
            pages.begin() + static_cast<std::ptrdiff_t>(std::min(pages.size(), first + per_run));
        std::ostringstream text;
        if (!interchange::write_book_gpx(text, book, {from, to}, symbols, false)) {
            error = "cannot compose the output";
            return false;
        }
        parts.push_back(text.str());
    }
    return gpx_to_unit_file(parts, format, content, error);
}

// The output's form: exactly one of --gpx, --kml, --csv and --to, and
// with --to a format gpsbabel serves. False (said on err) otherwise.
bool check_export_form(const ExportArgs& args, std::ostream& err) {
    const bool native = !args.to.empty();
    if ((args.gpx.empty() ? 0 : 1) + (args.kml.empty() ? 0 : 1) + (args.csv.empty() ? 0 : 1) +
            (native ? 1 : 0) !=
        1) {
        err << "wqbook export: give exactly one of --gpx OUT, --kml OUT, --csv OUT and --to "
               "FORMAT OUT\n";
        return false;
    }
    std::string error;
    if (native && args.to.size() != 2) {
        err << "wqbook export: --to takes a gpsbabel format and the output: --to gdb OUT\n";
        return false;
    }
    if (native && !gpsbabel_format_serves(args.to[0], error)) {
        err << "wqbook export: --to: " << error << "\n";
        return false;
    }
    return true;
}

// The CSV's positions in the datum asked for; a page outside its area of
// use is left out (told in `warnings`), not shifted by a guess.
void move_to_datum(const interchange::Datum& datum, std::vector<interchange::ExportedPage>& pages,
                   std::vector<std::string>& warnings) {
    std::string error;
    std::vector<interchange::ExportedPage> moved;
    moved.reserve(pages.size());
    for (interchange::ExportedPage e : pages) {
        if (datum.from_wgs84(e.latitude, e.longitude, error))
            moved.push_back(e);
        else
            warnings.push_back("page " + std::to_string(e.page) + ": " + error + ": left out");
    }
    pages = std::move(moved);
}

}  // namespace

int run_export(const ExportArgs& args, std::ostream& out, std::ostream& err) {
    if (!check_export_form(args, err)) return kBadInput;
    const bool gpx = !args.gpx.empty(), kml = !args.kml.empty(), native = !args.to.empty();
    std::string error;
    const std::string& target = native ? args.to[1] : gpx ? args.gpx : kml ? args.kml : args.csv;
    // The book's files are never an output: said before gpsbabel runs.
    if (is_kept_file(target, book_files(args.book), error)) {
        err << "wqbook export: " << error << "\n";
        return kBadInput;
    }
    interchange::SymbolTable symbols =
        native ? unit_symbol_table(args.to[0]) : interchange::SymbolTable();
    if (!symbol_table(args.sym_table, symbols, "export", err)) return kBadInput;
    interchange::Datum datum;
    if (!datum_arg(args.datum, "export", datum, err)) return kBadInput;
    if (!datum.is_wgs84() && args.csv.empty())
        err << "wqbook export: "
            << (gpx   ? "GPX"
                : kml ? "KML"
                      : "a unit's format")
            << " is always WGS 84: --datum " << datum.name() << " applies to --csv only\n";
    BookPages book;
    std::vector<std::string> warnings;
    if (!load_book(args.book, book, warnings, error)) {
        err << "wqbook export: " << error << "\n";
        return kBadInput;
    }
    std::vector<interchange::ExportedPage> pages =
        interchange::exported_pages(book, warnings, args.closed_form);
    if (!datum.is_wgs84() && !args.csv.empty()) move_to_datum(datum, pages, warnings);
    for (const std::string& w : warnings) err << "wqbook export: warning: " << w << "\n";
    if (args.name_length > 0) {
        std::vector<std::string> changes;
        if (!interchange::fit_names(book, pages, args.name_length, changes, error)) {
            err << "wqbook export: --name-length " << args.name_length << ": " << error << "\n";
            return kBadInput;
        }
        for (const std::string& c : changes) err << "wqbook export: name of " << c << "\n";
    }

    std::string content;
    if (native) {
        if (!unit_file(book, pages, symbols, args.to[0], content, error)) {
            err << "wqbook export: " << error << "\n";
            return kBadInput;
        }
    } else {
        std::ostringstream text;
        const bool composed = gpx   ? interchange::write_book_gpx(text, book, pages, symbols)
                              : kml ? interchange::write_book_kml(text, book, pages, symbols)
                                    : interchange::write_book_csv(text, book, pages, datum.name());
        if (!composed) {
            err << "wqbook export: cannot compose the output\n";
            return kBadInput;
        }
        content = text.str();
    }
    if (!deliver_output(target, content, out, book_files(args.book), error)) {
        err << "wqbook export: " << error << "\n";
        return kBadInput;
    }
    return pages.size() == book.pages.size() ? kDone : kNoAnswer;
}

}  // namespace wq::tool
