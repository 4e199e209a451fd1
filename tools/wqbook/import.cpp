// wqbook import: appends pages to a book from a CSV of TD pairs or
// positions or from the waypoints of a GPX, each page made and written as
// the Add command makes and writes it; bad rows reported with their line
// numbers and left out.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string_view>

#include "book/book_file.h"
#include "book/book_reader.h"
#include "engine/format.h"
#include "exchange/book_import.h"
#include "formats/coords.h"
#include "formats/csv.h"
#include "formats/description.h"
#include "formats/gpx.h"
#include "formats/record_text.h"
#include "formats/symbols.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "tools/wqbook/args.h"
#include "tools/wqbook/gpsbabel.h"
#include "tools/wqbook/import_rows.h"
#include "tools/wqbook/input.h"
#include "tools/wqbook/interchange_commands.h"

namespace wq::tool {

namespace {

std::string page_line(int page, const WaypointRecord& w) {
    std::string td1, td2;
    format_fixed(w.td1, td1, 5, 2);
    format_fixed(w.td2, td2, 5, 2);
    return "page " + std::to_string(page) + ": " + interchange::record_text_utf8(text_of(w.name)) +
           " | " + interchange::degrees_text(interchange::latitude_degrees(w.latitude_dms)) + " " +
           interchange::degrees_text(interchange::east_longitude_degrees(w.longitude_dms)) +
           " | TD1 " + std::string(trim(td1)) + " TD2 " + std::string(trim(td2));
}

// The book's notes file, opened when the first note is to be written.
struct Notes {
    std::string path;
    RecordFile file;
    std::uint64_t size_before = 0;  // its size when the import opened it
};

// Gives `page` (to be record `record` of the book) the note `text` by the
// book's rule (add_note), the book's note count raised in book.control and
// written with the pages' count by append_pages. With `wanted` above 0 the
// note takes that record instead, as a book's own export asks for a new
// book. The notes file is opened when the first note is to be written.
bool add_page_note(Notes& notes, BookFile& book, int record, const std::string& text, int wanted,
                   WaypointRecord& page, std::string& error) {
    if (notes.path.empty()) {
        error = "the book's file name is not QZ50BOOK.xxx, so its notes file cannot be named";
        return false;
    }
    std::string why;
    if (!notes.file.is_open()) {
        if (!notes.file.open_own_path(notes.path, kNoteRecordSize, RecordFile::Own::create_or_own,
                                      why) ||
            !notes.file.try_lock(RecordFile::Lock::exclusive, why)) {
            error = "the notes file " + notes.path + " cannot be written: " + why;
            notes.file.close();
            return false;
        }
        notes.size_before = notes.file.file_size();
    }
    NoteRecord r = blank_note();
    r.owner_record = static_cast<int16_t>(record);
    set_text(r.text, text);
    int n = 0;
    switch (add_note(notes.file, book.control, r, wanted, n, why)) {
        case NoteAdd::added:
            page.note_record = static_cast<int16_t>(n);
            return true;
        case NoteAdd::full:
            error = "the notes file of this book is full";
            return false;
        case NoteAdd::failed:
            break;
    }
    error = "the notes file " + notes.path + " cannot be written: " + why;
    return false;
}

// The book opened for the import, held for writing (or for reading on a
// dry run) as long as it is open, and the import's target set up from its
// pages; false (said on err) when it is read-only or damaged.
bool open_import_book(const ImportArgs& args, const std::string& path, BookFile& book,
                      interchange::ImportTarget& target, std::ostream& err) {
    std::string error;
    if (!open_book_file(path, args.dry_run ? BookAccess::read : BookAccess::write, book, error)) {
        err << "wqbook import: " << error << " Nothing imported.\n";
        return false;
    }
    auto refuse = [&](const std::string& why) {
        err << "wqbook import: " << args.book << " " << why << "; nothing imported\n";
        return false;
    };
    if (text_of(book.control.marker) != kBookMarker)
        return refuse("is not a book: its first record does not start with QZ50CTRL");
    if (book.count_damaged) return refuse("is damaged: its record count is below 1");
    if (book.control.record_count - 1 > book.pages_in_file)
        return refuse("is damaged: its record count says " +
                      std::to_string(book.control.record_count - 1) + " pages but the file holds " +
                      std::to_string(book.pages_in_file));
    // A dry run writes nothing, so a book it cannot write serves it.
    if (book.read_only() && !args.dry_run) return refuse("is read-only");
    std::vector<WaypointRecord> pages;
    if (!read_all_pages(book, pages, error)) return refuse("cannot be read: " + error);
    if (!target.set_up(book.control, pages))
        return refuse("is damaged: its triplet " + book_triplet(book.control) +
                      " is not in the chain table");
    return true;
}

// The note record a row asks for in its note_record column (a book's own
// export), 0 for none or one that is no record number.
int asked_note_record(const Row& r, const interchange::ImportColumns& columns) {
    const int c = columns.note_record;
    int n = 0;
    if (c >= 0 && static_cast<std::size_t>(c) < r.fields.size() &&
        interchange::parse_whole(r.fields[static_cast<std::size_t>(c)], 1, kMaxBookRecords, n))
        return n;
    return 0;
}

// How a row is made a page: the import's options from its arguments.
interchange::ImportOptions import_options(const ImportArgs& args,
                                          const interchange::SymbolTable* symbols,
                                          interchange::DatumSet* datums) {
    interchange::ImportOptions options;
    options.closed_form = args.closed_form;
    options.symbols = symbols;
    options.datums = datums;
    if (args.trust == "tds")
        options.trust = interchange::Trust::tds;
    else if (args.trust == "position")
        options.trust = interchange::Trust::position;
    return options;
}

// What an import has made of its rows so far.
struct Made {
    std::vector<WaypointRecord> pages;  // to be appended
    std::vector<std::string> lines;     // what is told of each once they are the book's
    int written = 0, bad = 0, full = 0;
    // The book as the import found it.
    std::uint64_t book_size = 0;
    int16_t count_before = 0;
};

// A failed import gives back the room its records took past the counts (a
// full disk stays no fuller for it); once the raised count is written the
// pages are the book's and stay. A kill leaves them, and the next import or
// Edit writes over them. kBadInput.
int nothing_imported(BookFile& book, Notes& notes, const Made& made) {
    if (book.control.record_count != made.count_before) return kBadInput;
    std::string ignored;
    book.records.cut_to(made.book_size, ignored);
    if (notes.file.is_open()) notes.file.cut_to(notes.size_before, ignored);
    return kBadInput;
}

// The end of an import once every row is read: the pages told on `out`,
// then appended with their notes in one write of record 1 (append_pages),
// and the summary on `err`.
int finish_import(const ImportArgs& args, BookFile& book, Notes& notes, const Made& made,
                  const std::function<bool(std::string&)>& finished, const Unit& unit,
                  std::ostream& out, std::ostream& err) {
    std::string error;
    if (!finished(error)) {
        err << "wqbook import: " << args.input << ": " << error << "; nothing imported\n";
        return nothing_imported(book, notes, made);
    }
    for (const std::string& line : made.lines) out << line << "\n";
    if (!made.pages.empty() && !out.flush()) {
        err << "wqbook import: " << standard_output_failure(out) << "; nothing imported\n";
        return nothing_imported(book, notes, made);
    }
    if (!made.pages.empty() && !append_pages(book, made.pages, &notes.file, error)) {
        err << "wqbook import: " << args.book << " cannot be written: " << error
            << "; nothing imported\n";
        return nothing_imported(book, notes, made);
    }
    const int left_out = made.bad + made.full;
    if (made.full > 0)
        err << "wqbook import: the book is full (" << kMaxBookRecords - 1
            << " pages): " << made.full << " more " << unit.many << " not imported\n";
    err << "wqbook import: " << made.written << (made.written == 1 ? " page" : " pages")
        << (args.dry_run ? " would be added" : " added") << ", " << left_out << " "
        << (left_out == 1 ? unit.one : unit.many) << " left out\n";
    return left_out == 0 ? kDone : kNoAnswer;
}

}  // namespace

// Pages made of the rows `next` gives and added to the book (or, on a dry
// run, told), as the Add command makes them; `finished` tells at the end
// whether the input was read whole. The import is all or nothing: each
// page's note goes into the notes file past the book's note count and the
// pages into the book past its record count as the rows come, and only
// once every row is read and every record flushed to the disk does one
// write of the book's first record, with both counts raised, make them the
// book's (append_pages). A kill or a failure before that leaves the book
// and its notes as they were (the records past the counts are no pages or
// notes of it, and the next import or Edit writes over them); a second
// run adds every page once. The pages are told on `out` just before that
// write, so that a standard output that fails leaves the book as it was
// too: status 2 always means nothing imported.
int add_pages(const ImportArgs& args, const interchange::ImportColumns& columns,
              const interchange::SymbolTable* symbols, interchange::DatumSet* datums,
              const NextRow& next, const std::function<bool(std::string&)>& finished,
              const Unit& unit, std::ostream& out, std::ostream& err) {
    std::string error;
    BookFile book;
    interchange::ImportTarget target;
    const std::string path = std::filesystem::absolute(args.book).string();
    if (!open_import_book(args, path, book, target, err)) return kBadInput;
    const interchange::ImportOptions options = import_options(args, symbols, datums);
    Notes notes;
    notes.path = notes_beside_book(path).string();
    NoteRecordsOfNewPages note_numbers(book);
    int next_page = page_count(book) + 1;
    Made made;
    made.book_size = book.records.file_size();
    made.count_before = book.control.record_count;
    Row row;
    while (next(row)) {
        WaypointRecord page;
        std::string reason, note;
        if (!row.refused.empty() ||
            !target.make_page(row.fields, columns, options, page, note, reason)) {
            if (!row.refused.empty()) reason = row.refused;
            ++made.bad;
            err << "wqbook import: " << row.where << ": " << reason << "; not imported\n";
            continue;
        }
        if (next_page + 1 > kMaxBookRecords) {
            ++made.full;
            continue;
        }
        // The page's note (when it has one or a record is asked for),
        // written past the note count.
        if (!args.dry_run) {
            const int wanted = note_numbers.take(asked_note_record(row, columns), !note.empty());
            if ((!note.empty() || wanted != 0) &&
                !add_page_note(notes, book, next_page + 1, note, wanted, page, error)) {
                err << "wqbook import: " << row.where << ": " << error << "; nothing imported\n";
                return nothing_imported(book, notes, made);
            }
        }
        for (const std::string& n : row.notes)
            err << "wqbook import: " << row.where << ": " << n << "\n";
        if (args.dry_run) {
            out << "would add " << page_line(next_page, page) << "\n";
        } else {
            made.pages.push_back(page);
            made.lines.push_back("added " + page_line(next_page, page));
        }
        target.added(page);
        ++next_page;
        ++made.written;
    }
    return finish_import(args, book, notes, made, finished, unit, out, err);
}

namespace {

// The comments of a CSV cell: the cell, or, when it holds the description
// export and convert write for a GPX's <desc> (as gpsbabel's CSV of a GPX
// gives a waypoint without a comment), the comments at its head.
std::string_view cell_comments(std::string_view cell) {
    interchange::WaypointDescription d;
    if (!interchange::read_description(cell, "", d)) return cell;
    return cell.substr(0, d.comments.size());
}

// The note telling that a text longer than a record text of `size` bytes
// keeps is cut, what is kept quoted; nothing when it fits (or is no PC
// text, which the page refuses). `what` is "name" or "comment".
void tell_cut(std::string_view utf8, std::size_t size, const char* what,
              std::vector<std::string>& notes) {
    std::string bytes;
    if (!interchange::utf8_to_record_text(utf8, bytes) || bytes.size() <= size) return;
    notes.push_back(std::string("the ") + what + " is cut to " + std::to_string(size) +
                    " characters: \"" + interchange::record_text_utf8(bytes.substr(0, size)) +
                    "\"");
}

// A row of blank fields only (a spreadsheet saves the empty rows of its
// sheet as ";;;") is no row, as a blank line is none.
bool blank_row(const std::vector<std::string_view>& fields) {
    return std::all_of(fields.begin(), fields.end(),
                       [](std::string_view f) { return trim(f).empty(); });
}

// The first reading of a CSV: its header made the columns, then the rest
// read to the end for what would refuse the whole input (a quote never
// closed, a line too long, bytes that are not text), so that a file that
// cannot be read writes nothing at all. False (said on err) when it is so.
bool read_csv_columns(const ImportArgs& args, const interchange::ColumnChoice& choice,
                      interchange::CsvStream& reader, interchange::ImportColumns& columns,
                      std::ostream& err) {
    std::string error;
    std::vector<std::string_view> f;
    std::vector<std::string> header;
    if (choice.header) {
        if (!reader.next(f)) {
            if (reader.failed())
                err << "wqbook import: " << args.input << ": " << reader.error()
                    << "; nothing imported\n";
            else
                err << "wqbook import: " << args.input << " is empty; nothing imported\n";
            return false;
        }
        header.assign(f.begin(), f.end());
    }
    if (!reader.check_rest()) {
        err << "wqbook import: " << args.input << ": " << reader.error() << "; nothing imported\n";
        return false;
    }
    // The header's names in the text's own encoding, as the rows' texts are
    // read, so that --columns names them as they show.
    if (!reader.utf8())
        for (std::string& name : header) name = interchange::windows_1252_to_utf8(name);
    if (!interchange::import_columns(header, choice, columns, error)) {
        err << "wqbook import: " << args.input << ": " << error << "; nothing imported\n";
        return false;
    }
    if (!choice.header && reader.line() == 0) {
        err << "wqbook import: " << args.input << " is empty; nothing imported\n";
        return false;
    }
    columns.decimal_comma = reader.separator() != ',';
    return true;
}

// The row of CSV fields `f` (Windows-1252 text made UTF-8 in `texts`),
// and what to tell of it, in `row`.
void csv_row(const std::vector<std::string_view>& f, bool windows_1252,
             const interchange::ImportColumns& columns, const interchange::SymbolTable& symbols,
             std::vector<std::string>& texts, Row& row) {
    if (windows_1252) {
        texts.assign(f.size(), std::string());
        row.fields.clear();
        for (std::size_t i = 0; i < f.size(); ++i) {
            texts[i] = interchange::windows_1252_to_utf8(f[i]);
            row.fields.emplace_back(texts[i]);
        }
    } else {
        row.fields = f;
    }
    row.notes.clear();
    // gpsbabel's CSV of a GPX gives a waypoint without a <cmt> its
    // <desc> as the comment: of the description export wrote, only
    // the comments at its head are the comment.
    if (const auto c = static_cast<std::size_t>(columns.comments);
        columns.comments >= 0 && c < row.fields.size())
        row.fields[c] = cell_comments(row.fields[c]);
    const auto at = [&](int c) {
        return c >= 0 && static_cast<std::size_t>(c) < row.fields.size()
                   ? trim(row.fields[static_cast<std::size_t>(c)])
                   : std::string_view();
    };
    // The page keeps the text as it stands (blanks before it too, a
    // spreadsheet's guard apostrophe taken off), cut as a GPX's is.
    const auto kept = [&](int c) {
        return interchange::unguarded_text(
            trim_right(c >= 0 && static_cast<std::size_t>(c) < row.fields.size()
                           ? row.fields[static_cast<std::size_t>(c)]
                           : std::string_view(),
                       kBlanks));
    };
    tell_cut(kept(columns.name), 20, "name", row.notes);
    tell_cut(kept(columns.comments), 30, "comment", row.notes);
    if (const std::string_view symbol = at(columns.symbol);
        at(columns.type).empty() && !symbol.empty() &&
        interchange::type_of_symbol(symbols, symbol) < 0)
        row.notes.push_back("its symbol \"" + std::string(symbol) +
                            "\" is no structure type's: it has no type");
}

// The CSV rows: the header read, the whole input checked
// (read_csv_columns), then the pages made on a second reading (rows of
// blank fields passed over).
int import_csv(const ImportArgs& args, const interchange::Datum& datum, ToolInput& input,
               std::ostream& out, std::ostream& err) {
    std::string error;
    interchange::ColumnChoice choice;
    if (!column_choice(args.columns, args.no_header, choice, "import", err)) return kBadInput;
    interchange::CsvStream reader(input.reader());
    reader.detect_separator();
    interchange::ImportColumns columns;
    if (!read_csv_columns(args, choice, reader, columns, err)) return kBadInput;
    interchange::SymbolTable symbols;
    if (columns.symbol >= 0 && !symbol_table(args.sym_table, symbols, "import", err))
        return kBadInput;
    if (!input.rewind(error)) {
        err << "wqbook import: " << error << "; nothing imported\n";
        return kBadInput;
    }
    const bool windows_1252 = !reader.utf8();
    if (windows_1252)
        err << "wqbook import: " << input.what()
            << " is not UTF-8: its texts are read as Windows-1252\n";
    reader.restart(input.reader());
    std::vector<std::string_view> f;
    if (choice.header) reader.next(f);  // the header again
    std::vector<std::string> texts;
    const NextRow next = [&](Row& row) {
        do {
            if (!reader.next(f)) return false;
        } while (blank_row(f));
        row.where = "line " + std::to_string(reader.line());
        csv_row(f, windows_1252, columns, symbols, texts, row);
        return true;
    };
    const auto finished = [&](std::string& why) {
        if (!reader.failed()) return true;
        why = reader.error();
        return false;
    };
    // Each datum a row names set up once.
    interchange::DatumSet datums(&datum);
    return add_pages(args, columns, &symbols, &datums, next, finished, {"row", "rows"}, out, err);
}

// The largest GPX read: more than the waypoint file of a GPS unit.
constexpr std::size_t kGpxLimit = std::size_t{64} << 20;

// True when the name ends in .gpx, any case.
bool gpx_name(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == ".gpx";
}

// True when a text starts, after a byte-order mark and blanks, with '<':
// XML, not CSV.
bool looks_like_xml(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    while (!head.empty() &&
           (head[0] == ' ' || head[0] == '\t' || head[0] == '\r' || head[0] == '\n'))
        head.remove_prefix(1);
    return !head.empty() && head[0] == '<';
}

}  // namespace

int run_import(const ImportArgs& args, std::ostream& out, std::ostream& err) {
    if (!args.from.empty()) return import_unit_file(args, out, err);
    std::string error;
    interchange::Datum datum;
    if (!datum_arg(args.datum, "import", datum, err)) return kBadInput;
    ToolInput input;
    if (!input.open(args.input, *args.in, true, error)) {
        err << "wqbook import: " << error << "; nothing imported\n";
        return kBadInput;
    }
    // A GPX (by its name, or by its first byte): read to its end first (a
    // pipe so kept for the readings that follow), up to the size of a
    // waypoint file of a GPS unit.
    std::string head;
    char buf[1 << 16];
    std::size_t got = 0;
    if (!input.read(buf, sizeof buf, got, error)) {
        err << "wqbook import: " << error << "; nothing imported\n";
        return kBadInput;
    }
    head.assign(buf, got);
    if (gpx_name(args.input) || looks_like_xml(head)) {
        std::size_t size = got;
        while (got > 0) {
            if (!input.read(buf, sizeof buf, got, error)) {
                err << "wqbook import: " << error << "; nothing imported\n";
                return kBadInput;
            }
            size += got;
            if (size > kGpxLimit) {
                err << "wqbook import: " << input.what() << " is larger than " << (kGpxLimit >> 20)
                    << " MB, more than a GPX of waypoints; nothing imported\n";
                return kBadInput;
            }
        }
        if (!datum.is_wgs84())
            err << "wqbook import: a GPX's positions are WGS 84: --datum " << datum.name()
                << " is not applied to them\n";
        if (!input.rewind(error)) {
            err << "wqbook import: " << error << "; nothing imported\n";
            return kBadInput;
        }
        return import_gpx(args, input, out, err);
    }
    // A CSV: from its first byte again (the standard input or a pipe
    // first kept whole, so that it can be read again; a file is read again
    // from its start).
    std::error_code ec;
    const bool file = args.input != "-" && std::filesystem::is_regular_file(args.input, ec);
    while (got > 0 && !file)
        if (!input.read(buf, sizeof buf, got, error)) {
            err << "wqbook import: " << error << "; nothing imported\n";
            return kBadInput;
        }
    if (!input.rewind(error)) {
        err << "wqbook import: " << error << "; nothing imported\n";
        return kBadInput;
    }
    return import_csv(args, datum, input, out, err);
}

}  // namespace wq::tool
