// Delivery of composed reports to the printer ports.
#include "reports/deliver.h"

#include <vector>

#include "render/pages.h"
#include "render/pdf.h"
#include "ui/toolkit.h"
#include "util/fixed_text.h"

namespace wq {

namespace {

constexpr char kBarGlyph = static_cast<char>(179);  // a vertical line in the PC character set

// Longest reason lines shown; a longer reason is cut with "...".
constexpr int kMaxReasonLines = 8;

}  // namespace

bool deliver_printout(Shared& sh, const Printout& p, std::string& error) {
    std::string port = trimmed(sh.settings.printer_port);
    PrinterTarget target;
    if (!printer_target(port, target, error)) return false;
    if (target.kind == PrinterKind::pdf) {
        // Each report replaces the PDF of the one before: the file always
        // holds the latest report, whole.
        // The pages as the report composed them: a 140 in a name or a note
        // is the letter, not an eject, wherever on its line it stands.
        return write_pages_pdf_file(split_composed_pages(p.bytes, p.ejects), Paper::letter,
                                    target.path, error);
    }
    if (!sh.printer.open(target, error)) return false;
    // A failed write is told again by the close, which then also ends a
    // print command: the close's reason is the first failure's.
    const bool written = sh.printer.write(p.bytes, error);
    return sh.printer.close(error) && written;
}

std::string printing_failed_text(std::string_view reason, int width) {
    std::string text = "PRINTING FAILED||";
    if (width < 10) width = 10;
    std::string r(reason);
    for (char& c : r) {
        if (c == '|') c = kBarGlyph;
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    }
    // Word wrap at the last blank that fits; a word longer than the line is
    // cut where the line ends.
    std::vector<std::string> lines;
    std::size_t at = 0;
    const std::size_t w = static_cast<std::size_t>(width);
    while (at < r.size()) {
        while (at < r.size() && r[at] == ' ') ++at;
        if (at >= r.size()) break;
        std::size_t end = at + w;
        if (end >= r.size()) {
            lines.push_back(r.substr(at));
            break;
        }
        std::size_t cut = r.rfind(' ', end);
        if (cut == std::string::npos || cut <= at) cut = end;
        lines.push_back(rtrim(std::string_view(r).substr(at, cut - at)));
        at = cut;
    }
    if (static_cast<int>(lines.size()) > kMaxReasonLines) {
        lines.resize(kMaxReasonLines);
        std::string& last = lines.back();
        if (last.size() + 3 > w) last.resize(w - 3);
        last += "...";
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "|";
        text += lines[i];
    }
    return text;
}

void alert_printing_failed(Shared& sh, std::string_view reason) {
    constexpr int kCol1 = 11, kCol2 = 70;
    std::string text = printing_failed_text(reason, kCol2 - kCol1 + 1);
    int lines = 1;
    for (char c : text) lines += (c == '|');
    // Text lines, then the separator row and the button row.
    const int row1 = 8;
    alert_box(sh.ui(), 1, text, row1, kCol1, row1 + lines + 1, kCol2, "", "", "");
}

bool deliver_or_alert(Shared& sh, const Printout& p) {
    std::string error;
    if (deliver_printout(sh, p, error)) return true;
    alert_printing_failed(sh, error.empty() ? "the printer reported a failure" : error);
    return false;
}

}  // namespace wq
