// A book and its notes read whole from a path, as export and plot read them.
#include "book/book_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "tests/support/book_files.h"
#include "tests/support/temp_dir.h"

namespace wq {
namespace {

namespace fs = std::filesystem;

class BookReader : public test::TempDirTest {
  protected:
    // QZ50BOOK.TST with one page per link in `links` (its note record), and
    // a note count of `note_count`.
    void make_book(const std::vector<int>& links, int note_count,
                   const std::string& name = "QZ50BOOK.TST") {
        std::vector<WaypointRecord> pages;
        for (std::size_t i = 0; i < links.size(); ++i) {
            WaypointRecord w =
                test::book_page("PAGE " + std::to_string(i + 1), 30.1, 80.1, 14000, 46000);
            w.note_record = static_cast<int16_t>(links[i]);
            pages.push_back(w);
        }
        test::write_book_file((dir() / name).string(),
                              test::book_control("7980WY", static_cast<int>(links.size()) + 1,
                                                 note_count, "12-22-26"),
                              pages);
    }
    // QZ50NOTE.TST holding notes "NOTE 1".. of which the last may be cut
    // off to `last_bytes`.
    void make_notes(int notes, std::size_t last_bytes = kNoteRecordSize) {
        std::vector<uint8_t> b;
        for (int n = 1; n <= notes; ++n) {
            NoteRecord note;
            set_text(note.text, "NOTE " + std::to_string(n));
            const auto r = encode(note);
            b.insert(b.end(), r.begin(), r.begin() + (n == notes ? last_bytes : r.size()));
        }
        write_bytes(dir() / "qz50note.tst", b);  // found whatever its case
    }
};

TEST_F(BookReader, EachPageGetsTheNoteItLinksOrAWarning) {
    struct Case {
        const char* what;
        int note_count;
        int notes_in_file;
        std::size_t last_bytes;
        std::vector<std::string> want;  // each page's note
        std::vector<std::string> warnings;
    };
    const std::vector<int> links = {0, 1, 2, 3};
    const Case cases[] = {
        {"every link in use", 3, 3, kNoteRecordSize, {"", "NOTE 1", "NOTE 2", "NOTE 3"}, {}},
        {"a link beyond the note count",
         2,
         3,
         kNoteRecordSize,
         {"", "NOTE 1", "NOTE 2", ""},
         {"page 4 links note 3, which the notes file does not hold"}},
        {"a link into a cut-off last note",
         3,
         3,
         100,
         {"", "NOTE 1", "NOTE 2", ""},
         {"page 4 links note 3, which the notes file does not hold"}},
        {"a link beyond the file",
         3,
         1,
         kNoteRecordSize,
         {"", "NOTE 1", "", ""},
         {"page 3 links note 2, which the notes file does not hold",
          "page 4 links note 3, which the notes file does not hold"}},
    };
    for (const Case& c : cases) {
        make_book(links, c.note_count);
        make_notes(c.notes_in_file, c.last_bytes);
        BookPages book;
        std::vector<std::string> warnings;
        std::string error;
        ASSERT_TRUE(load_book(dir() / "QZ50BOOK.TST", book, warnings, error)) << c.what;
        EXPECT_EQ(book.suffix, "TST");
        EXPECT_EQ(book.notes, c.want) << c.what;
        EXPECT_EQ(warnings, c.warnings) << c.what;
    }
}

TEST_F(BookReader, NotesThatCannotBeReadAreLeftOutWithOneWarning) {
    const std::string unreadable = "the notes file " + (dir() / "QZ50NOTE.TST").string() +
                                   " cannot be read; notes are left out";
    struct Case {
        const char* what;
        std::function<void()> notes;  // what stands where the notes file would
        std::string warning;
    };
    const Case cases[] = {
        {"no notes file", [] {}, unreadable},
        {"a FIFO in its place",
         [&] { ASSERT_EQ(::mkfifo((dir() / "QZ50NOTE.TST").c_str(), 0600), 0); }, unreadable},
        {"a directory in its place", [&] { fs::create_directory(dir() / "QZ50NOTE.TST"); },
         unreadable},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove_all(dir() / "QZ50NOTE.TST", ec);
        make_book({1, 0}, 1);
        c.notes();
        BookPages book;
        std::vector<std::string> warnings;
        std::string error;
        ASSERT_TRUE(load_book(dir() / "QZ50BOOK.TST", book, warnings, error)) << c.what;
        EXPECT_EQ(book.notes, (std::vector<std::string>{"", ""})) << c.what;
        EXPECT_EQ(warnings, std::vector<std::string>{c.warning}) << c.what;
    }

    // A book under another name cannot find its notes at all.
    make_book({1}, 1, "MYBOOK.DAT");
    make_notes(1);
    BookPages book;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(load_book(dir() / "MYBOOK.DAT", book, warnings, error));
    EXPECT_EQ(book.suffix, "");
    EXPECT_EQ(book.notes, std::vector<std::string>{""});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("notes are left out"), std::string::npos);
}

// A failed read hands out nothing: what the caller held before (an earlier
// book, the warnings so far) stays as it was.
TEST_F(BookReader, AFailedReadLeavesTheBookAndTheWarningsAsTheyWere) {
    make_book({0}, 0, "QZ50BOOK.OLD");
    BookPages book;
    std::vector<std::string> warnings = {"an earlier warning"};
    std::string error;
    ASSERT_TRUE(load_book(dir() / "QZ50BOOK.OLD", book, warnings, error)) << error;
    ASSERT_EQ(book.pages.size(), 1u);

    // A file that is no book, and a name with no file: no empty book
    // comes out in place of the earlier one.
    std::vector<uint8_t> bytes = bytes_of(dir() / "QZ50BOOK.OLD");
    bytes[0] = 'X';  // no "QZ50CTRL" marker
    write_bytes(dir() / "QZ50BOOK.BAD", bytes);
    for (const char* name : {"QZ50BOOK.BAD", "QZ50BOOK.NONE"}) {
        error.clear();
        EXPECT_FALSE(load_book(dir() / name, book, warnings, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_EQ(book.suffix, "OLD") << name;
        EXPECT_EQ(book.pages.size(), 1u) << name;
        EXPECT_EQ(warnings, std::vector<std::string>{"an earlier warning"}) << name;
    }
}

TEST_F(BookReader, ANoteReaderTakesOnlyWholeNotesUpToTheCount) {
    make_notes(3, 200);
    const fs::path notes = dir() / "qz50note.tst";
    struct Case {
        int count;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {0, {}},
        {-1, {}},
        {1, {"NOTE 1"}},
        {3, {"NOTE 1", "NOTE 2"}},  // the third is cut off
        {9, {"NOTE 1", "NOTE 2"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got = {"left over"};
        std::string error;
        ASSERT_TRUE(read_note_texts(notes, c.count, got, error)) << c.count;
        EXPECT_EQ(got, c.want) << c.count;
    }
    std::vector<std::string> kept = {"kept"};
    std::string error;
    EXPECT_FALSE(read_note_texts(dir() / "QZ50NOTE.NON", 3, kept, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(kept, std::vector<std::string>{"kept"}) << "left as it was on failure";
}

}  // namespace
}  // namespace wq
