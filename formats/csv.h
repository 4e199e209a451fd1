#pragma once
// Comma-separated values as RFC 4180 has them: fields separated by commas,
// records by line ends (CR LF or LF), a field holding a comma, a double
// quote or a line end enclosed in double quotes with each double quote
// doubled. A byte-order mark at the start is skipped; blank lines are not
// records. The readers take a semicolon or a tab in place of the comma
// when told (spreadsheets set to a decimal comma write those), and can
// find which one a file uses from its first line.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/text.h"  // trim, for the fields read

namespace wq::interchange {

// The separator a file's first line uses: a tab or a semicolon when the
// line holds one outside quotes and it is at least as frequent as the
// commas that separate (a comma between two digits is a decimal comma of
// such a file, and is not counted); a comma otherwise.
char separator_of_line(std::string_view line);
// The same for a whole text: its first line that is not blank, after a
// byte-order mark.
char separator_of_text(std::string_view text);

// A number or position field of a file separated by semicolons or tabs may
// write its decimal point as a comma ("29,5", "29 30,000N"): with
// `decimal_comma` set and a field holding one comma and no point, the
// field with that comma made a point, kept in `scratch`; the field as it
// is otherwise. A comma-separated file has no decimal comma.
std::string_view decimal_point_field(std::string_view field, bool decimal_comma,
                                     std::string& scratch);

class CsvReader {
  public:
    explicit CsvReader(std::string_view text);
    // Starts again on another text (the buffers and the separator are kept).
    void reset(std::string_view text);
    // The same for one record of a longer text: a byte-order mark at its
    // start is a character of its first field, not the mark of a file.
    void reset_to_record(std::string_view record);
    // Fields separated by `separator` (',', ';' or '\t') from now on.
    void set_separator(char separator) { separator_ = separator; }
    char separator() const { return separator_; }
    // The next record's fields; false at the end of the text. The views stay
    // valid until the next call.
    bool next(std::vector<std::string_view>& fields);
    // The line (from 1) on which the latest record began.
    int line() const { return line_; }
    // True when the latest record ended inside an open quote (the text ran
    // out first): the record is damaged.
    bool unterminated() const { return unterminated_; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 0;
    int next_line_ = 1;
    bool unterminated_ = false;
    char separator_ = ',';
    std::vector<std::string> unquoted_;  // the texts of quoted fields, one per column
    // Where each field of the record being read lies: a piece of the text,
    // or (quoted >= 0) an entry of unquoted_. Kept between records so that
    // reading a row allocates nothing.
    struct Piece {
        std::size_t start = 0, length = 0;
        int quoted = -1;
    };
    std::vector<Piece> pieces_;
};

// The next bytes of a streamed text into buf (at most cap), got 0 at the
// end; false with `error` when the bytes cannot be read.
using ReadBytes =
    std::function<bool(char* buf, std::size_t cap, std::size_t& got, std::string& error)>;

// The records of a CSV read as they come, in bounded memory: one record at
// a time (a quoted field may span lines) is held. Refused, with error()
// saying why in a user's words and next() false from then on:
// * a line longer than kMaxLineBytes, or a record longer than that;
// * a zero byte (the input is not text);
// * a quoted field never closed: the error names the line where its quote
//   opened (the rest of the input would otherwise be swallowed by it).
class CsvStream {
  public:
    static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

    explicit CsvStream(ReadBytes read);
    // Fields separated by `separator` (',', ';' or '\t'); a comma unless set.
    void set_separator(char separator);
    // The separator found from the first line (separator_of_line) when
    // the first record is read, and kept through restart().
    void detect_separator() { detect_ = true; }
    char separator() const { return separator_; }
    // The next record's fields; false at the end or on a refusal. The views
    // stay valid until the next call.
    bool next(std::vector<std::string_view>& fields);
    // The line (from 1) on which the latest record began.
    int line() const { return record_line_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // True while every byte read so far forms valid UTF-8.
    bool utf8() const { return utf8_; }
    // Whether the latest record is plain text: no quote, no CR, only ASCII.
    // Its fields are then its text split at the separators, and
    // plain_record() is that text without its line end (valid as the
    // fields are).
    bool plain() const { return plain_; }
    std::string_view plain_record() const { return plain_ ? plain_record_ : std::string_view(); }
    // Reads every record left, for the refusals alone; false on one.
    bool check_rest();
    // Starts again from the first byte, reading `read` (the same bytes
    // again, as a file rewound); what utf8() found is kept.
    void restart(ReadBytes read);

  private:
    bool fill();  // reads more bytes after the buffered ones; false at the end
    bool next_plain(std::vector<std::string_view>& fields);
    // What each byte is to next_plain: part of a field, the separator, the
    // line end, or anything the full reading must take.
    void set_kinds();
    static constexpr unsigned char kPlain = 0, kSeparator = 1, kLineEnd = 2, kOther = 3;
    std::array<unsigned char, 256> kinds_{};
    bool plain_ = false;
    std::string_view plain_record_;
    bool refuse(std::string why);
    void check_utf8(const char* p, std::size_t n);
    // Past a byte-order mark at the very start and the blank lines before
    // a record; false at the end of the text or on a failure.
    bool reach_record();
    // The separator of the first line, once it is buffered.
    void find_separator();
    // Where the record that starts at begin_ ends (one past its line end)
    // and the line ends inside its quoted fields; `more` when the bytes
    // read so far do not tell.
    enum class Scan { found, more, refused };
    Scan find_record_end(std::size_t& end, int& lines);

    ReadBytes read_;
    std::string buf_;
    std::size_t begin_ = 0;  // the first byte not yet handed out as a record
    bool at_end_ = false;
    bool started_ = false;  // past a byte-order mark at the very start
    int next_line_ = 1;     // the line of buf_[begin_]
    int record_line_ = 0;
    std::string error_;
    bool utf8_ = true;
    char separator_ = ',';
    bool detect_ = false;  // the separator is still to be found from the first line
    int utf8_need_ = 0;    // continuation bytes still due
    char32_t utf8_cp_ = 0, utf8_least_ = 0;
    CsvReader parser_{std::string_view()};
};

// Appends `field` to `out`, enclosed in quotes when it needs them.
void append_csv_field(std::string& out, std::string_view field);
// Appends a whole record with its line end.
void append_csv_record(std::string& out, const std::vector<std::string_view>& fields);

// A text cell as a spreadsheet must take it: a text beginning with = + -
// or @ would be run as a formula, so it gets a leading apostrophe (the
// spreadsheets' own mark of a text), and so does a text that already
// begins with apostrophes before one of them, so that unguarded_text()
// gives back exactly what was guarded.
std::string guarded_text(std::string_view text);
// The text of a cell guarded_text() wrote: that one apostrophe removed.
std::string_view unguarded_text(std::string_view cell);

// The position of the column named `name` in a header, compared without
// regard to case and to surrounding blanks; -1 when there is none.
int find_column(const std::vector<std::string>& header, std::string_view name);

// A number as a field holds it: the program's one form (util/number.h:
// optional sign, digits with at most one point, no exponent) with blanks
// around it allowed. False for an empty field and for anything else.
bool parse_decimal(std::string_view field, double& value);
// A whole number within [low, high] (a decimal field that rounds to no
// fraction: "7" and "7.0" both give 7).
bool parse_whole(std::string_view field, int low, int high, int& value);

// The shortest text without an exponent that reads back as exactly `value`.
std::string exact_number_text(double value);

}  // namespace wq::interchange
