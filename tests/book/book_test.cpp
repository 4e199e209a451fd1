// Opening books, reading and writing pages and notes, damaged books, failed
// writes and the crossing reference.
#include "book/book.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "tests/support/book_files.h"
#include "tests/support/temp_dir.h"

namespace wq {
namespace {

namespace fs = std::filesystem;

// Coordinates are DD.MMSS numbers, so 30.1 is 30 degrees 10 minutes. A latitude left at 0 marks a
// page without a position, and the crossing reference passes over it.
struct Page {
    double latitude_dms = 0, longitude_dms = 0;
    const char* name = "PAGE";
};

// Each test lays out QZ50BOOK.TST byte by byte in the temporary directory, then works on it
// through `sh`, whose drive and suffix settings lead the book layer to that same file. Because the
// bytes are written directly, a test can make the record count disagree with the pages present.
class Books : public test::TempDirTest {
  protected:
    std::string why;  // the reason of a failed call
    // The drive and suffix set here must go on matching book_path(), or open_book would look for
    // another file than the one make_book writes. The engine's reference is cleared too, since
    // that call takes no BookState and what it clears does not go away with `sh`.
    void SetUp() override {
        TempDirTest::SetUp();
        set_text(sh.settings.data_drive, "C:");
        set_text(sh.settings.book_suffix, "TST");
        loran_clear_reference();
    }
    // The reverse order of SetUp: the files are closed while the base fixture still stands.
    void TearDown() override {
        sh.close_book_files();
        TempDirTest::TearDown();
    }

    // `count` includes the control record itself, so a book of two pages needs 3 and an empty one
    // needs 1.
    static BookControlRecord control(int count, double correction = 0) {
        BookControlRecord c = test::book_control("7980WY", count, 0, "12-22-26");
        c.magnetic_correction = correction;
        return c;
    }
    // Starts from a blank page so that the fields not set here hold their blank values, which
    // matters where tests compare whole encoded records.
    static WaypointRecord page(const Page& p) {
        WaypointRecord w = blank_waypoint();
        w.latitude_dms = p.latitude_dms;
        w.longitude_dms = p.longitude_dms;
        set_text(w.name, p.name);
        set_text(w.triplet_code, "7980WY");
        return w;
    }
    // Writes QZ50BOOK.TST: the control record and the pages after it.
    void make_book(const BookControlRecord& c, const std::vector<Page>& pages) {
        std::vector<uint8_t> b;
        // Records follow each other without gaps, so record n starts at byte (n - 1) * 128: the
        // control record at 0, the first page (record 2) at 128.
        auto add = [&](const std::array<uint8_t, kBookRecordSize>& r) {
            b.insert(b.end(), r.begin(), r.end());
        };
        add(encode(c));
        for (const Page& p : pages) add(encode(page(p)));
        write_bytes(book_path(), b);
    }
    fs::path book_path() const { return dir() / "QZ50BOOK.TST"; }

    BookState sh;  // no screen: the book layer needs none
};

// The book holds its correction in degrees, the settings hold it as 16-bit hundredths. The value
// is multiplied by 100, rounded with ties going to the even number, held at the 16-bit limit and
// taken as 0 when it is not a number.
TEST_F(Books, OpenBookLoadsTheControlRecordAndCopiesTripletAndCorrection) {
    struct Case {
        double correction;
        int16_t hundredths;
    };
    // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties; one goes down to 12 and
    // the other up to 38, which plain half-up rounding would not give.
    const Case cases[] = {
        {-4.5, -450}, {0.125, 12},  // 12.5 goes to the even 12
        {0.375, 38},  {0, 0},      {1e9, 32767}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        make_book(control(3, c.correction), {{30.1, 80.1}, {30.2, 80.2}});
        // Overwritten in every round, so that 7980WY below can only have come from the book just
        // opened. The previous book is still open at this point, so open_book also has to take a
        // second call without a close between.
        sh.settings.chain_gri = make_text<4>("0000");
        sh.settings.secondary1 = sh.settings.secondary2 = '?';
        std::string error;
        ASSERT_TRUE(open_book(sh, error)) << c.correction << ": " << error;
        EXPECT_EQ(text_of(sh.control.marker), kBookMarker);
        EXPECT_EQ(sh.control.record_count, 3);
        EXPECT_EQ(page_count(sh), 2);
        EXPECT_EQ(triplet_code(sh.settings), "7980WY");
        EXPECT_EQ(sh.settings.magnetic_correction, c.hundredths) << "correction " << c.correction;
        EXPECT_TRUE(sh.book_file.is_open());
    }
}

TEST_F(Books, AMissingOrUnreachableBookIsAnErrorAndIsNotMade) {
    std::string error;
    EXPECT_FALSE(open_book(sh, error));
    // The message names the book by its drive letter, as the user knows it, and not by the
    // directory behind the letter.
    EXPECT_NE(error.find("C:QZ50BOOK.TST"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(book_path())) << "open_book must not create a book";

    // The book was there and went while the program ran (a shell).
    make_book(control(1), {});
    ASSERT_TRUE(open_book(sh, error)) << error;
    sh.close_book_files();
    fs::remove(book_path());
    // Emptied so that the check below sees a message from this call and not the one left by the
    // first failure.
    error.clear();
    EXPECT_FALSE(open_book(sh, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(sh.book_file.is_open());
    EXPECT_FALSE(fs::exists(book_path()));

    // An unmapped drive, and suffixes that would leave the directory or
    // break the name.
    const std::pair<std::string, std::string> names[] = {
        {"D:", "TST"}, {"C:", "/.."}, {"C:", std::string("A\0B", 3)}};
    for (const auto& [drive, suffix] : names) {
        set_text(sh.settings.data_drive, drive);
        // Copied byte for byte so that the slash, the dots and the NUL inside the last suffix
        // reach the field unchanged.
        std::copy(suffix.begin(), suffix.end(), sh.settings.book_suffix.begin());
        error.clear();
        EXPECT_FALSE(open_book(sh, error)) << drive << suffix;
        EXPECT_FALSE(error.empty()) << drive << suffix;
    }
}

TEST_F(Books, AFileTooShortForAControlRecordIsRefusedAsDamaged) {
    // An empty file, one that ends just before the record count (which starts at byte 14), and one
    // a single byte short of the 128 a control record takes.
    for (std::size_t size : {std::size_t(0), std::size_t(14), std::size_t(127)}) {
        std::array<uint8_t, kBookRecordSize> c = encode(control(1));
        write_bytes(book_path(), std::vector<uint8_t>(c.begin(), c.begin() + size));
        std::string error;
        EXPECT_FALSE(open_book(sh, error)) << size;
        EXPECT_NE(error.find("damaged"), std::string::npos) << size << ": " << error;
        EXPECT_EQ(fs::file_size(book_path()), size) << "nothing is written to it";
    }
}

// The control record counts itself, so 1 is the lowest count that makes sense, and open_book
// raises anything lower to 1 in memory. The file does hold a page with a position, so the missing
// reference shows that the count, not the file's length, decides which pages are in use.
TEST_F(Books, ARecordCountBelowOneIsAnEmptyBook) {
    for (int count : {0, -1, -32768}) {
        make_book(control(count), {{30.1, 80.1}});
        ASSERT_TRUE(open_book(sh, why)) << count;
        EXPECT_EQ(sh.control.record_count, 1) << count;
        EXPECT_EQ(page_count(sh), 0) << count;
        EXPECT_FALSE(sh.reference.has_value()) << "the page beyond the count is ignored";
    }
}

TEST_F(Books, PagesPastTheEndOfAShortBookReadBlank) {
    // The count of 10 promises records 2 to 10, nine pages. After the cut to 296 bytes the file
    // holds the control record, page record 2 and the first 40 bytes of record 3.
    make_book(control(10), {{30.1, 80.1, "ONE"}, {30.2, 80.2, "TWO"}});
    // Cut the second page in the middle of its name.
    fs::resize_file(book_path(), 128 * 2 + 40);
    ASSERT_TRUE(open_book(sh, why));
    EXPECT_EQ(page_count(sh), 9);

    EXPECT_TRUE(read_waypoint(sh, 2));
    EXPECT_EQ(trimmed(sh.waypoint.name), "ONE");

    // False means the record was not read whole, not that the buffer was left alone: sh.waypoint
    // now holds the bytes found, filled up with blanks.
    EXPECT_FALSE(read_waypoint(sh, 3));
    EXPECT_EQ(sh.waypoint.latitude_dms, 30.2) << "the bytes the file holds are kept";
    EXPECT_EQ(text_of(sh.waypoint.name), "TWO                 ")
        << "the rest of the cut-off page is blank";
    EXPECT_EQ(text_of(sh.waypoint.comments), std::string(30, ' '));

    // Records 4 and 10 are within the count but past the end of the file, 11 and 32767 are beyond
    // the count, and 0 and -3 are no records at all. Each must replace the stale page with a blank
    // one, or a caller would show the last page read under the wrong number.
    for (int r : {4, 10, 11, 32767, 0, -3}) {
        sh.waypoint = page({1, 1, "STALE"});
        EXPECT_FALSE(read_waypoint(sh, r)) << r;
        EXPECT_EQ(encode(sh.waypoint), encode(blank_waypoint())) << "record " << r;
    }
}

TEST_F(Books, PagesAreWrittenAtTheirRecordsAndRecordOneIsNeverAPage) {
    make_book(control(1), {});
    ASSERT_TRUE(open_book(sh, BookAccess::write, why));
    sh.waypoint = page({30.3, 80.3, "NEW PAGE"});
    // The page goes to disk before the count that takes it in. Should the second write fail, the
    // old count merely leaves the new record out of use; the other way round, the count would
    // promise a page that is not there.
    ASSERT_TRUE(write_waypoint(sh, 2, why));
    sh.control.record_count = 2;
    ASSERT_TRUE(write_control_record(sh, why));

    std::vector<uint8_t> file = bytes_of(book_path());
    ASSERT_EQ(file.size(), 256u);
    std::array<uint8_t, 128> want_page = encode(page({30.3, 80.3, "NEW PAGE"}));
    EXPECT_TRUE(std::equal(want_page.begin(), want_page.end(), file.begin() + 128));
    // Byte 14 is the low byte of the record count.
    EXPECT_EQ(file[14], 2);

    EXPECT_FALSE(write_waypoint(sh, 1, why)) << "record 1 is the control record";
    EXPECT_FALSE(write_waypoint(sh, 0, why));
    EXPECT_FALSE(write_waypoint(sh, kMaxBookRecords + 1, why));
    EXPECT_EQ(bytes_of(book_path()), file);

    // Opened again so that the count comes from the disk and not from the control record still in
    // memory.
    sh.close_book_files();
    ASSERT_TRUE(open_book(sh, why));
    EXPECT_EQ(page_count(sh), 1);
    ASSERT_TRUE(read_waypoint(sh, 2));
    EXPECT_EQ(trimmed(sh.waypoint.name), "NEW PAGE");
}

TEST_F(Books, ReadingABookMakesNoNotesFileAndWritingOneNeverFollowsALink) {
    make_book(control(1), {});
    // Read: no notes file is made, and none is needed.
    ASSERT_TRUE(open_book(sh, BookAccess::read, why));
    std::string error;
    // For a reader a missing notes file is no error: the call succeeds, the file stays closed, and
    // every note then reads as blank.
    EXPECT_TRUE(open_notes(sh, error)) << error;
    EXPECT_FALSE(sh.notes_file.is_open());
    EXPECT_FALSE(fs::exists(dir() / "QZ50NOTE.TST"));
    EXPECT_TRUE(read_note(sh, 1) == false && sh.note == blank_note());
    sh.close_book_files();

    // Written, through a link planted under the name towards a file that
    // does not exist yet: refused, nothing made there.
    fs::create_symlink(dir() / "planted", dir() / "QZ50NOTE.TST");
    // Write access is what lets open_notes make a missing file, so only here could the link lead
    // to a file being made at its target.
    ASSERT_TRUE(open_book(sh, BookAccess::write, why));
    EXPECT_FALSE(open_notes(sh, error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir() / "planted"));
}

TEST_F(Books, NotesFileIsMadeWhenMissingAndNotesPastItsEndReadBlank) {
    make_book(control(1), {});
    ASSERT_TRUE(open_book(sh, BookAccess::write, why));
    std::string error;
    ASSERT_TRUE(open_notes(sh, error)) << error;
    EXPECT_TRUE(fs::exists(dir() / "QZ50NOTE.TST"));
    // The notes file has no control record of its own, so it starts empty and note 1 lies at byte
    // 0. Writing that one note therefore gives exactly 256 bytes.
    EXPECT_EQ(fs::file_size(dir() / "QZ50NOTE.TST"), 0u);

    sh.note = blank_note();
    sh.note.owner_record = 2;
    set_text(sh.note.text, "A NOTE");
    ASSERT_TRUE(write_note(sh, 1, why));
    EXPECT_EQ(fs::file_size(dir() / "QZ50NOTE.TST"), 256u);
    sh.note = blank_note();
    ASSERT_TRUE(read_note(sh, 1));
    EXPECT_EQ(sh.note.owner_record, 2);
    EXPECT_EQ(trimmed(sh.note.text), "A NOTE");

    // A page linking a note the notes file does not hold.
    for (int r : {2, 500, 32767, 0, -1}) {
        // A stale owner, so that the blank note below proves the failed read cleared the buffer.
        sh.note.owner_record = 9;
        EXPECT_FALSE(read_note(sh, r)) << r;
        EXPECT_EQ(encode(sh.note), encode(blank_note())) << "note " << r;
    }
    EXPECT_FALSE(write_note(sh, 0, why));
}

TEST_F(Books, FailedWritesAreReportedAndChangeNothing) {
    make_book(control(2), {{30.1, 80.1, "KEEP"}});
    const std::vector<uint8_t> before = bytes_of(book_path());
    // A full disk.
    fs::create_symlink("/dev/full", dir() / "FULL.BIN");
    ASSERT_TRUE(open_book(sh, BookAccess::write, why));
    // Only the record file is exchanged, after the real book has been opened and its control
    // record loaded. On Linux /dev/full can be opened, but every write to it fails for lack of
    // space.
    ASSERT_TRUE(sh.book_file.records.open("FULL.BIN", kBookRecordSize, why)) << why;
    ASSERT_TRUE(sh.notes_file.open("FULL.BIN", kNoteRecordSize, why)) << why;
    EXPECT_FALSE(write_waypoint(sh, 3, why));
    EXPECT_FALSE(write_control_record(sh, why));
    EXPECT_FALSE(write_note(sh, 1, why));
    sh.close_book_files();

    // A book the user may read but not write.
    fs::permissions(book_path(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Run as a plain user because permission bits do not hold back root. Asking for write access
    // to a read-only book still opens it, marked read_only, and its pages can be read; only the
    // writes fail.
    EXPECT_TRUE(as_plain_user([this] {
        if (!open_book(sh, BookAccess::write, why) || !sh.book_file.read_only()) return false;
        if (!read_waypoint(sh, 2) || trimmed(sh.waypoint.name) != "KEEP") return false;
        sh.waypoint = page({31, 81, "LOST"});
        sh.control.record_count = 3;
        // The failed writes above left a reason here, which would satisfy the last check by
        // itself.
        why.clear();
        return !write_waypoint(sh, 3, why) && !write_control_record(sh, why) && !why.empty();
    }));
    EXPECT_EQ(bytes_of(book_path()), before);
}

// The median is taken for latitude and longitude separately, so the reference need not be the
// position of any one page. In the even case the latitudes sort to 29, 30, 31, 32 and the
// longitudes to 79, 80, 81, 82; the lower middles give 30, 80, which no page holds.
TEST_F(Books, CrossingReferenceIsTheMedianPositionOfThePagesInUse) {
    struct Case {
        const char* what;
        int count;
        std::vector<Page> pages;
        bool has_reference;
        double latitude, longitude;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"no pages", 1, {}, false, 0, 0},
        {"no page has a position", 3, {{0, 0}, {0, 80.1}}, false, 0, 0},
        {"one page", 2, {{30.1, 80.5}}, true, 30.1, 80.5},
        {"odd number: the middle one of each",
         4,
         {{31.0, 79.0}, {29.0, 81.0}, {30.0, 82.0}},
         true,
         30.0,
         81.0},
        {"even number: the lower middle",
         5,
         {{31.0, 79.0}, {29.0, 81.0}, {30.0, 82.0}, {32.0, 80.0}},
         true,
         30.0,
         80.0},
        {"pages without a position or with damaged numbers are left out",
         5,
         {{0, 12.0}, {30.5, 80.5}, {nan, 80.0}, {95.0, 80.0}},
         true,
         30.5,
         80.5},
        {"pages beyond the record count are left out",
         2,
         {{30.5, 80.5}, {10.0, 10.0}, {11.0, 11.0}},
         true,
         30.5,
         80.5},
        {"a count beyond the end of the file",
         40,
         {{30.5, 80.5}, {29.5, 79.5}, {28.5, 78.5}},
         true,
         29.5,
         79.5},
    };
    for (const Case& c : cases) {
        make_book(control(c.count), c.pages);
        ASSERT_TRUE(open_book(sh, why)) << c.what;
        double lat = -1, lon = -1;
        EXPECT_EQ(book_median_position(sh, lat, lon), c.has_reference) << c.what;
        EXPECT_EQ(sh.reference.has_value(), c.has_reference) << c.what;
        if (c.has_reference) {
            // Exact comparison is right here: the median is one of the stored values and never an
            // average of two.
            EXPECT_EQ(lat, c.latitude) << c.what;
            EXPECT_EQ(lon, c.longitude) << c.what;
        }
        sh.close_book_files();
    }
}

TEST_F(Books, AppendingPagesKeepsTheReferenceAsTheWholeBookGivesIt) {
    // Pages added one by one, some without a position, an even and an odd
    // number of them: after each the reference kept in step is the one the
    // whole book read again gives.
    make_book(control(3), {{31.0, 79.0}, {0, 0}});
    ASSERT_TRUE(open_book(sh, BookAccess::write, why)) << why;
    // Worked through, the reference goes from 31, 79 to 29, 79, stays there for the page without a
    // latitude, then becomes 30, 81, then 30, 79 and at last 30.5, 80.5.
    const Page added[] = {{29.0, 81.0}, {0, 80.0}, {30.0, 82.0}, {32.0, 78.5}, {30.5, 80.5}};
    for (const Page& p : added) {
        sh.waypoint = page(p);
        ASSERT_TRUE(append_waypoint(sh, why)) << why;
        // Copied first, because the call below replaces sh.reference with the one worked out from
        // the whole book.
        const std::optional<Position> kept = sh.reference;
        update_crossing_reference(sh);
        ASSERT_EQ(kept.has_value(), sh.reference.has_value()) << p.latitude_dms;
        EXPECT_EQ(kept->latitude_dms, sh.reference->latitude_dms) << p.latitude_dms;
        EXPECT_EQ(kept->longitude_dms, sh.reference->longitude_dms) << p.latitude_dms;
    }
    EXPECT_EQ(sh.reference->latitude_dms, 30.5);
    EXPECT_EQ(sh.reference->longitude_dms, 80.5);
}

TEST_F(Books, TheControlRecordIsOneInMemoryAndWrittenAsItStands) {
    // A note count raised in memory (as a first note raises it) goes to the
    // disk with the record count the next added page raises, and the count
    // the book file writes is the one the buffers show.
    make_book(control(2), {{30.1, 80.1}});
    ASSERT_TRUE(open_book(sh, BookAccess::write, why)) << why;
    sh.control.note_count = 3;
    sh.waypoint = page({30.2, 80.2});
    ASSERT_TRUE(append_waypoint(sh, why)) << why;
    EXPECT_EQ(sh.control.record_count, 3);
    // Both names are the same object, so a change made through either is what the next write puts
    // on disk, with no copy to keep in step.
    EXPECT_EQ(&sh.control, &sh.book_file.control);
    const std::vector<uint8_t> file = bytes_of(book_path());
    // The fixed-size span below needs 128 bytes behind it, so a shorter file has to stop the test
    // here.
    ASSERT_GE(file.size(), std::size_t{kBookRecordSize});
    const BookControlRecord on_disk =
        decode_control(std::span<const uint8_t, kBookRecordSize>(file.data(), kBookRecordSize));
    EXPECT_EQ(on_disk.record_count, 3);
    EXPECT_EQ(on_disk.note_count, 3);
}

TEST_F(Books, StoringTheFirstPositionSetsTheReference) {
    make_book(control(1), {});
    ASSERT_TRUE(open_book(sh, BookAccess::write, why));
    EXPECT_FALSE(sh.reference.has_value());
    sh.waypoint = page({30.3, 80.3});
    ASSERT_TRUE(write_waypoint(sh, 2, why));
    sh.control.record_count = 2;
    ASSERT_TRUE(write_control_record(sh, why));
    // Called after the count is raised, because pages beyond the count are ignored: with the count
    // still at 1 the new page would give no reference.
    update_crossing_reference(sh);
    EXPECT_TRUE(sh.reference.has_value());

    // Opening a book without positions clears what the last one set.
    sh.close_book_files();
    make_book(control(1), {});
    ASSERT_TRUE(open_book(sh, why));
    EXPECT_FALSE(sh.reference.has_value());
}

}  // namespace
}  // namespace wq
