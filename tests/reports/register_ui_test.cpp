// The waypoint register command and its browse display, run headlessly on
// a small book.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixture.h"
#include "reports/browse.h"
#include "reports/register.h"
#include "tests/support/test_clock.h"

namespace wq::test {
using namespace std::chrono_literals;
namespace {

class RegisterCommand : public ReportTest {
  protected:
    // Pages P1..Pn at the centre, named so that by name they sort backwards.
    void write_pages(int n) {
        std::vector<WaypointRecord> pages;
        for (int i = 1; i <= n; ++i) {
            WaypointRecord w = page("N" + std::to_string(1000 - i), kCentreLat, kCentreLon,
                                    14000 + i, 46000 + i, static_cast<int16_t>(i % 3));
            pages.push_back(w);
        }
        write_book(pages);
    }

    static std::string printed() {
        std::ifstream f("LPT1.PRN", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    // The register of the book's pages in `order` (page numbers), composed.
    std::string register_of(const std::vector<int>& order) {
        std::vector<RegisterEntry> entries;
        for (int p : order) {
            std::ifstream f("QZ50BOOK.ABC", std::ios::binary);
            f.seekg(static_cast<std::streamoff>(p) * static_cast<std::streamoff>(kBookRecordSize));
            std::array<uint8_t, kBookRecordSize> b{};
            f.read(reinterpret_cast<char*>(b.data()), b.size());
            entries.push_back(RegisterEntry{p, decode_waypoint(b)});
        }
        Printout out;
        compose_register(out, sh.settings, entries);
        return out.bytes;
    }
};

// Output choice Printer, paper OK, then the sort choice keys.
constexpr const char* kToPrinter = "{Tab}{Enter}{Enter}";

TEST_F(RegisterCommand, PrintsInTheChosenOrderWithProgressShown) {
    write_pages(4);
    struct Case {
        const char* sort_keys;
        std::vector<int> order;
        bool sorting_shown;
    };
    const Case cases[] = {
        {"{Enter}", {4, 3, 2, 1}, true},               // by name: N996 .. N999
        {"{Down}{Enter}", {1, 2, 3, 4}, true},         // by TD1
        {"{End}{Enter}", {1, 2, 3, 4}, false},         // by page: no sorting message
        {"{Click 10,30}{Enter}", {3, 4, 1, 2}, true},  // by memory: the loop leaves 4 before 1
    };
    for (const Case& c : cases) {
        std::filesystem::remove("LPT1.PRN");
        backend.screens.clear();
        ASSERT_TRUE(run(std::string(kToPrinter) + c.sort_keys, [&] { waypoint_register(sh); }))
            << c.sort_keys;
        sh.close_all_files();
        EXPECT_EQ(escaped_bytes(printed()), escaped_bytes(register_of(c.order))) << c.sort_keys;
        EXPECT_EQ(backend.showed("SORTING RECORD--- # 4 "), c.sorting_shown) << c.sort_keys;
        EXPECT_TRUE(backend.showed("PROCESSING RECORD # 4 ")) << c.sort_keys;
        EXPECT_TRUE(backend.showed("PRINTING WAYPOINT REGISTER....")) << c.sort_keys;
    }
}

TEST_F(RegisterCommand, SortChoiceKeysClampAndTheClickArea) {
    write_pages(4);
    // Pages N999 .. N996 with memory positions 1, 2, 0, 1: the printed order
    // and the sorting message tell the four choices apart.
    struct Choice {
        std::vector<int> order;
        bool sorting_shown;
    };
    const Choice by_name{{4, 3, 2, 1}, true}, by_td1{{1, 2, 3, 4}, true},
        by_memory{{3, 4, 1, 2}, true}, by_page{{1, 2, 3, 4}, false};
    struct Case {
        const char* keys;
        const Choice& chosen;
    };
    // The window's interior starts at screen row 6, column 23: the choices
    // are on screen rows 8 to 11, the separator under them on row 12 and OK
    // on row 13 from column 37.
    const Case cases[] = {
        {"{Up}{S-Tab}{Enter}", by_name},                     // never above the first
        {"{Tab}{Tab}{Enter}", by_memory},                    // Tab as Down
        {"{Down}{Down}{Down}{Down}{Down}{Enter}", by_page},  // never below the last
        {"{End}{S-Tab}{Up}{Enter}", by_td1},
        {"{PgDn}{Enter}", by_page},
        {"{End}{PgUp}{Enter}", by_name},
        {"{End}{Home}{Enter}", by_name},
        {"{Click 8,30}{Click 9,24}{Enter}", by_td1},  // a click takes its row
        {"{Click 11,52}{Enter}", by_page},
        {"{Down}{Click 12,30}{Enter}", by_td1},    // the separator changes nothing
        {"{Down}{Down}{Click 13,38}", by_memory},  // OK
    };
    for (const Case& c : cases) {
        std::filesystem::remove("LPT1.PRN");
        backend.screens.clear();
        ASSERT_TRUE(run(std::string(kToPrinter) + c.keys, [&] { waypoint_register(sh); }))
            << c.keys;
        sh.close_all_files();
        EXPECT_EQ(escaped_bytes(printed()), escaped_bytes(register_of(c.chosen.order))) << c.keys;
        EXPECT_EQ(backend.showed("SORTING RECORD--- # 4 "), c.chosen.sorting_shown) << c.keys;
    }

    // The current choice in the highlight colour, the others in the frame
    // colour, all on the window background.
    ASSERT_FALSE(run(std::string(kToPrinter) + "{Down}{Down}", [&] { waypoint_register(sh); }));
    for (int choice = 1; choice <= 4; ++choice) {
        const int row = 7 + choice;
        EXPECT_EQ(row_text(row, 25, 3), std::to_string(choice) + ". ");
        EXPECT_EQ(ui.screen.fore(row, 25),
                  choice == 3 ? sh.colours.window_highlight : sh.colours.window_fore)
            << "choice " << choice;
        EXPECT_EQ(ui.screen.back(row, 25), sh.colours.window_back) << "choice " << choice;
    }
}

TEST_F(RegisterCommand, OnlyAKeyPressEndsThePrintAfterTheEntryBeingRead) {
    write_pages(30);
    std::vector<int> all;
    for (int p = 1; p <= 30; ++p) all.push_back(p);
    struct Case {
        const char* during;  // what arrives while the register prints
        std::vector<int> printed;
    };
    const Case cases[] = {
        {"x", {1}},  // there at the first look, right after page 1 was read
        {"{Esc}", {1}},
        {"{Click 1,1}", all},  // a click is no key
        {"{Resize}", all},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("LPT1.PRN");
        ASSERT_TRUE(run(std::string(kToPrinter) + "{End}{Enter}" + c.during, [&] {
            waypoint_register(sh);
        })) << c.during;
        sh.close_all_files();
        EXPECT_EQ(escaped_bytes(printed()), escaped_bytes(register_of(c.printed))) << c.during;
    }
}

// A terminal's look at the keyboard rests a little when no key waits: one
// look per entry made the register print at that pace (a full book in
// minutes). The printing looks once at the start and then at most every
// kKeyLookInterval, however many entries it reads meanwhile: on a test clock
// that moves a millisecond at each look at the time, 4,000 entries take some
// four seconds, a hundred intervals.
TEST_F(RegisterCommand, TheKeyboardIsLookedAtOnlyEveryFortyMilliseconds) {
    constexpr int kPages = 4000;
    write_pages(kPages);
    test::TestClock clock(0ms, 1ms);
    sh.printer.set_clock(clock);
    backend.looks = 0;
    ASSERT_TRUE(run(std::string(kToPrinter) + "{End}{Enter}", [&] { waypoint_register(sh); }));
    sh.close_all_files();
    sh.printer.set_clock(system_clock());
    const long most = 2 + static_cast<long>(clock.passed() / kKeyLookInterval);
    EXPECT_GE(clock.passed(), kPages * 1ms) << "the time is looked at after every entry";
    EXPECT_LE(backend.looks, most) << "for " << kPages << " entries";
    EXPECT_NE(printed().find("N-3000"), std::string::npos) << "every entry printed";
}

TEST_F(RegisterCommand, ScreenUnderTheProgressBoxIsPutBack) {
    write_pages(3);
    screen_print(ui, 12, 30, "DESKTOP TEXT", 15, 1);
    const std::string before = ui.screen.dump();
    ASSERT_TRUE(run(std::string(kToPrinter) + "{Enter}", [&] { waypoint_register(sh); }));
    EXPECT_EQ(ui.screen.dump(), before);
}

TEST_F(RegisterCommand, WaysOutWithoutPrinting) {
    struct Case {
        const char* what;
        int pages;
        const char* keys;
        const char* shown;  // a text that must have been on the screen
    };
    const Case cases[] = {
        {"empty book", 0, "{Enter}", "This book is empty. Nothing to print!"},
        {"Escape in the output choice", 3, "{Esc}", "SCREEN or PRINTER?"},
        {"Exit in the output choice", 3, "{Tab}{Tab}{Enter}", "SCREEN or PRINTER?"},
        {"Cancel at the paper prompt", 3, "{Tab}{Enter}{Tab}{Enter}", "make printer ready"},
        {"Escape in the sort choice", 3, "{Tab}{Enter}{Enter}{Esc}", "SORT SEQUENCE SELECTION"},
    };
    for (const Case& c : cases) {
        write_pages(c.pages);
        backend.screens.clear();
        ASSERT_TRUE(run(c.keys, [&] { waypoint_register(sh); })) << c.what;
        sh.close_all_files();
        EXPECT_TRUE(backend.showed(c.shown)) << c.what;
        EXPECT_FALSE(std::filesystem::exists("LPT1.PRN")) << c.what;
        EXPECT_EQ(backend.remaining(), 0u) << c.what;
    }
    // Escape in the output choice never reaches the paper prompt.
    write_pages(3);
    backend.screens.clear();
    ASSERT_TRUE(run("{Esc}", [&] { waypoint_register(sh); }));
    EXPECT_FALSE(backend.showed("make printer ready"));
}

TEST_F(RegisterCommand, ExplanationInExpertModeOneAndItsExit) {
    write_pages(2);
    sh.settings.expert_mode = 1;
    backend.screens.clear();
    ASSERT_TRUE(run("{Tab}{Enter}", [&] { waypoint_register(sh); }));
    EXPECT_TRUE(backend.showed("WAYPOINT REGISTER"));
    EXPECT_TRUE(backend.showed("memory position of your loran unit."));
    EXPECT_FALSE(backend.showed("SCREEN or PRINTER?"));
}

TEST_F(RegisterCommand, APrinterThatCannotBeReachedIsAnAlertWithTheReason) {
    write_pages(2);
    ::setenv("WAVEQUILLBOOK_LPT1", "no-such-directory/printer.prn", 1);
    backend.screens.clear();
    backend.later("{Enter}");  // the alert's OK, once the printing looked at the keyboard
    ASSERT_TRUE(run(std::string(kToPrinter) + "{Enter}", [&] { waypoint_register(sh); }));
    EXPECT_TRUE(backend.showed("PRINTING FAILED"));
    EXPECT_TRUE(backend.showed("cannot open no-such-directory/printer.prn"));
    EXPECT_FALSE(std::filesystem::exists("no-such-directory"));
}

// ---------------------------------------------------------------- browse

TEST(BrowseLine, MemoryPositionOverTheEndOfTheName) {
    struct Case {
        int16_t memory;
        std::string cols_23_to_27;  // line columns 23..27
    };
    const Case cases[] = {
        {7, "(7)ST"}, {123, "(123T"}, {0, "PQRST"}, {-4, "PQRST"}, {12345, "(123T"}};
    for (const Case& c : cases) {
        WaypointRecord w = blank_waypoint();
        set_text(w.name, "ABCDEFGHIJKLMNOPQRST");
        w.loran_memory = c.memory;
        const std::string line = browse_line(12, w);
        ASSERT_EQ(line.size(), 78u);
        EXPECT_EQ(line.substr(22, 5), c.cols_23_to_27) << "memory " << c.memory;
        EXPECT_EQ(line.substr(7, 15), "ABCDEFGHIJKLMNO") << "memory " << c.memory;
    }
    WaypointRecord w = blank_waypoint();
    set_text(w.name, "REEF");
    w.td1 = 14183.095;
    w.td2 = 46488.317;
    w.flag1 = 'A';
    w.flag5 = 'T';
    w.structure_type = 9;
    set_text(w.comments, "A COMMENT LONGER THAN TWENTY");
    EXPECT_EQ(browse_line(12, w), "   12  REEF" + std::string(18, ' ') +
                                      "14183.09 46488.31 A   T  9" + "  A COMMENT LONGER THA ");
    EXPECT_EQ(browse_line(12345, w).substr(1, 4), "****");
}

TEST(BrowseClamp, RangeFollowsTheCursor) {
    struct Case {
        int cursor, n, first, last;  // first, last before
        int want_first, want_last;
    };
    const Case cases[] = {
        {1, 5, 1, 15, 1, 5},                                 // fewer than 15: all of them
        {40, 40, 16, 30, 26, 40},                            // to the end
        {16, 40, 1, 15, 2, 16},                              // one past the bottom line
        {10, 40, 16, 30, 10, 24},                            // above the top line
        {1, 40, 26, 40, 1, 15},   {30, 40, 16, 30, 16, 30},  // inside: no move
    };
    for (const Case& c : cases) {
        int first = c.first, last = c.last;
        browse_clamp(c.cursor, c.n, first, last);
        EXPECT_EQ(first, c.want_first) << "cursor " << c.cursor << " of " << c.n;
        EXPECT_EQ(last, c.want_last) << "cursor " << c.cursor << " of " << c.n;
    }
}

class BrowseDisplay : public RegisterCommand {
  protected:
    void open_pages(int n) {
        write_pages(n);
        std::string error;
        ASSERT_TRUE(open_book(sh, error)) << error;
        records.clear();
        for (int r = 2; r <= n + 1; ++r) records.push_back(static_cast<int16_t>(r));
    }
    // The page number shown on list row `row` (screen rows 5..19), or -1.
    int page_on_row(int row) const {
        const std::string t = row_text(row, 3, 4);
        return t == "    " ? -1 : std::atoi(t.c_str());
    }
    bool cursor_on_row(int row) const {
        return ui.screen.back(row, 3) == sh.colours.browse_cursor_back;
    }
    std::vector<int16_t> records;
};

TEST_F(BrowseDisplay, FrameCommandsAndAShortRegister) {
    open_pages(5);
    ASSERT_FALSE(run("", [&] { register_browse(sh, records); }));
    EXPECT_EQ(row_text(2, 3, 21), "WAVEQUILLBOOK Ver 5.0");
    EXPECT_EQ(row_text(2, 65, 14), "C:QZ50BOOK.ABC");
    EXPECT_EQ(row_text(3, 28, 27), " WAYPOINT REGISTER DISPLAY ");
    EXPECT_EQ(row_text(4, 2, 78),
              " PAGE      NAME       (MEM)    7980W    7980Y  FLAG TYPE         COMMENTS     ");
    EXPECT_EQ(ui.screen.get(1, 1).ch, 0xc9);
    EXPECT_EQ(ui.screen.get(20, 80).ch, 0xbc);
    EXPECT_NE(row_text(21, 1, 80).find("Browse Commands"), std::string::npos);
    EXPECT_EQ(row_text(23, 2, 8), " Keybd: ");
    EXPECT_EQ(static_cast<unsigned char>(row_text(23, 15, 1)[0]), 24);
    EXPECT_EQ(static_cast<unsigned char>(row_text(23, 50, 1)[0]), 25);
    EXPECT_EQ(row_text(22, 11, 8), "< UP 1 >");
    EXPECT_EQ(row_text(24, 37, 7), "< Esc >");
    for (int row = 5; row <= 9; ++row) EXPECT_EQ(page_on_row(row), row - 4) << "row " << row;
    EXPECT_EQ(page_on_row(10), -1);
    EXPECT_TRUE(cursor_on_row(5));
    EXPECT_FALSE(cursor_on_row(6));
}

TEST_F(BrowseDisplay, MovesOfTheEventTable) {
    struct Case {
        const char* keys;
        int cursor_page;  // the page under the cursor afterwards
        int first_page;   // on list row 5
        int beeps;
    };
    const Case cases[] = {
        {"{Home}{PgDn}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}"
         "{Down}{Down}{PgDn}",
         40, 26, 0},                              // cursor on 30, then Dn 15 takes it to 40
        {"{Up}", 1, 1, 1},                        // at entry 1 the keyboard beeps
        {"{End}{Down}{Tab}", 40, 26, 2},          // and at entry N
        {"{End}{PgUp}", 25, 25, 0},               // 15 up
        {"{PgDn}{PgUp}{S-Tab}", 1, 1, 1},         // 16, then 1, then a beep
        {"{Click 22,47}{Click 22,47}", 3, 1, 0},  // "Dn 1" clicked twice
        {"{Click 22,70}{Click 22,34}", 1, 1, 0},  // "Last", then "First"
        {"{Enter}{Down}", 2, 1, 0},               // Enter does nothing
    };
    for (const Case& c : cases) {
        open_pages(40);
        const int beeps = backend.beeps();
        ASSERT_FALSE(run(c.keys, [&] { register_browse(sh, records); })) << c.keys;
        int cursor_row = 0;
        for (int row = 5; row <= 19; ++row)
            if (cursor_on_row(row)) cursor_row = row;
        ASSERT_NE(cursor_row, 0) << c.keys;
        EXPECT_EQ(page_on_row(cursor_row), c.cursor_page) << c.keys;
        EXPECT_EQ(page_on_row(5), c.first_page) << c.keys;
        EXPECT_EQ(page_on_row(19), c.first_page + 14) << c.keys;
        EXPECT_EQ(backend.beeps() - beeps, c.beeps) << c.keys;
        window_close(ui, 0);
        sh.close_all_files();
    }
}

TEST_F(BrowseDisplay, EscapeOrTheEscButtonPutsTheWholeScreenBack) {
    for (const char* keys : {"{PgDn}{Esc}", "{Down}{Click 24,38}"}) {
        open_pages(20);
        screen_print(ui, 1, 1, "MENU ROW", 0, 3);
        screen_print(ui, 22, 5, "BELOW THE LIST", 15, 1);
        const std::string before = ui.screen.dump();
        const std::string colours = ui.screen.colour_dump();
        ASSERT_TRUE(run(keys, [&] { register_browse(sh, records); })) << keys;
        EXPECT_EQ(ui.screen.dump(), before) << keys;
        EXPECT_EQ(ui.screen.colour_dump(), colours) << keys;
        sh.close_all_files();
    }
}

TEST_F(RegisterCommand, ToTheScreenInTheChosenOrder) {
    write_pages(4);
    // Screen, by name: N996 (page 4) first.
    ASSERT_FALSE(run("{Enter}{Enter}", [&] { waypoint_register(sh); }));
    EXPECT_EQ(row_text(5, 3, 4), "   4");
    EXPECT_EQ(row_text(8, 3, 4), "   1");
    EXPECT_EQ(row_text(6, 9, 4), "N997");
}

}  // namespace
}  // namespace wq::test
