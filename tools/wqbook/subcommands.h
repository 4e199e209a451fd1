#pragma once
// The subcommands of wqbook. Each is a function of its parsed arguments that
// writes its results to `out` and its messages to `err` and returns the exit
// status, so that it runs the same from main and from a test. Each file
// registers its own subcommands on the parser; run_command_line parses and
// runs the one chosen.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/wqbook/args.h"

// The parser is known by name only here; the files that register
// subcommands include it themselves.
namespace CLI {
class App;
}

namespace wq::tool {

// The subcommand chosen on the command line, bound to its arguments; set by
// the subcommand's parse callback, run once parsing is over.
struct Chosen {
    std::function<int(std::ostream& out, std::ostream& err)> run;
};

// wqbook td2ll TRIPLET TD1 TD2 [--near LAT LON | --all] [--format F | --dms-form]
//     [--calibrate PAIRS.csv [--keep-all-spots]]
struct Td2llArgs {
    std::string triplet, td1, td2;
    std::vector<std::string> near;  // empty, or LAT and LON
    bool all = false;
    std::string format;           // "", dd, ddm, dms or book
    bool dms_form = false;        // the book's DD.MMSS form, west positive, in and out
    bool closed_form = false;     // the program's closed-form position, not the exact one
    std::string datum = {};       // --near and the position printed in this datum; "" WGS 84
    std::string calibrate;        // known spots correcting the pair, or ""
    bool keep_all_spots = false;  // no spot left out, however it misfits
};
int run_td2ll(const Td2llArgs& args, std::ostream& out, std::ostream& err);

// wqbook ll2td TRIPLET POSITION... [--dms-form]
struct Ll2tdArgs {
    std::string triplet;
    std::vector<std::string> position;  // the words of one position
    bool dms_form = false;
    std::string datum = {};  // the position's datum; "" WGS 84
};
int run_ll2td(const Ll2tdArgs& args, std::ostream& out, std::ostream& err);

// wqbook hd TRIPLET FROM... TO... [--magnetic DEGREES] [--dms-form]
struct HdArgs {
    std::string triplet;
    std::vector<std::string> positions;  // the words of two positions
    std::string magnetic = "0";
    bool dms_form = false;
    std::string datum = {};  // the positions' datum; "" WGS 84
};
int run_hd(const HdArgs& args, std::ostream& out, std::ostream& err);

// wqbook init [DIR] [--force] [--parents]
struct InitArgs {
    std::string directory = ".";
    bool force = false;
    bool parents = false;  // make missing parent directories too
};
int run_init(const InitArgs& args, std::ostream& out, std::ostream& err);

void add_td2ll_ll2td_hd_commands(CLI::App& app, Chosen& chosen);
void add_init_command(CLI::App& app, Chosen& chosen);  // init
void add_interchange_commands(CLI::App& app,
                              Chosen& chosen);  // export, convert, import, plot, route

// --datum NAME on a subcommand that reads or writes positions, and the
// datums' text (the transformations PROJ offers here) after its footer.
// Call it once the footer is set.
void add_datum_option(CLI::App& command, std::string& datum);

// The whole tool: parses `args` (without the program name), runs the chosen
// subcommand and returns the exit status; usage errors give status 2, help
// and --version status 0.
int run_command_line(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace wq::tool
