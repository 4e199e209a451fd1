#include "util/fixed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace wq {
namespace {

struct UpperCase {
    std::string text;
    std::string expected;
};

// Only a to z change: the neighbours of the letters and the PC character set
// bytes above 127 (accented letters, frame glyphs) stay as they are.
TEST(UpperAscii, ChangesOnlyTheLettersAToZ) {
    const UpperCase cases[] = {
        {"qz50book.dem", "QZ50BOOK.DEM"}, {"`az{", "`AZ{"}, {"@AZ[", "@AZ["},
        {"\x82t\xe9", "\x82T\xe9"},       {"", ""},
    };
    for (const UpperCase& c : cases) {
        EXPECT_EQ(upper_ascii(c.text), c.expected) << "text: " << c.text;
        for (std::size_t i = 0; i < c.text.size(); ++i)
            EXPECT_EQ(upper_ascii(c.text[i]), c.expected[i]) << "text: " << c.text << " at " << i;
    }
}

}  // namespace
}  // namespace wq
