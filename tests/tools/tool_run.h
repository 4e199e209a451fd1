#pragma once
// A wqbook subcommand run in-process: its exit status and what it wrote on
// its output and error streams.
#include <ostream>
#include <sstream>
#include <string>

namespace wq::test {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Calls `command(out, err)`, which gives the subcommand's exit status.
template <class Command>
ToolRun run_tool(Command&& command) {
    std::ostringstream out, err;
    ToolRun r;
    r.status = command(static_cast<std::ostream&>(out), static_cast<std::ostream&>(err));
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace wq::test
