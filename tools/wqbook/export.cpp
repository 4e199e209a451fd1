// wqbook export: a book's pages as GPX 1.1 waypoints or as CSV.
#include <ostream>
#include <sstream>

#include "interchange/book_export.h"
#include "interchange/book_source.h"
#include "tools/wqbook/interchange_commands.h"

namespace wq::tool {

int run_export(const ExportArgs& args, std::ostream& out, std::ostream& err) {
    const bool gpx = !args.gpx.empty();
    if (gpx == !args.csv.empty()) {
        err << "wqbook export: give exactly one of --gpx OUT and --csv OUT\n";
        return kBadUsage;
    }
    const std::string& target = gpx ? args.gpx : args.csv;
    interchange::BookPages book;
    std::vector<std::string> warnings;
    std::string error;
    if (!interchange::load_book(args.book, book, warnings, error)) {
        err << "wqbook export: " << error << "\n";
        return kBadUsage;
    }
    const std::vector<interchange::ExportedPage> pages =
        interchange::exported_pages(book, warnings, args.closed_form);
    for (const std::string& w : warnings) err << "wqbook export: warning: " << w << "\n";

    std::ostringstream text;
    const bool composed = gpx ? interchange::write_book_gpx(text, book, pages)
                              : interchange::write_book_csv(text, book, pages);
    if (!composed || !deliver_output(target, text.str(), out, book_files(args.book), error)) {
        err << "wqbook export: " << (composed ? error : "cannot compose the output") << "\n";
        return kBadUsage;
    }
    return pages.size() == book.pages.size() ? kDone : kSomeNotConverted;
}

}  // namespace wq::tool
