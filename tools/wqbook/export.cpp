// wqbook export: a book's pages as GPX 1.1 waypoints, KML placemarks or CSV.
#include <ostream>
#include <sstream>

#include "book/book_reader.h"
#include "exchange/book_export.h"
#include "formats/symbols.h"
#include "tools/wqbook/args.h"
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

int run_export(const ExportArgs& args, std::ostream& out, std::ostream& err) {
    const bool gpx = !args.gpx.empty(), kml = !args.kml.empty();
    if ((gpx ? 1 : 0) + (kml ? 1 : 0) + (args.csv.empty() ? 0 : 1) != 1) {
        err << "wqbook export: give exactly one of --gpx OUT, --kml OUT and --csv OUT\n";
        return kBadInput;
    }
    const std::string& target = gpx ? args.gpx : kml ? args.kml : args.csv;
    interchange::SymbolTable symbols;
    if (!symbol_table(args.sym_table, symbols, "export", err)) return kBadInput;
    interchange::Datum datum;
    if (!datum_arg(args.datum, "export", datum, err)) return kBadInput;
    if (!datum.is_wgs84() && args.csv.empty())
        err << "wqbook export: " << (gpx ? "GPX" : "KML") << " is always WGS 84: --datum "
            << datum.name() << " applies to --csv only\n";
    BookPages book;
    std::vector<std::string> warnings;
    std::string error;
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

    std::ostringstream text;
    const bool composed = gpx   ? interchange::write_book_gpx(text, book, pages, symbols)
                          : kml ? interchange::write_book_kml(text, book, pages, symbols)
                                : interchange::write_book_csv(text, book, pages, datum.name());
    if (!composed || !deliver_output(target, text.str(), out, book_files(args.book), error)) {
        err << "wqbook export: " << (composed ? error : "cannot compose the output") << "\n";
        return kBadInput;
    }
    return pages.size() == book.pages.size() ? kDone : kNoAnswer;
}

}  // namespace wq::tool
