// The command lines of export, convert, import and plot.
#include <memory>

#include "tools/wqbook/interchange_commands.h"

namespace wq::tool {

void add_interchange_commands(CLI::App& app, Chosen& chosen) {
    auto ex = std::make_shared<ExportArgs>();
    CLI::App* export_cmd = app.add_subcommand(
        "export",
        "Write a book's pages as GPX 1.1 waypoints or as CSV (decimal degrees, east "
        "positive)");
    export_cmd->add_option("BOOK", ex->book, "path of a book file QZ50BOOK.xxx")
        ->required()
        ->check(CLI::ExistingFile);
    CLI::Option* gpx = export_cmd->add_option("--gpx", ex->gpx, "write GPX to OUT (- for stdout)")
                           ->type_name("OUT");
    CLI::Option* csv = export_cmd->add_option("--csv", ex->csv, "write CSV to OUT (- for stdout)")
                           ->type_name("OUT");
    gpx->excludes(csv);
    export_cmd->footer(
        "One waypoint per page: the page's position, or, for a page holding only TDs, the "
        "position its TDs give (the crossing nearer the book's median position), said so in "
        "the description. A page with neither is left out with a warning on stderr. The notes "
        "come from QZ50NOTE.xxx beside the book. The book itself is never written.\n"
        "Exit status: 0 every page written, 1 some pages left out, 2 bad usage or a file that "
        "cannot be read or written.");
    export_cmd->callback([ex, &chosen] {
        chosen.run = [ex](std::ostream& out, std::ostream& err) {
            return run_export(*ex, out, err);
        };
    });
}

}  // namespace wq::tool
