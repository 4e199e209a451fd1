// wqbook export: a book's pages as GPX 1.1 waypoints, KML placemarks, CSV, or
// a GPS unit's own format through gpsbabel.
#include <fstream>
#include <ostream>
#include <sstream>

#include "book/book_reader.h"
#include "exchange/book_export.h"
#include "formats/symbols.h"
#include "platform/process.h"
#include "tools/wqbook/args.h"
#include "tools/wqbook/gpsbabel.h"
#include "tools/wqbook/input.h"
#include "tools/wqbook/interchange_commands.h"

namespace wq::tool {

// The symbol table: the default, or the default with FILE's lines over it.
bool symbol_table(const std::string& file, interchange::SymbolTable& table, const char* command,
                  std::ostream& err) {
    if (file.empty()) return true;
    std::string text, error;
    std::istringstream none;
    if (!read_small_input(file, none, 1 << 20, text, error) ||
        !interchange::read_symbol_table(text, table, error)) {
        err << "wqbook " << command << ": --sym-table " << file << ": " << error << "\n";
        return false;
    }
    return true;
}

namespace {

// The GPX of the pages through gpsbabel into `format`, in `content`. False
// with `error`.
bool unit_file(const std::string& gpx, const std::string& format, std::string& content,
               std::string& error) {
    ScratchDirectory dir;
    if (!dir.make(error)) return false;
    const std::string in = dir.path() + "/pages.gpx", made = dir.path() + "/unit";
    {
        std::ofstream f(in, std::ios::binary | std::ios::trunc);
        f.write(gpx.data(), static_cast<std::streamsize>(gpx.size()));
        if (!f.flush()) {
            error = "cannot write the scratch file " + in;
            return false;
        }
    }
    if (!run_gpsbabel("gpx", in, format, made, error)) return false;
    std::ifstream f(made, std::ios::binary);
    if (!f) {
        error = "gpsbabel wrote no " + format + " file";
        return false;
    }
    std::ostringstream bytes;
    bytes << f.rdbuf();
    content = bytes.str();
    return true;
}

}  // namespace

int run_export(const ExportArgs& args, std::ostream& out, std::ostream& err) {
    const bool gpx = !args.gpx.empty(), kml = !args.kml.empty(), native = !args.to.empty();
    if ((gpx ? 1 : 0) + (kml ? 1 : 0) + (args.csv.empty() ? 0 : 1) + (native ? 1 : 0) != 1) {
        err << "wqbook export: give exactly one of --gpx OUT, --kml OUT, --csv OUT and --to "
               "FORMAT OUT\n";
        return kBadInput;
    }
    std::string error;
    if (native && args.to.size() != 2) {
        err << "wqbook export: --to takes a gpsbabel format and the output: --to gdb OUT\n";
        return kBadInput;
    }
    if (native && !gpsbabel_format_serves(args.to[0], error)) {
        err << "wqbook export: --to: " << error << "\n";
        return kBadInput;
    }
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
    // The CSV's positions in the datum asked for; a page outside its area
    // of use is left out, not shifted by a guess.
    if (!datum.is_wgs84() && !args.csv.empty()) {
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
    for (const std::string& w : warnings) err << "wqbook export: warning: " << w << "\n";
    if (args.name_length > 0) {
        std::vector<std::string> changes;
        if (!interchange::fit_names(book, pages, args.name_length, changes, error)) {
            err << "wqbook export: --name-length " << args.name_length << ": " << error << "\n";
            return kBadInput;
        }
        for (const std::string& c : changes) err << "wqbook export: name of " << c << "\n";
    }

    std::ostringstream text;
    // For a unit's format the comments go in the description only: a
    // format keeping one text keeps the description, which begins with them.
    const bool composed = native || gpx
                              ? interchange::write_book_gpx(text, book, pages, symbols, !native)
                          : kml ? interchange::write_book_kml(text, book, pages, symbols)
                                : interchange::write_book_csv(text, book, pages, datum.name());
    if (!composed) {
        err << "wqbook export: cannot compose the output\n";
        return kBadInput;
    }
    std::string content = text.str();
    if (native) {
        std::string unit;
        if (!unit_file(content, args.to[0], unit, error)) {
            err << "wqbook export: " << error << "\n";
            return kBadInput;
        }
        content = std::move(unit);
    }
    if (!deliver_output(target, content, out, book_files(args.book), error)) {
        err << "wqbook export: " << error << "\n";
        return kBadInput;
    }
    return pages.size() == book.pages.size() ? kDone : kNoAnswer;
}

}  // namespace wq::tool
