#pragma once
// Comma-separated values as RFC 4180 has them: fields separated by commas,
// records by line ends (CR LF or LF), a field holding a comma, a double
// quote or a line end enclosed in double quotes with each double quote
// doubled. A byte-order mark at the start is skipped; blank lines are not
// records.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wq::interchange {

class CsvReader {
  public:
    explicit CsvReader(std::string_view text);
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

// Appends `field` to `out`, enclosed in quotes when it needs them.
void append_csv_field(std::string& out, std::string_view field);
// Appends a whole record with its line end.
void append_csv_record(std::string& out, const std::vector<std::string_view>& fields);

// The position of the column named `name` in a header, compared without
// regard to case and to surrounding blanks; -1 when there is none.
int find_column(const std::vector<std::string>& header, std::string_view name);

// A decimal number as a field holds it: blanks around it allowed, optional
// sign, digits with an optional point, an optional exponent. False for an
// empty field, for text after the number, and for infinities and NaN.
bool parse_decimal(std::string_view field, double& value);
// A whole number within [low, high] (a decimal field that rounds to no
// fraction: "7" and "7.0" both give 7).
bool parse_whole(std::string_view field, int low, int high, int& value);

// The field with blanks (spaces and tabs) removed at both ends.
std::string_view trim_blanks(std::string_view s);

// The shortest text that reads back as exactly `value`.
std::string exact_number_text(double value);

}  // namespace wq::interchange
