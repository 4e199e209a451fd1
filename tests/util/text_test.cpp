#include "util/text.h"

#include <gtest/gtest.h>

#include <string>

namespace wq {
namespace {

using namespace std::string_literals;

struct TrimCase {
    std::string text;
    std::string_view blanks;
    std::string both;   // trim
    std::string right;  // trim_right
};

// Each set of blanks takes off its own bytes and no others: a tab stays in
// a record field, a zero stays in a CSV field, a line end is taken only from
// a line; blanks inside the text always stay.
TEST(Trim, TakesOffOnlyTheBlanksOfItsSetAtTheEnds) {
    const TrimCase cases[] = {
        {"  ABC  ", kSpaces, "ABC", "  ABC"},
        {" A B ", kSpaces, "A B", " A B"},
        {"\tABC\t", kSpaces, "\tABC\t", "\tABC\t"},
        {"    ", kSpaces, "", ""},
        {"", kSpaces, "", ""},
        {" \t7.5\t ", kBlanks, "7.5", " \t7.5"},
        {"7.5\r\n", kBlanks, "7.5\r\n", "7.5\r\n"},
        {" \0 A\0"s, kBlanks, "\0 A\0"s, " \0 A\0"s},
        {"\r\n lpr -P a \t\r\n", kWhiteSpace, "lpr -P a", "\r\n lpr -P a"},
        {"\r \n", kWhiteSpace, "", ""},
        {"\0\0 ship \0 "s, kPadding, "ship", "\0\0 ship"s},
        {"\0\0\0"s, kPadding, "", ""},
        {"\tship\0"s, kPadding, "\tship", "\tship"},
    };
    for (const TrimCase& c : cases) {
        const std::string shown = "text \"" + c.text + "\"";
        EXPECT_EQ(std::string(trim(c.text, c.blanks)), c.both) << shown;
        EXPECT_EQ(std::string(trim_right(c.text, c.blanks)), c.right) << shown;
    }
}

// The defaults: trim takes a field's spaces and tabs, trim_right and rtrim
// the spaces of a padded field.
TEST(Trim, DefaultsAreTheFieldBlanks) {
    EXPECT_EQ(trim(" \t12,5 \t"), "12,5");
    EXPECT_EQ(trim_right("NAME \t  "), "NAME \t");
    EXPECT_EQ(rtrim("  NAME  "), "  NAME");
}

}  // namespace
}  // namespace wq
