// The book file without a screen: names, a new book's control record, one
// read of all pages, the safe write order, the locks between two programs,
// damaged counts, gaps in the notes file and the file size limit.
#include "book/book_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "book/book.h"
#include "tests/support/book_files.h"
#include "tests/support/temp_dir.h"

namespace wq {
namespace {

namespace fs = std::filesystem;

// The count takes in the control record itself, so 1 is an empty book and a book with n pages has
// a count of n + 1. Page n therefore sits in record n + 1.
BookControlRecord control(int count) {
    return test::book_control("7980WY", count, 0, "12-22-26");
}

// Starting from a blank waypoint leaves the fields not set here as the program's own blanks, which
// matters because the tests compare whole encoded records byte by byte.
WaypointRecord page(const std::string& name, double latitude = 30.1, double longitude = 80.1) {
    WaypointRecord w = blank_waypoint();
    w.latitude_dms = latitude;
    w.longitude_dms = longitude;
    set_text(w.name, name);
    set_text(w.triplet_code, "7980WY");
    return w;
}

// The tests open the book by its bare name but look at it through path(), so both must lead to the
// same file in the temporary directory.
class BookFiles : public test::TempDirTest {
  protected:
    // QZ50BOOK.TST: a control record with `count` and `pages` pages after it.
    void make_book(int count, int pages) {
        // The count and the number of pages are not tied to each other, so a test can make a file
        // that disagrees with itself: make_book(9, 3) claims eight pages and holds three.
        std::vector<uint8_t> b;
        auto add = [&](const std::array<uint8_t, kBookRecordSize>& r) {
            b.insert(b.end(), r.begin(), r.end());
        };
        add(encode(control(count)));
        for (int i = 1; i <= pages; ++i) add(encode(page("PAGE " + std::to_string(i))));
        write_bytes(path(), b);
    }
    fs::path path() const { return dir() / "QZ50BOOK.TST"; }
    // The count is a signed 16-bit number, low byte first, at bytes 14 and 15. The cast brings the
    // sign back: FB FF is 65531 as plain bits and -5 as a count.
    static int16_t count_in(const std::vector<uint8_t>& file) {
        return static_cast<int16_t>(file[14] | (file[15] << 8));
    }
    // Page n as its bytes in the file (record n + 1).
    static std::vector<uint8_t> record_bytes(const std::vector<uint8_t>& file, int record) {
        // Records are numbered from 1, so record 1 is the control record and record 4 starts at
        // byte 384. The file must hold the whole record; callers assert its size first, or the
        // iterators would run past the end.
        auto from = file.begin() + (record - 1) * 128;
        return std::vector<uint8_t>(from, from + 128);
    }
};

TEST(BookNames, BookAndNotesFileNames) {
    struct Case {
        const char* drive;
        const char* suffix;
        const char* book;
        const char* notes;
    };
    const Case cases[] = {
        {"D:", "AB ", "D:QZ50BOOK.AB", "D:QZ50NOTE.AB"},  // a short suffix keeps its blank
        {"C:", "DEM", "C:QZ50BOOK.DEM", "C:QZ50NOTE.DEM"},
        {"  ", "DEM", "QZ50BOOK.DEM", "QZ50NOTE.DEM"},  // a blank drive is the current one
    };
    for (const Case& c : cases) {
        SettingsRecord s{};
        set_text(s.data_drive, c.drive);
        set_text(s.book_suffix, c.suffix);
        EXPECT_EQ(book_file_name(s), c.book) << c.drive << c.suffix;
        EXPECT_EQ(notes_file_name(s), c.notes) << c.drive << c.suffix;
        // The name kept in the settings is the fixed-width form: "AB " gives "D:QZ50BOOK.AB " with
        // its blank, and a blank drive stays as two blanks. Only the names used to open files drop
        // them.
        EXPECT_EQ(stored_book_name(s), std::string(c.drive) + "QZ50BOOK." + c.suffix)
            << "as the settings hold them";
    }
    EXPECT_EQ(book_file_name("AB "), "QZ50BOOK.AB");
    // A wildcard passes through unchanged in place of a suffix, so this function does not refuse
    // characters that no real suffix may hold.
    EXPECT_EQ(book_file_name("*", "C:"), "C:QZ50BOOK.*");
}

TEST(BookNames, NewControlRecordFromTheSettings) {
    SettingsRecord s{};
    set_text(s.chain_gri, "9960");
    s.secondary1 = 'X';
    s.secondary2 = 'Z';
    // The settings hold this as a whole number of hundredths and the control record as a plain
    // number, so -450 must come out as -4.5.
    s.magnetic_correction = -450;
    set_text(s.start_date, "12-23-26");
    BookControlRecord c = new_control_record(s);
    std::array<uint8_t, kBookRecordSize> b = encode(c);
    const std::string head(b.begin(), b.begin() + 14);
    EXPECT_EQ(head, "QZ50CTRL9960XZ");
    // A new book has a count of 1 and not 0, because the control record counts itself.
    EXPECT_EQ(c.record_count, 1);
    EXPECT_EQ(c.reserved_16, 0);
    EXPECT_EQ(c.note_count, 0);
    EXPECT_EQ(c.magnetic_correction, -4.5);
    EXPECT_EQ(text_of(c.created), "12-23-26");
    // The tail of the record after byte 35 must be written as blanks; zero bytes there would make
    // a different file.
    for (std::size_t i = 36; i < 128; ++i) EXPECT_EQ(b[i], ' ') << "offset " << i;
}

TEST_F(BookFiles, AllPagesInOneReadMatchPageByPageReads) {
    struct Case {
        const char* what;
        int count, pages;
        // The cut is a size in bytes: 128 * 3 + 40 is 424, which leaves the control record, two
        // whole pages and the first 40 bytes of page 3.
        std::uintmax_t cut;  // file size after the cut, 0 for none
    };
    const Case cases[] = {
        {"empty book", 1, 0, 0},
        {"whole book", 6, 5, 0},
        {"records beyond the count are left out", 3, 5, 0},
        {"a count beyond the end of the file", 9, 3, 0},
        {"a last page cut in its name", 4, 3, 128 * 3 + 40},
    };
    for (const Case& c : cases) {
        make_book(c.count, c.pages);
        if (c.cut != 0) fs::resize_file(path(), c.cut);
        BookFile book;
        std::string error;
        ASSERT_TRUE(open_book_file("QZ50BOOK.TST", BookAccess::read, book, error)) << error;
        std::vector<WaypointRecord> pages;
        ASSERT_TRUE(read_all_pages(book, pages, error)) << c.what << ": " << error;
        // The number of pages returned follows the count and not the file. A count of 9 over three
        // pages gives eight, the last five of them blank; a count of 3 over five pages gives two.
        // This is an assert because the loop below indexes by page number.
        ASSERT_EQ(static_cast<int>(pages.size()), c.count - 1) << c.what;
        for (int p = 1; p <= page_count(book); ++p) {
            WaypointRecord one;
            read_page(book, p, one);
            // Comparing the encoded bytes covers all that a record stores, so the quick read and
            // the single read cannot differ in a field this test forgot to name.
            EXPECT_EQ(encode(one), encode(pages[static_cast<std::size_t>(p - 1)]))
                << c.what << ", page " << p;
        }
    }
    // The cut page keeps what the file holds and is blank after it.
    make_book(4, 3);
    fs::resize_file(path(), 128 * 3 + 40);
    BookFile book;
    std::string error;
    ASSERT_TRUE(open_book_file("QZ50BOOK.TST", BookAccess::read, book, error));
    std::vector<WaypointRecord> pages;
    ASSERT_TRUE(read_all_pages(book, pages, error));
    // The name starts at byte 32 of a record, so a cut at byte 40 keeps eight characters of it,
    // "PAGE 3" and two blanks. The rest has to be filled with blanks, not zero bytes.
    EXPECT_EQ(text_of(pages[2].name), "PAGE 3              ");
    EXPECT_EQ(text_of(pages[2].comments), std::string(30, ' '));
    // A page that is only partly there still counts as one the file holds: the 296 bytes after the
    // control record are two pages and a piece, which makes 3.
    EXPECT_EQ(book.pages_in_file, 3);
}

TEST_F(BookFiles, AppendWritesThePageBeforeTheCountAndFillsAGap) {
    // A count of 5 over a file that holds two pages: pages 3 and 4 read
    // blank and must be written out as blank pages, not as zero bytes.
    make_book(5, 2);
    BookFile book;
    std::string error;
    ASSERT_TRUE(open_book_file("QZ50BOOK.TST", BookAccess::write, book, error)) << error;
    ASSERT_TRUE(append_page(book, page("NEW"), error)) << error;
    std::vector<uint8_t> file = bytes_of(path());
    // The count of 5 puts the new page in record 6, so the file grows from three records to six,
    // or 768 bytes, with the gap filled on the way.
    ASSERT_EQ(file.size(), 6u * 128);
    EXPECT_EQ(count_in(file), 6);
    EXPECT_EQ(book.control.record_count, 6);
    const std::array<uint8_t, 128> blank = encode(blank_waypoint());
    // Pages 3 and 4 are records 4 and 5.
    for (int r : {4, 5})
        EXPECT_EQ(record_bytes(file, r), std::vector<uint8_t>(blank.begin(), blank.end()))
            << "record " << r;
    const std::array<uint8_t, 128> added = encode(page("NEW"));
    EXPECT_EQ(record_bytes(file, 6), std::vector<uint8_t>(added.begin(), added.end()));

    // A page beyond the next one is no page of the book.
    EXPECT_FALSE(write_page(book, 7, page("FAR"), error));
    // Page 0 would be record 1, so letting it through would overwrite the control record. Page 7
    // above is refused because the count of 6 makes page 6 the next one.
    EXPECT_FALSE(write_page(book, 0, page("ZERO"), error));
    EXPECT_EQ(bytes_of(path()), file);
}

TEST_F(BookFiles, ANoteTakesTheNextRecordOrTheOneAskedForAndRaisesTheCount) {
    struct Case {
        const char* what;
        // A wanted record of 0 asks for the next one, note_count + 1. Any other value is the
        // record to use, and the count then becomes the larger of the two: wanting 4 with a count
        // of 0 gives 4, wanting 3 with a count of 5 leaves 5.
        int note_count, wanted;
        NoteAdd result;
        int record, count_after;
    };
    const Case cases[] = {
        {"the first note", 0, 0, NoteAdd::added, 1, 1},
        {"after two notes", 2, 0, NoteAdd::added, 3, 3},
        {"a record asked for past the end", 0, 4, NoteAdd::added, 4, 4},
        {"a record asked for below the count", 5, 3, NoteAdd::added, 3, 5},
        {"a full book", kMaxBookRecords, 0, NoteAdd::full, 0, kMaxBookRecords},
    };
    for (const Case& c : cases) {
        const fs::path notes_path = dir() / "QZ50NOTE.TST";
        // Each case starts with no notes file, whatever its note_count claims, so the records
        // before the new note are always a gap to be filled.
        fs::remove(notes_path);
        RecordFile notes;
        std::string error;
        ASSERT_TRUE(
            notes.open_own_path(notes_path, kNoteRecordSize, RecordFile::Own::create_or_own, error))
            << error;
        BookControlRecord ctl = control(1);
        ctl.note_count = static_cast<int16_t>(c.note_count);
        NoteRecord note = blank_note();
        note.owner_record = 7;
        set_text(note.text, "BY THE WRECK");
        int record = 0;
        EXPECT_EQ(add_note(notes, ctl, note, c.wanted, record, error), c.result) << c.what;
        EXPECT_EQ(ctl.note_count, c.count_after) << c.what;
        notes.close();
        const std::vector<uint8_t> file = bytes_of(notes_path);
        // The refusal must come before any gap is filled, so a full book leaves the notes file
        // with no bytes at all.
        if (c.result != NoteAdd::added) {
            EXPECT_TRUE(file.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(record, c.record) << c.what;
        // The records before it that the file did not hold read blank, not
        // as zero bytes; the note is the last record written.
        ASSERT_EQ(file.size(), static_cast<std::size_t>(c.record) * kNoteRecordSize) << c.what;
        const std::array<uint8_t, kNoteRecordSize> blank = encode(blank_note());
        // For a note in record 4 these are records 1 to 3. They must equal an encoded blank note,
        // since a reader takes them for notes with no text.
        for (int r = 1; r < c.record; ++r)
            EXPECT_TRUE(
                std::equal(blank.begin(), blank.end(), file.begin() + (r - 1) * kNoteRecordSize))
                << c.what << ", record " << r;
        const std::array<uint8_t, kNoteRecordSize> written = encode(note);
        EXPECT_TRUE(std::equal(written.begin(), written.end(),
                               file.begin() + (c.record - 1) * kNoteRecordSize))
            << c.what;
    }
}

TEST_F(BookFiles, AFullBookTakesNoMorePages) {
    // The file holds only one page, so the refusal has to come from the count and not from the
    // file's length. It also has to come before the large gap is filled, which the byte comparison
    // at the end shows.
    make_book(kMaxBookRecords, 1);
    BookFile book;
    std::string error;
    ASSERT_TRUE(open_book_file("QZ50BOOK.TST", BookAccess::write, book, error));
    const std::vector<uint8_t> before = bytes_of(path());
    EXPECT_FALSE(append_page(book, page("ONE TOO MANY"), error));
    EXPECT_NE(error.find("full"), std::string::npos) << error;
    EXPECT_EQ(bytes_of(path()), before);
}

// Both opens are made in one process, so the lock must belong to the open and not to the process.
// A lock owned by the process would let the second open through and fail the last three cases.
TEST_F(BookFiles, TwoOpensOfOneBookShareOnlyReading) {
    make_book(3, 2);
    struct Case {
        BookAccess first, second;
        bool second_opens;
    };
    const Case cases[] = {
        {BookAccess::read, BookAccess::read, true},
        {BookAccess::read, BookAccess::write, false},
        {BookAccess::write, BookAccess::read, false},
        {BookAccess::write, BookAccess::write, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.first == BookAccess::read ? "read" : "write") +
                                 " then " + (c.second == BookAccess::read ? "read" : "write");
        BookFile one, two;
        std::string error;
        ASSERT_TRUE(open_book_file("QZ50BOOK.TST", c.first, one, error)) << what << ": " << error;
        EXPECT_EQ(open_book_file("QZ50BOOK.TST", c.second, two, error), c.second_opens) << what;
        if (!c.second_opens) {
            EXPECT_EQ(two.failure, BookOpenFailure::in_use) << what;
            EXPECT_FALSE(two.is_open()) << what;
            EXPECT_NE(error.find("QZ50BOOK.TST is in use"), std::string::npos) << error;
            EXPECT_NE(error.find("try again when it is done"), std::string::npos) << error;
        }
        // Closing the first gives the book free.
        one.close();
        // This also runs when the second open was refused, so closing a book that is not open must
        // do no harm. The open that follows then shows that a refused BookFile can be used again.
        two.close();
        EXPECT_TRUE(open_book_file("QZ50BOOK.TST", c.second, two, error)) << what << ": " << error;
    }
}

TEST_F(BookFiles, AnotherProcessHoldingTheBookIsNamed) {
    make_book(3, 2);
    // The two pipes put the processes in step: the child reports on ready once it has tried the
    // lock, and waits on done until the parent has finished its checks.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        BookFile held;
        std::string error;
        char go = open_book_file("QZ50BOOK.TST", BookAccess::write, held, error) ? 'y' : 'n';
        if (::write(ready[1], &go, 1) != 1) ::_exit(2);
        char end = 0;
        // The read blocks until the parent sends its byte, and the child keeps the book open all
        // that time. It then leaves by _exit, so the test framework's cleanup does not run a
        // second time in the child.
        if (::read(done[0], &end, 1) < 0) ::_exit(2);
        ::_exit(0);
    }
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ASSERT_EQ(go, 'y');

    const std::vector<uint8_t> before = bytes_of(path());
    BookState sh;
    // The settings must lead open_book to the same file the child holds, here through drive C: and
    // the suffix TST.
    set_text(sh.settings.data_drive, "C:");
    set_text(sh.settings.book_suffix, "TST");
    std::string error;
    EXPECT_FALSE(open_book(sh, BookAccess::read, error));
    EXPECT_EQ(sh.book_file.failure, BookOpenFailure::in_use);
    // The holder's process number is the child's, which shows that the text names the program with
    // the lock and not the one asking.
    EXPECT_NE(sh.book_file.holder.find("process " + std::to_string(child)), std::string::npos)
        << sh.book_file.holder;
    EXPECT_NE(error.find(sh.book_file.holder), std::string::npos) << error;
    EXPECT_FALSE(sh.book_file.is_open());
    EXPECT_EQ(bytes_of(path()), before);

    char end = 'x';
    ASSERT_EQ(::write(done[1], &end, 1), 1);
    int status = 0;
    // Waiting for the child to end comes before the next open, because its lock is only sure to be
    // gone then. Without the wait the open below could still be refused.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(open_book(sh, BookAccess::write, error)) << error;
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

TEST_F(BookFiles, ADamagedCountOverPagesOpensForReadingOnly) {
    // -5 over 20 pages: "count + 1" would be record -4 or, taken as an empty
    // book, record 2, over page 1.
    for (int count : {-5, 0}) {
        make_book(count, 20);
        const std::vector<uint8_t> before = bytes_of(path());
        for (BookAccess access : {BookAccess::read, BookAccess::write}) {
            BookFile book;
            std::string error;
            // Asking for write access does not fail on a damaged count. The book opens all the
            // same, but writable() is false, so the caller has to look at that and not only at the
            // result of the open.
            ASSERT_TRUE(open_book_file("QZ50BOOK.TST", access, book, error)) << error;
            EXPECT_TRUE(book.count_damaged) << count;
            EXPECT_EQ(book.pages_in_file, 20) << count;
            // The page count stops at 0 and does not go negative: a count of -5 must not give -6.
            EXPECT_EQ(page_count(book), 0) << "the count tells no page in use";
            EXPECT_FALSE(book.writable());
            EXPECT_FALSE(append_page(book, page("OVER PAGE 1"), error)) << count;
            EXPECT_NE(error.find("damaged"), std::string::npos) << error;
            EXPECT_FALSE(write_page(book, 1, page("OVER PAGE 1"), error)) << count;
            // The control record is refused too, so the damaged count cannot be replaced by way of
            // an ordinary save.
            EXPECT_FALSE(write_control(book, error)) << count;
        }
        EXPECT_EQ(bytes_of(path()), before) << "count " << count << ": nothing written";
    }
    // A new book's single record, and a count below the file's length after
    // a delete, are sound.
    make_book(0, 0);
    BookFile empty;
    std::string error;
    ASSERT_TRUE(open_book_file("QZ50BOOK.TST", BookAccess::write, empty, error));
    EXPECT_FALSE(empty.count_damaged);
    // The lock has to go before the same book is opened for writing again below, or that open
    // would be refused as in use.
    empty.close();
    make_book(3, 5);
    BookFile shorter;
    ASSERT_TRUE(open_book_file("QZ50BOOK.TST", BookAccess::write, shorter, error));
    EXPECT_FALSE(shorter.count_damaged);
    // With a count of 3 the next page is page 3 in record 4, over an old record beyond the count.
    // The file therefore keeps its six records while the count goes to 4.
    ASSERT_TRUE(append_page(shorter, page("FOURTH"), error)) << error;
    const std::vector<uint8_t> file = bytes_of(path());
    EXPECT_EQ(file.size(), 6u * 128) << "the old records beyond the count stay";
    EXPECT_EQ(count_in(file), 4);
    WaypointRecord w;
    read_page(shorter, 3, w);
    EXPECT_EQ(trimmed(w.name), "FOURTH");
}

TEST_F(BookFiles, ABookOpenForReadingIsNeverWritten) {
    make_book(3, 2);
    const std::vector<uint8_t> before = bytes_of(path());
    BookFile book;
    std::string error;
    ASSERT_TRUE(open_book_file("QZ50BOOK.TST", BookAccess::read, book, error));
    EXPECT_FALSE(append_page(book, page("X"), error));
    // Page 1 exists and the count is sound, so the access asked for at the open is the only reason
    // left to refuse this write.
    EXPECT_FALSE(write_page(book, 1, page("X"), error));
    EXPECT_FALSE(write_control(book, error));
    EXPECT_EQ(bytes_of(path()), before);
}

TEST_F(BookFiles, ANoteAppendedPastTheEndOfTheNotesFileLeavesBlankNotes) {
    make_book(2, 1);
    BookState sh;
    set_text(sh.settings.data_drive, "C:");
    set_text(sh.settings.book_suffix, "TST");
    std::string error;
    ASSERT_TRUE(open_book(sh, BookAccess::write, error)) << error;
    ASSERT_TRUE(open_notes(sh, error)) << error;
    sh.note = blank_note();
    sh.note.owner_record = 2;
    set_text(sh.note.text, "THIRD NOTE");
    // The test makes no notes file itself, so note 3 lands past the end and notes 1 and 2 must be
    // written as blanks: three records of 256 bytes.
    ASSERT_TRUE(write_note(sh, 3, error)) << error;
    const std::vector<uint8_t> file = bytes_of(dir() / "QZ50NOTE.TST");
    ASSERT_EQ(file.size(), 3u * 256);
    const std::array<uint8_t, 256> blank = encode(blank_note());
    for (std::size_t n = 0; n < 2; ++n)
        EXPECT_TRUE(std::equal(blank.begin(), blank.end(), file.begin() + n * 256))
            << "note " << n + 1;
    for (int n : {1, 2}) {
        // Each read replaces sh.note, which still held the text of the third note before the loop.
        read_note(sh, n);
        EXPECT_EQ(trimmed(sh.note.text), "") << "note " << n;
    }
}

TEST_F(BookFiles, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProgram) {
    make_book(3, 2);
    // The limit is set in a child because it applies to the whole process and an ordinary process
    // cannot raise a hard limit again; set here, it would hold for the tests that follow.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default the signal for passing the limit, SIGXFSZ, ends the process. Ignored, it lets
        // the write fail with an error that append_page can report.
        ignore_file_size_signal();  // as the program does at its start
        struct rlimit limit {};
        // The book is 384 bytes and page 3 would end at 512, so a limit of 434 lets only 50 bytes
        // of it through.
        limit.rlim_cur = limit.rlim_max = 128 * 3 + 50;  // the next page would be cut
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        BookFile book;
        std::string error;
        if (!open_book_file("QZ50BOOK.TST", BookAccess::write, book, error)) ::_exit(4);
        // Each step has its own exit code, so the parent's message tells which one went wrong: 3
        // the limit, 4 the open, 5 an append that succeeded, 6 a wrong error text or a changed
        // count.
        if (append_page(book, page("TOO FAR"), error)) ::_exit(5);
        // Reported as any failed write, with the count as it was.
        ::_exit(error.find("too large") != std::string::npos && book.control.record_count == 3 ? 0
                                                                                               : 6);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(count_in(bytes_of(path())), 3) << "the count never covers the cut page";
}

TEST_F(BookFiles, ANewBookAppearsWholeAndNeverOverAnother) {
    const WaypointRecord pages[] = {page("ONE"), page("TWO")};
    std::string error;
    // The control record passed in has a count of 1, and create_book_file works out the real one
    // from the pages: two pages and the control record make 3.
    ASSERT_TRUE(create_book_file("QZ50BOOK.TST", control(1), pages, false, error)) << error;
    std::vector<uint8_t> file = bytes_of(path());
    ASSERT_EQ(file.size(), 3u * 128);
    EXPECT_EQ(count_in(file), 3) << "the count covers the pages given";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1)
        << "no scratch file is left";

    // Not over an existing file, unless asked; and not over a book that
    // another open holds even then.
    EXPECT_FALSE(create_book_file("QZ50BOOK.TST", control(1), {}, false, error));
    EXPECT_EQ(bytes_of(path()), file);
    BookFile reader;
    ASSERT_TRUE(open_book_file("QZ50BOOK.TST", BookAccess::read, reader, error));
    // Being allowed to replace a file does not override a lock, even one held only for reading.
    EXPECT_FALSE(create_book_file("QZ50BOOK.TST", control(1), {}, true, error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_EQ(bytes_of(path()), file);
    reader.close();
    ASSERT_TRUE(create_book_file("QZ50BOOK.TST", control(1), {}, true, error)) << error;
    // Replacing leaves nothing of the old book: the new one is a single record, with no old pages
    // beyond its count.
    EXPECT_EQ(bytes_of(path()).size(), 128u);
}

// Two programs making the same new book at the same moment: one of them
// makes it, the other is refused, and the book is wholly the one made by
// the first, never a mix of the two nor a file still being written.
TEST_F(BookFiles, TwoProgramsMakingOneNewBookAtOnceNeverMixTheirBooks) {
    // Books big enough for the two writes to overlap.
    const std::vector<WaypointRecord> many(6000, page("MANY"));
    // The two books differ in length and in the name on their last page, so the size, the count
    // and the final record each show whose book it is, and a mix would fail one of them.
    std::vector<WaypointRecord> few(5000, page("FEW 1"));
    few.back() = page("FEW 2");
    // The umask can only be read by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 the permissions expected below are 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // Which process wins depends on timing, so the race is run several times, each round starting
    // without the book.
    for (int round = 0; round < 12; ++round) {
        fs::remove(path());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string why;
            ::_exit(create_book_file("QZ50BOOK.TST", control(1), many, false, why) ? 0 : 1);
        }
        std::string error;
        const bool made_here = create_book_file("QZ50BOOK.TST", control(1), few, false, error);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const bool made_there = WEXITSTATUS(status) == 0;
        // Both succeeding would mean that one book was silently replaced, and both failing that
        // the two got in each other's way.
        EXPECT_NE(made_here, made_there) << "round " << round << ": exactly one makes the book";

        const std::vector<uint8_t> file = bytes_of(path());
        const std::size_t pages = made_there ? many.size() : few.size();
        ASSERT_EQ(file.size(), (pages + 1) * 128) << "round " << round;
        EXPECT_EQ(count_in(file), static_cast<int16_t>(pages + 1)) << "round " << round;
        const std::string last = made_there ? "MANY" : "FEW 2";
        // The name lies at byte 32 of the last 128-byte record, so this reads the end of the file,
        // the part that a write cut short would lack.
        EXPECT_EQ(std::string(file.end() - 128 + 32, file.end() - 128 + 32 + last.size()), last)
            << "round " << round;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1)
            << "round " << round << ": no scratch file is left";
        // A new book gets the usual permissions of a new file.
        EXPECT_EQ(fs::status(path()).permissions() & fs::perms::all,
                  static_cast<fs::perms>(0666 & ~mask));
    }
}

TEST_F(BookFiles, AMissingOrDamagedBookIsNotOpenedAndNotMade) {
    BookFile book;
    std::string error;
    // Write access does not create a missing book; making one is left to create_book_file.
    EXPECT_FALSE(open_book_file("QZ50BOOK.TST", BookAccess::write, book, error));
    EXPECT_EQ(book.failure, BookOpenFailure::missing);
    EXPECT_FALSE(fs::exists(path()));
    // A file of 100 bytes is shorter than one record, so it has no whole control record to read
    // and counts as damaged, not as an empty book.
    write_bytes(path(), std::vector<uint8_t>(100, 'Q'));
    EXPECT_FALSE(open_book_file("QZ50BOOK.TST", BookAccess::write, book, error));
    EXPECT_EQ(book.failure, BookOpenFailure::damaged);
    // A path of the machine names the same file.
    make_book(2, 1);
    EXPECT_TRUE(open_book_file(path().string(), BookAccess::read, book, error)) << error;
    // The book's name is the last part of the path only, the same as when it is opened by its bare
    // name.
    EXPECT_EQ(book.name, "QZ50BOOK.TST");
}

// A book's suffix from its file name, the one rule for the book list, the
// export, the import and the book read whole: only a name that a suffix of
// the program can make gives one, so "QZ50BOOK.A B" (a blank inside) and
// "QZ50BOOK.A.B" are no books, and the notes of such a file are not looked for.
TEST(BookSuffix, OnlyNamesASuffixCanMakeGiveOne) {
    struct Case {
        std::string_view name, suffix, refusal;  // refusal: of the name's last part
    } cases[] = {
        {"QZ50BOOK.ABC", "ABC", ""},
        {"qz50book.abc", "ABC", ""},
        {"Qz50Book.d1", "D1", ""},
        {"QZ50BOOK.A", "A", ""},
        {"QZ50BOOK.A B", "", "dot or blank"},
        {"QZ50BOOK.A.B", "", "dot or blank"},
        {"QZ50BOOK.A*", "", "wildcard"},
        {"QZ50BOOK.A:B", "", "path character"},
        {"QZ50BOOK.A\\B", "", "path character"},
        {"QZ50BOOK.\tAB", "", "control character"},
        {"QZ50BOOK.ABCD", "", ""},
        {"QZ50BOOK.", "", "blank"},
        {"QZ50NOTE.ABC", "", ""},
        {"XQZ50BOOK.AB", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(book_suffix_of(c.name), c.suffix) << c.name;
        // substr throws when its start is past the end, so the start is held to the name's length
        // in case a shorter name is added to the table.
        const std::string_view last = c.name.substr(std::min(c.name.size(), kBookStem.size()));
        // The refusal is checked only for names with the right stem and at most three characters
        // after it. "QZ50BOOK.ABCD" is too long and "XQZ50BOOK.AB" has another start, so their
        // refusal column is not used.
        if (c.name.size() <= kBookStem.size() + 3 && starts_with_ignoring_case(c.name, kBookStem)) {
            EXPECT_EQ(suffix_characters_refusal(last), c.refusal) << c.name;
        }
    }
}

}  // namespace
}  // namespace wq
