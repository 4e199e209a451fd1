// Delivery of a composed report to the port named in the settings, and the
// text shown when it fails.
#include "reports/deliver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>

#include "reports/register.h"
#include "tests/render/fixture.h"
#include "tests/support/script_backend.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clock.h"
#include "ui/toolkit.h"
#include "util/fixed_text.h"

namespace wq {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::TempDirTest;

// Waits until the file at `path` holds `size` bytes, which another process
// is writing; gives up after ten thousand looks a millisecond apart.
void wait_for_bytes(const std::string& path, std::size_t size) {
    std::error_code ec;
    for (int look = 0; look < 10000; ++look) {
        const std::uintmax_t held = fs::file_size(path, ec);
        if (!ec && held >= size) return;
        std::this_thread::sleep_for(1ms);
    }
}

class Delivery : public TempDirTest {
  protected:
    static Printout report(std::string_view title) {
        Printout p;
        print_line(p, title);
        print_tab(p, 10);
        print_text(p, "29\xf8 17'");
        // The eject at the start of a line, where the reports put it.
        print_line_end(p);
        print_page_eject(p, false);
        return p;
    }
    void use_port(const char* port) { set_text(sh.settings.printer_port, port); }
    Shared sh;
};

TEST_F(Delivery, ReportsAreAppendedWholeToThePortOfTheSettings) {
    use_port("LPT2:");
    const Printout a = report("FIRST"), b = report("SECOND");
    std::string error;
    ASSERT_TRUE(deliver_printout(sh, a, error)) << error;
    ASSERT_TRUE(deliver_printout(sh, b, error)) << error;
    EXPECT_EQ(text_of_file(dir() / "LPT2.PRN"), a.bytes + b.bytes);
    EXPECT_FALSE(sh.printer.is_open()) << "the port is closed after each report";

    // The file or command of the environment, blanks around it ignored.
    ::setenv("WAVEQUILLBOOK_LPT1", ("  " + (dir() / "named.prn").string() + " ").c_str(), 1);
    ::setenv("WAVEQUILLBOOK_LPT3", (" |cat > " + (dir() / "piped.prn").string()).c_str(), 1);
    for (const char* port : {"LPT1:", "LPT3:"}) {
        use_port(port);
        ASSERT_TRUE(deliver_printout(sh, a, error)) << port << ": " << error;
    }
    EXPECT_EQ(text_of_file(dir() / "named.prn"), a.bytes);
    EXPECT_EQ(text_of_file(dir() / "piped.prn"), a.bytes);
}

TEST_F(Delivery, AFailedDestinationGivesTheReasonAndLeavesNothingHalfPrinted) {
    struct Case {
        const char* port;
        const char* setting;  // WAVEQUILLBOOK_LPT1
        const char* reason_part;
    };
    const std::string out = (dir() / "out.prn").string();
    const std::string never_ends = "|cat > " + out + "; sleep 100";
    const Case cases[] = {
        {"LPT1:", "/no/such/directory/out.prn", "No such file or directory"},
        {"LPT1:", "/dev/full", "No space left on device"},
        {"LPT1:", "|exit 3", "status 3"},
        {"LPT1:", "|echo out of paper >&2; exit 1", "out of paper"},
        {"LPT1:", "|no-such-printer-command-here", "not found"},
        {"LPT1:", "|sleep 100", "did not finish within 1 second"},
        {"LPT1:", never_ends.c_str(), "did not finish within 1 second"},
        {"LPT1:", "|  ", "no command"},
        {"COM1:", "", "not a printer port"},
        {"", "", "no printer port is chosen"},
    };
    const Printout p = report("VICINITY");
    test::TestClock clock;
    for (const Case& c : cases) {
        use_port(c.port);
        ::setenv("WAVEQUILLBOOK_LPT1", c.setting, 1);
        // Only the commands that never end wait out the short limit; the
        // others keep the usual one, so that a slow start on a busy machine
        // is not taken for a hang.
        // Those wait it out on a test clock; the command that takes the
        // report is given the time to write it out before the time passes.
        const bool hangs = std::string_view(c.reason_part).starts_with("did not finish");
        sh.printer.set_time_limit(hangs ? 1s : PrinterDevice().time_limit());
        clock.before_pause = [&] {
            if (c.setting == never_ends) wait_for_bytes(out, p.bytes.size());
        };
        sh.printer.set_clock(hangs ? static_cast<Clock&>(clock) : system_clock());
        std::string error;
        EXPECT_FALSE(deliver_printout(sh, p, error)) << c.setting;
        EXPECT_NE(error.find(c.reason_part), std::string::npos) << c.setting << ": " << error;
        EXPECT_FALSE(sh.printer.is_open()) << c.setting;
    }
    sh.printer.set_clock(system_clock());
    // The command that never ended did receive the whole report (nothing
    // is sent before the report is complete) and was stopped afterwards.
    EXPECT_EQ(text_of_file(out), p.bytes);
}

// The PDF destination draws the pages the report composed: a name or a
// comment holding the letter 140 keeps it, even where it is the first byte
// of a printed line, and splits no sheet.
TEST_F(Delivery, APdfDestinationKeepsTheLetterThatSharesTheEjectsByte) {
    use_port("LPT1:");
    const fs::path pdf = dir() / "register.pdf";
    ::setenv("WAVEQUILLBOOK_LPT1", pdf.c_str(), 1);
    WaypointRecord w = blank_waypoint();
    set_text(w.name, "\x8cLE AUX PINS");
    set_text(w.comments, "PR\x8cS DU CAP");
    const RegisterEntry entries[] = {{1, w}, {2, w}};
    Printout p;
    compose_register(p, sh.settings, entries);
    std::string error;
    ASSERT_TRUE(deliver_printout(sh, p, error)) << error;
    const std::vector<test::PdfPage> pages = test::read_pdf(pdf.string());
    ASSERT_EQ(pages.size(), 1u) << "one register page";
    const std::string words = test::page_words(pages[0]);
    EXPECT_NE(words.find("\xc3\xaeLE AUX PINS"), std::string::npos) << words;
    EXPECT_NE(words.find("PR\xc3\xaeS DU CAP"), std::string::npos) << words;
}

TEST_F(Delivery, APdfDestinationHoldsTheLatestReportAsPages) {
    use_port("LPT1:");
    const fs::path pdf = dir() / "Reports" / "latest.pdf";
    fs::create_directory(dir() / "Reports");
    ::setenv("WAVEQUILLBOOK_LPT1", (" " + pdf.string() + " ").c_str(), 1);
    std::string error;
    Printout two_pages = report("FIRST");
    print_line(two_pages, "MORE");
    print_page_eject(two_pages, false);
    ASSERT_TRUE(deliver_printout(sh, two_pages, error)) << error;
    std::vector<test::PdfPage> pages = test::read_pdf(pdf.string());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(test::page_words(pages[0]), "FIRST 29\xc2\xb0 17'");
    EXPECT_EQ(test::page_words(pages[1]), "MORE");

    ASSERT_TRUE(deliver_printout(sh, report("SECOND"), error)) << error;
    pages = test::read_pdf(pdf.string());
    ASSERT_EQ(pages.size(), 1u) << "the previous report is replaced";
    EXPECT_EQ(test::page_words(pages[0]), "SECOND 29\xc2\xb0 17'");
    EXPECT_FALSE(fs::exists(dir() / "LPT1.PRN"));

    // A PDF in a directory that does not exist is a failure with the reason.
    ::setenv("WAVEQUILLBOOK_LPT1", (dir() / "gone" / "x.pdf").c_str(), 1);
    EXPECT_FALSE(deliver_printout(sh, report("THIRD"), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(Delivery, CloseAllFilesClosesTheOpenPrinter) {
    std::string error;
    ASSERT_TRUE(sh.printer.open("LPT1:", error)) << error;
    ASSERT_TRUE(sh.printer.write("page\r\n", error)) << error;
    sh.close_all_files();
    EXPECT_FALSE(sh.printer.is_open());
    EXPECT_EQ(text_of_file(dir() / "LPT1.PRN"), "page\r\n");
}

TEST(PrintingFailedText, WrapsTheReasonAndKeepsCommandBarsOffTheLineBreaks) {
    struct Case {
        const char* reason;
        int width;
        const char* expected;
    };
    const Case cases[] = {
        {"cannot open /x/LPT1.PRN: No such file or directory", 20,
         "PRINTING FAILED||cannot open|/x/LPT1.PRN: No such|file or directory"},
        {"the command \"a | lp\" failed (status 1)", 40,
         "PRINTING FAILED||the command \"a \xb3 lp\" failed (status 1)"},
        {"abcdefghijklmnopqrstuvwxyz", 10, "PRINTING FAILED||abcdefghij|klmnopqrst|uvwxyz"},
        {"a\nb", 40, "PRINTING FAILED||a b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printing_failed_text(c.reason, c.width), c.expected) << c.reason;
    // A very long reason is cut to a box that fits the screen.
    std::string lines = printing_failed_text(std::string(2000, 'x'), 60);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '|'), 2 + 7);
    EXPECT_EQ(lines.substr(lines.size() - 3), "...");
}

TEST(PrintingFailedAlert, ShowsTheReasonOnScreenUntilItIsTakenNote) {
    ScriptBackend backend;
    Ui ui{backend};
    window_system_start(ui);
    Shared sh(ui);
    const std::string reason =
        "the command \"wqbook render - --pdf - | lp\" failed (status 1): lp: no such "
        "printer";
    // With no key to answer it, the box stays on the screen the script sees.
    EXPECT_THROW(alert_printing_failed(sh, reason), ScriptExhausted);
    const Screen& screen = backend.presented();
    EXPECT_EQ(rtrim(screen.text(8, 11, 60)), "PRINTING FAILED");
    EXPECT_EQ(rtrim(screen.text(9, 11, 60)), "");
    EXPECT_EQ(rtrim(screen.text(10, 11, 60)),
              "the command \"wqbook render - --pdf - \xb3 lp\" failed (status");
    EXPECT_EQ(rtrim(screen.text(11, 11, 60)), "1): lp: no such printer");
    EXPECT_NE(screen.text(13, 11, 60).find("< OK >"), std::string::npos) << screen.text(13, 11, 60);

    // Enter takes the box away and the screen under it is back.
    ScriptBackend answered("{Enter}");
    Ui ui2{answered};
    window_system_start(ui2);
    Shared sh2(ui2);
    alert_printing_failed(sh2, reason);
    EXPECT_EQ(answered.remaining(), 0u);
    EXPECT_EQ(rtrim(ui2.screen.text(8, 11, 60)), "");
}

}  // namespace
}  // namespace wq
