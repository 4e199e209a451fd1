// wqbook plot: a chart of a book's waypoints as SVG, PNG or PDF.
#include <ostream>

#include "interchange/book_export.h"
#include "interchange/book_source.h"
#include "interchange/chart.h"
#include "interchange/text.h"
#include "tools/wqbook/interchange_commands.h"

namespace wq::tool {

int run_plot(const PlotArgs& args, std::ostream& out, std::ostream& err) {
    const int given =
        (args.svg.empty() ? 0 : 1) + (args.png.empty() ? 0 : 1) + (args.pdf.empty() ? 0 : 1);
    if (given != 1) {
        err << "wqbook plot: give exactly one of --svg OUT, --png OUT and --pdf OUT\n";
        return kBadUsage;
    }
    const interchange::ChartFormat format = !args.svg.empty()   ? interchange::ChartFormat::svg
                                            : !args.png.empty() ? interchange::ChartFormat::png
                                                                : interchange::ChartFormat::pdf;
    const std::string& target = !args.svg.empty()   ? args.svg
                                : !args.png.empty() ? args.png
                                                    : args.pdf;
    interchange::BookPages book;
    std::vector<std::string> warnings;
    std::string error;
    if (!interchange::load_book(args.book, book, warnings, error)) {
        err << "wqbook plot: " << error << "\n";
        return kBadUsage;
    }
    const std::vector<interchange::ExportedPage> pages =
        interchange::exported_pages(book, warnings);
    for (const std::string& w : warnings) err << "wqbook plot: warning: " << w << "\n";
    std::vector<interchange::ChartPoint> points;
    for (const interchange::ExportedPage& p : pages)
        points.push_back({p.latitude, p.longitude,
                          interchange::record_text_utf8(
                              text_of(book.pages[static_cast<std::size_t>(p.page - 1)].name))});
    const std::string suffix = book.suffix.empty() ? book.path.filename().string() : book.suffix;
    const std::string title = "Book " + interchange::record_text_utf8(suffix) + "  " +
                              interchange::book_triplet(book.control) + "  (" +
                              std::to_string(points.size()) +
                              (points.size() == 1 ? " waypoint)" : " waypoints)");
    std::string bytes;
    if (!interchange::draw_chart(title, points, format, bytes, error) ||
        !deliver_output(target, bytes, out, book_files(args.book), error)) {
        err << "wqbook plot: " << error << "\n";
        return kBadUsage;
    }
    return pages.size() == book.pages.size() ? kDone : kSomeNotConverted;
}

}  // namespace wq::tool
