// The CSV read as it comes gives the records the whole-text reader gives,
// wherever the pieces it is handed break (inside a quote, between CR and
// LF, inside the byte-order mark or a UTF-8 character), and refuses what
// would swallow or flood the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/csv.h"

namespace wq::interchange {
namespace {

// The records and their lines, "line:field|field" each.
std::vector<std::string> whole_text_records(const std::string& text) {
    std::vector<std::string> out;
    CsvReader reader(text);
    std::vector<std::string_view> f;
    while (reader.next(f)) {
        std::string r = std::to_string(reader.line()) + ":";
        for (std::size_t i = 0; i < f.size(); ++i) r += (i ? "|" : "") + std::string(f[i]);
        out.push_back(r);
    }
    return out;
}

// A source handing out at most `piece` bytes a call.
ReadBytes pieces_of(const std::string& text, std::size_t piece, std::size_t& at) {
    return [&text, piece, &at](char* buf, std::size_t cap, std::size_t& got, std::string&) {
        got = std::min({cap, piece, text.size() - at});
        std::copy_n(text.data() + at, got, buf);
        at += got;
        return true;
    };
}

std::vector<std::string> streamed_records(const std::string& text, std::size_t piece,
                                          std::string& error, bool& utf8) {
    std::size_t at = 0;
    CsvStream stream(pieces_of(text, piece, at));
    std::vector<std::string> out;
    std::vector<std::string_view> f;
    while (stream.next(f)) {
        std::string r = std::to_string(stream.line()) + ":";
        for (std::size_t i = 0; i < f.size(); ++i) r += (i ? "|" : "") + std::string(f[i]);
        out.push_back(r);
    }
    error = stream.error();
    utf8 = stream.utf8();
    return out;
}

TEST(CsvStream, GivesTheWholeTextReadersRecordsWhereverThePiecesBreak) {
    const std::string cases[] = {
        "a,b\n1,2\n",
        "\xEF\xBB\xBFname,td1\nX,1\n",
        // A mark past the start is a character of its field.
        "\xEF\xBB\xBF\xEF\xBB\xBFname\n\xEF\xBB\xBFX,1\n",
        "a,b\r\n1,2\r\n\r\n\r\n3,4",
        "a\r1\r2\r",
        "\"q,1\",\"say \"\"hi\"\"\"\n\"two\nlines\r\nhere\",x\n",
        "\"closed\"tail,5\" pipe,\"\"\n",
        "\n\n\nlate,start\n,\n,,\n",
        "caf\xc3\xa9,\xe2\x82\xac\n",
        "",
        "\n\r\n",
        // Plain records between ones with quotes, CR, non-ASCII bytes.
        "p,1\n\"q\",2\nr,,3\n\xc3\xa9,4\ns\nt\r\nu,\n,v\n",
    };
    for (const std::string& text : cases) {
        const std::vector<std::string> want = whole_text_records(text);
        for (std::size_t piece : {1u, 2u, 3u, 7u, 65536u}) {
            std::string error;
            bool utf8 = false;
            EXPECT_EQ(streamed_records(text, piece, error, utf8), want)
                << "input \"" << text << "\" in pieces of " << piece;
            EXPECT_EQ(error, "") << text;
            EXPECT_TRUE(utf8) << text;
        }
    }
}

// A plain record (no quote, no CR, ASCII alone) is told as one, with its
// text; any other is not, and its fields come from the full reading.
TEST(CsvStream, TellsAPlainRecordAndGivesItsText) {
    const std::string text = "a,b;c\n\"q\",1\nx;y,\nw\r\n\xc3\xa9;1\n;;\n";
    struct Want {
        std::size_t fields;
        bool plain;
        std::string record;
    };
    for (const char separator : {',', ';'}) {
        std::size_t at = 0;
        CsvStream stream(pieces_of(text, 65536, at));
        stream.set_separator(separator);
        const std::vector<Want> want =
            separator == ','
                ? std::vector<Want>{{2, true, "a,b;c"}, {2, false, ""}, {2, true, "x;y,"},
                                    {1, false, ""},     {1, false, ""}, {1, true, ";;"}}
                : std::vector<Want>{{2, true, "a,b;c"}, {1, false, ""}, {2, true, "x;y,"},
                                    {1, false, ""},     {2, false, ""}, {3, true, ";;"}};
        std::vector<std::string_view> f;
        for (const Want& w : want) {
            ASSERT_TRUE(stream.next(f)) << separator;
            EXPECT_EQ(f.size(), w.fields) << w.record << " " << separator;
            EXPECT_EQ(stream.plain(), w.plain) << w.record << " " << separator;
            EXPECT_EQ(stream.plain_record(), w.record) << separator;
        }
        EXPECT_FALSE(stream.next(f));
        EXPECT_FALSE(stream.plain());
    }
}

TEST(CsvStream, RefusesWhatWouldSwallowOrFloodTheInput) {
    const std::string long_line(CsvStream::kMaxLineBytes + 1, 'x');
    const struct {
        std::string text;
        const char* error;
        std::size_t records;  // handed out before the refusal
    } cases[] = {
        {"a\n1\n\"open\n2\n3\n", "the quoted field opened on line 3 is not closed", 2},
        {"a,\"b\n\nc\"\nd,\"e", "the quoted field opened on line 4 is not closed", 1},
        {"a\n" + long_line + "\n", "line 2 is longer than 1 MB", 1},
        {"a\n\"" + long_line + "\"\n",
         "the quoted field opened on line 2 is not closed within 1 MB", 1},
        {std::string("a\nb\0c\n", 6), "line 2 holds a zero byte", 1},
    };
    for (const auto& c : cases) {
        for (std::size_t piece : {1u, 4096u, 65536u}) {
            if (piece == 1 && c.text.size() > 100000) continue;
            std::string error;
            bool utf8 = false;
            EXPECT_EQ(streamed_records(c.text, piece, error, utf8).size(), c.records) << c.error;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(CsvStream, TellsWhetherTheTextIsUtf8) {
    const struct {
        std::string text;
        bool utf8;
    } cases[] = {
        {"CAF\xc3\x89\n", true},   {"CAF\xc9\n", false},         {"\xc0\xaf\n", false},  // overlong
        {"\xed\xa0\x80\n", false},  // surrogate
        {"\xe2\x82", false},       {"\xf0\x9f\x8c\x8a\n", true},
    };
    for (const auto& c : cases) {
        std::string error;
        bool utf8 = !c.utf8;
        streamed_records(c.text, 1, error, utf8);
        EXPECT_EQ(utf8, c.utf8) << c.text;
    }
}

// Files as spreadsheets and GPS programs write them: the separator found
// from the first line (outside quotes, decimal commas of a semicolon file
// not counted), the records then read by it wherever the pieces break.
TEST(CsvStream, FindsTheSeparatorFromTheFirstLine) {
    const struct {
        std::string text;
        std::vector<std::string> records;
    } cases[] = {
        {"name,lat,lon\nA;B,29.5,-85\n", {"1:name|lat|lon", "2:A;B|29.5|-85"}},
        {"\xEF\xBB\xBFName;Latitude;Longitude;Description\r\nLEDGE;29,5;-85,25;40 FT, EDGE\r\n",
         {"1:Name|Latitude|Longitude|Description", "2:LEDGE|29,5|-85,25|40 FT, EDGE"}},
        {"\n\nname\tlat\tlon\n\"A\tB\"\t29,5\t-85\n", {"3:name|lat|lon", "4:A\tB|29,5|-85"}},
        // Without a header: the decimal commas are no separators.
        {"WRECK, OLD;29,5;-85,25\n", {"1:WRECK, OLD|29,5|-85,25"}},
        {"A;B,29.5,-85.25\n", {"1:A;B|29.5|-85.25"}},
        {"\"a;b\",c\n", {"1:a;b|c"}},
        {"\"two\nlines\";lat;lon\nA;29,5;-85\n", {"1:two\nlines|lat|lon", "3:A|29,5|-85"}},
        {"td1;td2\n\"14183,1\";46488,3\n", {"1:td1|td2", "2:14183,1|46488,3"}},
    };
    for (const auto& c : cases) {
        for (std::size_t piece : {1u, 5u, 65536u}) {
            std::size_t at = 0;
            CsvStream stream(pieces_of(c.text, piece, at));
            stream.detect_separator();
            std::vector<std::string> got;
            std::vector<std::string_view> f;
            while (stream.next(f)) {
                std::string r = std::to_string(stream.line()) + ":";
                for (std::size_t i = 0; i < f.size(); ++i) r += (i ? "|" : "") + std::string(f[i]);
                got.push_back(r);
            }
            EXPECT_EQ(got, c.records) << c.text << " in pieces of " << piece;
            EXPECT_EQ(stream.error(), "");
            // The whole-text reader finds the same separator.
            CsvReader reader(c.text);
            reader.set_separator(separator_of_text(c.text));
            EXPECT_EQ(reader.separator(), stream.separator()) << c.text;
        }
    }
}

TEST(CsvStream, ADecimalCommaOnlyWhereTheSeparatorIsNoComma) {
    const struct {
        const char* field;
        bool decimal_comma;
        const char* read;
    } cases[] = {
        {"29,5", true, "29.5"},
        {"-85,25", true, "-85.25"},
        {"29 30,000N", true, "29 30.000N"},
        {"29,5", false, "29,5"},
        {"1,234.5", true, "1,234.5"},
        {"1,234,5", true, "1,234,5"},
        {"29.5", true, "29.5"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        std::string scratch;
        EXPECT_EQ(decimal_point_field(c.field, c.decimal_comma, scratch), c.read) << c.field;
    }
}

}  // namespace
}  // namespace wq::interchange
