// wqbook: the companion command line tool. It links the program's own
// libraries and never repeats their logic.
#include <CLI/CLI.hpp>

#include "tools/wqbook/commands.h"

int main(int argc, char** argv) {
    CLI::App app{"wqbook - companion tool of the Wavequillbook electronic numbers book"};
    app.require_subcommand(1);
    wq::tool::Outcome outcome;
    wq::tool::add_convert_commands(app, outcome);
    wq::tool::add_init_command(app, outcome);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Usage errors (malformed arguments) end with status 2.
        int rc = app.exit(e);
        return rc == 0 ? 0 : 2;
    }
    return outcome.status;
}
