// Drives, case-insensitive names, wildcard lists, record and byte files, the
// date and the shell.
#include "platform/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

#include "tests/support/temp_dir.h"

namespace wq {
namespace {

namespace fs = std::filesystem;
using test::TempDirTest;

// Exercises the platform layer against a real directory: names are turned into paths, files are
// opened, written and read through them, and the names and bytes left on disk are then checked.
// dir() is also the current directory, so a bare name and one with C: both land in it, while other
// drives come from environment variables that the tests set. The record tests derive from this
// fixture and use records of 16 bytes counted from 1, so record n starts at byte (n - 1) * 16.
class Platform : public TempDirTest {
  protected:
    void touch(const fs::path& p, std::string_view content = "") {
        write_bytes(p, std::vector<uint8_t>(content.begin(), content.end()));
    }
    fs::path make_subdir(const std::string& name) {
        fs::path p = dir() / name;
        fs::create_directory(p);
        return p;
    }
};

// ------------------------------------------------------------------ drives

TEST_F(Platform, DriveCIsTheCurrentDirectoryAndOthersComeFromTheEnvironment) {
    // No variable is set for C here: the drive follows the current directory, and the letter's
    // case does not matter.
    EXPECT_EQ(drive_directory('C'), fs::current_path());
    EXPECT_EQ(drive_directory('c'), fs::current_path());
    EXPECT_EQ(current_drive_directory(), "C:" + fs::current_path().string());
    EXPECT_FALSE(drive_directory('D'));
    EXPECT_FALSE(drive_directory('1'));

    fs::path d = make_subdir("d");
    ::setenv("WAVEQUILLBOOK_DRIVE_D", d.c_str(), 1);
    EXPECT_EQ(drive_directory('d'), d);
    // Read afresh on each call: an unmapped drive is gone at once.
    ::unsetenv("WAVEQUILLBOOK_DRIVE_D");
    EXPECT_FALSE(drive_directory('D'));
    ::setenv("WAVEQUILLBOOK_DRIVE_D", "", 1);
    EXPECT_FALSE(drive_directory('D')) << "an empty mapping maps nothing";
}

TEST_F(Platform, HighestDriveLetterIsTheHighestMappedAndAtLeastC) {
    EXPECT_EQ(highest_drive_letter(), 'C');
    ::setenv("WAVEQUILLBOOK_DRIVE_A", dir().c_str(), 1);
    EXPECT_EQ(highest_drive_letter(), 'C') << "A below C does not lower it";
    ::setenv("WAVEQUILLBOOK_DRIVE_F", dir().c_str(), 1);
    ::setenv("WAVEQUILLBOOK_DRIVE_E", dir().c_str(), 1);
    // F was set before E and D is not mapped at all, so neither the order of setting nor a gap in
    // the letters may decide the result.
    EXPECT_EQ(highest_drive_letter(), 'F');
    ::setenv("WAVEQUILLBOOK_DRIVE_Z", dir().c_str(), 1);
    EXPECT_EQ(highest_drive_letter(), 'Z');
}

// ------------------------------------------------------------------ names

TEST_F(Platform, ResolveFindsFilesWhateverTheirCaseAndMakesNewOnesUpperCase) {
    touch(dir() / "qz50Book.Dem");
    fs::path d = make_subdir("d");
    touch(d / "lpt1.prn");
    ::setenv("WAVEQUILLBOOK_DRIVE_D", d.c_str(), 1);
    struct Case {
        const char* name;
        fs::path expected;
    };
    // An existing file is returned in the spelling it has on disk; a name with no match is
    // returned in upper case, on the drive it was asked for. So "d:new.txt" gives NEW.TXT in the
    // directory of D, although no such file exists yet.
    const Case cases[] = {
        {"QZ50BOOK.DEM", dir() / "qz50Book.Dem"},
        {"C:qz50book.dem", dir() / "qz50Book.Dem"},
        {"c:QZ50BOOK.DEM", dir() / "qz50Book.Dem"},
        {"qz50note.dem", dir() / "QZ50NOTE.DEM"},
        {"D:LPT1.PRN", d / "lpt1.prn"},
        {"d:new.txt", d / "NEW.TXT"},
    };
    for (const Case& c : cases) {
        std::optional<fs::path> p = resolve_file(c.name);
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(*p, c.expected) << c.name;
    }
}

TEST_F(Platform, ResolvePrefersTheUpperCaseNameWhenTwoCasesExist) {
    touch(dir() / "qz50book.abc", "lower");
    touch(dir() / "QZ50BOOK.ABC", "upper");
    // The name asked for is exactly that of the lower-case file, yet the upper-case one wins.
    // find_ignoring_case, tested further down, takes the name as given first.
    EXPECT_EQ(resolve_file("qz50book.abc"), dir() / "QZ50BOOK.ABC");
}

TEST_F(Platform, ResolveRefusesNamesThatLeaveTheirDirectoryOrUnmappedDrives) {
    make_subdir("sub");
    // The length is passed because a string built from the literal alone would end at the NUL and
    // become the plain name "AB".
    const std::string with_nul("AB\0C", 4);
    const std::string refused[] = {
        "",        "C:",          ".",    "..",     "C:..",   "sub/FILE",
        "../FILE", "/etc/passwd", "A\\B", with_nul, "Q:FILE", "C:/etc/passwd",
    };
    for (const std::string& name : refused) {
        EXPECT_FALSE(resolve_file(name)) << "name: " << name;
        EXPECT_FALSE(file_exists(name)) << "name: " << name;
        // RecordFile::open makes a file that is missing, so a refused name has to fail before that
        // step. The check after the loop shows that "sub/FILE" made nothing in sub.
        RecordFile f;
        std::string error;
        EXPECT_FALSE(f.open(name, 16, error)) << "name: " << name;
        EXPECT_FALSE(error.empty()) << "name: " << name;
    }
    EXPECT_TRUE(fs::is_empty(dir() / "sub"));
}

TEST_F(Platform, FileExistsAndDeleteIgnoreCaseAndLeaveDirectoriesAlone) {
    touch(dir() / "Qz50Note.Abc");
    make_subdir("QZ50BOOK.DIR");
    EXPECT_TRUE(file_exists("QZ50NOTE.ABC"));
    EXPECT_FALSE(file_exists("QZ50BOOK.DIR"));
    EXPECT_FALSE(file_exists("QZ50NOTE.XYZ"));
    // The name does match an entry, so the refusal comes from its being a directory; the next line
    // shows that it is still there.
    EXPECT_FALSE(delete_file("QZ50BOOK.DIR"));
    EXPECT_TRUE(fs::is_directory(dir() / "QZ50BOOK.DIR"));
    EXPECT_TRUE(delete_file("qz50note.abc"));
    EXPECT_FALSE(fs::exists(dir() / "Qz50Note.Abc"));
    EXPECT_FALSE(delete_file("qz50note.abc"));
}

TEST_F(Platform, WildcardListIgnoresCaseKeepsDirectoryOrderAndSkipsDirectories) {
    for (const char* n : {"QZ50BOOK.DEM", "qz50book.abc", "QZ50BOOK.X", "QZ50NOTE.DEM",
                          "QZ50BOOKS.TXT", "LOCATION.1"})
        touch(dir() / n);
    make_subdir("QZ50BOOK.DIR");
    // The system lists a directory in no order a test could know beforehand, so the actual order
    // is recorded first and the expected names are arranged by it.
    std::vector<std::string> order;
    for (const auto& e : fs::directory_iterator(dir()))
        if (!e.is_directory()) order.push_back(e.path().filename().string());
    // Keeps the wanted names that are in the recorded listing. A wanted name that was never
    // created would drop out silently, so the names in the cases must match the touched ones
    // letter for letter.
    auto in_order = [&](std::vector<std::string> want) {
        std::vector<std::string> out;
        for (const std::string& n : order)
            if (std::find(want.begin(), want.end(), n) != want.end()) out.push_back(n);
        return out;
    };
    struct Case {
        const char* pattern;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"QZ50BOOK.*", {"QZ50BOOK.DEM", "qz50book.abc", "QZ50BOOK.X"}},
        {"C:qz50book.*", {"QZ50BOOK.DEM", "qz50book.abc", "QZ50BOOK.X"}},
        {"QZ50BOOK.???", {"QZ50BOOK.DEM", "qz50book.abc"}},
        {"*.DEM", {"QZ50BOOK.DEM", "QZ50NOTE.DEM"}},
        {"LOCATION.*", {"LOCATION.1"}},
        {"NOTHING.*", {}},
        {"../*", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list_matching(c.pattern), in_order(c.expected)) << "pattern: " << c.pattern;

    fs::path d = make_subdir("d");
    touch(d / "qz50book.zzz");
    ::setenv("WAVEQUILLBOOK_DRIVE_D", d.c_str(), 1);
    // The result holds the bare file name as spelled on disk, without the drive it was asked on.
    EXPECT_EQ(list_matching("D:QZ50BOOK.*"), std::vector<std::string>{"qz50book.zzz"});
    EXPECT_TRUE(list_matching("E:*").empty());
}

// ------------------------------------------------------------------ record files

class RecordFiles : public Platform {
  protected:
    // The default of 16 is the record length the tests pass when opening; other lengths are given
    // to provoke a refusal.
    static std::vector<uint8_t> record(uint8_t fill, std::size_t n = 16) {
        return std::vector<uint8_t>(n, fill);
    }
};

TEST_F(RecordFiles, MissingFileIsCreatedEmptyInUpperCase) {
    RecordFile f;
    std::string error;
    ASSERT_TRUE(f.open("qz50note.abc", 16, error)) << error;
    EXPECT_TRUE(f.is_open());
    EXPECT_FALSE(f.read_only());
    EXPECT_EQ(f.records_in_file(), 0);
    EXPECT_TRUE(fs::exists(dir() / "QZ50NOTE.ABC"));
    // Opening alone makes the file but writes no record into it, so the size stays 0 until the
    // first write.
    EXPECT_EQ(fs::file_size(dir() / "QZ50NOTE.ABC"), 0u);
}

TEST_F(RecordFiles, RecordsLieAtTheirOffsetsAndReadAsZerosPastTheEnd) {
    RecordFile f;
    std::string error;
    ASSERT_TRUE(f.open("DATA.BIN", 16, error));
    // Record 3 goes first, to bytes 32 to 47, which makes the file 48 bytes long at once. Record 1
    // then fills bytes 0 to 15, and bytes 16 to 31 are never written.
    ASSERT_TRUE(f.write(3, record(0xA3), error));
    ASSERT_TRUE(f.write(1, record(0xA1), error));
    EXPECT_EQ(f.records_in_file(), 3);
    std::vector<uint8_t> on_disk = bytes_of(dir() / "DATA.BIN");
    ASSERT_EQ(on_disk.size(), 48u);
    EXPECT_EQ(on_disk[0], 0xA1);
    EXPECT_EQ(on_disk[16], 0x00) << "the gap before record 3 reads as zeros";
    EXPECT_EQ(on_disk[32], 0xA3);

    std::vector<uint8_t> out(16, 0x55);
    EXPECT_TRUE(f.read(3, out));
    EXPECT_EQ(out, record(0xA3));
    // The buffer is filled with 0x55 again before each read, so zeros found afterwards were put
    // there by the read and are not left over.
    out.assign(16, 0x55);
    EXPECT_FALSE(f.read(4, out)) << "record 4 lies past the end";
    EXPECT_EQ(out, record(0));
    out.assign(16, 0x55);
    // Records count from 1, so 0 names none. The read fails but still clears the buffer, just as
    // it does past the end.
    EXPECT_FALSE(f.read(0, out));
    EXPECT_EQ(out, record(0));
    EXPECT_FALSE(f.write(0, record(1), error));
    EXPECT_FALSE(f.write(2, record(1, 15), error)) << "a record has the file's length";
}

TEST_F(RecordFiles, RunsOfRecordsMoveInOneCallAtTheirOffsets) {
    RecordFile f;
    std::string error;
    ASSERT_TRUE(f.open("RUN.BIN", 16, error));
    // The run is 32 bytes, records 2 and 3 joined. Written from record 2 it covers bytes 16 to 47
    // and makes the file three records long.
    std::vector<uint8_t> run = record(0xB2);
    std::vector<uint8_t> third = record(0xB3);
    run.insert(run.end(), third.begin(), third.end());
    ASSERT_TRUE(f.write_records(2, run, error)) << error;
    EXPECT_EQ(f.records_in_file(), 3);
    std::vector<uint8_t> on_disk = bytes_of(dir() / "RUN.BIN");
    ASSERT_EQ(on_disk.size(), 48u);
    EXPECT_EQ(on_disk[15], 0x00) << "record 1 stays a gap";
    EXPECT_EQ(on_disk[16], 0xB2);
    EXPECT_EQ(on_disk[47], 0xB3);

    // Three records asked from record 2: two lie in the file, the third
    // reads as zeros.
    std::vector<uint8_t> out(48, 0x55);
    int whole = 0;
    // Coming up short is no failure here: the call returns true, and whole tells how many records
    // came complete from the file. The single-record read returns false in the same situation.
    ASSERT_TRUE(f.read_records(2, out, whole, error)) << error;
    EXPECT_EQ(whole, 2);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 32), run);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 32, out.end()), record(0));

    // 20 bytes are one record of 16 and 4 over, so the call refuses them all; the record count
    // below is still 3.
    EXPECT_FALSE(f.write_records(1, record(1, 20), error)) << "only whole records";
    EXPECT_FALSE(f.read_records(0, out, whole, error));
    EXPECT_EQ(whole, 2) << "a refused read leaves the count as it was";
    EXPECT_EQ(f.records_in_file(), 3);
}

TEST_F(RecordFiles, ACutOffRecordKeepsItsBytesAndReadsZerosBeyond) {
    write_bytes(dir() / "CUT.BIN", std::vector<uint8_t>(20, 0x77));
    RecordFile f;
    std::string error;
    ASSERT_TRUE(f.open("cut.bin", 16, error));
    // The count takes whole records only: 20 bytes hold one, and the 4 left over show up in
    // file_size alone.
    EXPECT_EQ(f.records_in_file(), 1);
    EXPECT_EQ(f.file_size(), 20u);
    std::vector<uint8_t> out(16, 0x55);
    // Record 2 starts at byte 16, so 4 bytes of it exist. The result is false because the record
    // is not whole, yet those bytes are handed over, with 12 zeros after them.
    EXPECT_FALSE(f.read(2, out));
    std::vector<uint8_t> want(16, 0);
    std::fill_n(want.begin(), 4, 0x77);
    EXPECT_EQ(out, want);
}

TEST_F(RecordFiles, AFileThatCannotBeWrittenOpensReadOnlyAndRefusesWrites) {
    write_bytes(dir() / "RO.BIN", std::vector<uint8_t>(32, 0x42));
    fs::permissions(dir() / "RO.BIN",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Permission bits do not hold root back, so the check goes through as_plain_user. It gives
    // back a single bool, which is why the conditions are chained into one.
    EXPECT_TRUE(as_plain_user([] {
        RecordFile f;
        std::string error;
        std::vector<uint8_t> out(16);
        // The file has 32 bytes, so record 2 is its last whole one and the read has to succeed
        // although the file is read-only.
        return f.open("ro.bin", 16, error) && f.read_only() && f.read(2, out) && out[0] == 0x42 &&
               !f.write(1, record(1), error) && error.find("read-only") != std::string::npos;
    }));
    EXPECT_EQ(bytes_of(dir() / "RO.BIN"), std::vector<uint8_t>(32, 0x42));
}

TEST_F(RecordFiles, AFileThatCannotBeMadeSaysPermissionNotMissing) {
    // The directory refuses new files: the reason shown must be the refusal,
    // not the "no such file" of the read-only retry.
    fs::create_directory(dir() / "RO");
    fs::permissions(dir() / "RO", fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    const std::string ro = (dir() / "RO").string();
    EXPECT_TRUE(as_plain_user([&ro] {
        // open takes no directory, only a name on a drive, so the process has to move into the
        // directory that refuses new files.
        if (::chdir(ro.c_str()) != 0) return false;
        RecordFile f;
        std::string error;
        // Leaving out the first letter lets the search match the word with a capital or a small p.
        return !f.open("NEW.BIN", 16, error) && error.find("ermission") != std::string::npos;
    }));
}

TEST_F(RecordFiles, AFullDiskIsReportedAsAFailedWrite) {
    // /dev/full accepts an open and fails each write with "no space", which gives a full disk
    // without filling one. The link puts it under a name that open can resolve.
    fs::create_symlink("/dev/full", dir() / "FULL.BIN");
    RecordFile f;
    std::string error;
    ASSERT_TRUE(f.open("FULL.BIN", 16, error)) << error;
    EXPECT_FALSE(f.write(1, record(1), error));
    EXPECT_NE(error.find("space"), std::string::npos) << error;
}

TEST_F(RecordFiles, DirectoriesAndFifosAreRefusedWithoutWaiting) {
    make_subdir("ADIR.BIN");
    // An ordinary open of a FIFO for reading waits until some process opens it for writing. None
    // does here, so an implementation that waited would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir() / "PIPE.BIN").c_str(), 0666), 0);
    for (const char* name : {"ADIR.BIN", "PIPE.BIN"}) {
        RecordFile f;
        std::string error;
        EXPECT_FALSE(f.open(name, 16, error)) << name;
        EXPECT_FALSE(f.is_open()) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(read_file_bytes("PIPE.BIN", bytes, error));
    EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;
}

// Files of the program's own in a directory others can write: a link
// planted under the name is never followed into another file, whether that
// file exists or not, and nothing is made when only reading.
TEST_F(RecordFiles, OwnFilesAreNeverOpenedThroughAPlantedLink) {
    fs::create_directory(dir() / "elsewhere");
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the first case looks at it.
    std::ofstream(dir() / "elsewhere" / "precious") << "keep";
    struct Case {
        const char* what;
        const char* target;  // the link's target, or nullptr for a plain file
        bool writes;
    };
    // The two links differ in whether the target exists. Following the first would write into
    // precious; following the second would create made. The checks at the end of the loop look for
    // either trace.
    const Case cases[] = {
        {"missing: made new", nullptr, true},
        {"a link to a file", "elsewhere/precious", false},
        {"a link to no file yet", "elsewhere/made", false},
    };
    for (const Case& c : cases) {
        // Removing a symbolic link removes the link and not the file it points to, so precious
        // survives from case to case.
        fs::remove(dir() / "QZ50NOTE.ABC");
        if (c.target) fs::create_symlink(dir() / c.target, dir() / "QZ50NOTE.ABC");
        RecordFile f;
        std::string error;
        const bool opened = f.open_own("QZ50NOTE.ABC", 16, RecordFile::Own::create_or_own, error);
        EXPECT_EQ(opened, c.writes) << c.what;
        if (opened) {
            EXPECT_TRUE(f.write(1, record(7), error)) << c.what;
        } else {
            EXPECT_NE(error.find("symbolic link"), std::string::npos) << c.what;
        }
        // Closed before the files are looked at, and also called after a refused open, where there
        // is nothing to close.
        f.close();
        EXPECT_EQ(text_of_file(dir() / "elsewhere" / "precious"), "keep") << c.what;
        EXPECT_FALSE(fs::exists(dir() / "elsewhere" / "made")) << c.what;
    }
    // A plain file of that name is opened as it is, its records kept.
    fs::remove(dir() / "QZ50NOTE.ABC");
    {
        // The inner block closes this file before it is opened a second time, so the record
        // counted below comes from the disk.
        RecordFile first;
        std::string first_error;
        ASSERT_TRUE(
            first.open_own("QZ50NOTE.ABC", 16, RecordFile::Own::create_or_own, first_error));
        ASSERT_TRUE(first.write(1, record(7), first_error));
    }
    RecordFile again;
    std::string again_error;
    // The lower-case spelling finds the upper-case file made above, so open_own matches names
    // without regard to case as well.
    ASSERT_TRUE(again.open_own("qz50note.abc", 16, RecordFile::Own::create_or_own, again_error));
    EXPECT_EQ(again.records_in_file(), 1);

    // Reading makes nothing.
    RecordFile reader;
    std::string reader_error;
    // With existing_only a missing file is a failure; create_or_own would have made it.
    EXPECT_FALSE(reader.open_own("QZ50NOTE.XYZ", 16, RecordFile::Own::existing_only, reader_error));
    EXPECT_FALSE(fs::exists(dir() / "QZ50NOTE.XYZ"));
}

TEST_F(RecordFiles, AnUnnamedFileIsPrivateAndGoesWhenClosed) {
    // Looks at the directory anew on each call, so the same check serves while the files are open
    // and after they are closed.
    const auto names = [&] {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir())) n.push_back(e.path().filename());
        return n;
    };
    RecordFile a, b;
    std::string a_error;
    std::string b_error;
    ASSERT_TRUE(a.open_unnamed(dir(), 16, false, a_error)) << a_error;
    ASSERT_TRUE(b.open_unnamed(dir(), 16, false, b_error)) << b_error;
    EXPECT_TRUE(names().empty()) << "no name another program could open";
    ASSERT_TRUE(a.write(1, record(1), a_error));
    // Both files write their record 1. Had they shared one file, this write would have replaced
    // the bytes of a, and the read below would give 2s.
    ASSERT_TRUE(b.write(1, record(2), b_error));
    std::vector<uint8_t> got(16);
    ASSERT_TRUE(a.read(1, got));
    EXPECT_EQ(got, record(1)) << "two scratch files never share their records";
    a.close();
    b.close();
    EXPECT_TRUE(names().empty());
}

TEST_F(RecordFiles, AnUnnamedFileTakesTheTargetsPlaceInOneRename) {
    std::ofstream(dir() / "BOOK.BIN") << std::string(16, 'o');
    RecordFile old;
    std::string old_error;
    ASSERT_TRUE(old.open("BOOK.BIN", 16, old_error));
    RecordFile next;
    std::string next_error;
    // The third argument is true here because the file is given a name later through link_over;
    // the scratch files in the test before, which stay nameless, pass false.
    ASSERT_TRUE(next.open_unnamed(dir(), 16, true, next_error));
    ASSERT_TRUE(next.write(1, record('n'), next_error));
    // is_at asks whether the name still leads to this open file. It holds for old now and must
    // pass to next after the rename, although old stays open throughout.
    ASSERT_TRUE(old.is_at(dir() / "BOOK.BIN"));
    std::string error;
    // With 0 no crash cuts link_over short: both of its steps are carried out, and the count read
    // after it is 2.
    set_crash_after_steps(0);
    ASSERT_TRUE(next.link_over(dir() / "BOOK.BIN", error)) << error;
    EXPECT_EQ(file_steps_taken(), 2) << "the link and the rename";
    EXPECT_EQ(text_of_file(dir() / "BOOK.BIN"), std::string(16, 'n'));
    EXPECT_FALSE(old.is_at(dir() / "BOOK.BIN")) << "the old file is no longer the one named";
    EXPECT_TRUE(next.is_at(dir() / "BOOK.BIN"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir())) names.push_back(e.path().filename());
    // The new file is linked under a passing name before it is renamed over the target; only the
    // target's name may be left.
    EXPECT_EQ(names, std::vector<std::string>{"BOOK.BIN"});
}

TEST_F(RecordFiles, MovingHandsTheOpenFileOver) {
    RecordFile a;
    std::string a_error;
    ASSERT_TRUE(a.open("MOVE.BIN", 16, a_error));
    RecordFile b(std::move(a));
    std::string b_error;
    EXPECT_FALSE(a.is_open());  // NOLINT(bugprone-use-after-move): the moved-from state
    EXPECT_TRUE(b.write(1, record(9), b_error));
    RecordFile c;
    std::string c_error;
    ASSERT_TRUE(c.open("OTHER.BIN", 16, c_error));
    // c already holds OTHER.BIN and has to let go of it to take over the file of b. The write that
    // follows therefore goes to MOVE.BIN, as its second record, which gives the 32 bytes checked
    // at the end.
    c = std::move(b);
    EXPECT_TRUE(c.write(2, record(8), c_error));
    c.close();
    EXPECT_FALSE(c.is_open());
    EXPECT_EQ(fs::file_size(dir() / "MOVE.BIN"), 32u);
}

// ------------------------------------------------------------------ byte files

TEST_F(Platform, ByteFilesWriteAtAnOffsetAndLeaveTheRest) {
    // The 9 is a marker: it must still be there after the failed read.
    std::vector<uint8_t> got = {9};
    std::string error;
    EXPECT_FALSE(read_file_bytes("NONE.BIN", got, error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_EQ(got, std::vector<uint8_t>{9}) << "a failed read leaves its output as it was";
    std::vector<uint8_t> head = {1, 2, 3};
    ASSERT_TRUE(write_file_bytes("bytes.bin", 0, head, error)) << error;
    EXPECT_TRUE(fs::exists(dir() / "BYTES.BIN"));
    std::vector<uint8_t> more(6, 0xEE);
    ASSERT_TRUE(write_file_bytes("BYTES.BIN", 0, more, error)) << error;
    // Three bytes at offset 1 replace bytes 1 to 3 of six. Byte 0 and the last two keep 0xEE, so a
    // write neither cuts the file short nor starts it afresh.
    ASSERT_TRUE(write_file_bytes("BYTES.BIN", 1, head, error)) << error;
    ASSERT_TRUE(read_file_bytes("Bytes.Bin", got, error)) << error;
    EXPECT_EQ(got, (std::vector<uint8_t>{0xEE, 1, 2, 3, 0xEE, 0xEE}));

    fs::create_symlink("/dev/full", dir() / "FULL.BIN");
    // Emptied before each call, since a message left by an earlier failure would make the check
    // for a non-empty one pass by itself.
    error.clear();
    EXPECT_FALSE(write_file_bytes("FULL.BIN", 0, head, error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(read_file_bytes("FULL.BIN", got, error)) << "a device is not read as a file";
    EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;
    EXPECT_FALSE(write_file_bytes("../X.BIN", 0, head, error));
}

// ------------------------------------------------------------------ date and shell

TEST_F(Platform, SystemDateIsMonthDayYear) {
    std::string d = system_date();
    // The smatch keeps positions inside d, so d has to stay unchanged while the groups are read.
    std::smatch m;
    ASSERT_TRUE(std::regex_match(d, m, std::regex(R"((\d\d)-(\d\d)-(\d{4}))"))) << d;
    int month = std::stoi(m[1]), day = std::stoi(m[2]), year = std::stoi(m[3]);
    EXPECT_TRUE(month >= 1 && month <= 12) << d;
    EXPECT_TRUE(day >= 1 && day <= 31) << d;
    EXPECT_GE(year, 2020) << d;
}

TEST(Dates, ShortDateKeepsTwoDigitsOfTheYear) {
    // The settings and books keep mm-dd-yy; anything else is cut to eight.
    const std::pair<std::string, std::string> cases[] = {
        {"12-23-2026", "12-23-26"},  {"01-01-1980", "01-01-80"}, {"12-23-26", "12-23-26"},
        {"12/23/2026", "12/23/20"},  {"1-2-2026", "1-2-2026"},   {"", ""},
        {"12-23-20261", "12-23-20"},
    };
    // Only the form dd-dd-dddd loses its century: "12-23-2026" becomes "12-23-26". With slashes
    // the same length is simply cut to eight characters, "12/23/20". "1-2-2026" has exactly eight
    // and stays whole, while "12-23-20261" has one digit too many for the form and is cut as well.
    for (const auto& [date, want] : cases) EXPECT_EQ(short_date(date), want) << date;
}

TEST_F(Platform, ShellRunsSHELLAndReportsItsStatus) {
    fs::path script = dir() / "shell.sh";
    // The script writes to $PWD, so finding SHELL.OUT in dir() shows that the shell ran in the
    // current directory. The exit code of 3 differs from plain success and from the usual 1.
    touch(script, "#!/bin/sh\necho ran > \"$PWD/SHELL.OUT\"\nexit 3\n");
    fs::permissions(script, fs::perms::owner_all);
    ::setenv("SHELL", script.c_str(), 1);
    // An exit status lies between 0 and 255, so -5 cannot come from a shell, and finding it
    // unchanged means that nothing was stored.
    int status = -5;
    std::string error;
    ASSERT_TRUE(run_shell(status, error)) << error;
    // The caller gets the exit code itself, not the raw value from waitpid, in which the code is
    // packed with other bits.
    EXPECT_EQ(status, 3);
    EXPECT_EQ(text_of_file(dir() / "SHELL.OUT"), "ran\n");

    // A shell ending with 127 of its own is not a shell that failed to start.
    touch(script, "#!/bin/sh\nexit 127\n");
    ASSERT_TRUE(run_shell(status, error)) << error;
    EXPECT_EQ(status, 127);
    ::setenv("SHELL", (dir() / "no-such-shell").c_str(), 1);
    status = -5;
    // A shell that cannot be started makes the call itself fail, with the path and the system's
    // reason in error, whereas an exit code of 127 above was a success.
    EXPECT_FALSE(run_shell(status, error));
    EXPECT_NE(error.find("no-such-shell: No such file"), std::string::npos) << error;
    EXPECT_EQ(status, -5) << "no status of a shell that never ran";
    ::unsetenv("SHELL");
}

// One case-blind lookup for the drives' files, the old book's path parts and
// the notes beside a book: the name as given first, else the first entry
// equal to it but for case; directories only when asked for.
TEST_F(Platform, FindIgnoringCaseTakesTheNameAsGivenFirstAndDirectoriesOnlyWhenAsked) {
    touch(dir() / "QZ50BOOK.ABC");
    touch(dir() / "qz50note.abc");
    make_subdir("Books");
    make_subdir("old.dir");
    struct Case {
        std::string name;
        EntryKinds kinds;
        std::string found;  // "" for none
    } cases[] = {
        {"QZ50BOOK.ABC", EntryKinds::files, "QZ50BOOK.ABC"},
        {"qz50book.abc", EntryKinds::files, "QZ50BOOK.ABC"},
        {"QZ50NOTE.ABC", EntryKinds::any, "qz50note.abc"},
        {"qz50note.abc", EntryKinds::files, "qz50note.abc"},
        {"BOOKS", EntryKinds::any, "Books"},
        {"BOOKS", EntryKinds::files, ""},
        {"old.dir", EntryKinds::files, ""},
        {"OLD.DIR", EntryKinds::any, "old.dir"},
        {"QZ50BOOK.AB", EntryKinds::any, ""},
        {"QZ50BOOK.ABC ", EntryKinds::any, ""},
    };
    // Names must agree over their full length: "QZ50BOOK.AB" is only a beginning of an entry and
    // "QZ50BOOK.ABC " has a space too many, so neither is found. "old.dir" is spelled exactly as
    // on disk and is still passed over when only files are wanted.
    for (const Case& c : cases) {
        const std::optional<fs::path> p = find_ignoring_case(dir(), c.name, c.kinds);
        if (c.found.empty()) {
            EXPECT_FALSE(p) << c.name << " found as " << (p ? p->string() : "");
        } else {
            ASSERT_TRUE(p) << c.name;
            // The path carries the spelling found on disk, not the one asked for: "BOOKS" comes
            // back as Books.
            EXPECT_EQ(*p, dir() / c.found) << c.name;
        }
    }
}

// The one write loop of the files: at an offset of a file (over its bytes,
// or past its end with zeros between), or at the position of a pipe; an
// offset where there are none (a pipe) and a descriptor not open for
// writing fail with the system's reason; nothing to write writes nothing.
TEST_F(Platform, WriteAllWritesEverythingAtItsOffsetOrPositionOrSaysWhy) {
    struct Case {
        const char* what;
        bool pipe, read_only;
        std::string before, data;
        // nullopt means the descriptor's current position; 0 is a real offset. That is why a pipe
        // takes the first and refuses the second.
        std::optional<std::uint64_t> offset;
        bool ok;
        std::string after;  // the file's bytes, or what the pipe gives
    } cases[] = {
        {"a new file", false, false, "", "abc", 0, true, "abc"},
        {"over the middle", false, false, "xxxxxx", "ab", 2, true, "xxabxx"},
        {"past the end", false, false, "xx", "ab", 4, true, std::string("xx\0\0ab", 6)},
        {"at the file's position", false, false, "xxxx", "ab", std::nullopt, true, "abxx"},
        {"nothing", false, false, "xy", "", 1, true, "xy"},
        {"a pipe", true, false, "", "hello", std::nullopt, true, "hello"},
        {"a pipe at an offset", true, false, "", "hello", 0, false, ""},
        {"read only", false, true, "xy", "ab", 0, false, "xy"},
    };
    // Past the end, "ab" at offset 4 of a file of 2 bytes gives 6 bytes, with zeros at 2 and 3;
    // the expected string needs its length spelled out to hold them. The empty write at offset 1
    // succeeds and leaves "xy" alone.
    for (const Case& c : cases) {
        std::string error;
        std::string got;
        bool ok = false;
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(c.data.data()),
                                             c.data.size());
        if (c.pipe) {
            int p[2];
            ASSERT_EQ(::pipe(p), 0);
            // The whole text is written before anything is read, which works because these few
            // bytes fit into the pipe's buffer.
            ok = write_all(p[1], bytes, c.offset, error);
            ::close(p[1]);
            // The read loop ends when read returns 0, which a pipe gives only once its write end
            // is closed, as it has been just above.
            char buf[64];
            for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;)
                got.append(buf, static_cast<std::size_t>(n));
            ::close(p[0]);
        } else {
            const fs::path file = dir() / "written";
            touch(file, c.before);
            // Opened without O_TRUNC, so the bytes put there beforehand remain, and the position
            // starts at 0. The case without an offset therefore turns "xxxx" into "abxx".
            const int fd = ::open(file.c_str(), c.read_only ? O_RDONLY : O_RDWR);
            ASSERT_GE(fd, 0) << c.what;
            ok = write_all(fd, bytes, c.offset, error);
            ::close(fd);
            std::ifstream in(file, std::ios::binary);
            got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        EXPECT_EQ(ok, c.ok) << c.what;
        // Holds both ways: a success must leave the message empty, and a failure must fill it.
        EXPECT_EQ(error.empty(), c.ok) << c.what << ": " << error;
        EXPECT_EQ(got, c.after) << c.what;
    }
}

}  // namespace
}  // namespace wq
