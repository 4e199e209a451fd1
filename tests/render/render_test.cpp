// Printer streams read back as pages, and the pages drawn as a PDF.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "render/pages.h"
#include "render/pdf.h"
#include "tests/render/fixture.h"
#include "tests/support/temp_dir.h"

namespace wq {
namespace {

namespace fs = std::filesystem;

// "columns:line/line|columns:line" for a list of pages.
std::string describe(const std::vector<PrintedPage>& pages) {
    std::string s;
    for (const PrintedPage& p : pages) {
        // The separator test relies on every page adding at least its column count and a colon, so
        // an empty page still shows as "80:" and the next one gets its bar. A blank first line
        // shows as a leading slash: "80:/B" is a blank line, then B.
        if (!s.empty()) s += "|";
        s += std::to_string(p.columns()) + ":";
        for (std::size_t i = 0; i < p.lines.size(); ++i) s += (i ? "/" : "") + p.lines[i];
    }
    return s;
}

TEST(PageSplitter, EjectsControlBytesCondensedPagesAndTheCharacterSet) {
    struct Case {
        const char* name;
        std::string stream;
        std::string pages;
    };
    // In these streams \x8c ejects while the print position is at the start of a line, which a
    // lone carriage return or control bytes leave it at. The eject then takes one column itself,
    // so the next \x8c is a letter, and the two blanks before X become three. In the overprint
    // case, "EF\r  X" gives EFX: blanks erase nothing and X lands in column 3. Some literals are
    // split because a hex escape would swallow a following B, C or E.
    const Case cases[] = {
        {"a final eject leaves no page", "AB\r\nCD\r\n\x8c", "80:AB/CD"},
        {"an eject with a line end starts the next page with a blank line",
         "A\r\n\x8c\r\nB\r\n\x8c\r\n", "80:A|80:/B"},
        {"the eject takes the first column of the next page's first line", "A\r\n\x8c  X\r\nY",
         "80:A|80:   X/Y"},
        {"140 inside a line is the letter, not an eject",
         "CR\x8c"
         "ME BR\x8c"
         "L\x8c\r\n",
         "80:CR\xc3\xae"
         "ME BR\xc3\xae"
         "L\xc3\xae"},
        {"after an eject the next 140 is the letter",
         "\x8c\x8c\x8c"
         "X",
         "80:|80: \xc3\xae\xc3\xae"
         "X"},
        {"an eject after a lone carriage return or control bytes still ejects",
         "A\r\x8c"
         "B\r\n\x0f\x8c"
         "C",
         "80:A|132: B|80: C"},
        {"a stream that starts with an eject starts with an empty page", "\x8cZ", "80:|80: Z"},
        {"reset and other control bytes are dropped",
         "\x1b@HI\x1b"
         "E\x07\tZ\r\n",
         "80:HIEZ"},
        {"a page holding 15 is condensed, the next one is not", "\x0fWIDE\x14\r\n\x8cNARROW\r\n",
         "132:WIDE|80: NARROW"},
        {"the PC character set becomes Unicode", "caf\x82 29\xf8 \xb3\xcd\r\n",
         "80:caf\xc3\xa9 29\xc2\xb0 \xe2\x94\x82\xe2\x95\x90"},
        {"trailing blanks and blank lines of a page are dropped", "trail   \r\n   \r\n\r\n",
         "80:trail"},
        {"a carriage return overprints", "AB\rCD\r\nEF\r  X\r\n", "80:CD/EFX"},
        {"a plain line wider than 80 columns widens its page", std::string(100, 'L') + "\r\n",
         "100:" + std::string(100, 'L')},
        {"nothing at all is no page", "", ""},
        {"a line without a line end at the end still prints", "END", "80:END"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(split_printer_stream(c.stream)), c.pages) << c.name;
        // The same pages when the bytes come one at a time (an ESC and the
        // byte after it, a line end and the eject after it, apart).
        std::vector<PrintedPage> pages;
        // The callback copies each page into the list, so the comparison below does not depend on
        // how long the splitter keeps its own page.
        PrinterStreamSplitter splitter([&pages](const PrintedPage& p, std::string&) {
            pages.push_back(p);
            return true;
        });
        std::string error;
        // Each view covers a loop variable that is gone after the call, so this also requires that
        // feed keeps no view of earlier input.
        for (char b : c.stream) ASSERT_TRUE(splitter.feed(std::string_view(&b, 1), error));
        // A stream such as "END" has no byte that closes its page, so its last page can be
        // complete only once the input is known to be over.
        ASSERT_TRUE(splitter.finish(error));
        EXPECT_EQ(describe(pages), c.pages) << c.name << ", a byte at a time";
    }
}

// A report the program composed says where its ejects are: every other
// 140, a line's first byte included, is the letter i with circumflex.
TEST(PageSplitter, AComposedReportTakesOnlyItsOwnEjects) {
    const std::string stream =
        "\x8cLE AUX PINS\r\n"  // a name starting with the letter
        "CAP \x8c\r\n"         // and one ending with it
        "\x8c"                 // the eject, at offset 21
        "NEXT\r\n"
        "\x8c";  // the final eject, at offset 28
    // These guard the hand-counted offsets if the text is edited: the first line is 14 bytes and
    // the second 7, which puts the eject at 21; one byte more and the 6 of NEXT give 28. The cast
    // is needed because a signed char would hold 140 as a negative number.
    ASSERT_EQ(static_cast<unsigned char>(stream[21]), 140u);
    ASSERT_EQ(static_cast<unsigned char>(stream[28]), 140u);
    const std::size_t ejects[] = {21, 28};
    const std::vector<PrintedPage> pages = split_composed_pages(stream, ejects);
    EXPECT_EQ(pages_as_text(pages), "\xc3\xaeLE AUX PINS\nCAP \xc3\xae\n\f NEXT\n");
    // The stream alone cannot tell the name's first byte from an eject.
    EXPECT_EQ(split_printer_stream(stream).size(), 3u);
}

TEST(PageSplitter, TwoReportsGiveFourPagesAndTextWithFormFeedsBetween) {
    const std::vector<PrintedPage> pages = split_printer_stream(test::two_reports());
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_FALSE(pages[0].condensed);
    EXPECT_FALSE(pages[1].condensed);
    // The header switches condensed print off again before the 132-column line, yet the whole page
    // counts as condensed because a 15 occurred on it.
    EXPECT_TRUE(pages[2].condensed);
    EXPECT_TRUE(pages[3].condensed);
    const std::string w(132, 'W'), v(132, 'V');
    // An eject followed by a line end reads "\f\n", a blank first line; one without it reads "\f
    // ", the blank being the column the eject took.
    EXPECT_EQ(pages_as_text(pages),
              // The reset's "@" took column 1 when TAB(10) was counted, and
              // the printer takes the pair as a command: the title prints
              // from column 9.
              "        WAYPOINT VICINITY INFO\n"
              "\n"
              "CENTRE 29\xc2\xb0 17' 30\" N\n"
              "\f\n"
              "SECOND SHEET PAGE\n"
              "\f WAYPOINT REGISTER                     BOOK ABC\n" +
                  w + "\n\f WAYPOINT REGISTER                     BOOK ABC\n" + v + "\n");
}

class Pdf : public test::TempDirTest {};

// The width of one character on a page, measured on a word.
double char_width(const test::PdfWord& w) {
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes: "29\xc2\xb0" is four
    // bytes but three characters. The word must not be empty, or the division is by zero.
    std::size_t chars = 0;
    for (char c : w.text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return (w.x_max - w.x_min) / static_cast<double>(chars);
}

// Gives the first word that matches exactly, or nullptr. The pointer leads into the page's own
// list, so the page must outlive it.
const test::PdfWord* find_word(const test::PdfPage& p, const std::string& text) {
    for (const test::PdfWord& w : p.words)
        if (w.text == text) return &w;
    return nullptr;
}

TEST_F(Pdf, PagesFillThePaperWidthAt80Or132Columns) {
    const std::vector<PrintedPage> pages = split_printer_stream(test::two_reports());
    struct Case {
        Paper paper;
        double width, height;
    };
    // Sizes are in points, 72 to the inch: letter is 8.5 by 11 inches, A4 is 210 by 297 mm.
    for (const Case& c : {Case{Paper::letter, 612, 792}, Case{Paper::a4, 595.276, 841.89}}) {
        const fs::path out = dir() / "out.pdf";
        std::string error;
        ASSERT_TRUE(write_pages_pdf_file(pages, c.paper, out, error)) << error;
        const std::vector<test::PdfPage> pdf = test::read_pdf(out.string());
        ASSERT_EQ(pdf.size(), 4u) << c.width;
        const std::string fonts = test::command_output("pdffonts '" + out.string() + "'");
        // A substring search, since an embedded font subset is listed with a prefix before its
        // name.
        EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
        // On letter paper this leaves 540 points, so a column is 6.75 points wide at 80 columns
        // and about 4.09 at 132. The title in column 9 then starts at 36 + 8 * 6.75 = 90.
        const double usable = c.width - 72;  // half an inch each side
        for (const test::PdfPage& p : pdf) {
            EXPECT_NEAR(p.width, c.width, 0.01);
            EXPECT_NEAR(p.height, c.height, 0.01);
        }
        EXPECT_NE(test::page_words(pdf[0]).find("WAYPOINT VICINITY INFO CENTRE 29\xc2\xb0"),
                  std::string::npos)
            << test::page_words(pdf[0]);
        EXPECT_EQ(test::page_words(pdf[1]), "SECOND SHEET PAGE");
        const test::PdfWord* title = find_word(pdf[0], "WAYPOINT");
        ASSERT_NE(title, nullptr);
        EXPECT_NEAR(char_width(*title), usable / 80, 0.05);
        EXPECT_NEAR(title->x_min, 36 + 8 * usable / 80, 0.5) << "TAB(10) after the reset: column 9";
        for (int i : {2, 3}) {
            // Finding all 132 letters as one word also shows that the line was neither wrapped nor
            // cut.
            const test::PdfWord* wide = find_word(pdf[i], std::string(132, i == 2 ? 'W' : 'V'));
            ASSERT_NE(wide, nullptr) << "page " << i + 1 << ": " << test::page_words(pdf[i]);
            EXPECT_NEAR(char_width(*wide), usable / 132, 0.02);
            EXPECT_LE(wide->x_max, c.width - 36 + 0.5) << "the line stays on the paper";
        }
    }
}

TEST_F(Pdf, AFileIsReplacedOnlyByAWholePdf) {
    const fs::path out = dir() / "report.pdf";
    write_bytes(out, {'o', 'l', 'd'});
    std::string error;
    ASSERT_TRUE(
        write_pages_pdf_file(split_printer_stream("NEW REPORT\r\n\x8c"), Paper::letter, out, error))
        << error;
    const std::vector<test::PdfPage> pdf = test::read_pdf(out.string());
    ASSERT_EQ(pdf.size(), 1u);
    EXPECT_EQ(test::page_words(pdf[0]), "NEW REPORT");
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "no scratch file is left beside it";

    // The directory "no" does not exist. The empty page list is not what fails here, as the same
    // list is written successfully below.
    EXPECT_FALSE(write_pages_pdf_file({}, Paper::letter, dir() / "no" / "such.pdf", error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

    // No pages still make a valid PDF: one blank sheet.
    ASSERT_TRUE(write_pages_pdf_file({}, Paper::letter, out, error)) << error;
    ASSERT_EQ(test::read_pdf(out.string()).size(), 1u);
}

}  // namespace
}  // namespace wq
