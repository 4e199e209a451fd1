// Reading arbitrary bytes as CSV: every record ends, the lines go forward,
// a damaged record (an open quote) is the last one, and every whole record
// written back by the writer reads back as the same fields. Every field
// that reads as a number reads back the same from its shortest text. The
// stream that finds the separator from the first line gives the records
// the whole-text reader gives with the separator it finds, and the first
// record as a header, or as a --columns text, gives columns or a refusal.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formats/csv.h"
#include "formats/csv_columns.h"

namespace {

using wq::interchange::CsvReader;

void check_number(std::string_view field) {
    double v = 0;
    if (!wq::interchange::parse_decimal(field, v)) return;
    if (!std::isfinite(v)) std::abort();
    double back = 0;
    if (!wq::interchange::parse_decimal(wq::interchange::exact_number_text(v), back)) std::abort();
    if (back != v) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t line_ends = 0;
    for (char c : text) line_ends += c == '\n' || c == '\r';

    CsvReader reader(text);
    std::vector<std::string_view> fields;
    std::vector<std::vector<std::string>> records;
    int last_line = 0;
    bool damaged = false;
    while (reader.next(fields)) {
        if (damaged) std::abort();  // nothing can follow an open quote
        if (reader.line() <= last_line) std::abort();
        last_line = reader.line();
        if (fields.empty()) std::abort();
        if (records.size() > line_ends) std::abort();
        for (std::string_view f : fields) check_number(f);
        if (reader.unterminated()) {
            damaged = true;
            continue;
        }
        records.emplace_back(fields.begin(), fields.end());
    }

    std::string written;
    for (const std::vector<std::string>& r : records) {
        std::vector<std::string_view> views(r.begin(), r.end());
        wq::interchange::append_csv_record(written, views);
    }
    CsvReader again(written);
    for (const std::vector<std::string>& r : records) {
        if (!again.next(fields) || again.unterminated()) std::abort();
        if (fields.size() != r.size()) std::abort();
        for (std::size_t i = 0; i < r.size(); ++i)
            if (fields[i] != r[i]) std::abort();
    }
    if (again.next(fields)) std::abort();

    // By the separator the first line names, as the stream reads it.
    CsvReader by_line(text);
    by_line.set_separator(wq::interchange::separator_of_text(text));
    std::size_t at = 0;
    wq::interchange::CsvStream stream(
        [&](char* buf, std::size_t cap, std::size_t& got, std::string&) {
            got = std::min(cap, text.size() - at);
            std::copy_n(text.data() + at, got, buf);
            at += got;
            return true;
        });
    stream.detect_separator();
    std::vector<std::string_view> streamed;
    std::vector<std::string> header;
    bool first = true;
    while (stream.next(streamed)) {
        if (!by_line.next(fields) || fields.size() != streamed.size()) std::abort();
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i] != streamed[i]) std::abort();
        if (first) header.assign(streamed.begin(), streamed.end());
        first = false;
    }
    if (stream.separator() != by_line.separator() && !first) std::abort();
    if (!stream.failed() && by_line.next(fields)) std::abort();

    using wq::interchange::Field;
    static constexpr Field kWanted[] = {Field::td1,       Field::td2,  Field::latitude,
                                        Field::longitude, Field::name, Field::comments};
    wq::interchange::ColumnChoice choice;
    wq::interchange::ColumnMap map;
    std::string error;
    if (!header.empty() &&
        wq::interchange::parse_column_choice(header[0], header.size() > 1, choice, error) &&
        wq::interchange::match_columns(header, choice, kWanted, map, error)) {
        for (Field f : kWanted)
            if (map[f] < -1 || (choice.header && map[f] >= static_cast<int>(header.size())))
                std::abort();
    }
    return 0;
}
