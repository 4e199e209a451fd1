// wqbook import of a GPX, its waypoints as rows of the import, and of a GPS
// unit's file, made a GPX by gpsbabel.
#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/description.h"
#include "formats/gpx.h"
#include "formats/record_text.h"
#include "formats/symbols.h"
#include "platform/process.h"
#include "tools/wqbook/args.h"
#include "tools/wqbook/gpsbabel.h"
#include "tools/wqbook/import_rows.h"

namespace wq::tool {

namespace {

// The text cut to what a record text of `size` bytes keeps, and the note
// telling the cut; the text as it is when it fits or is no PC text.
std::string cut_text(const std::string& utf8, std::size_t size, const char* what,
                     std::vector<std::string>& notes) {
    std::string bytes;
    std::string trimmed(trim(utf8));
    if (!interchange::utf8_to_record_text(trimmed, bytes) || bytes.size() <= size) return trimmed;
    std::string kept = interchange::record_text_utf8(bytes.substr(0, size));
    notes.push_back(std::string("the ") + what + " is cut to " + std::to_string(size) +
                    " characters: \"" + kept + "\"");
    return kept;
}

// The columns of the rows a GPX's waypoints give.
interchange::ImportColumns gpx_columns() {
    interchange::ImportColumns columns;
    columns.latitude = 0;
    columns.longitude = 1;
    columns.name = 2;
    columns.comments = 3;
    columns.type = 4;
    columns.flags = 5;
    columns.memory = 6;
    columns.note = 7;
    columns.td1 = 8;
    columns.td2 = 9;
    columns.triplet = 10;
    columns.status = 11;
    return columns;
}

// The GPX form: the waypoints as rows of latitude, longitude, name,
// comments, type, flags, memory, note, TDs, triplet and status. A name
// longer than a page keeps (20 characters) or a comment longer than 30 is
// cut, and the cut told; the type is the structure type <type> names, else
// the one whose symbol <sym> is; a description in the form export and
// convert write (formats/description.h) gives back the comments (for a
// format that keeps no <cmt>), the TDs as written, their triplet, the
// flags, the memory position and the note. A position the description
// says was calibrated on known spots is kept with its TDs, as convert's
// CSV rows are.
// The cells of waypoint `w` in gpx_columns(), what to tell of it in `row`.
void gpx_row(const interchange::GpxWaypointIn& w, const interchange::SymbolTable& symbols,
             std::array<std::string, 12>& cells, Row& row) {
    cells[0] = w.lat;
    cells[1] = w.lon;
    cells[2] = cut_text(w.name, 20, "name", row.notes);
    interchange::WaypointDescription own;
    const bool ours = interchange::read_description(w.description, w.comment, own);
    // A comment that only repeats the name (as some units and gpsbabel
    // write a waypoint without one) is no comment; one that repeats the
    // description (as gpsbabel reads a format keeping only that) gives
    // way to the comments at the description's head.
    std::string comment = trim(w.comment) == trim(w.name) ? std::string() : w.comment;
    if (ours && (comment.empty() || comment == w.description)) comment = own.comments;
    cells[3] = cut_text(comment, 30, "comment", row.notes);
    int type = 0;
    if (interchange::structure_type_of(w.type, type)) {
        cells[4] = std::to_string(type);
    } else if (const int by_symbol = interchange::type_of_symbol(symbols, w.symbol);
               by_symbol >= 0) {
        cells[4] = std::to_string(by_symbol);
    } else {
        cells[4].clear();
        if (!trim(w.symbol).empty())
            row.notes.push_back("its symbol \"" + w.symbol +
                                "\" is no structure type's: it has no type");
    }
    for (std::size_t i = 5; i < cells.size(); ++i) cells[i].clear();
    if (ours) {
        cells[5] = own.flags;
        cells[6] = own.memory;
        cells[7] = own.note;
        // The TDs as written, unless one is none ("*").
        if (own.td1 != "*" && own.td2 != "*") {
            cells[8] = own.td1;
            cells[9] = own.td2;
        }
        cells[10] = own.triplet;
        if (own.calibrated) cells[11] = "ok";
    }
    row.refused = w.refused;
    if (row.refused.empty() && (trim(w.lat).empty() || trim(w.lon).empty()))
        row.refused = "the waypoint has no lat and lon";
    row.fields.assign(cells.begin(), cells.end());
}

// The first readings of the GPX `input`: the whole document checked, so
// that one that is not XML imports nothing, its route and track points
// counted in `others`; a text that declares no encoding and is not UTF-8
// is read again as Windows-1252 (`charset`). The input is rewound after
// each. False (said on err) when the document cannot be read.
bool check_gpx(const ImportArgs& args, ToolInput& input, interchange::GpxCharset& charset,
               int& others, std::ostream& err) {
    std::string error;
    for (;;) {
        interchange::GpxStream check(input.reader(), charset);
        interchange::GpxWaypointIn w;
        while (check.next(w)) {
        }
        const bool again = check.not_utf8() && charset == interchange::GpxCharset::declared;
        if (!check.failed()) {
            others = check.other_points();
        } else if (!again) {
            err << "wqbook import: " << args.input << ": " << check.error()
                << "; nothing imported\n";
            return false;
        }
        if (!input.rewind(error)) {
            err << "wqbook import: " << error << "; nothing imported\n";
            return false;
        }
        if (!again) return true;
        charset = interchange::GpxCharset::windows_1252;
    }
}

}  // namespace

// The waypoints of the GPX `input` (read to its end and rewound), checked
// by check_gpx; the pages are made on a last reading, a waypoint at a time.
int import_gpx(const ImportArgs& args, ToolInput& input, std::ostream& out, std::ostream& err) {
    interchange::GpxCharset charset = interchange::GpxCharset::declared;
    int others = 0;
    if (!check_gpx(args, input, charset, others, err)) return kBadInput;
    interchange::SymbolTable symbols;
    if (!symbol_table(args.sym_table, symbols, "import", err)) return kBadInput;
    if (charset == interchange::GpxCharset::windows_1252)
        err << "wqbook import: " << input.what()
            << " is not UTF-8: its texts are read as Windows-1252\n";
    if (others > 0)
        err << "wqbook import: " << args.input << ": " << others
            << (others == 1 ? " route or track point is" : " route and track points are")
            << " no waypoint" << (others == 1 ? "" : "s") << ": left out\n";
    std::array<std::string, 12> cells;
    interchange::GpxStream reader(input.reader(), charset);
    interchange::GpxWaypointIn w;
    int at = 0;
    const NextRow next = [&](Row& row) {
        if (!reader.next(w)) return false;
        ++at;
        row.where = "waypoint " + std::to_string(at) + " (line " + std::to_string(w.line) + ")";
        row.notes.clear();
        gpx_row(w, symbols, cells, row);
        return true;
    };
    const auto finished = [&](std::string& why) {
        if (!reader.failed()) return true;
        why = reader.error();
        return false;
    };
    // A GPX's positions are WGS 84.
    return add_pages(args, gpx_columns(), nullptr, nullptr, next, finished,
                     {"waypoint", "waypoints"}, out, err);
}

// The input of a GPS unit's format, made a GPX by gpsbabel in a scratch
// directory and imported as one; the messages name the input, not the GPX.
int import_unit_file(const ImportArgs& args, std::ostream& out, std::ostream& err) {
    std::string error;
    if (!gpsbabel_format_serves(args.from, error)) {
        err << "wqbook import: --from: " << error << "\n";
        return kBadInput;
    }
    ScratchDirectory dir;
    if (!dir.make(error)) {
        err << "wqbook import: " << error << "; nothing imported\n";
        return kBadInput;
    }
    std::string in;
    if (args.input == "-") {
        // The standard input kept as a file: gpsbabel reads some formats
        // out of order.
        in = dir.path() + "/input";
        std::ofstream f(in, std::ios::binary | std::ios::trunc);
        f << args.in->rdbuf();
        if (!f.flush()) {
            err << "wqbook import: cannot keep the standard input in " << in
                << "; nothing imported\n";
            return kBadInput;
        }
    } else {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(args.input, ec)) {
            err << "wqbook import: " << args.input << ": no such file; nothing imported\n";
            return kBadInput;
        }
        // A full path: a name that begins with '-' is never an option.
        in = std::filesystem::absolute(args.input, ec).string();
    }
    const std::string gpx =
        dir.path() + "/" + std::filesystem::path(args.input).filename().string() + ".gpx";
    if (!run_gpsbabel(args.from, in, "gpx", gpx, error)) {
        err << "wqbook import: " << args.input << ": " << error << "; nothing imported\n";
        return kBadInput;
    }
    ImportArgs as_gpx = args;
    as_gpx.from.clear();
    as_gpx.input = gpx;
    std::ostringstream said;
    const int status = run_import(as_gpx, out, said);
    std::string text = said.str();
    const std::string shown = args.input + " (as gpsbabel reads it)";
    for (std::size_t at = text.find(gpx); at != std::string::npos;
         at = text.find(gpx, at + shown.size()))
        text.replace(at, gpx.size(), shown);
    err << text;
    return status;
}

}  // namespace wq::tool
