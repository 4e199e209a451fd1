#pragma once
// wqbook render [FILE|-] --pdf OUT | --text OUT [--paper letter|a4]
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace wq::tool {

struct Chosen;

struct RenderArgs {
    std::string input = "-";       // a printer stream file, "-" for standard input
    std::string pdf;               // the PDF to write ("-": standard output), or ""
    std::string text;              // the text to write ("-": standard output), or ""
    std::string paper = "letter";  // letter or a4 (case ignored)
    std::istream* in = nullptr;    // standard input; nullptr is std::cin
};

// Reads the printer stream and writes its pages. 0 done; 2 bad usage (not
// exactly one of --pdf and --text, an unknown paper), an unreadable input or
// an output that cannot be written, with the reason on `err`.
int run_render(const RenderArgs& args, std::ostream& out, std::ostream& err);

void add_render_command(CLI::App& app, Chosen& chosen);

}  // namespace wq::tool
