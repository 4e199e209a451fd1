// wqbook render run in-process: the usage rules, the text and PDF outputs,
// standard input and output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <sstream>

#include "platform/output_file.h"
#include "platform/platform.h"
#include "tests/render/fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/wqbook/render.h"

namespace wq {
namespace {

namespace fs = std::filesystem;
using tool::RenderArgs;

// Exercises the render command by calling run_render in this process, then checking its exit
// status, the text on its two streams and the files it leaves behind. The temporary directory is
// also the working directory, so a bare name in the arguments and dir() / name reach the same
// file. run() empties out and err before every call, so a check has to read them before the next
// run. The crash test instead forks a child per file step, lets it be killed there and inspects
// the directory from the parent.
class RenderTool : public test::TempDirTest {
  protected:
    int run(const RenderArgs& a) {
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
    // Each row holds the input, the PDF output, the text output, the paper and the stream read for
    // "-". The first two rows get the same message because neither output and both outputs are
    // equally refused.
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
    // The rows that named these outputs failed on usage, paper or input, and none of them may have
    // created the file first.
    EXPECT_FALSE(fs::exists(dir() / "a.pdf"));
    EXPECT_FALSE(fs::exists(dir() / "a.txt"));
}

TEST_F(RenderTool, TextFromStandardInputToStandardOutput) {
    // ESC @ yields no text, and 0xf8 is the code page 437 degree sign, which becomes the UTF-8
    // pair c2 b0. The eject 0x8c becomes a form feed between the two pages, while the one ending
    // the stream adds nothing.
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
    // This has to be an assertion that stops the test, since pdf[2] is indexed below.
    ASSERT_EQ(pdf.size(), 4u);
    // PDF widths are in points, 72 to the inch: A4 is 210 mm, so 210 / 25.4 * 72 = 595.276. Letter
    // is 8.5 * 72 = 612.
    EXPECT_NEAR(pdf[0].width, 595.276, 0.01);
    EXPECT_NE(test::page_words(pdf[0]).find("WAYPOINT VICINITY INFO"), std::string::npos);
    EXPECT_NE(test::page_words(pdf[2]).find("WAYPOINT REGISTER BOOK ABC"), std::string::npos);

    std::istringstream in(stream);
    ASSERT_EQ(run({"-", "-", "", "letter", &in}), 0) << err.str();
    // Searching backwards from position 0 can match only at the very start, so the result is 0 or
    // npos.
    EXPECT_EQ(out.str().rfind("%PDF-", 0), 0u);
    // read_pdf takes a path, so the bytes caught from standard output go through a file.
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
    // A complete page comes first, so the refusal arrives after usable input has already been
    // read.
    std::string stream = "PAGE ONE\r\n\x8c";
    // That is 1,048,577 bytes with no line end, one more than 1 MB.
    stream += std::string((1 << 20) + 1, 'x');
    for (const char* option : {"text", "pdf"}) {
        std::istringstream in(stream);
        // Both outputs start empty and the next statement fills one, so text and PDF face the same
        // checks on the same file name.
        RenderArgs args{"-", "", "", "letter", &in};
        (option == std::string("text") ? args.text : args.pdf) = "a.txt";
        EXPECT_EQ(run(args), 2) << option;
        EXPECT_NE(err.str().find("a printed line is longer than 1 MB"), std::string::npos)
            << err.str();
        EXPECT_EQ(text_of_file(dir() / "a.txt"), "OLD") << option;
        // a.txt is the sole entry this test creates, so a count above one means a scratch file
        // stayed.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1)
            << option;
    }
    std::istringstream in("PAGE\r\n");
    EXPECT_EQ(run({"-", "", "/dev/full", "letter", &in}), 2);
    EXPECT_NE(err.str().find("cannot write /dev/full: No space left on device"), std::string::npos)
        << err.str();
    struct stat st {};
    // Had the output been renamed into place, /dev/full would now be a regular file instead of a
    // character device.
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A FIFO named as the output is written into, never replaced by a file.
TEST_F(RenderTool, AFifoOutputIsWrittenStraightThrough) {
    for (const char* option : {"text", "pdf"}) {
        const fs::path fifo = dir() / "pipe.out";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Opening a FIFO normally blocks until the other end is opened too, so the reader needs
        // its own thread before the render starts. A deferred task would not begin until get().
        auto reader = std::async(std::launch::async, [&] { return text_of_file(fifo); });
        std::istringstream in("PAGE\r\n");
        RenderArgs args{"-", "", "", "letter", &in};
        (option == std::string("text") ? args.text : args.pdf) = fifo.string();
        EXPECT_EQ(run(args), 0) << option << err.str();
        // The reader returns at end of file, once the writing end has been closed.
        const std::string got = reader.get();
        EXPECT_EQ(got.substr(0, 4), option == std::string("text") ? "PAGE" : "%PDF") << option;
        struct stat st {};
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << option;
        // mkfifo fails on an existing name, so the second pass needs this one gone.
        fs::remove(fifo);
    }
}

// Endless or binary input ends with a clear refusal, at once.
TEST_F(RenderTool, InputThatIsNoPrinterStreamIsRefused) {
    EXPECT_EQ(run({"/dev/zero", "", "-", "letter", nullptr}), 2);
    EXPECT_NE(err.str().find("/dev/zero: a printed line is longer than 1 MB"), std::string::npos)
        << err.str();
}

// A render killed right after each of its file steps in turn (the crash
// points of platform/: each write of the output and its rename into place)
// leaves the earlier file or the whole new one, and
// at most a hidden scratch name beside it, which the next run removes. Both
// forms of scratch file: unnamed, and the hidden name of a filesystem
// without unnamed files.
TEST_F(RenderTool, ARenderKilledPartWayLeavesNothingBehind) {
    std::string pages;
    for (int i = 0; i < 40; ++i) pages += "PAGE " + std::to_string(i) + "\r\n\x8c";
    // Hidden names are listed too, which is how scratch files are noticed. Sorting is needed
    // because directory order is unspecified.
    const auto names = [this] {
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir())) left.push_back(e.path().filename());
        std::sort(left.begin(), left.end());
        return left;
    };
    // The header alone would also pass for a truncated file; the %%EOF marker stands at the end of
    // a PDF.
    const auto whole_pdf = [](const std::string& t) {
        return t.rfind("%PDF", 0) == 0 && t.find("%%EOF") != std::string::npos;
    };
    for (bool named : {false, true}) {
        use_named_scratch_files(named);
        // The whole run once, to learn its steps.
        write_bytes(dir() / "out.pdf", {'O', 'L', 'D'});
        // Zero lets the run finish, and the steps it took then bound the loop below.
        set_crash_after_steps(0);
        std::istringstream all(pages);
        ASSERT_EQ(run({"-", "out.pdf", "", "letter", &all}), 0) << err.str();
        const long steps = file_steps_taken();
        ASSERT_TRUE(whole_pdf(text_of_file(dir() / "out.pdf"))) << named;
        ASSERT_GE(steps, 2) << named;  // written, then put in place
        bool old_seen = false, new_seen = false;
        for (long step = 1; step <= steps; ++step) {
            write_bytes(dir() / "out.pdf", {'O', 'L', 'D'});
            // Pending stdio output would otherwise be copied into the child and could be written
            // twice.
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            // The crash point is set in the child's memory alone, so the parent's runs still
            // finish. If the step is never reached, _exit(0) ends the child without running the
            // fixture's cleanup, and the signal check below fails.
            if (pid == 0) {
                set_crash_after_steps(step);
                std::istringstream in(pages);
                std::ostringstream o, e;
                tool::run_render({"-", "out.pdf", "", "letter", &in}, o, e);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            // SIGKILL cannot be caught, so no handler or destructor gets to tidy up in the child.
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "step " << step << " of " << steps << " was not reached";
            const std::string now = text_of_file(dir() / "out.pdf");
            EXPECT_TRUE(now == "OLD" || whole_pdf(now)) << "step " << step << " " << named;
            (now == "OLD" ? old_seen : new_seen) = true;
            // Steps run in order, so once a kill at one step leaves the new file, a kill at a
            // later step must as well.
            if (now == "OLD") {
                EXPECT_FALSE(new_seen) << "the old file back after the new one";
            }
            std::vector<std::string> left = names();
            ASSERT_GE(left.size(), 1u);
            EXPECT_LE(left.size(), 2u) << "step " << step << " " << named;
            for (const std::string& n : left)
                EXPECT_TRUE(n == "out.pdf" || n[0] == '.') << n << " step " << step;
            // Before the rename, a named scratch file must stand beside the old output, making
            // exactly two entries.
            if (named && now == "OLD") {
                EXPECT_EQ(left.size(), 2u) << "the killed run's named scratch file, step " << step;
            }
            // After the last step the rename is done. After step 1 an unnamed scratch file has no
            // directory entry yet, and the system frees it when the process dies.
            if (step == steps || (!named && step == 1)) {
                EXPECT_EQ(left, std::vector<std::string>{"out.pdf"}) << "step " << step;
            }
            // The next run removes what the killed one left.
            std::istringstream next("NEXT\r\n");
            ASSERT_EQ(run({"-", "out.pdf", "", "letter", &next}), 0) << err.str();
            EXPECT_EQ(names(), std::vector<std::string>{"out.pdf"}) << "step " << step;
        }
        // Seeing both outcomes proves that the kills fell on either side of the replacement.
        EXPECT_TRUE(old_seen && new_seen) << named;
    }
    // Both switches outlast this test, so they are put back for whatever runs next in the process.
    set_crash_after_steps(0);
    use_named_scratch_files(false);
}

}  // namespace
}  // namespace wq
