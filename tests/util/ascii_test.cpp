// Letter case and character classes of the program's bytes, whatever the
// locale says.
#include "util/ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/turkish_locale.h"

namespace wq {
namespace {

// A byte as the number it is (0..255), whatever type holds it: a failure
// then prints the two values compared, never a char that looks the same as
// a different number.
int code(char c) {
    return static_cast<unsigned char>(c);
}
int code(uint8_t c) {
    return c;
}

// Every byte is checked against the ASCII rule: a to z change, nothing else;
// only 0 to 9 are digits and only a to z and A to Z letters.
void expect_ascii_rule_for_every_byte() {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string upper = upper_ascii(all);
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool lower = b >= 'a' && b <= 'z';
        const int expected = lower ? b - 32 : b;
        EXPECT_EQ(code(upper_ascii(c)), expected) << "byte " << b;
        EXPECT_EQ(code(upper_ascii(static_cast<uint8_t>(b))), expected) << "byte " << b;
        EXPECT_EQ(code(upper[static_cast<std::size_t>(b)]), expected) << "byte " << b;
        EXPECT_EQ(is_ascii_digit(c), b >= '0' && b <= '9') << "byte " << b;
        EXPECT_EQ(is_ascii_letter(c), lower || (b >= 'A' && b <= 'Z')) << "byte " << b;
    }
}

TEST(Ascii, OnlyTheLettersAToZChangeCase) {
    expect_ascii_rule_for_every_byte();
}

// Names compared whatever the case of their ASCII letters, and only of
// those: a PC accented letter and its neighbour in the table stay different,
// as do the letters' neighbours @ [ ` {.
TEST(Ascii, NamesEqualOrBeginAlikeButForTheCaseOfTheLetters) {
    struct Case {
        std::string_view a, b;
        bool equal, a_starts_with_b;
    } cases[] = {
        {"QZ50BOOK.DEM", "qz50book.dem", true, true},
        {"qz50Note.aBc", "QZ50NOTE.ABC", true, true},
        {"LPT1:", "lpt", false, true},
        {"lp", "LPT", false, false},
        {"Type", "type", true, true},
        {"types", "TYPE", false, true},
        {"\x82", "\x90", false, false},
        {"@[`{", "`{@[", false, false},
        {"@", "`", false, false},
        {"[", "{", false, false},
        {"", "", true, true},
        {"abc", "", false, true},
    };
    for (const Case& c : cases) {
        const std::string shown = std::string(c.a) + " / " + std::string(c.b);
        EXPECT_EQ(equal_ignoring_case(c.a, c.b), c.equal) << shown;
        EXPECT_EQ(equal_ignoring_case(c.b, c.a), c.equal) << shown;
        EXPECT_EQ(starts_with_ignoring_case(c.a, c.b), c.a_starts_with_b) << shown;
    }
}

using AsciiUnderTurkishLocale = test::TurkishLocaleTest;

// The bytes above 127 (accented letters and frame glyphs of the PC set) and
// the letter i keep the ASCII rule when the locale upper-cases them otherwise.
TEST_F(AsciiUnderTurkishLocale, OnlyTheLettersAToZChangeCase) {
    expect_ascii_rule_for_every_byte();
}

}  // namespace
}  // namespace wq
