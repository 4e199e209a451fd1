// wqbook render: a printer stream (LPT1.PRN holding any number of reports,
// or the standard input of a '|command' printer) turned into pages, as a
// PDF to view or print, or as UTF-8 text.
#include "tools/wqbook/render.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <sstream>

#include "render/pages.h"
#include "render/pdf.h"
#include "tools/wqbook/args.h"
#include "tools/wqbook/commands.h"
#include "tools/wqbook/interchange_commands.h"
#include "util/fixed_text.h"

namespace wq::tool {

int run_render(const RenderArgs& args, std::ostream& out, std::ostream& err) {
    if (args.pdf.empty() == args.text.empty()) {
        err << "wqbook render: give one of --pdf OUT and --text OUT\n";
        return kBadInput;
    }
    const std::string paper_name = upper_ascii(args.paper);
    if (paper_name != "LETTER" && paper_name != "A4") {
        err << "wqbook render: unknown paper \"" << args.paper << "\" (letter or a4)\n";
        return kBadInput;
    }
    const Paper paper = paper_name == "A4" ? Paper::a4 : Paper::letter;

    std::string bytes, why;
    if (!read_whole_input(args.input, args.in ? *args.in : std::cin, bytes, why)) {
        err << "wqbook render: cannot read "
            << (args.input == "-" ? "the standard input" : args.input) << "\n";
        return kBadInput;
    }
    const std::vector<PrintedPage> pages = split_printer_stream(bytes);

    std::string error;
    if (!args.pdf.empty()) {
        bool ok = args.pdf == "-" ? write_pages_pdf(pages, paper, out, error)
                                  : write_pages_pdf_file(pages, paper, args.pdf, error);
        if (!ok) {
            err << "wqbook render: " << error << "\n";
            return kBadInput;
        }
    } else {
        const std::string text = pages_as_text(pages);
        if (args.text == "-") {
            out << text;
            out.flush();
            if (!out) {
                err << "wqbook render: cannot write the text\n";
                return kBadInput;
            }
        } else {
            std::ofstream f(args.text, std::ios::binary | std::ios::trunc);
            f << text;
            f.close();
            if (!f) {
                err << "wqbook render: cannot write " << args.text << "\n";
                return kBadInput;
            }
        }
    }
    if (pages.empty()) err << "wqbook render: the input holds no printed page\n";
    return kDone;
}

void add_render_command(CLI::App& app, Chosen& chosen) {
    auto args = std::make_shared<RenderArgs>();
    CLI::App* cmd = app.add_subcommand(
        "render", "Printer output (LPT1.PRN, or a '|command' printer's input) as pages");
    cmd->add_option("file", args->input, "printer stream to read, - for standard input");
    cmd->add_option("--pdf", args->pdf, "write the pages as a PDF (- for standard output)");
    cmd->add_option("--text", args->text, "write the pages as UTF-8 text (- for standard output)");
    cmd->add_option("--paper", args->paper, "paper size of the PDF: letter (default) or a4");
    cmd->callback([args, &chosen] {
        chosen.run = [args](std::ostream& out, std::ostream& err) {
            return run_render(*args, out, err);
        };
    });
}

}  // namespace wq::tool
