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

}  // namespace
}  // namespace wq::interchange
