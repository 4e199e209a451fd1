/*
 * Splits CSV text into records in one forward pass, writes fields back with the quoting they need,
 * and converts between field text and numbers. The reader notes where each field of a record lies
 * and builds the views last. A plain field is a view into the caller's text, which is not copied
 * and so must outlive the reader; a quoted one is a view into strings the next call reuses. Whole
 * numbers go through the decimal parser, so both accept the same syntax.
 */
#include "interchange/csv.h"

#include <fast_float/fast_float.h>

#include <charconv>
#include <cmath>

namespace wq::interchange {

CsvReader::CsvReader(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

bool CsvReader::next(std::vector<std::string_view>& fields) {
    fields.clear();
    unterminated_ = false;
    // Blank lines between records are no records.
    while (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r')) {
        if (text_[pos_] == '\n') ++next_line_;
        ++pos_;
    }
    // Line ends after the last record give false here, not an extra empty record.
    if (pos_ >= text_.size()) return false;
    line_ = next_line_;

    // The views are made at the end, once unquoted_ stops growing.
    std::vector<Piece>& pieces = pieces_;
    pieces.clear();
    std::size_t quoted_count = 0;
    const std::size_t n = text_.size();
    for (;;) {
        Piece piece;
        if (pos_ < n && text_[pos_] == '"') {
            // Entries count quoted fields, not columns: in a,"b",c,"d" entries 0 and 1 hold b and
            // d. Growing the vector may move its strings, and a short string's characters can move
            // with it, so a view taken now could dangle.
            if (quoted_count == unquoted_.size()) unquoted_.emplace_back();
            std::string& u = unquoted_[quoted_count];
            u.clear();
            piece.quoted = static_cast<int>(quoted_count++);
            ++pos_;
            bool closed = false;
            while (pos_ < n) {
                const char c = text_[pos_];
                if (c == '"') {
                    // A doubled quote stands for one and keeps the field open: "a""b" gives a"b.
                    if (pos_ + 1 < n && text_[pos_ + 1] == '"') {
                        u.push_back('"');
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    closed = true;
                    break;
                }
                if (c == '\n') ++next_line_;
                u.push_back(c);
                ++pos_;
            }
            // The record is still returned with what was read, so a caller has to ask
            // unterminated() to notice.
            if (!closed) unterminated_ = true;
            // Anything between the closing quote and the separator belongs
            // to the field as well (a lenient reading of a malformed field).
            while (pos_ < n && text_[pos_] != ',' && text_[pos_] != '\n' && text_[pos_] != '\r')
                u.push_back(text_[pos_++]);
        } else {
            piece.start = pos_;
            while (pos_ < n) {
                const char c = text_[pos_];
                if (c == ',' || c == '\n' || c == '\r') break;
                ++pos_;
            }
            piece.length = pos_ - piece.start;
        }
        // Stored before the separator is looked at, so "a," gives two fields, the second empty.
        pieces.push_back(piece);
        if (pos_ < n && text_[pos_] == ',') {
            ++pos_;
            continue;
        }
        // A line end (CR LF, LF or a lone CR) or the end of the text.
        if (pos_ < n && text_[pos_] == '\r') ++pos_;
        // Tested after the CR, not instead of it, so CR LF is one line end and counts once.
        if (pos_ < n && text_[pos_] == '\n') ++pos_;
        ++next_line_;
        break;
    }
    for (const Piece& p : pieces) {
        if (p.quoted >= 0)
            fields.emplace_back(unquoted_[static_cast<std::size_t>(p.quoted)]);
        else
            fields.emplace_back(text_.substr(p.start, p.length));
    }
    return true;
}

void append_csv_field(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

void append_csv_record(std::string& out, const std::vector<std::string_view>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out.push_back(',');
        append_csv_field(out, fields[i]);
    }
    out.push_back('\n');
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

int find_column(const std::vector<std::string>& header, std::string_view name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string_view h = trim_blanks(header[i]);
        // Equal lengths let the loop below index both texts with k.
        if (h.size() != name.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < h.size() && same; ++k) {
            char a = h[k], b = name[k];
            if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
            same = a == b;
        }
        // With duplicate names the leftmost column wins.
        if (same) return static_cast<int>(i);
    }
    return -1;
}

bool parse_decimal(std::string_view field, double& value) {
    std::string_view s = trim_blanks(field);
    bool negative = false;
    // The sign is taken here because from_chars refuses a leading plus.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Only digits or a point may start the number: no second sign, and no
    // "nan" or "inf" words.
    if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.')) return false;
    double v = 0;
    const auto r = fast_float::from_chars(s.data(), s.data() + s.size(), v);
    // Stopping short of the end rejects "12abc"; on failure `value` stays untouched.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    value = negative ? -v : v;
    return true;
}

bool parse_whole(std::string_view field, int low, int high, int& value) {
    double v = 0;
    // The range is checked before the cast, since converting a double that int cannot hold is
    // undefined.
    if (!parse_decimal(field, v) || v != std::floor(v) || v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

std::string exact_number_text(double value) {
    char buf[64];
    // to_chars writes no terminating null, so r.ptr marks the end.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

}  // namespace wq::interchange
