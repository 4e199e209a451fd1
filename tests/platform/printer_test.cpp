// The printer ports: where each port's bytes go, the raw device with its
// failures in plain words, and the time limit on a command that never reads
// or never ends.
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "tests/support/temp_dir.h"
#include "tests/support/test_clock.h"

namespace wq {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::TempDirTest;

// ------------------------------------------------------------------ printers

class Printers : public TempDirTest {};

TEST_F(Printers, DefaultDestinationIsLptNPrnAppendedInTheCurrentDirectory) {
    for (const char* text : {"first\r\n", "second\r\n"}) {
        PrinterDevice p;
        std::string error;
        ASSERT_TRUE(p.open("LPT2:", error)) << error;
        EXPECT_TRUE(p.write(text, error)) << error;
        EXPECT_TRUE(p.close(error)) << error;
    }
    EXPECT_EQ(text_of_file(dir() / "LPT2.PRN"), "first\r\nsecond\r\n");
    EXPECT_FALSE(fs::exists(dir() / "LPT1.PRN"));
}

TEST_F(Printers, TheDefaultPrinterFileIsNeverWrittenThroughALinkOrIntoAFifo) {
    // In a directory others can write, what lies under LPT1.PRN decides
    // nothing: only a plain file of that name is appended to, or a new one
    // made. A file named in the environment is the user's own choice and is
    // followed.
    fs::create_directory(dir() / "elsewhere");
    std::ofstream(dir() / "elsewhere" / "precious") << "keep";
    struct Case {
        const char* what;
        std::function<void()> plant;
        bool prints;
    };
    const Case cases[] = {
        {"nothing yet", [] {}, true},
        {"a plain file", [&] { std::ofstream(dir() / "LPT1.PRN") << "old\r\n"; }, true},
        {"a link to a file",
         [&] { fs::create_symlink(dir() / "elsewhere" / "precious", dir() / "LPT1.PRN"); }, false},
        {"a link to no file yet",
         [&] { fs::create_symlink(dir() / "elsewhere" / "made", dir() / "LPT1.PRN"); }, false},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo((dir() / "LPT1.PRN").c_str(), 0600), 0); }, false},
    };
    for (const Case& c : cases) {
        fs::remove(dir() / "LPT1.PRN");
        c.plant();
        PrinterDevice p;
        std::string error;
        const bool opened = p.open("LPT1:", error);
        EXPECT_EQ(opened, c.prints) << c.what << ": " << error;
        if (opened) {
            EXPECT_TRUE(p.write("report\r\n", error)) << c.what << ": " << error;
            EXPECT_TRUE(p.close(error)) << c.what << ": " << error;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir() / "LPT1.PRN"))) << c.what;
        } else {
            EXPECT_NE(error.find("LPT1.PRN"), std::string::npos) << c.what << ": " << error;
        }
        EXPECT_EQ(text_of_file(dir() / "elsewhere" / "precious"), "keep") << c.what;
        EXPECT_FALSE(fs::exists(dir() / "elsewhere" / "made")) << c.what;
    }

    // Named in the environment, a link is followed.
    fs::remove(dir() / "LPT1.PRN");
    fs::create_symlink(dir() / "elsewhere" / "precious", dir() / "chosen.prn");
    ::setenv("WAVEQUILLBOOK_LPT1", (dir() / "chosen.prn").c_str(), 1);
    PrinterDevice p;
    std::string error;
    ASSERT_TRUE(p.open("LPT1:", error)) << error;
    EXPECT_TRUE(p.write("+more", error)) << error;
    EXPECT_TRUE(p.close(error)) << error;
    EXPECT_EQ(text_of_file(dir() / "elsewhere" / "precious"), "keep+more");
    ::unsetenv("WAVEQUILLBOOK_LPT1");
}

TEST_F(Printers, TheEnvironmentNamesAFileOrACommand) {
    ::setenv("WAVEQUILLBOOK_LPT1", (dir() / "printer.out").c_str(), 1);
    ::setenv("WAVEQUILLBOOK_LPT3", ("|cat > " + (dir() / "piped.out").string()).c_str(), 1);
    // A zero byte too goes through as it is.
    const std::string bytes = std::string("\x1b@report\r\n\x8c") + '\0';
    for (const char* port : {"LPT1:", "LPT3:"}) {
        PrinterDevice p;
        std::string error;
        ASSERT_TRUE(p.open(port, error)) << port << ": " << error;
        EXPECT_TRUE(p.write(bytes, error)) << port << ": " << error;
        EXPECT_TRUE(p.close(error)) << port << ": " << error;
    }
    EXPECT_EQ(text_of_file(dir() / "printer.out"), bytes);
    EXPECT_EQ(text_of_file(dir() / "piped.out"), bytes);
}

TEST_F(Printers, FailuresComeBackAsErrorsToShow) {
    struct Case {
        const char* setting;  // WAVEQUILLBOOK_LPT1
        bool opens;
        const char* error_part;
    };
    const Case cases[] = {
        {"/no/such/directory/out.prn", false, "cannot open"},
        {"|", false, "no command"},
        {"|   ", false, "no command"},
        {"|exit 3", true, "status 3"},
        {"|no-such-printer-command-here", true, "not found"},
    };
    for (const Case& c : cases) {
        ::setenv("WAVEQUILLBOOK_LPT1", c.setting, 1);
        PrinterDevice p;
        std::string error;
        bool opened = p.open("LPT1:", error);
        ASSERT_EQ(opened, c.opens) << c.setting << ": " << error;
        std::string why = error;
        if (opened) {
            p.write("page\r\n", why);
            why.clear();
            EXPECT_FALSE(p.close(why)) << c.setting;
        }
        EXPECT_NE(why.find(c.error_part), std::string::npos) << c.setting << ": " << why;
    }
    // A FIFO that nobody reads is refused at once, not waited on.
    ASSERT_EQ(::mkfifo((dir() / "fifo").c_str(), 0666), 0);
    ::setenv("WAVEQUILLBOOK_LPT1", (dir() / "fifo").c_str(), 1);
    {
        PrinterDevice fifo;
        std::string why;
        EXPECT_FALSE(fifo.open("LPT1:", why));
        EXPECT_NE(why.find("cannot open"), std::string::npos) << why;
    }
    PrinterDevice p;
    std::string error;
    EXPECT_FALSE(p.open("LPT4:", error));
    EXPECT_FALSE(p.open("COM1:", error));
    EXPECT_FALSE(error.empty());
}

TEST_F(Printers, ACommandThatStopsReadingEndsTheOutputWithoutKillingTheProgram) {
    ::setenv("WAVEQUILLBOOK_LPT1", "|exec true", 1);
    PrinterDevice p;
    std::string error;
    ASSERT_TRUE(p.open("LPT1", error)) << error;
    const std::string line(4096, 'x');
    bool ok = true;
    for (int i = 0; i < 1000 && ok; ++i) ok = p.write(line, error);
    EXPECT_FALSE(ok) << "a closed pipe is a failed write";
    error.clear();
    EXPECT_FALSE(p.write("more", error));
    EXPECT_FALSE(error.empty()) << "a write after a failed one says why";
    error.clear();
    EXPECT_FALSE(p.close(error));
    EXPECT_FALSE(error.empty());
}

TEST_F(Printers, AFullDiskIsAFailedWrite) {
    ::setenv("WAVEQUILLBOOK_LPT1", "/dev/full", 1);
    PrinterDevice p;
    std::string error;
    ASSERT_TRUE(p.open("LPT1:", error)) << error;
    EXPECT_FALSE(p.write("page\r\n", error));
    EXPECT_NE(error.find("space"), std::string::npos) << error;
    EXPECT_FALSE(p.close(error));
}

TEST_F(Printers, TargetsComeFromTheTrimmedSetting) {
    struct Case {
        const char* setting;  // WAVEQUILLBOOK_LPT2, nullptr for unset
        PrinterKind kind;
        const char* path;     // relative to the test directory, or ""
        const char* command;  // or ""
    };
    const Case cases[] = {
        {nullptr, PrinterKind::file, "LPT2.PRN", ""},
        {"   ", PrinterKind::file, "LPT2.PRN", ""},
        {"  out.prn \t", PrinterKind::file, "out.prn", ""},
        {" |  lp -d raw  ", PrinterKind::command, "", "lp -d raw"},
        {"report.pdf ", PrinterKind::pdf, "report.pdf", ""},
        {"REPORT.PDF", PrinterKind::pdf, "REPORT.PDF", ""},
        {"pdf", PrinterKind::file, "pdf", ""},
        {"|wqbook render - --pdf out.pdf", PrinterKind::command, "",
         "wqbook render - --pdf out.pdf"},
    };
    for (const Case& c : cases) {
        if (c.setting)
            ::setenv("WAVEQUILLBOOK_LPT2", c.setting, 1);
        else
            ::unsetenv("WAVEQUILLBOOK_LPT2");
        PrinterTarget t;
        std::string error;
        ASSERT_TRUE(printer_target("lpt2:", t, error))
            << (c.setting ? c.setting : "unset") << error;
        EXPECT_EQ(t.kind, c.kind) << (c.setting ? c.setting : "unset");
        EXPECT_EQ(t.port, "LPT2");
        EXPECT_EQ(t.command, c.command);
        // An unset or blank setting is LPTn.PRN in the current directory;
        // a named file is taken as written.
        bool default_file = c.setting == nullptr ||
                            std::string(c.setting).find_first_not_of(' ') == std::string::npos;
        fs::path expected = *c.path == 0   ? fs::path()
                            : default_file ? dir() / c.path
                                           : fs::path(c.path);
        EXPECT_EQ(t.path, expected) << (c.setting ? c.setting : "unset");
    }
    // A setting with blanks around a file name writes to that file.
    ::setenv("WAVEQUILLBOOK_LPT1", ("  " + (dir() / "trim.out").string() + "  ").c_str(), 1);
    PrinterDevice p;
    std::string error;
    ASSERT_TRUE(p.open("LPT1:", error)) << error;
    EXPECT_TRUE(p.write("x\r\n", error)) << error;
    EXPECT_TRUE(p.close(error)) << error;
    EXPECT_EQ(text_of_file(dir() / "trim.out"), "x\r\n");
    // The raw device does not write bytes into a PDF destination.
    ::setenv("WAVEQUILLBOOK_LPT1", (dir() / "out.pdf").c_str(), 1);
    EXPECT_FALSE(p.open("LPT1:", error));
    EXPECT_NE(error.find("PDF"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir() / "out.pdf"));
}

// A command that never reads or never ends is stopped after the time limit
// and the printing is a failure; the program goes on. The limit is waited
// out on a test clock, exactly: a stall, not the whole printing, counts.
TEST_F(Printers, ACommandThatHangsIsStoppedAfterTheTimeLimit) {
    struct Case {
        const char* setting;
        std::size_t bytes;  // how much is written
        bool reads;         // the command takes its input (the clock waits for it)
        bool write_fails;   // the write itself runs into the limit
        const char* error_part;
    };
    const Case cases[] = {
        // Never reads: a small report fits the pipe, the wait times out.
        {"|sleep 100", 100, false, false, "did not finish within 1.5 seconds"},
        // Never reads a report larger than the pipe holds.
        {"|sleep 100", 1 << 20, false, true, "took no output for 1.5 seconds"},
        // Reads everything, then never ends; its child is stopped too.
        {"|cat > /dev/null; sleep 100", 1 << 20, true, false, "did not finish"},
    };
    for (const Case& c : cases) {
        ::setenv("WAVEQUILLBOOK_LPT3", c.setting, 1);
        test::TestClock clock(c.reads ? 60s : 0s);
        PrinterDevice p;
        p.set_clock(clock);
        p.set_time_limit(1500ms);
        std::string error;
        ASSERT_TRUE(p.open("LPT3:", error)) << error;
        EXPECT_EQ(p.write(std::string(c.bytes, 'x'), error), !c.write_fails) << c.setting;
        error.clear();
        EXPECT_FALSE(p.close(error)) << c.setting;
        EXPECT_EQ(clock.passed(), 1500ms) << c.setting << ": the limit ends the wait";
        EXPECT_NE(error.find(c.error_part), std::string::npos) << c.setting << ": " << error;
        EXPECT_FALSE(p.is_open());
    }
    EXPECT_EQ(PrinterDevice().time_limit(), 30s);
}

// A file that fills up in the middle of a report is cut back to what it held
// before: no half report is left to be printed later.
TEST_F(Printers, AFileThatFillsUpKeepsNoPartOfTheReport) {
    const std::string before(100, 'a');
    write_bytes(dir() / "LPT1.PRN", std::vector<uint8_t>(before.begin(), before.end()));
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    PrinterDevice p;
    std::string error;
    bool opened = p.open("LPT1:", error);
    std::string why;
    bool wrote = opened && p.write(std::string(10000, 'r'), why);
    std::string closing;
    bool closed = p.close(closing);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &old, nullptr);
    ASSERT_TRUE(opened) << error;
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(closed);
    EXPECT_NE(why.find("cannot write to"), std::string::npos) << why;
    EXPECT_EQ(text_of_file(dir() / "LPT1.PRN"), before);
}

}  // namespace
}  // namespace wq
