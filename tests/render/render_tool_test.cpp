// wqbook render run in-process: the usage rules, the text and PDF outputs,
// standard input and output.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/platform/temp_dir.h"
#include "tests/render/fixture.h"
#include "tools/wqbook/render.h"

namespace wq {
namespace {

namespace fs = std::filesystem;
using tool::RenderArgs;

class RenderTool : public test::TempDirTest {
  protected:
    int run(RenderArgs a) {
        out.str("");
        err.str("");
        return tool::run_render(a, out, err);
    }
    std::ostringstream out, err;
};

TEST_F(RenderTool, BadUsageAndUnreadableInputEndWithStatusTwo) {
    write_bytes(dir() / "LPT1.PRN", {'A', '\r', '\n'});
    fs::create_directory(dir() / "adir");
    struct Case {
        RenderArgs args;
        const char* err_part;
    };
    const Case cases[] = {
        {{"LPT1.PRN", "", "", "letter", nullptr}, "one of --pdf"},
        {{"LPT1.PRN", "a.pdf", "a.txt", "letter", nullptr}, "one of --pdf"},
        {{"LPT1.PRN", "a.pdf", "", "legal", nullptr}, "unknown paper \"legal\""},
        {{"missing.prn", "", "a.txt", "letter", nullptr}, "cannot open missing.prn"},
        {{"adir", "", "a.txt", "letter", nullptr}, "cannot read adir"},
        {{"LPT1.PRN", "", "no/such/dir/a.txt", "letter", nullptr}, "cannot write no/such/dir"},
        {{"LPT1.PRN", "no/such/dir/a.pdf", "", "letter", nullptr}, "cannot write no/such/dir"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), 2) << c.err_part;
        EXPECT_NE(err.str().find(c.err_part), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "") << c.err_part;
    }
    EXPECT_FALSE(fs::exists(dir() / "a.pdf"));
    EXPECT_FALSE(fs::exists(dir() / "a.txt"));
}

TEST_F(RenderTool, TextFromStandardInputToStandardOutput) {
    std::istringstream in("\x1b@SHEET 29\xf8\r\n\x8c\x0fREG\x14\r\n\x8c");
    EXPECT_EQ(run({"-", "", "-", "letter", &in}), 0) << err.str();
    EXPECT_EQ(out.str(), "SHEET 29\xc2\xb0\n\f REG\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(RenderTool, AStreamOfTwoReportsBecomesAPdfFileOrAPdfOnStandardOutput) {
    const std::string stream = test::two_reports();
    write_bytes(dir() / "LPT1.PRN", std::vector<uint8_t>(stream.begin(), stream.end()));
    ASSERT_EQ(run({"LPT1.PRN", "pages.pdf", "", "A4", nullptr}), 0) << err.str();
    std::vector<test::PdfPage> pdf = test::read_pdf((dir() / "pages.pdf").string());
    ASSERT_EQ(pdf.size(), 4u);
    EXPECT_NEAR(pdf[0].width, 595.276, 0.01);
    EXPECT_NE(test::page_words(pdf[0]).find("WAYPOINT VICINITY INFO"), std::string::npos);
    EXPECT_NE(test::page_words(pdf[2]).find("WAYPOINT REGISTER BOOK ABC"), std::string::npos);

    std::istringstream in(stream);
    ASSERT_EQ(run({"-", "-", "", "letter", &in}), 0) << err.str();
    EXPECT_EQ(out.str().rfind("%PDF-", 0), 0u);
    const fs::path piped = dir() / "piped.pdf";
    const std::string bytes = out.str();
    write_bytes(piped, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    pdf = test::read_pdf(piped.string());
    ASSERT_EQ(pdf.size(), 4u);
    EXPECT_NEAR(pdf[0].width, 612, 0.01) << "Letter by default";

    // An empty stream is no error; it says there was nothing to print.
    std::istringstream empty("");
    EXPECT_EQ(run({"-", "", "-", "letter", &empty}), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("no printed page"), std::string::npos);
}

}  // namespace
}  // namespace wq
