#include "reports/printout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/golden.h"

namespace wq {
namespace {

TEST(Printout, TabCountsTextAndIgnoresControlBytes) {
    Printout p;
    print_control(p, "\x1b@");  // reset: 27 takes no column, but "@" does
    EXPECT_EQ(p.column, 1);
    print_line_end(p);
    print_control(p, std::string(1, kCondensedOn));
    print_text(p, "ABC");
    print_control(p, std::string(1, kCondensedOff));
    print_tab(p, 6);
    print_text(p, "X");
    EXPECT_EQ(escaped_bytes(p.bytes), "{27}@{13}{10}{15}ABC{20}  X");
    EXPECT_EQ(p.column, 6);
}

TEST(Printout, PageEjectWithoutLineEndTakesTheFirstColumn) {
    // The next page's header continues the line after the eject byte, so its
    // TABs land one blank earlier than on a fresh line.
    Printout p;
    print_page_eject(p, false);
    print_tab(p, 4);
    print_text(p, "T");
    print_line_end(p);
    print_tab(p, 4);
    print_text(p, "T");
    EXPECT_EQ(escaped_bytes(p.bytes), "{140}  T{13}{10}   T");

    Printout q;
    print_page_eject(q, true);
    EXPECT_EQ(escaped_bytes(q.bytes), "{140}{13}{10}");
    EXPECT_EQ(q.column, 0);
}

TEST(Printout, TabBehindTheColumnStartsANewLine) {
    Printout p;
    print_text(p, "ABCDEF");
    print_tab(p, 6);  // "F" already took column 6
    print_text(p, "G");
    EXPECT_EQ(escaped_bytes(p.bytes), "ABCDEF{13}{10}     G");
    Printout q;
    print_text(q, "ABCDE");
    print_tab(q, 6);  // lands exactly: no blank
    print_text(q, "F");
    EXPECT_EQ(q.bytes, "ABCDEF");
}

TEST(Printout, LineWiderThanTheDeviceIsBrokenAfter133Columns) {
    Printout p;
    print_text(p, std::string(132, 'a'));
    print_text(p, "b");  // column 133 still fits
    EXPECT_EQ(p.bytes.find('\r'), std::string::npos);
    print_text(p, "c");
    EXPECT_EQ(p.bytes.substr(132), "b\r\nc");
    EXPECT_EQ(p.column, 1);
}

TEST(Printout, EscapingIsUnambiguous) {
    EXPECT_EQ(escaped_bytes("a\\{b\xf8"), "a\\\\{123}b{248}");
}

// The golden files of the printed sheets hold the escaped form exactly: what
// they decode to escapes back to their text, line breaks after each {10}.
TEST(Printout, GoldenFilesHoldTheEscapedFormOfTheirBytes) {
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(WQ_SOURCE_DIR) /
                                                             "tests/golden")) {
        // The printed sheets; the exports' reference files are kept as
        // they are (tests/exchange).
        if (e.path().extension() != ".txt") continue;
        const std::string name = e.path().filename().string();
        EXPECT_EQ(test::readable(escaped_bytes(test::golden_bytes(name))), test::golden_text(name))
            << name;
        ++files;
    }
    EXPECT_GT(files, 0);
    EXPECT_EQ(test::golden_bytes("float_plan.txt").substr(0, 3), "THE");
    EXPECT_EQ(test::readable("A{13}{10}B{10}"), "A{13}{10}\nB{10}\n");
}

}  // namespace
}  // namespace wq
