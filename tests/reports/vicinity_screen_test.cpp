// "Show Vicinity Information" from the menu command on: the list on the
// screen, the printed sheet, and every way the report can end.
#include <cstdlib>

#include "book/book_file.h"
#include "fixture.h"
#include "reports/vicinity.h"
#include "tests/waypoints/fixture.h"

namespace wq::test {
namespace {

// The list window's interior starts at screen (3, 4); entry i is on
// interior row 2 + i.
constexpr int kListRow0 = 2, kListCol0 = 3;

class ShowVicinity : public ReportTest {
  protected:
    bool vicinity(std::string_view script) {
        return run(script, [&] { show_vicinity(sh); });
    }
    std::string entry(int i, int col, int length) const {
        return row_text(kListRow0 + 2 + i, kListCol0 + col, length);
    }
    // A centre and `n` marks k minutes north of it, written farthest first.
    static std::vector<WaypointRecord> meridian(int n) {
        std::vector<WaypointRecord> pages{
            page("Centre", kCentreLat, kCentreLon, 14183.09, 46488.3)};
        for (int k = n; k >= 1; --k)
            pages.push_back(page("MARK " + std::to_string(k), north_of_centre(k), kCentreLon,
                                 14000 + k, 46000 + k));
        return pages;
    }
};

// Reading never makes a file: a report on a read-only book without notes
// leaves the directory as it found it (no empty QZ50NOTE file).
TEST_F(ShowVicinity, AReportOnAReadOnlyBookMakesNoNotesFile) {
    write_book(meridian(3));
    std::filesystem::permissions("QZ50BOOK.ABC", std::filesystem::perms(0444));
    backend.later("{Enter}");
    ASSERT_TRUE(vicinity("1{Enter}{Enter}"));
    EXPECT_TRUE(backend.showed("Waypoints in vicinity of: CENTRE"));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"QZ50BOOK.ABC"});
}

TEST_F(ShowVicinity, ListShowsTheNearest16WithTheirFields) {
    std::vector<WaypointRecord> pages = meridian(20);
    // Half a minute north of the centre: the nearest.
    WaypointRecord buoy = page("BUOY", kCentreLat + 0.0030, kCentreLon, 14183.5, 46490.25, 12);
    set_text(buoy.comments, "GREEN CAN AT THE BAR, LIT");
    pages.push_back(buoy);  // page 22
    write_book(pages);
    backend.later("{Enter}");
    ASSERT_TRUE(vicinity("1{Enter}{Enter}"));
    EXPECT_FALSE(scratch_left());
    ASSERT_TRUE(backend.showed("Waypoints in vicinity of: CENTRE"));

    // The last screen before the list closed.
    ui.screen = backend.presented();
    EXPECT_EQ(row_text(3, 4, 74).find("Waypoints in vicinity of: CENTRE") != std::string::npos,
              true);
    EXPECT_NE(
        row_text(4, 4, 74).find("NAME        REC    TD1      TD2     DIST  HEAD       COMMENTS"),
        std::string::npos);
    // BUOY(12): the screen shows the first 16 characters of its name text.
    EXPECT_EQ(entry(1, 1, 16), "BUOY            ");
    EXPECT_EQ(entry(1, 17, 5), " 22  ");
    EXPECT_EQ(entry(1, 22, 8), "14183.50");
    EXPECT_EQ(entry(1, 32, 8), "46490.25");
    // The fixed form writes no digit before the point of a half.
    EXPECT_EQ(entry(1, 42, 10), "  .5  0  \xf8");
    EXPECT_EQ(entry(1, 53, 20), "GREEN CAN AT THE BAR");
    // Then MARK 1 .. MARK 15, nearest first, and nothing on the 17th row.
    for (int i = 2; i <= 16; ++i) {
        const std::string name = "MARK " + std::to_string(i - 1);
        EXPECT_EQ(entry(i, 1, 16), name + std::string(16 - name.size(), ' ')) << "entry " << i;
        EXPECT_EQ(entry(i, 47, 4), " 0  ") << "due north, entry " << i;
    }
    EXPECT_EQ(entry(17, 1, 72), std::string(72, ' '));
}

TEST_F(ShowVicinity, ProgressLineStaysOnItsRowForFiveDigitPages) {
    std::vector<WaypointRecord> pages = meridian(10000);  // 10,001 pages
    write_book(pages);
    backend.later("{Enter}");
    ASSERT_TRUE(vicinity("1{Enter}{Enter}"));
    // The last page is always shown; one row holds the whole line, and it
    // ends at the window's right edge (screen column 60).
    const std::string line = "READING RECORD 10001 of  10001";
    bool seen = false;
    for (const std::string& screen : backend.screens) {
        const std::size_t at = screen.find(line);
        if (at == std::string::npos) continue;
        seen = true;
        EXPECT_EQ((at % 81) + line.size(), 60u) << "the line's place on its row";
    }
    EXPECT_TRUE(seen);
}

TEST_F(ShowVicinity, EqualDistancesComeInTheHeapSortsOrder) {
    // Five marks at one spot: the sort gives the second, third, fourth,
    // fifth and then the first met.
    std::vector<WaypointRecord> pages{page("Centre", kCentreLat, kCentreLon)};
    for (const char* name : {"TWIN A", "TWIN B", "TWIN C", "TWIN D", "TWIN E"})
        pages.push_back(page(name, north_of_centre(3), kCentreLon));
    write_book(pages);
    backend.later("{Esc}");
    ASSERT_TRUE(vicinity("1{Enter}{Enter}"));
    ui.screen = backend.presented();
    const char* order[] = {"TWIN B", "TWIN C", "TWIN D", "TWIN E", "TWIN A"};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(entry(i, 1, 6), order[i - 1]) << "entry " << i;
}

TEST_F(ShowVicinity, PagesWithoutPositionsAndAtTheCentreItself) {
    const auto [t1, t2] = tds_at(north_of_centre(2), kCentreLon);
    std::vector<WaypointRecord> pages{
        page("Centre", kCentreLat, kCentreLon),
        page("NO POSITION", 0, 0),          // latitude 0 and TDs that give none
        page("BY TDS ONLY", 0, 0, t1, t2),  // latitude 0, TDs 2 minutes north
        page("SAME SPOT", kCentreLat, kCentreLon),
        page("ONE NORTH", north_of_centre(1), kCentreLon),
    };
    // A correction of -5 degrees turns every heading; they stay in 0..359.
    write_book(pages, "7980WY", -5.0);
    backend.later("{Enter}");
    ASSERT_TRUE(vicinity("1{Enter}{Enter}"));
    ui.screen = backend.presented();
    EXPECT_EQ(entry(1, 1, 9), "SAME SPOT");
    EXPECT_EQ(entry(1, 42, 10), " 0.0  355\xf8");
    EXPECT_EQ(entry(2, 1, 9), "ONE NORTH");
    EXPECT_EQ(entry(2, 42, 10), " 1.0  355\xf8");
    EXPECT_EQ(entry(3, 1, 11), "BY TDS ONLY");
    // Measured from the position of its TDs (to the nearest second).
    EXPECT_NEAR(std::atof(entry(3, 42, 4).c_str()), 2.0, 0.15) << entry(3, 42, 10);
    EXPECT_EQ(entry(3, 46, 6), "  355\xf8");
    EXPECT_EQ(entry(4, 1, 11), "NO POSITION");
    EXPECT_EQ(entry(4, 42, 10), std::string(10, ' ')) << "no distance, no heading";
}

TEST_F(ShowVicinity, ACentreWithoutAnyPositionIsRefused) {
    write_book({page("LOST", 0, 0), page("ONE NORTH", north_of_centre(1), kCentreLon)});
    backend.later("{Enter}");
    ASSERT_TRUE(vicinity("1{Enter}{Enter}"));
    EXPECT_TRUE(backend.showed("has no position"));
    EXPECT_FALSE(backend.showed("Waypoints in vicinity of"));
    EXPECT_FALSE(scratch_left());
}

TEST_F(ShowVicinity, EscapeDuringThePassShowsNothing) {
    write_book(meridian(30));
    ASSERT_TRUE(vicinity("1{Enter}{Enter}{Esc}"));
    EXPECT_TRUE(backend.showed("Calculating Vicinity Information"));
    EXPECT_FALSE(backend.showed("Waypoints in vicinity of"));
    EXPECT_FALSE(scratch_left());
    EXPECT_EQ(find_row("Calculating Vicinity Information"), 0) << "the progress window closed";
}

TEST_F(ShowVicinity, ABookOfOnlyTheCentreSaysSo) {
    write_book(meridian(0));
    backend.later("{Enter}");
    ASSERT_TRUE(vicinity("1{Enter}{Enter}"));
    EXPECT_TRUE(backend.showed("No other data records in book."));
    EXPECT_FALSE(scratch_left());
    EXPECT_EQ(find_row("Waypoints in vicinity of"), 0);
}

TEST_F(ShowVicinity, AnInvalidPageCanBeChosenAgainOrGivenUp) {
    write_book(meridian(2));
    // 9 is no page; Exit at the page selection, then "Exit" of the alert.
    ASSERT_TRUE(vicinity("9{Enter}{Tab}{Enter}{Tab}{Enter}"));
    EXPECT_TRUE(backend.showed("Selected Record invalid."));
    EXPECT_TRUE(backend.showed("SELECTED RECORD:  9"));
    EXPECT_FALSE(backend.showed("SCREEN or PRINTER?"));
    EXPECT_FALSE(sh.book_file.is_open());
}

TEST_F(ShowVicinity, TheGivenUpPageIsWrittenWithItsSignInPlaceOfTheBlank) {
    write_book(meridian(2));
    const std::pair<std::string, std::string> cases[] = {
        {"0{Enter}{Tab}{Enter}", "SELECTED RECORD:  0 "},
        {"-3{Enter}{Tab}{Enter}", "SELECTED RECORD: -3 "},
        {"{Esc}", "SELECTED RECORD: -1 "},  // no page was chosen at all
    };
    for (const auto& [script, text] : cases) {
        backend.screens.clear();
        backend.feed(script + "{Tab}{Enter}");
        sh.close_all_files();
        ASSERT_TRUE(vicinity("")) << script;
        EXPECT_TRUE(backend.showed(text)) << script;
        EXPECT_FALSE(backend.showed("SCREEN or PRINTER?")) << script;
    }
}

TEST_F(ShowVicinity, TheBookAndItsNotesAreClosedAndUnlockedOnEveryWayOut) {
    write_book(meridian(3));
    struct EndCase {
        std::string script, later;
    };
    const EndCase cases[] = {
        {"1{Enter}{Enter}", "{Enter}"},            // the list, then Exit
        {"1{Enter}{Tab}{Enter}{Enter}", ""},       // printed
        {"1{Enter}{Tab}{Enter}{Tab}{Enter}", ""},  // Cancel at the paper prompt
        {"1{Enter}{Tab}{Tab}{Enter}", ""},         // Exit at the output choice
        {"{Esc}{Tab}{Enter}", ""},                 // no page chosen
    };
    for (const EndCase& c : cases) {
        backend.later(c.later);
        ASSERT_TRUE(vicinity(c.script)) << c.script;
        EXPECT_FALSE(sh.book_file.is_open()) << c.script;
        EXPECT_FALSE(sh.notes_file.is_open()) << c.script;
        // Another program may now change the book.
        BookFile other;
        std::string error;
        EXPECT_TRUE(open_book_file("QZ50BOOK.ABC", BookAccess::write, other, error))
            << c.script << ": " << error;
        other.close();
    }
}

// Each progress line reaches the screen before the work it announces, on
// the screen list and on paper alike.
TEST_F(ShowVicinity, TheProgressLinesAreShownBeforeTheirWork) {
    write_book(meridian(3));
    backend.later("{Enter}");
    ASSERT_TRUE(vicinity("1{Enter}{Enter}"));
    EXPECT_TRUE(backend.showed("READING RECORD"));
    EXPECT_TRUE(backend.showed("  Sorting file....."));
    EXPECT_FALSE(backend.showed("Printing Page")) << "on the screen list no printing";

    backend.screens.clear();
    sh.close_all_files();
    ASSERT_TRUE(vicinity("1{Enter}{Tab}{Enter}{Enter}"));
    EXPECT_TRUE(backend.showed("  Sorting file....."));
    EXPECT_TRUE(backend.showed("  Printing Page...."));
}

TEST_F(ShowVicinity, PrintedSheetIsTheComposedOneAfterAPrinterReset) {
    write_book(meridian(3));
    ASSERT_TRUE(vicinity("1{Enter}{Tab}{Enter}{Enter}"));
    EXPECT_FALSE(scratch_left());
    std::ifstream in("LPT1.PRN", std::ios::binary);
    const std::string printed((std::istreambuf_iterator<char>(in)), {});

    sh.close_all_files();
    open_for_report();
    Printout sheet;
    ASSERT_EQ(vicinity_sheet(sh, 2, sheet), VicinityOutcome::done);
    const std::string want = std::string("\x1b@\r\n") + sheet.bytes;
    EXPECT_EQ(escaped_bytes(printed), escaped_bytes(want));
}

TEST_F(ShowVicinity, CancelAtThePaperPromptPrintsNothingAndLeavesNoScratchFile) {
    write_book(meridian(3));
    ASSERT_TRUE(vicinity("1{Enter}{Tab}{Enter}{Tab}{Enter}"));
    EXPECT_TRUE(backend.showed("Adjust paper to top of form"));
    EXPECT_FALSE(std::filesystem::exists("LPT1.PRN"));
    EXPECT_FALSE(scratch_left());
}

TEST_F(ShowVicinity, APrinterThatCannotBeUsedIsAnAlertWithItsReason) {
    write_book(meridian(3));
    struct PrinterCase {
        std::string destination;
        std::string reason;  // part of the alert
    };
    const PrinterCase cases[] = {
        {(std::filesystem::current_path() / "no-such-dir" / "out.prn").string(), "no-such-dir"},
        {"|exit 3", "exit"},
    };
    for (const PrinterCase& c : cases) {
        ::setenv("WAVEQUILLBOOK_LPT1", c.destination.c_str(), 1);
        backend.screens.clear();
        backend.later("{Enter}");
        sh.close_all_files();
        ASSERT_TRUE(vicinity("1{Enter}{Tab}{Enter}{Enter}")) << c.destination;
        EXPECT_TRUE(backend.showed("PRINTING FAILED")) << c.destination;
        EXPECT_TRUE(backend.showed(c.reason)) << c.destination;
        EXPECT_FALSE(scratch_left()) << c.destination;
    }
    ::unsetenv("WAVEQUILLBOOK_LPT1");
}

// The scratch file has no name: whatever lies under QZ50RELA.DAT (a
// directory, a link planted towards a file of the user's, a FIFO) is
// neither used nor touched, and the report runs.
TEST_F(ShowVicinity, WhatLiesUnderTheScratchNameIsLeftAlone) {
    write_book(meridian(40));
    std::filesystem::create_directory("planted");
    std::ofstream("planted/precious") << "keep me";
    struct Planted {
        const char* what;
        std::function<void()> make;
    };
    const Planted cases[] = {
        {"a directory",
         [] {
             std::filesystem::create_directory("QZ50RELA.DAT");
             std::ofstream("QZ50RELA.DAT/keep") << "x";
         }},
        {"a link to a file",
         [] { std::filesystem::create_symlink("planted/precious", "QZ50RELA.DAT"); }},
        {"a link to no file yet",
         [] { std::filesystem::create_symlink("planted/new", "QZ50RELA.DAT"); }},
    };
    for (const Planted& c : cases) {
        c.make();
        backend.screens.clear();
        sh.close_all_files();
        backend.later("{Enter}");
        ASSERT_TRUE(vicinity("1{Enter}{Enter}")) << c.what;
        EXPECT_TRUE(backend.showed("Waypoints in vicinity of")) << c.what;
        EXPECT_FALSE(backend.showed("was stopped")) << c.what;
        std::ifstream in("planted/precious");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me") << c.what;
        EXPECT_FALSE(std::filesystem::exists("planted/new")) << c.what;
        EXPECT_TRUE(std::filesystem::is_symlink("QZ50RELA.DAT") ||
                    std::filesystem::is_directory("QZ50RELA.DAT"))
            << c.what << ": left where it was";
        std::filesystem::remove_all("QZ50RELA.DAT");
    }
}

TEST_F(ShowVicinity, AScratchFileThatCannotBeWrittenStopsTheReport) {
    write_book(meridian(40));
    // A disk that fills up during the pass: 40 scratch records need 5200
    // bytes.
    backend.later("{Enter}");
    {
        FileSizeLimit limit(2000);
        ASSERT_TRUE(vicinity("1{Enter}{Enter}"));
    }
    EXPECT_TRUE(backend.showed("could not be written"));
    EXPECT_FALSE(backend.showed("Waypoints in vicinity of"));
    EXPECT_FALSE(scratch_left());
}

}  // namespace
}  // namespace wq::test
