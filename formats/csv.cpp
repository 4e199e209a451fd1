#include "formats/csv.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <charconv>
#include <cmath>

#include "util/ascii.h"
#include "util/number.h"

namespace wq::interchange {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The separator of the line `line` begins with; `ended` tells whether the
// line's end (outside quotes) lies within the text.
char scan_first_line(std::string_view line, bool& ended) {
    std::size_t tabs = 0, semicolons = 0, commas = 0;
    bool quoted = false;
    ended = false;
    for (std::size_t i = 0; i < line.size() && !ended; ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;  // a doubled quote inside closes and opens again
            continue;
        }
        if (quoted) continue;
        if (c == '\n' || c == '\r') {
            ended = true;
        } else if (c == '\t') {
            ++tabs;
        } else if (c == ';') {
            ++semicolons;
        } else if (c == ',' && !(i > 0 && is_digit(line[i - 1]) && i + 1 < line.size() &&
                                 is_digit(line[i + 1]))) {
            ++commas;
        }
    }
    if (tabs > 0 && tabs >= semicolons && tabs >= commas) return '\t';
    if (semicolons > 0 && semicolons >= commas) return ';';
    return ',';
}

}  // namespace

char separator_of_line(std::string_view line) {
    bool ended = false;
    return scan_first_line(line, ended);
}

char separator_of_text(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::size_t start = text.find_first_not_of("\r\n");
    return start == std::string_view::npos ? ',' : separator_of_line(text.substr(start));
}

std::string_view decimal_point_field(std::string_view field, bool decimal_comma,
                                     std::string& scratch) {
    if (!decimal_comma) return field;
    const std::size_t comma = field.find(',');
    if (comma == std::string_view::npos || field.find(',', comma + 1) != std::string_view::npos ||
        field.find('.') != std::string_view::npos)
        return field;
    scratch.assign(field);
    scratch[comma] = '.';
    return scratch;
}

CsvReader::CsvReader(std::string_view text) {
    reset(text);
}

void CsvReader::reset(std::string_view text) {
    reset_to_record(text);
    pos_ = text_.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

void CsvReader::reset_to_record(std::string_view text) {
    text_ = text;
    pos_ = 0;
    line_ = 0;
    next_line_ = 1;
    unterminated_ = false;
}

bool CsvReader::next(std::vector<std::string_view>& fields) {
    fields.clear();
    unterminated_ = false;
    // Blank lines between records are no records.
    while (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r')) {
        if (text_[pos_] == '\n') ++next_line_;
        ++pos_;
    }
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
            if (quoted_count == unquoted_.size()) unquoted_.emplace_back();
            std::string& u = unquoted_[quoted_count];
            u.clear();
            piece.quoted = static_cast<int>(quoted_count++);
            ++pos_;
            bool closed = false;
            while (pos_ < n) {
                const char c = text_[pos_];
                if (c == '"') {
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
            if (!closed) unterminated_ = true;
            // Anything between the closing quote and the separator belongs
            // to the field as well (a lenient reading of a malformed field).
            while (pos_ < n && text_[pos_] != separator_ && text_[pos_] != '\n' &&
                   text_[pos_] != '\r')
                u.push_back(text_[pos_++]);
        } else {
            piece.start = pos_;
            while (pos_ < n) {
                const char c = text_[pos_];
                if (c == separator_ || c == '\n' || c == '\r') break;
                ++pos_;
            }
            piece.length = pos_ - piece.start;
        }
        pieces.push_back(piece);
        if (pos_ < n && text_[pos_] == separator_) {
            ++pos_;
            continue;
        }
        // A line end (CR LF, LF or a lone CR) or the end of the text.
        if (pos_ < n && text_[pos_] == '\r') ++pos_;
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

namespace {

constexpr std::size_t kReadBytes = std::size_t{1} << 16;

}  // namespace

CsvStream::CsvStream(ReadBytes read) : read_(std::move(read)) {
    set_kinds();
}

void CsvStream::set_separator(char separator) {
    separator_ = separator;
    parser_.set_separator(separator);
    detect_ = false;
    set_kinds();
}

void CsvStream::set_kinds() {
    for (std::size_t b = 0; b < kinds_.size(); ++b) kinds_[b] = b < 0x80 ? kPlain : kOther;
    kinds_[static_cast<unsigned char>('"')] = kOther;
    kinds_[static_cast<unsigned char>('\r')] = kOther;
    kinds_[0] = kOther;
    kinds_[static_cast<unsigned char>('\n')] = kLineEnd;
    kinds_[static_cast<unsigned char>(separator_)] = kSeparator;
}

void CsvStream::find_separator() {
    // The first line whole (its quoted fields may hold line ends), or as
    // much of it as a record may hold.
    for (;;) {
        bool ended = false;
        const char separator =
            scan_first_line(std::string_view(buf_).substr(begin_, kMaxLineBytes), ended);
        if (ended || buf_.size() - begin_ > kMaxLineBytes || !fill()) {
            set_separator(separator);
            return;
        }
    }
}

// Clearing started_ makes the byte-order mark looked for again, and clearing error_ lifts an
// earlier refusal. Views handed out before this call are no longer valid.
void CsvStream::restart(ReadBytes read) {
    read_ = std::move(read);
    buf_.clear();
    begin_ = 0;
    at_end_ = false;
    started_ = false;
    next_line_ = 1;
    record_line_ = 0;
    error_.clear();
}

bool CsvStream::refuse(std::string why) {
    error_ = std::move(why);
    return false;
}

// Drops the bytes already handed out, then appends up to 65536 new ones. That moves the buffer's
// contents, so views from the previous next() die here and offsets into buf_ taken before the call
// no longer hold. False means either the end or a failed read; failed() tells which.
bool CsvStream::fill() {
    if (at_end_) return false;
    if (begin_ > 0) {
        buf_.erase(0, begin_);
        begin_ = 0;
    }
    const std::size_t old = buf_.size();
    buf_.resize(old + kReadBytes);
    std::size_t got = 0;
    std::string why;
    if (!read_(buf_.data() + old, kReadBytes, got, why)) {
        buf_.resize(old);
        at_end_ = true;
        // failed() goes by a non-empty error_, so a read that fails without giving a reason still
        // needs some text here.
        refuse(why.empty() ? "the input cannot be read" : why);
        return false;
    }
    buf_.resize(old + got);
    if (got == 0) at_end_ = true;
    return got > 0;
}

// Every byte of the input passes here once, in order.
void CsvStream::check_utf8(const char* p, std::size_t n) {
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    for (std::size_t i = 0; i < n && utf8_; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (utf8_need_ > 0) {
            if ((b & 0xC0) != 0x80) {
                utf8_ = false;
                break;
            }
            utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3F);
            // The value is judged when its last byte is in. Below utf8_least_ it was written with
            // more bytes than it needs (C0 80 gives 0, below 0x80); values over 0x10FFFF and the
            // surrogates D800 to DFFF are no characters.
            if (--utf8_need_ == 0 && (utf8_cp_ < utf8_least_ || utf8_cp_ > 0x10FFFF ||
                                      (utf8_cp_ >= 0xD800 && utf8_cp_ <= 0xDFFF)))
                utf8_ = false;
            continue;
        }
        if (b < 0x80) continue;
        if ((b & 0xE0) == 0xC0) {
            utf8_need_ = 1;
            utf8_cp_ = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            utf8_need_ = 2;
            utf8_cp_ = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            utf8_need_ = 3;
            utf8_cp_ = b & 0x07;
        } else {
            utf8_ = false;
            break;
        }
        utf8_least_ = kLeast[utf8_need_];
    }
}

bool CsvStream::reach_record() {
    if (!started_) {
        while (buf_.size() - begin_ < 3 && fill()) {
        }
        if (failed()) return false;
        if (buf_.compare(begin_, 3, "\xEF\xBB\xBF") == 0) begin_ += 3;
        started_ = true;
    }
    // Blank lines between records are no records.
    for (;;) {
        while (begin_ < buf_.size() && (buf_[begin_] == '\n' || buf_[begin_] == '\r')) {
            if (buf_[begin_] == '\n') ++next_line_;
            ++begin_;
        }
        if (begin_ < buf_.size()) {
            if (detect_) find_separator();
            return !failed();
        }
        if (!fill()) {
            if (failed()) return false;
            if (utf8_need_ > 0) utf8_ = false;  // the text ended inside a character
            return false;
        }
    }
}

// The extent of one record, by the reader's own grammar: a quote opens a
// quoted field only at the start of a field; inside one, a doubled quote
// is a quote and a single one closes it.
CsvStream::Scan CsvStream::find_record_end(std::size_t& end, int& lines) {
    auto refused = [this](std::string why) {
        refuse(std::move(why));
        return Scan::refused;
    };
    enum class State { field_start, unquoted, quoted, quote_seen };
    State state = State::field_start;
    lines = 0;  // line ends inside quoted fields so far
    int quote_line = record_line_;
    std::size_t line_start = begin_;
    end = std::string::npos;
    std::size_t i = begin_;
    const std::size_t n = buf_.size();
    bool need_more = false;
    for (; i < n && end == std::string::npos; ++i) {
        const char c = buf_[i];
        if (c == '\0')
            return refused("line " + std::to_string(record_line_ + lines) +
                           " holds a zero byte: the input is not text");
        if (i - line_start >= kMaxLineBytes) {
            if (state == State::quoted)
                return refused("the quoted field opened on line " + std::to_string(quote_line) +
                               " is not closed within 1 MB");
            return refused("line " + std::to_string(record_line_ + lines) +
                           " is longer than 1 MB: the input is not a CSV text");
        }
        if (i - begin_ >= kMaxLineBytes)
            return refused("the quoted field opened on line " + std::to_string(quote_line) +
                           " is not closed within 1 MB");
        switch (state) {
            case State::quoted:
                if (c == '"') state = State::quote_seen;
                if (c == '\n') {
                    ++lines;
                    line_start = i + 1;
                }
                continue;
            case State::field_start:
                if (c == '"') {
                    state = State::quoted;
                    quote_line = record_line_ + lines;
                    continue;
                }
                break;
            case State::quote_seen:
                if (c == '"') {
                    state = State::quoted;
                    continue;
                }
                break;
            case State::unquoted:
                break;
        }
        if (c == separator_) {
            state = State::field_start;
        } else if (c == '\n') {
            end = i + 1;
        } else if (c == '\r') {
            // CR LF is one line end; a CR at the end of what is read so
            // far waits for the next byte.
            if (i + 1 < n) {
                end = buf_[i + 1] == '\n' ? i + 2 : i + 1;
            } else if (!at_end_) {
                need_more = true;
                break;
            } else {
                end = i + 1;
            }
        } else {
            state = State::unquoted;
        }
    }
    if (end == std::string::npos && !need_more && at_end_) {
        if (state == State::quoted)
            return refused("the quoted field opened on line " + std::to_string(quote_line) +
                           " is not closed: a quote is missing");
        end = n;
    }
    return end == std::string::npos ? Scan::more : Scan::found;
}

// A record of plain text (no quote, no CR, no zero byte, nothing beyond
// ASCII, so valid UTF-8 and no quoted field) whose line end is buffered
// and within the longest line is split at the separators as it is
// scanned, in the one pass over its bytes; such a record's fields are
// those the full reading below finds. False, nothing taken, for any other
// record, which the full reading takes.
bool CsvStream::next_plain(std::vector<std::string_view>& fields) {
    if (utf8_need_ != 0) return false;
    const char* const data = buf_.data();
    const std::size_t n = std::min(buf_.size(), begin_ + kMaxLineBytes);
    std::size_t start = begin_;
#if defined(__SSE2__)
    const __m128i separator = _mm_set1_epi8(separator_), line_end = _mm_set1_epi8('\n');
    const __m128i quote = _mm_set1_epi8('"'), cr = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
#endif
    for (std::size_t i = begin_; i < n; ++i) {
#if defined(__SSE2__)
        // Sixteen bytes at a time to the next that is not plain: one of
        // the five above or one beyond ASCII (its high bit).
        while (i + 16 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i marked = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, separator), _mm_cmpeq_epi8(v, line_end)),
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, cr)),
                             _mm_cmpeq_epi8(v, zero)));
            const auto mask =
                static_cast<unsigned>(_mm_movemask_epi8(marked) | _mm_movemask_epi8(v));
            if (mask != 0) {
                i += static_cast<std::size_t>(__builtin_ctz(mask));
                break;
            }
            i += 16;
        }
        if (i >= n) break;
#endif
        const unsigned char kind = kinds_[static_cast<unsigned char>(data[i])];
        if (kind == kPlain) continue;
        if (kind == kSeparator) {
            fields.emplace_back(data + start, i - start);
            start = i + 1;
            continue;
        }
        if (kind != kLineEnd) break;
        fields.emplace_back(data + start, i - start);
        plain_record_ = std::string_view(data + begin_, i - begin_);
        plain_ = true;
        next_line_ = record_line_ + 1;
        begin_ = i + 1;
        return true;
    }
    fields.clear();
    return false;
}

bool CsvStream::next(std::vector<std::string_view>& fields) {
    fields.clear();
    plain_ = false;
    if (failed() || !reach_record()) return false;
    record_line_ = next_line_;
    if (next_plain(fields)) return true;
    for (;;) {
        std::size_t end = 0;
        int lines = 0;
        const Scan scan = find_record_end(end, lines);
        if (scan == Scan::refused) return false;
        if (scan == Scan::more) {
            if (!fill() && failed()) return false;
            continue;
        }
        const std::string_view record(buf_.data() + begin_, end - begin_);
        check_utf8(record.data(), record.size());
        next_line_ = record_line_ + lines + 1;
        begin_ = end;
        parser_.reset_to_record(record);
        parser_.next(fields);
        return true;
    }
}

// This uses up the stream: to get at the records afterwards, call restart() with a source that
// begins again.
bool CsvStream::check_rest() {
    std::vector<std::string_view> fields;
    while (next(fields)) {
    }
    return !failed();
}

void append_csv_field(std::string& out, std::string_view field) {
    // A field beginning with the byte-order mark is quoted as well, so that
    // a reader never takes it for the mark of the file.
    if (field.find_first_of(",\"\r\n") == std::string_view::npos &&
        field.substr(0, 3) != "\xEF\xBB\xBF") {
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
    // One empty field is written as "": an empty line is no record.
    if (fields.size() == 1 && fields[0].empty()) {
        out += "\"\"\n";
        return;
    }
    // Two empty fields come out as a lone comma, which reads back as two.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out.push_back(',');
        append_csv_field(out, fields[i]);
    }
    out.push_back('\n');
}

namespace {

// Leading apostrophes are passed over, so '=x is treated like =x and gets one more.
bool needs_guard(std::string_view t) {
    while (!t.empty() && t.front() == '\'') t.remove_prefix(1);
    return !t.empty() && std::string_view("=+-@").find(t.front()) != std::string_view::npos;
}

}  // namespace

std::string guarded_text(std::string_view text) {
    return needs_guard(text) ? "'" + std::string(text) : std::string(text);
}

// Judges what is left after one apostrophe: ''=x becomes '=x, while 'tis stays as it is, since tis
// would not have been guarded.
std::string_view unguarded_text(std::string_view cell) {
    if (cell.size() >= 2 && cell.front() == '\'' && needs_guard(cell.substr(1)))
        cell.remove_prefix(1);
    return cell;
}

// With duplicate names the first column wins. The header's texts are trimmed but name is not, so
// it must come without blanks around it.
int find_column(const std::vector<std::string>& header, std::string_view name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (equal_ignoring_case(trim(header[i]), name)) return static_cast<int>(i);
    }
    return -1;
}

bool parse_decimal(std::string_view field, double& value) {
    // The qualified name is needed: a plain call would find this function itself.
    return wq::parse_decimal(trim(field), value);
}

bool parse_whole(std::string_view field, int low, int high, int& value) {
    double v = 0;
    // The range is tested on the double before the cast, since casting a value that int cannot
    // hold is undefined. 7.5 differs from its floor and is refused, and value then keeps its old
    // content.
    if (!parse_decimal(field, v) || v != std::floor(v) || v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

std::string exact_number_text(double value) {
    // Without an exponent, as every number the program reads is written; the
    // smallest subnormal needs some 330 characters.
    char buf[400];
    // Without a precision, to_chars picks the fewest digits that read back the same, so 0.1 gives
    // "0.1". It writes no terminating zero; r.ptr marks the end.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

}  // namespace wq::interchange
