// A book the user may read but not write: every command that would change
// it says so, and not one byte of the book changes. Root writes through any
// mode bits, so each case runs in a child process that drops to an
// unprivileged user first.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/config.h"
#include "fixture.h"
#include "waypoints/waypoints.h"

namespace wq::test {
namespace {

constexpr uid_t kNobody = 65534;

class ReadOnlyBook : public BookUiTest {
  protected:
    void SetUp() override {
        BookUiTest::SetUp();
        write_book("ABC", "7980WY", {page("A", 29.30, 85.0), page("B", 29.31, 85.0)});
        before_ = file_bytes(book);
        namespace fs = std::filesystem;
        // The directory can be entered and read, the book only read.
        fs::permissions(fs::current_path(), fs::perms::owner_all | fs::perms::group_read |
                                                fs::perms::group_exec | fs::perms::others_read |
                                                fs::perms::others_exec);
        fs::permissions(book,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    void TearDown() override {
        std::filesystem::permissions(book, std::filesystem::perms::owner_all);
        BookUiTest::TearDown();
    }

    // Runs `command` on `script` in a child without the right to write;
    // the child's exit code is 0 when the command ended by itself and the
    // screens showed `message` once.
    void expect_refused(std::string_view script, const std::function<void()>& command,
                        std::string_view message) {
        std::fflush(nullptr);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(10);
            if (!run(script, command)) _exit(11);
            if (backend.screens_with(message) != 1) _exit(12);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "10: could not drop privileges, 11: still waiting for input, 12: no \"" << message
            << "\" shown";
        EXPECT_EQ(file_bytes(book), before_) << "the read-only book changed";
    }

    const std::string book = "QZ50BOOK.ABC";

  private:
    std::vector<uint8_t> before_;
};

TEST_F(ReadOnlyBook, AddingIsRefused) {
    expect_refused(
        "{Enter}", [&] { add_waypoints(sh); }, "is read-only");
}

TEST_F(ReadOnlyBook, DeletingIsRefused) {
    expect_refused(
        "{Enter}", [&] { delete_waypoint(sh); }, "is read-only");
}

TEST_F(ReadOnlyBook, PagesCanBeBrowsedButASaveFailsOpenly) {
    // No notes file can be made beside the book: a notice, then page 2 is
    // shown; a changed name cannot be saved, which an alert says.
    expect_refused(
        "{Enter}2{Enter}X{S-Tab}{Left}{Left}{Left}{Enter}{Enter}{Esc}", [&] { edit_waypoints(sh); },
        "could not be written");
    EXPECT_FALSE(std::filesystem::exists("QZ50NOTE.ABC"));
}

TEST_F(ReadOnlyBook, NoNewBookOnAReadOnlyDrive) {
    // "Make Another" (the list holds ABC and it), suffix XYZ, 7980, W and Y,
    // correction 0; the book cannot be written.
    expect_refused(
        "{Down}{Enter}XYZ{Enter}{Enter}{Enter}{Enter}{Enter}", [&] { book_selection_dialog(sh); },
        "The new book was not made.");
    EXPECT_FALSE(std::filesystem::exists("QZ50BOOK.XYZ"));
}

}  // namespace
}  // namespace wq::test
