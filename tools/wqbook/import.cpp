// wqbook import: appends pages to a book from a CSV of TD pairs or
// positions, each page made and written as the Add command makes and writes
// it; bad rows reported with their line numbers and left out.
#include <filesystem>
#include <ostream>

#include "book/book_file.h"
#include "engine/format.h"
#include "interchange/book_import.h"
#include "interchange/book_source.h"
#include "interchange/coords.h"
#include "interchange/csv.h"
#include "interchange/text.h"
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
           " | TD1 " + std::string(interchange::trim_blanks(td1)) + " TD2 " +
           std::string(interchange::trim_blanks(td2));
}

}  // namespace

int run_import(const ImportArgs& args, std::ostream& out, std::ostream& err) {
    // The rows first, read to the end for what would refuse the whole
    // input (a quote never closed, a line too long, bytes that are not
    // text): a file that cannot be read writes nothing at all. The pages
    // are then made on a second reading.
    std::string error;
    ToolInput input;
    if (!input.open(args.input, *args.in, true, error)) {
        err << "wqbook import: " << error << "; nothing imported\n";
        return kBadUsage;
    }
    interchange::CsvStream reader(input.reader());
    std::vector<std::string_view> f;
    if (!reader.next(f)) {
        if (reader.failed())
            err << "wqbook import: " << args.input << ": " << reader.error()
                << "; nothing imported\n";
        else
            err << "wqbook import: " << args.input << " is empty; nothing imported\n";
        return kBadUsage;
    }
    const std::vector<std::string> header(f.begin(), f.end());
    interchange::ImportColumns columns;
    if (!interchange::import_columns(header, columns, error)) {
        err << "wqbook import: " << args.input << ": " << error << "; nothing imported\n";
        return kBadUsage;
    }
    if (!reader.check_rest()) {
        err << "wqbook import: " << args.input << ": " << reader.error() << "; nothing imported\n";
        return kBadUsage;
    }
    if (!input.rewind(error)) {
        err << "wqbook import: " << error << "; nothing imported\n";
        return kBadUsage;
    }
    const bool windows_1252 = !reader.utf8();
    if (windows_1252)
        err << "wqbook import: " << input.what()
            << " is not UTF-8: its texts are read as Windows-1252\n";
    reader.restart(input.reader());
    reader.next(f);  // the header again

    // The book, held for writing (or for reading on a dry run) as long as
    // it is open, refused when it is read-only or damaged.
    BookFile book;
    const std::string path = std::filesystem::absolute(args.book).string();
    if (!open_book_file(path, args.dry_run ? BookAccess::read : BookAccess::write, book, error)) {
        err << "wqbook import: " << error << " Nothing imported.\n";
        return kBadUsage;
    }
    auto refuse = [&](const std::string& why) {
        err << "wqbook import: " << args.book << " " << why << "; nothing imported\n";
        return kBadUsage;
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
    interchange::ImportTarget target;
    target.set_closed_form(args.closed_form);
    if (!target.set_up(book.control, pages))
        return refuse("is damaged: its triplet " + interchange::book_triplet(book.control) +
                      " is not in the chain table");

    // The fields of a row of Windows-1252 text, as UTF-8.
    std::vector<std::string> texts;
    std::vector<std::string_view> views;
    auto as_utf8 = [](const std::vector<std::string_view>& fields, std::vector<std::string>& t,
                      std::vector<std::string_view>& v) -> const std::vector<std::string_view>& {
        t.assign(fields.size(), std::string());
        v.clear();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            t[i] = interchange::windows_1252_to_utf8(fields[i]);
            v.emplace_back(t[i]);
        }
        return v;
    };
    int bad = 0, written = 0, full = 0;
    int next_page = page_count(book) + 1;
    while (reader.next(f)) {
        const int line = reader.line();
        WaypointRecord page;
        std::string reason;
        if (!target.make_page(windows_1252 ? as_utf8(f, texts, views) : f, columns, page, reason)) {
        } else if (next_page + 1 > kMaxBookRecords) {
            ++full;
            continue;
        } else if (args.dry_run) {
            out << "would add " << page_line(next_page, page) << "\n";
            target.added(page);
            ++next_page;
            ++written;
            continue;
        } else if (!append_page(book, page, error)) {
            err << "wqbook import: line " << line << ": " << error
                << "; this and the rows after it are not imported\n";
            err << "wqbook import: " << written << " pages added before the failure\n";
            return kBadUsage;
        } else {
            target.added(page);
            out << "added " << page_line(next_page, page) << "\n";
            ++next_page;
            ++written;
            continue;
        }
        ++bad;
        err << "wqbook import: line " << line << ": " << reason << "; not imported\n";
    }
    if (reader.failed()) {
        err << "wqbook import: " << args.input << ": " << reader.error() << "\n";
        return kBadUsage;
    }
    if (full > 0)
        err << "wqbook import: the book is full (" << kMaxBookRecords - 1 << " pages): " << full
            << " more rows not imported\n";
    err << "wqbook import: " << written << (written == 1 ? " page" : " pages")
        << (args.dry_run ? " would be added" : " added") << ", " << bad + full
        << (bad + full == 1 ? " row" : " rows") << " left out\n";
    return bad + full == 0 ? kDone : kSomeNotConverted;
}

}  // namespace wq::tool
