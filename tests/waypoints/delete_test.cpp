// The page selection dialog and deleting a page.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <utility>

#include "dialogs/page_dialog.h"
#include "fixture.h"
#include "tests/support/golden.h"
#include "tests/support/screen_picture.h"
#include "waypoints/waypoints.h"

namespace wq::test {
namespace {

struct PageCase {
    std::string typed;
    int record;  // 0: the invalid-number alert
};

class PageSelection : public BookUiTest {
  protected:
    void SetUp() override {
        BookUiTest::SetUp();
        sh.control.record_count = 4;  // three pages
    }

    // Each number typed into the dialog: an invalid one gives the alert
    // once (then Exit), a valid one its record and, with `shown_in_status`,
    // its page on the status line.
    template <std::size_t N>
    void expect_pages(const PageCase (&cases)[N], bool shown_in_status) {
        for (const PageCase& c : cases) {
            backend.screens.clear();
            int record = -7;
            // An invalid number: the alert, then Exit.
            ASSERT_TRUE(run(c.typed + "{Enter}{Tab}{Enter}", [&] {
                page_selection_dialog(sh, record);
            })) << c.typed;
            // Leftover keys when no alert came: drop them.
            while (backend.remaining() > 0) backend.next_event(false);
            if (c.record == 0) {
                EXPECT_EQ(sh.settings.dialog_status, 4) << c.typed;
                EXPECT_EQ(backend.screens_with("<--<<< Invalid Record Number"), 1) << c.typed;
            } else {
                EXPECT_EQ(sh.settings.dialog_status, 0) << c.typed;
                EXPECT_EQ(record, c.record) << c.typed;
                if (shown_in_status) {
                    EXPECT_EQ(row_text(1, 76, 3), " " + std::to_string(c.record - 1) + " ")
                        << c.typed;
                }
            }
        }
    }
};

TEST_F(PageSelection, TypedNumbersGoToTheNearestRecord) {
    const PageCase cases[] = {
        {"1", 2},    {"3", 4},  {"2.5", 4},  // 3.5 goes to the even 4
        {"1.5", 2},                          // 2.5 goes to the even 2
        {" 2", 3},   {"2x", 3}, {"0", 0},   {"4", 0}, {"-1", 0},
        {"abc", 0},  {"", 0},   {"9E9", 0},  // an exponent is not read: 9, beyond the book
        {"9999", 0},
    };
    expect_pages(cases, true);
}

TEST_F(PageSelection, PagesAboveNineThousandNineHundredNinetyNineCanBeChosen) {
    // A field of four characters would cut 11000 to 1100 and 15692 to 1569.
    sh.control.record_count = 12001;  // 12,000 pages
    const PageCase cases[] = {
        {"11000", 11001}, {"12000", 12001}, {"9999", 10000},   {"1", 2},
        {"12001", 0},     {"15692", 0},     {"120001", 12001},  // the sixth digit is refused (with
                                                                // a beep)
    };
    expect_pages(cases, false);
}

TEST(PageFieldDigits, AsManyAsTheLastPageAndAtLeastFour) {
    const std::pair<int, int> cases[] = {{0, 4},     {3, 4},     {9999, 4},
                                         {10000, 5}, {32766, 5}, {12000, 5}};
    for (auto [pages, digits] : cases) EXPECT_EQ(page_field_digits(pages), digits) << pages;
}

TEST_F(PageSelection, RetryGivesANewEmptyField) {
    int record = 0;
    ASSERT_TRUE(run("7{Enter}{Enter}3{Enter}", [&] { page_selection_dialog(sh, record); }));
    EXPECT_EQ(sh.settings.dialog_status, 0);
    EXPECT_EQ(record, 4);  // "3", not "73"
}

TEST_F(PageSelection, EscapeGivesUp) {
    int record = 0;
    ASSERT_TRUE(run("2{Esc}", [&] { page_selection_dialog(sh, record); }));
    EXPECT_EQ(sh.settings.dialog_status, 4);
}

TEST_F(PageSelection, OkButtonByTabAndTheTextShown) {
    sh.control.record_count = 13;  // twelve pages
    EXPECT_FALSE(run("", [&] {
        int record = 0;
        page_selection_dialog(sh, record);
    }));
    // The window with its frame, screen rows 7 to 16 and columns 17 to 63,
    // against its picture: the texts, the page field and "OK" where they lie.
    EXPECT_EQ(screen_picture(ui.screen, 7, 17, 16, 63), golden_text("page_selection.screen"));
    window_close(ui, 0);

    int record = 0;
    ASSERT_TRUE(run("5{Tab}{Enter}", [&] { page_selection_dialog(sh, record); }));
    // Enter on "OK" takes the text like a click on it.
    EXPECT_EQ(record, 6);
}

class DeleteWaypoint : public BookUiTest {
  protected:
    void SetUp() override {
        BookUiTest::SetUp();
        write_book("ABC", "7980WY",
                   {page("A", 29.30, 85.0), page("B", 29.31, 85.0), page("C", 29.32, 85.0)});
    }
    std::string name_at(int record) { return trimmed(page_of("QZ50BOOK.ABC", record).name); }
};

TEST_F(DeleteWaypoint, PageOneMovesTheOthersDownAndKeepsTheOldLastRecord) {
    ASSERT_TRUE(run("1{Enter}{Enter}", [&] { delete_waypoint(sh); }));
    EXPECT_EQ(backend.screens_with("Record Deleted!"), 1);
    EXPECT_EQ(control_of("QZ50BOOK.ABC").record_count, 3);
    EXPECT_EQ(file_size("QZ50BOOK.ABC"), 4 * kBookRecordSize);
    EXPECT_EQ(name_at(2), "B");
    EXPECT_EQ(name_at(3), "C");
    EXPECT_EQ(name_at(4), "C");  // beyond the count, left as it was
    EXPECT_FALSE(sh.book_file.is_open());
}

TEST_F(DeleteWaypoint, PageElevenThousandOfATwelveThousandPageBook) {
    std::vector<WaypointRecord> pages;
    for (int i = 1; i <= 12000; ++i) pages.push_back(page("P" + std::to_string(i), 29.30, 85.0));
    write_book("ABC", "7980WY", pages);
    ASSERT_TRUE(run("11000{Enter}{Enter}", [&] { delete_waypoint(sh); }));
    EXPECT_EQ(control_of("QZ50BOOK.ABC").record_count, 12000);
    EXPECT_EQ(name_at(11000), "P10999");
    EXPECT_EQ(name_at(11001), "P11001") << "page 11000 is the one deleted";
    EXPECT_EQ(name_at(1571), "P1570") << "not page 1100 or 1569";
}

TEST_F(DeleteWaypoint, TheLastPageOnlyLowersTheCount) {
    auto before = file_bytes("QZ50BOOK.ABC");
    ASSERT_TRUE(run("3{Enter}{Enter}", [&] { delete_waypoint(sh); }));
    auto after = file_bytes("QZ50BOOK.ABC");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(control_of("QZ50BOOK.ABC").record_count, 3);
    EXPECT_TRUE(std::equal(before.begin() + 128, before.end(), after.begin() + 128));
    // Record 1 differs only in the count.
    before[14] = 3;
    EXPECT_EQ(after, before);
}

TEST_F(DeleteWaypoint, EscapeInThePageSelectionDeletesNothing) {
    auto before = file_bytes("QZ50BOOK.ABC");
    ASSERT_TRUE(run("2{Esc}", [&] { delete_waypoint(sh); }));
    EXPECT_EQ(file_bytes("QZ50BOOK.ABC"), before);
    EXPECT_EQ(backend.screens_with("Record Deleted!"), 0);
}

TEST_F(DeleteWaypoint, AnEmptyBookHasNothingToDelete) {
    write_book("ABC", "7980WY", {});
    ASSERT_TRUE(run("{Enter}", [&] { delete_waypoint(sh); }));
    EXPECT_EQ(backend.screens_with("There are no waypoints in this book to delete!"), 1);
    EXPECT_EQ(file_size("QZ50BOOK.ABC"), kBookRecordSize);
}

TEST_F(DeleteWaypoint, ExpertModeOneExplainsAndExitDeleteLeaves) {
    sh.settings.expert_mode = 1;
    auto before = file_bytes("QZ50BOOK.ABC");
    ASSERT_TRUE(run("{Tab}{Enter}", [&] { delete_waypoint(sh); }));
    EXPECT_EQ(backend.screens_with("DELETE WAYPOINT RECORD"), 1);
    EXPECT_EQ(file_bytes("QZ50BOOK.ABC"), before);
    // Continue goes on to the page selection.
    ASSERT_TRUE(run("{Enter}2{Enter}{Enter}", [&] { delete_waypoint(sh); }));
    EXPECT_EQ(name_at(3), "C");
    EXPECT_EQ(control_of("QZ50BOOK.ABC").record_count, 3);
}

TEST_F(DeleteWaypoint, AShortFileMovesBlankPagesAndStillCounts) {
    // The count says five pages, the file holds three.
    write_book("ABC", "7980WY", {page("A"), page("B"), page("C")}, 6);
    ASSERT_TRUE(run("1{Enter}{Enter}", [&] { delete_waypoint(sh); }));
    EXPECT_EQ(control_of("QZ50BOOK.ABC").record_count, 5);
    EXPECT_EQ(name_at(2), "B");
    EXPECT_EQ(name_at(3), "C");
    EXPECT_EQ(name_at(4), "");
}

// A Delete killed after its Nth file step (a write, the link of the new
// file, its rename into place), for N along the whole run: the book and its
// notes are found either exactly as before or exactly as after, never with a
// page twice or one lost.
TEST_F(DeleteWaypoint, AKillAtAnyStepLeavesTheBookAsBeforeOrAsAfter) {
    constexpr int kPages = 3000;
    std::vector<WaypointRecord> pages;
    for (int i = 1; i <= kPages; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%05d", i);
        WaypointRecord w = page(name);
        if (i % 7 == 0) w.note_record = static_cast<int16_t>(i / 7);
        pages.push_back(w);
    }
    const std::string book = "QZ50BOOK.ABC";
    const std::string notes = "QZ50NOTE.ABC";
    auto fresh_book = [&] {
        write_book("ABC", "7980WY", pages, -1, kPages / 7);
        std::vector<uint8_t> n(static_cast<std::size_t>(kPages / 7) * kNoteRecordSize, 'N');
        write_raw(notes, n);
    };
    auto leftovers = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator("."))
            n += e.path().filename().string().rfind("." + book + ".", 0) == 0 ||
                 e.path().filename().string().rfind(book + ".", 0) == 0;
        return n;
    };

    // The whole run once, to learn its steps and what it leaves.
    fresh_book();
    const std::vector<uint8_t> before = file_bytes(book);
    const std::vector<uint8_t> notes_before = file_bytes(notes);
    set_crash_after_steps(0);
    ASSERT_TRUE(run("1{Enter}{Enter}", [&] { delete_waypoint(sh); }));
    const long steps = file_steps_taken();
    const std::vector<uint8_t> after = file_bytes(book);
    ASSERT_NE(after, before);
    ASSERT_EQ(control_of(book).record_count, kPages);
    ASSERT_GT(steps, kPages);  // a write per moved page at least

    struct KillCase {
        long step;
        bool done;  // the book as after (else as before)
    };
    const KillCase cases[] = {
        {1, false},          // the first run of the copy
        {2, false},          // the copy under way
        {steps / 2, false},  // half the pages moved in the new file
        {steps - 3, false},  // every page moved, the count not yet lowered
        {steps - 2, false},  // the count lowered in the new file
        {steps - 1, false},  // the new file named beside the book
        {steps, true},       // renamed into place
    };
    for (const KillCase& c : cases) {
        fresh_book();
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            set_crash_after_steps(c.step);
            run("1{Enter}{Enter}", [&] { delete_waypoint(sh); });
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "step " << c.step << " of " << steps << " was not reached";
        EXPECT_TRUE(file_bytes(book) == (c.done ? after : before))
            << "killed after step " << c.step << " of " << steps;
        EXPECT_EQ(file_bytes(notes), notes_before) << "step " << c.step;
        // The name the new file takes for its rename is the one thing a
        // kill can leave behind; the next Delete removes it.
        if (c.step != steps - 1) {
            EXPECT_EQ(leftovers(), 0) << "step " << c.step;
        } else {
            EXPECT_EQ(leftovers(), 1);
            EXPECT_EQ(list_matching("QZ50BOOK.*"), std::vector<std::string>{book})
                << "the name left is offered as no book";
            ASSERT_TRUE(run("1{Enter}{Enter}", [&] { delete_waypoint(sh); }));
            EXPECT_EQ(leftovers(), 0);
        }
    }
}

TEST_F(DeleteWaypoint, TheBookKeepsItsPermissionsAndALinkToItStaysALink) {
    std::filesystem::create_directory("store");
    write_book("ABC", "7980WY", {page("A"), page("B"), page("C")});
    std::filesystem::rename("QZ50BOOK.ABC", "store/QZ50BOOK.ABC");
    std::filesystem::create_symlink("store/QZ50BOOK.ABC", "QZ50BOOK.ABC");
    std::filesystem::permissions("store/QZ50BOOK.ABC", std::filesystem::perms(0640));
    ASSERT_TRUE(run("2{Enter}{Enter}", [&] { delete_waypoint(sh); }));
    EXPECT_EQ(backend.screens_with("Record Deleted!"), 1);
    EXPECT_TRUE(std::filesystem::is_symlink("QZ50BOOK.ABC"));
    EXPECT_EQ(std::filesystem::status("store/QZ50BOOK.ABC").permissions(),
              std::filesystem::perms(0640));
    EXPECT_EQ(control_of("store/QZ50BOOK.ABC").record_count, 3);
    EXPECT_EQ(trimmed(page_of("store/QZ50BOOK.ABC", 3).name), "C");
}

}  // namespace
}  // namespace wq::test
