// wqbook render run in-process: the usage rules, the text and PDF outputs,
// standard input and output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <sstream>

#include "platform/output_file.h"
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

// Text is replaced whole as a PDF is: a stream refused part-way leaves
// the earlier file as it was and no scratch file beside it.
TEST_F(RenderTool, TextIsReplacedWholeAndAFailureSaysWhy) {
    write_bytes(dir() / "a.txt", {'O', 'L', 'D'});
    std::string stream = "PAGE ONE\r\n\x8c";
    stream += std::string((1 << 20) + 1, 'x');
    for (const char* option : {"text", "pdf"}) {
        std::istringstream in(stream);
        RenderArgs args{"-", "", "", "letter", &in};
        (option == std::string("text") ? args.text : args.pdf) = "a.txt";
        EXPECT_EQ(run(args), 2) << option;
        EXPECT_NE(err.str().find("a printed line is longer than 1 MB"), std::string::npos)
            << err.str();
        EXPECT_EQ(text_of_file(dir() / "a.txt"), "OLD") << option;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1)
            << option;
    }
    std::istringstream in("PAGE\r\n");
    EXPECT_EQ(run({"-", "", "/dev/full", "letter", &in}), 2);
    EXPECT_NE(err.str().find("cannot write /dev/full: No space left on device"), std::string::npos)
        << err.str();
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A FIFO named as the output is written into, never replaced by a file.
TEST_F(RenderTool, AFifoOutputIsWrittenStraightThrough) {
    for (const char* option : {"text", "pdf"}) {
        const fs::path fifo = dir() / "pipe.out";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        auto reader = std::async(std::launch::async, [&] { return text_of_file(fifo); });
        std::istringstream in("PAGE\r\n");
        RenderArgs args{"-", "", "", "letter", &in};
        (option == std::string("text") ? args.text : args.pdf) = fifo.string();
        EXPECT_EQ(run(args), 0) << option << err.str();
        const std::string got = reader.get();
        EXPECT_EQ(got.substr(0, 4), option == std::string("text") ? "PAGE" : "%PDF") << option;
        struct stat st {};
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << option;
        fs::remove(fifo);
    }
}

// Endless or binary input ends with a clear refusal, at once.
TEST_F(RenderTool, InputThatIsNoPrinterStreamIsRefused) {
    EXPECT_EQ(run({"/dev/zero", "", "-", "letter", nullptr}), 2);
    EXPECT_NE(err.str().find("/dev/zero: a printed line is longer than 1 MB"), std::string::npos)
        << err.str();
}

// A render killed part-way through its output leaves the earlier file and
// nothing beside it; where scratch files have names, the next run removes
// the one the killed run left.
TEST_F(RenderTool, ARenderKilledPartWayLeavesNothingBehind) {
    for (bool named : {false, true}) {
        write_bytes(dir() / "out.pdf", {'O', 'L', 'D'});
        const fs::path fifo = dir() / "in.prn";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            use_named_scratch_files(named);
            std::ostringstream o, e;
            tool::run_render({fifo.string(), "out.pdf", "", "letter", nullptr}, o, e);
            ::_exit(0);
        }
        // Pages go in until the render has taken some; it then waits for
        // more in the middle of its output, and is killed there.
        const int in = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(in, 0);
        std::string pages;
        for (int i = 0; i < 2000; ++i) pages += "PAGE " + std::to_string(i) + "\r\n\x8c";
        ASSERT_EQ(::write(in, pages.data(), pages.size()), static_cast<ssize_t>(pages.size()));
        ::usleep(200 * 1000);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(in);
        fs::remove(fifo);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir())) left.push_back(e.path().filename());
        EXPECT_EQ(text_of_file(dir() / "out.pdf"), "OLD") << named;
        if (!named) {
            EXPECT_EQ(left, std::vector<std::string>{"out.pdf"});
            continue;
        }
        ASSERT_EQ(left.size(), 2u) << "the killed run's named scratch file";
        std::istringstream page("NEXT\r\n");
        ASSERT_EQ(run({"-", "out.pdf", "", "letter", &page}), 0) << err.str();
        left.clear();
        for (const auto& e : fs::directory_iterator(dir())) left.push_back(e.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{"out.pdf"});
    }
}

}  // namespace
}  // namespace wq
