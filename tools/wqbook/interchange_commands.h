#pragma once
// The interchange subcommands of wqbook: export, convert, import and plot.
// Each runs as a function on its arguments and two streams and returns the
// exit status: 0 done, 1 some input could not be converted (everything else
// still written), 2 bad usage or a file that cannot be read or written.
#include <CLI/CLI.hpp>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/wqbook/commands.h"

namespace wq::tool {

constexpr int kSomeNotConverted = 1;
constexpr int kBadUsage = 2;

struct ExportArgs {
    std::string book;      // path of a QZ50BOOK.xxx
    std::string gpx, csv;  // exactly one names the output; "-" is stdout
};
int run_export(const ExportArgs& args, std::ostream& out, std::ostream& err);

// Delivers `content` to `target`: "-" is `out`; a file is written under a
// scratch name beside it and renamed into place only when whole, so a failed
// write leaves no half file (a device or pipe is written directly). False
// with `error` set on failure. `keep` names a file that must never be
// written (the book being read).
bool deliver_output(const std::string& target, const std::string& content, std::ostream& out,
                    const std::string& keep, std::string& error);

}  // namespace wq::tool
