// Records written by the CSV writer read back as the same fields, as the
// first record of a file or after another, including the two a plain
// writing would lose: a record of one empty field (an empty line is no
// record) and a field beginning with the byte-order mark (taken for the
// mark of the file when it stands first).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/csv.h"

namespace wq::interchange {
namespace {

std::vector<std::vector<std::string>> read_all(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    CsvReader reader(text);
    std::vector<std::string_view> f;
    while (reader.next(f)) {
        EXPECT_FALSE(reader.unterminated()) << text;
        records.emplace_back(f.begin(), f.end());
    }
    return records;
}

TEST(CsvWrite, EveryRecordReadsBackAsItsFields) {
    struct Case {
        std::vector<std::string> fields;
        std::string written;  // the record's bytes
    };
    const Case cases[] = {
        {{"a", "b"}, "a,b\n"},
        {{""}, "\"\"\n"},
        {{"", ""}, ",\n"},
        {{"\xEF\xBB\xBFname", "x"}, "\"\xEF\xBB\xBFname\",x\n"},
        {{"a,b", "say \"hi\""}, "\"a,b\",\"say \"\"hi\"\"\"\n"},
        {{"two\nlines", "cr\r"}, "\"two\nlines\",\"cr\r\"\n"},
        {{" blanks ", "\xEF\xBB"}, " blanks ,\xEF\xBB\n"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string_view> views(c.fields.begin(), c.fields.end());
        std::string alone;
        append_csv_record(alone, views);
        EXPECT_EQ(alone, c.written);
        EXPECT_EQ(read_all(alone), (std::vector<std::vector<std::string>>{c.fields})) << alone;
        std::string after = "first\n";
        append_csv_record(after, views);
        EXPECT_EQ(read_all(after), (std::vector<std::vector<std::string>>{{"first"}, c.fields}))
            << after;
    }
}

// A number field takes the program's one form with blanks around it, so
// "1.4e4" is refused as "--near 2.9e1" is; and the exact texts export
// writes are in that form for every finite value (none with an exponent,
// the tiny and the huge included), each reading back as exactly its value.
TEST(CsvNumbers, FieldsTakeTheOneFormAndExactTextsReadBackWhole) {
    struct Field {
        std::string text;
        bool taken;
        double value;
    } fields[] = {
        {" 7.5\t", true, 7.5}, {"\t-0.25 ", true, -0.25}, {"14183.10", true, 14183.1},
        {"1.4e4", false, 0},   {" 1e5 ", false, 0},       {"", false, 0},
        {" \t ", false, 0},    {"7 5", false, 0},         {"nan", false, 0},
    };
    for (const Field& f : fields) {
        double v = 0;
        EXPECT_EQ(parse_decimal(f.text, v), f.taken) << "field \"" << f.text << "\"";
        if (f.taken) {
            EXPECT_EQ(v, f.value) << "field \"" << f.text << "\"";
        }
    }
    const double values[] = {0.0,  14183.1, -29.2959, 0.0001, 1e-5,    -1e-7,
                             1e22, 1e300,   5e-324,   0.1,    -85.003, 123456789.125};
    for (double value : values) {
        const std::string text = exact_number_text(value);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        double back = -1;
        ASSERT_TRUE(parse_decimal(text, back)) << text;
        EXPECT_EQ(back, value) << text;
    }
    EXPECT_EQ(exact_number_text(14183.1), "14183.1");
    EXPECT_EQ(exact_number_text(0.0001), "0.0001");
    EXPECT_EQ(exact_number_text(-29.2959), "-29.2959");
}

}  // namespace
}  // namespace wq::interchange
