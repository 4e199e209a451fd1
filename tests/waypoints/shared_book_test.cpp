// The book commands when another program has the book, when the book's
// record count is damaged, and on pages whose texts were never written
// (zero bytes).
#include "fixture.h"
#include "waypoints/waypoints.h"

namespace wq::test {
namespace {

const std::string kBook = "QZ50BOOK.ABC";

struct Command {
    const char* name;
    void (*run)(Shared&);
};
const Command kChangingCommands[] = {
    {"add", add_waypoints},
    {"edit", edit_waypoints},
    {"delete", delete_waypoint},
};

class SharedBook : public BookUiTest {
  protected:
    // Runs `c` with `script`, expecting it to end by itself after showing
    // `message` once, with no byte of the book changed and no file open.
    void expect_refused(const Command& c, std::string_view script, std::string_view message) {
        const std::vector<uint8_t> before = file_bytes(kBook);
        backend.screens.clear();
        EXPECT_TRUE(run(script, [&] { c.run(sh); }))
            << c.name << ": still waiting for input\n"
            << (backend.screens.empty() ? std::string() : backend.screens.back());
        EXPECT_EQ(backend.screens_with(message), 1) << c.name << ": no \"" << message << "\"";
        EXPECT_EQ(file_bytes(kBook), before) << c.name << " changed the book";
        EXPECT_FALSE(sh.book_file.is_open()) << c.name;
        EXPECT_FALSE(std::filesystem::exists("QZ50NOTE.ABC")) << c.name << " made a notes file";
    }
};

TEST_F(SharedBook, ABookAnotherProgramHasIsRefusedWithNothingWritten) {
    write_book("ABC", "7980WY", {page("A", 29.30, 85.0), page("B", 29.31, 85.0)});
    // Another program's open: a writer keeps every command out, a reader
    // every command that may write.
    for (BookAccess other : {BookAccess::write, BookAccess::read}) {
        BookFile held;
        std::string error;
        ASSERT_TRUE(open_book_file(kBook, other, held, error)) << error;
        for (const Command& c : kChangingCommands)
            expect_refused(c, "{Enter}", "QZ50BOOK.ABC is in use by another Wavequillbook");
        held.close();
    }
    // Free again, a command runs.
    EXPECT_FALSE(run("1{Enter}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(trimmed(sh.waypoint.name), "A");
}

TEST_F(SharedBook, ADamagedRecordCountIsRefusedByTheCommandsThatWrite) {
    // Taken as an empty book, a count of -5 over 20 pages would have Add
    // write its page over page 1.
    std::vector<WaypointRecord> pages;
    for (int i = 1; i <= 20; ++i) pages.push_back(page("PAGE " + std::to_string(i), 29.30, 85.0));
    write_book("ABC", "7980WY", pages);
    std::vector<uint8_t> file = file_bytes(kBook);
    file[14] = 0xFB;  // -5, little-endian
    file[15] = 0xFF;
    write_raw(kBook, file);
    for (const Command& c : kChangingCommands) {
        expect_refused(c, "{Enter}", "The record count of QZ50BOOK.ABC is damaged:");
        EXPECT_EQ(backend.screens_with("the file holds 20 pages."), 1) << c.name;
    }
}

TEST_F(SharedBook, AZeroFilledPageTakesTypedTextAndSavesBlanks) {
    // Page 2 was never written: its record is all zero bytes. Its name field
    // must open empty, take what is typed, and save blanks, not NULs.
    write_book("ABC", "7980WY", {page("A", 29.30, 85.0), page("B", 29.31, 85.0)});
    std::vector<uint8_t> file = file_bytes(kBook);
    std::fill(file.begin() + 2 * 128, file.begin() + 3 * 128, uint8_t{0});
    write_raw(kBook, file);

    const std::string save = "{S-Tab}{Left}{Left}{Left}{Enter}";  // Search, Prev, Next, SAVE
    ASSERT_TRUE(run("2{Enter}NEW NAME" + save + "{Esc}", [&] { edit_waypoints(sh); }));
    const WaypointRecord w = page_of(kBook, 3);
    EXPECT_EQ(text_of(w.name), "NEW NAME            ");
    EXPECT_EQ(text_of(w.comments), std::string(30, ' '));
    EXPECT_EQ(std::string({w.flag1, w.flag2, w.flag3, w.flag4, w.flag5}), "     ");
    const std::vector<uint8_t> stored = record_bytes(kBook, 3);
    for (std::size_t i : {40u, 51u, 52u, 58u, 62u, 69u, 98u})
        EXPECT_EQ(stored[i], ' ') << "text byte at offset " << i;
}

}  // namespace
}  // namespace wq::test
