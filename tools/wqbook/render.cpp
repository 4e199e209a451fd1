// wqbook render: a printer stream (LPT1.PRN holding any number of reports,
// or the standard input of a '|command' printer) turned into pages, as a
// PDF to view or print, or as UTF-8 text.
#include "tools/wqbook/render.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <vector>

#include "render/pages.h"
#include "render/pdf.h"
#include "tools/wqbook/args.h"
#include "tools/wqbook/input.h"
#include "tools/wqbook/interchange_commands.h"
#include "tools/wqbook/subcommands.h"
#include "util/fixed_text.h"

namespace wq::tool {

// The arguments are checked before any file is opened. After that, blocks of bytes go from the
// input to the splitter, whose callback writes each page it is handed to the output. A failure
// returns kBadInput with its reason on `err`.
int run_render(const RenderArgs& args, std::ostream& out, std::ostream& err) {
    // The two tests are equal when neither option is given and also when both are, so one
    // comparison refuses both cases.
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

    // Read, split and written a page at a time: memory holds one page
    // whatever the length of the stream.
    std::string error;
    ToolInput input;
    if (!input.open(args.input, args.in ? *args.in : std::cin, false, error)) {
        err << "wqbook render: " << error << "\n";
        return kBadInput;
    }
    std::vector<KeptFile> keep;
    // The output is opened while the input is still to be read, so the input's path goes along as
    // a file to keep. Standard input has no path to name.
    if (args.input != "-") keep.push_back({args.input, "the input"});
    ToolOutput output;
    if (!output.open(args.pdf.empty() ? args.text : args.pdf, out, keep, error)) {
        err << "wqbook render: " << error << "\n";
        return kBadInput;
    }
    std::optional<PdfPageWriter> pdf;
    if (!args.pdf.empty()) pdf.emplace(paper, output.stream());
    std::ostream& text = output.stream();
    long written = 0;
    bool output_failed = false;
    PrinterStreamSplitter splitter([&](const PrintedPage& page, std::string& why) {
        if (pdf) {
            // The old value of the count is compared: with a limit of 3, the pages that find 0, 1
            // and 2 are written and the fourth is refused.
            if (written++ == kMostPdfSheets) {
                why = "more than " + std::to_string(kMostPdfSheets) +
                      " sheets, too many for one PDF: render the stream in parts, or as text";
                return false;
            }
            pdf->page(page);
        } else {
            // A form feed between two pages, as pages_as_text has it.
            if (written++ > 0) text << '\f';
            for (const std::string& l : page.lines) text << l << '\n';
        }
        // This is also the stream the PDF writer was given, so one test serves both formats.
        // Testing after each page ends the run at the first failed write instead of reading the
        // rest of a long stream.
        if (!text) {
            why = output.failure();
            output_failed = true;
        }
        return static_cast<bool>(text);
    });
    std::vector<char> buf(std::size_t{1} << 16);
    for (;;) {
        std::size_t got = 0;
        if (!input.read(buf.data(), buf.size(), got, error)) {
            err << "wqbook render: " << error << "\n";
            return kBadInput;
        }
        // A read that succeeds with no bytes is the end of the input.
        if (got == 0) break;
        if (!splitter.feed(std::string_view(buf.data(), got), error)) {
            // The input is named only when the fault lies in the stream itself; a failed write
            // carries the output's own reason.
            err << "wqbook render: " << (output_failed ? "" : input.what() + ": ") << error << "\n";
            return kBadInput;
        }
    }
    // Pages may still come out here, after the last block, so the same two kinds of failure are
    // told apart as after feed.
    if (!splitter.finish(error)) {
        err << "wqbook render: " << (output_failed ? "" : input.what() + ": ") << error << "\n";
        return kBadInput;
    }
    // The PDF has to be ended before the output is, because its last bytes still go through the
    // output's stream.
    if (pdf && !pdf->finish(error)) {
        err << "wqbook render: " << (text ? error : output.failure()) << "\n";
        return kBadInput;
    }
    if (!output.finish(error)) {
        err << "wqbook render: " << error << "\n";
        return kBadInput;
    }
    // An input without pages is told on `err` but still counts as done.
    if (splitter.pages() == 0) err << "wqbook render: the input holds no printed page\n";
    return kDone;
}

void add_render_command(CLI::App& app, Chosen& chosen) {
    // Parsing fills these fields after this function has returned, so the block is shared with the
    // callback that later reads it.
    auto args = std::make_shared<RenderArgs>();
    CLI::App* cmd = app.add_subcommand(
        "render", "Printer output (LPT1.PRN, or a '|command' printer's input) as pages");
    cmd->add_option("file", args->input, "printer stream to read, - for standard input");
    cmd->add_option("--pdf", args->pdf, "write the pages as a PDF (- for standard output)");
    cmd->add_option("--text", args->text, "write the pages as UTF-8 text (- for standard output)");
    cmd->add_option("--paper", args->paper, "paper size of the PDF: letter (default) or a4");
    cmd->footer(
        "The byte 140 is a page eject where the reports put one, at the start of the stream or "
        "of a line; anywhere else (in a name, a comment, a note) it is the letter \xc3\xae. A "
        "page in condensed print (15) is set 132 columns wide, others 80. The stream is read "
        "and written a page at a time; a line longer than 1 MB is no printer stream and is "
        "refused. OUT is replaced only when whole; a FIFO or a device is written straight "
        "through.\n"
        "Exit status: 0 done, 2 bad usage, an input that cannot be read or an output that "
        "cannot be written.");
    cmd->callback([args, &chosen] {
        chosen.run = [args](std::ostream& out, std::ostream& err) {
            return run_render(*args, out, err);
        };
    });
}

}  // namespace wq::tool
