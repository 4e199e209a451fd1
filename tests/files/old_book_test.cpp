// Files "Convert": old-layout books made into QZ50BOOK.NEW, through the
// dialogs on the scripted terminal, and the parts underneath.
#include "files/old_book.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "engine/format.h"
#include "platform/output_file.h"
#include "tests/waypoints/fixture.h"

namespace wq::test {
namespace {

namespace fs = std::filesystem;

// One old record, laid out by hand at its offsets.
struct OldPage {
    double first_td, second_td, latitude, longitude;
    std::string name, flags;
    int16_t structure;
    std::string comments;
    int16_t memory;
};

std::vector<uint8_t> old_bytes(const std::vector<OldPage>& pages) {
    std::vector<uint8_t> out;
    for (const OldPage& p : pages) {
        std::vector<uint8_t> r(128, 0);
        std::span<uint8_t> b(r);
        bytes::put_f64(b, 0, p.first_td);
        bytes::put_f64(b, 8, p.second_td);
        bytes::put_f64(b, 16, p.latitude);
        bytes::put_f64(b, 24, p.longitude);
        bytes::put_text(b, 32, make_text<20>(p.name));
        bytes::put_text(b, 52, make_text<5>(p.flags));
        bytes::put_i16(b, 57, p.structure);
        bytes::put_text(b, 59, make_text<30>(p.comments));
        bytes::put_i16(b, 89, p.memory);
        for (std::size_t i = 91; i < 128; ++i) r[i] = static_cast<uint8_t>(0xA0 + i % 7);  // unused
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// The expected new book, laid out by hand at the offsets of the present
// layout; the decimal-minute forms come from the scalar conversion.
std::vector<uint8_t> new_book_bytes(const std::vector<OldPage>& pages, std::string_view triplet,
                                    double correction, std::string_view date) {
    std::vector<uint8_t> out(128, ' ');
    std::span<uint8_t> c(out);
    bytes::put_text(c, 0, make_text<8>("QZ50CTRL"));
    bytes::put_text(c, 8, make_text<6>(triplet));
    bytes::put_i16(c, 14, static_cast<int16_t>(pages.size() + 1));
    bytes::put_i16(c, 16, 0);
    bytes::put_i16(c, 18, 0);
    bytes::put_f64(c, 20, correction);
    bytes::put_text(c, 28, make_text<8>(date));
    for (const OldPage& p : pages) {
        std::vector<uint8_t> r(128, ' ');
        std::span<uint8_t> b(r);
        bytes::put_f64(b, 0, p.second_td);  // the TDs change places
        bytes::put_f64(b, 8, p.first_td);
        bytes::put_f64(b, 16, p.latitude);
        bytes::put_f64(b, 24, p.longitude);
        bytes::put_text(b, 32, make_text<20>(p.name));
        bytes::put_text(b, 52, make_text<6>(triplet));
        bytes::put_text(b, 58, make_text<5>(p.flags));
        bytes::put_i16(b, 63, p.memory);
        bytes::put_i16(b, 65, 0);
        bytes::put_i16(b, 67, p.structure);
        bytes::put_text(b, 69, make_text<30>(p.comments));
        const bool placed = p.latitude != 0.0;
        bytes::put_f64(b, 99, placed ? dms_to_minutes(p.latitude) : 0.0);
        bytes::put_f64(b, 107, placed ? dms_to_minutes(p.longitude) : 0.0);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

const std::vector<OldPage> kThreePages = {
    {14183.1, 46488.3, 29.2959, 85.0, "RED BUOY", "AbC d", 3, "ledge, 40 ft", 12},
    {14190.25, 46500.5, 0.0, 85.1234, "NO POSITION", "     ", 0, "", 0},  // latitude 0
    {-1.5, 99999.9, -12.3456, -170.5, "SOUTH EAST", "12345", -2, "x", -7},
};

class ConvertOldBook : public BookUiTest {
  protected:
    void SetUp() override {
        BookUiTest::SetUp();
        write_book("ABC", "7980WY", {});
        sh.settings.magnetic_correction = 125;
    }
    void convert(std::string_view script) {
        ASSERT_TRUE(run(script, [&] { convert_old_book(sh); })) << script;
        EXPECT_EQ(backend.remaining(), 0u) << script << ": keys left over";
    }
    // Some screen shows both texts.
    bool on_a_screen_with(std::string_view a, std::string_view b) const {
        for (const std::string& screen : backend.screens)
            if (screen.find(a) != std::string::npos && screen.find(b) != std::string::npos)
                return true;
        return false;
    }
    // No temporary file of a conversion is left in the directory.
    static bool no_temp_files() {
        for (const auto& e : fs::directory_iterator("."))
            if (e.path().filename().string().rfind(".QZ50BOOK.NEW.", 0) == 0) return false;
        return true;
    }
};

// Name, correction -3.5, chain 7980 (the default), pair 4 "Y and X", then OK
// on "File conversion complete.".
constexpr std::string_view kToTheEnd = "{Enter}-3.5{Enter}{Enter}{Down}{Down}{Down}{Enter}{Enter}";

TEST_F(ConvertOldBook, ThreeOldRecordsGiveAFourRecordBookByteForByte) {
    write_raw("location.dat", old_bytes(kThreePages));  // found whatever its case
    const SettingsRecord before = sh.settings;
    convert("location.dat" + std::string(kToTheEnd));

    const std::vector<uint8_t> got = file_bytes("QZ50BOOK.NEW");
    const std::vector<uint8_t> want = new_book_bytes(kThreePages, "7980YX", -3.5, "12-22-26");
    ASSERT_EQ(got.size(), 4 * kBookRecordSize);
    for (int r = 1; r <= 4; ++r) {
        const auto off = static_cast<std::ptrdiff_t>((r - 1) * kBookRecordSize);
        EXPECT_TRUE(std::equal(got.begin() + off, got.begin() + off + 128, want.begin() + off))
            << "record " << r;
    }
    EXPECT_EQ(page_of("QZ50BOOK.NEW", 2).td1, 46488.3) << "the old second TD is TD1";
    EXPECT_EQ(page_of("QZ50BOOK.NEW", 2).td2, 14183.1);
    EXPECT_EQ(page_of("QZ50BOOK.NEW", 3).latitude_ddmm, 0.0) << "latitude 0: no position";
    EXPECT_EQ(page_of("QZ50BOOK.NEW", 3).longitude_ddmm, 0.0);
    EXPECT_EQ(backend.screens_with("File conversion in process... Please wait."), 1);
    EXPECT_EQ(backend.screens_with("File conversion complete."), 1);

    // The current book's triplet is put back; the correction entered is the
    // settings' now.
    EXPECT_EQ(triplet_code(sh.settings), "7980WY");
    EXPECT_EQ(row_text(1, 55, 6), "7980WY");
    EXPECT_EQ(sh.settings.magnetic_correction, -350);
    EXPECT_EQ(text_of(sh.settings.book_suffix), text_of(before.book_suffix));
    EXPECT_EQ(sh.control.record_count, 4);
    EXPECT_EQ(trimmed(sh.waypoint.name), "SOUTH EAST");
    EXPECT_TRUE(no_temp_files());
}

// The new book's chain is chosen in the chain dialog; afterwards the
// current book's chain is back whole, its place in the chain list included:
// the calculator checks the current book's TDs against its own chain's
// limits, and the next Config command saves the right place.
TEST_F(ConvertOldBook, AnotherChainForTheNewBookLeavesTheCurrentBooksChainWhole) {
    write_raw("location.dat", old_bytes(kThreePages));
    const SettingsRecord before = sh.settings;
    // Chain 12 (9960), its first pair "W and Y".
    convert("location.dat{Enter}-3.5{Enter}{Down}{Down}{Down}{Down}{Enter}{Enter}{Enter}");
    EXPECT_EQ(text_of(control_of("QZ50BOOK.NEW").chain_code), "9960");
    EXPECT_EQ(triplet_code(sh.settings), "7980WY");
    EXPECT_EQ(sh.settings.chain_index, before.chain_index);
    EXPECT_EQ(sh.settings.chain_name, before.chain_name);
    check_td_limits(14183.1, 46488.3, sh.settings);
    EXPECT_EQ(sh.settings.dialog_status, 0) << "TDs of 7980 W Y inside its own limits";
}

TEST_F(ConvertOldBook, AnEmptyOldFileGivesABookOfOneRecord) {
    write_raw("LOCATION.001", {});
    convert("LOCATION.001" + std::string(kToTheEnd));
    EXPECT_EQ(file_bytes("QZ50BOOK.NEW"), new_book_bytes({}, "7980YX", -3.5, "12-22-26"));
}

TEST_F(ConvertOldBook, ACurrentFormatFileIsRefusedAndQz50bookNewUntouched) {
    write_raw("QZ50BOOK.NEW", {1, 2, 3});
    convert("qz50book.abc{Enter}{Enter}{Enter}");  // name, correction, OK
    EXPECT_EQ(backend.screens_with(" is already in new format."), 1);
    EXPECT_TRUE(on_a_screen_with(" is already in new format.", "QZ50BOOK.ABC"));
    EXPECT_EQ(backend.screens_with("Loran Chain"), 0);
    EXPECT_EQ(file_bytes("QZ50BOOK.NEW"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ConvertOldBook, ExpertModeDecidesWhetherTheExplanationComesFirst) {
    write_raw("LOCATION.DAT", old_bytes(kThreePages));
    struct ModeCase {
        int16_t mode;
        std::string script;
        bool explained, converted;
    };
    const ModeCase cases[] = {
        {2, "LOCATION.DAT" + std::string(kToTheEnd), false, true},
        {1, "{Enter}LOCATION.DAT" + std::string(kToTheEnd), true, true},  // Continue
        {1, "{Esc}LOCATION.DAT" + std::string(kToTheEnd), true, true},    // Escape goes on
        {1, "{Tab}{Enter}", true, false},                                 // Exit
    };
    for (const ModeCase& c : cases) {
        delete_file("QZ50BOOK.NEW");
        backend.screens.clear();
        sh.settings.expert_mode = c.mode;
        convert(c.script);
        EXPECT_EQ(backend.screens_with("CONVERT DATA FILE TO V5 FORMAT") == 1, c.explained)
            << c.script;
        EXPECT_EQ(file_exists("QZ50BOOK.NEW"), c.converted) << c.script;
        if (!c.explained) {
            // The first screen of the command is the file-name prompt.
            ASSERT_FALSE(backend.screens.empty());
            EXPECT_NE(backend.screens.front().find("REQUEST FOR FILENAME"), std::string::npos);
        }
    }
}

TEST_F(ConvertOldBook, NamesOfNoOneFileAskAgainAndExitWritesNothing) {
    write_raw("LOCATION.DAT", old_bytes(kThreePages));
    write_raw("LOCATION.002", old_bytes(kThreePages));
    fs::create_directory("OLDDIR");
    // Each refused name: the alert, then Retry (Enter) and the next name;
    // the last one is left with EXIT.
    const char* refused[] = {"LOCATION.*", "LOCATION.00?", "NOSUCH.DAT", "OLDDIR", ""};
    std::string script;
    for (const char* name : refused) script += std::string(name) + "{Enter}{Enter}";
    script += "nosuch{Enter}{Tab}{Enter}";
    convert(script);
    constexpr std::string_view kRefusal = " Is not on drive and directory specified.";
    EXPECT_EQ(backend.screens_with(kRefusal), 6);
    for (const char* name : refused) EXPECT_TRUE(on_a_screen_with(kRefusal, name)) << name;
    EXPECT_EQ(backend.screens_with("REQUEST FOR MAGNETIC CORRECTION"), 0);
    EXPECT_FALSE(file_exists("QZ50BOOK.NEW"));

    // A good name after a Retry goes on.
    backend.screens.clear();
    convert("LOCATION.*{Enter}{Enter}LOCATION.DAT" + std::string(kToTheEnd));
    EXPECT_EQ(file_size("QZ50BOOK.NEW"), 4 * kBookRecordSize);
}

TEST_F(ConvertOldBook, AnExistingNewBookIsReplacedOnlyOnOverwrite) {
    write_raw("LOCATION.DAT", old_bytes(kThreePages));
    const std::vector<uint8_t> kept(256, 'k');
    // Name, correction, EXIT (by Tab and by Escape): untouched.
    for (const char* answer : {"{Tab}{Enter}", "{Esc}"}) {
        write_raw("QZ50BOOK.NEW", kept);
        convert(std::string("LOCATION.DAT{Enter}{Enter}") + answer);
        EXPECT_EQ(backend.screens_with(" QZ50BOOK.NEW exists! Is it OK to overwrite?"), 1);
        EXPECT_EQ(file_bytes("QZ50BOOK.NEW"), kept) << answer;
        backend.screens.clear();
    }
    convert("LOCATION.DAT{Enter}-3.5{Enter}{Enter}{Enter}{Down}{Down}{Down}{Enter}{Enter}");
    EXPECT_EQ(file_bytes("QZ50BOOK.NEW"), new_book_bytes(kThreePages, "7980YX", -3.5, "12-22-26"));
}

TEST_F(ConvertOldBook, MoreRecordsThanACountCanHoldAreRefused) {
    // 32,766 pages and the control record fill the 16-bit count.
    for (std::uintmax_t size : {std::uintmax_t{32767} * 128, std::uintmax_t{32766} * 128 + 65}) {
        write_raw("BIG.DAT", {});
        fs::resize_file("BIG.DAT", size);
        backend.screens.clear();
        convert("BIG.DAT{Enter}{Enter}{Enter}");
        EXPECT_EQ(backend.screens_with("32767 records, more than the 32766"), 1) << size;
        EXPECT_EQ(backend.screens_with("Loran Chain"), 0);
        EXPECT_FALSE(file_exists("QZ50BOOK.NEW")) << size;
    }
}

TEST_F(ConvertOldBook, AFailedWriteLeavesNoFileAndKeepsTheOldOne) {
    std::vector<OldPage> many(40, kThreePages[0]);
    write_raw("LOCATION.DAT", old_bytes(many));
    for (bool existing : {false, true}) {
        if (existing) write_raw("QZ50BOOK.NEW", {7, 7, 7});
        backend.screens.clear();
        {
            FileSizeLimit limit(2000);
            convert(std::string("LOCATION.DAT{Enter}-3.5{Enter}") + (existing ? "{Enter}" : "") +
                    "{Enter}{Down}{Down}{Down}{Enter}{Enter}");
        }
        EXPECT_EQ(backend.screens_with("QZ50BOOK.NEW could not be written:"), 1) << existing;
        EXPECT_EQ(backend.screens_with("File conversion complete."), 0) << existing;
        if (existing)
            EXPECT_EQ(file_bytes("QZ50BOOK.NEW"), (std::vector<uint8_t>{7, 7, 7}));
        else
            EXPECT_FALSE(file_exists("QZ50BOOK.NEW"));
        EXPECT_TRUE(no_temp_files()) << existing;
    }
}

TEST_F(ConvertOldBook, ANewBookAnotherProgramHoldsIsLeftAlone) {
    write_raw("LOCATION.DAT", old_bytes(kThreePages));
    write_raw("QZ50BOOK.NEW", {9});
    // Another program reading QZ50BOOK.NEW: a child holding a shared lock
    // on it until it is killed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = ::open("QZ50BOOK.NEW", O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_SH) != 0) _exit(1);
        (void)!::write(ready[1], "x", 1);
        for (;;) pause();
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    convert("LOCATION.DAT{Enter}{Enter}{Enter}{Enter}{Down}{Down}{Down}{Enter}{Enter}");
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(backend.screens_with("QZ50BOOK.NEW is in use by another Wavequillbook"), 1);
    EXPECT_EQ(backend.screens_with("(process " + std::to_string(holder)), 1)
        << "the holder is named";
    EXPECT_EQ(file_bytes("QZ50BOOK.NEW"), (std::vector<uint8_t>{9}));
    EXPECT_TRUE(no_temp_files());
}

TEST_F(ConvertOldBook, APairTheChainDoesNotHaveMakesNoBook) {
    // Chain 5930 (six Ups from 7980), Escape in its pair dialog: the letters
    // W and Y of the current book stay, which 5930 does not have.
    write_raw("LOCATION.DAT", old_bytes(kThreePages));
    convert("LOCATION.DAT{Enter}{Enter}{Up}{Up}{Up}{Up}{Up}{Up}{Enter}{Esc}{Enter}");
    EXPECT_EQ(backend.screens_with("The chain and secondaries 5930WY"), 1);
    EXPECT_FALSE(file_exists("QZ50BOOK.NEW"));
    EXPECT_EQ(triplet_code(sh.settings), "7980WY");
}

TEST_F(ConvertOldBook, AnUnmappedDataDriveIsToldBeforeAnyQuestion) {
    write_raw("LOCATION.DAT", old_bytes(kThreePages));
    set_text(sh.settings.data_drive, "D:");
    convert("{Enter}");
    EXPECT_EQ(backend.screens_with("The data drive D: is not mapped."), 1);
    EXPECT_EQ(backend.screens_with("WAVEQUILLBOOK_DRIVE_D=/path"), 1);
    EXPECT_EQ(backend.screens_with("REQUEST FOR FILENAME"), 0);

    // Mapped, the book is written there.
    fs::create_directory("ddrive");
    setenv("WAVEQUILLBOOK_DRIVE_D", (fs::current_path() / "ddrive").c_str(), 1);
    convert("LOCATION.DAT" + std::string(kToTheEnd));
    EXPECT_EQ(file_bytes("ddrive/QZ50BOOK.NEW"),
              new_book_bytes(kThreePages, "7980YX", -3.5, "12-22-26"));
    EXPECT_FALSE(file_exists("QZ50BOOK.NEW"));
}

TEST_F(ConvertOldBook, AKilledConversionNeverLeavesAHalfBook) {
    // A large conversion in a child process, killed right after each of its
    // file steps in turn (the crash points of platform/): QZ50BOOK.NEW is
    // either absent or whole, and what a kill leaves the next conversion
    // clears. Both forms of scratch file: unnamed, and the hidden name of a
    // filesystem without unnamed files.
    std::vector<OldPage> many(30000, kThreePages[0]);
    write_raw("LOCATION.DAT", old_bytes(many));
    const std::vector<uint8_t> whole = new_book_bytes(many, "7980YX", -3.5, "12-22-26");
    for (bool named : {false, true}) {
        use_named_scratch_files(named);
        // The whole run once, to learn its steps.
        delete_file("QZ50BOOK.NEW");
        set_crash_after_steps(0);
        convert("LOCATION.DAT" + std::string(kToTheEnd));
        const long steps = file_steps_taken();
        ASSERT_EQ(file_bytes("QZ50BOOK.NEW"), whole) << named;
        ASSERT_GE(steps, 2) << named;  // the book written, then put in place
        for (long step = 1; step <= steps; ++step) {
            delete_file("QZ50BOOK.NEW");
            std::fflush(nullptr);
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                set_crash_after_steps(step);
                run("LOCATION.DAT" + std::string(kToTheEnd), [&] { convert_old_book(sh); });
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "step " << step << " of " << steps << " was not reached";
            if (step < steps) {
                EXPECT_FALSE(file_exists("QZ50BOOK.NEW")) << "step " << step << " " << named;
            } else {
                EXPECT_EQ(file_bytes("QZ50BOOK.NEW"), whole) << named;
            }
            // A hidden name is the one thing a kill can leave, and only in
            // the named form: an unnamed file for a new name is linked in
            // under that name at once.
            const bool may_leave = step < steps && named;
            EXPECT_EQ(no_temp_files(), !may_leave) << "step " << step << " " << named;
        }
        // The next conversion clears what the killed one left.
        delete_file("QZ50BOOK.NEW");
        convert("LOCATION.DAT" + std::string(kToTheEnd));
        EXPECT_EQ(file_bytes("QZ50BOOK.NEW"), whole);
        EXPECT_TRUE(no_temp_files());
    }
    use_named_scratch_files(false);
}

TEST(OldBookRecords, CountToTheNearestHalvesToEven) {
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {
        {0, 0},   {63, 0},  {64, 0},  {65, 1},  {128, 1}, {191, 1},
        {192, 2}, {320, 2}, {384, 3}, {448, 4}, {449, 4}, {200, 2},
    };
    for (auto [size, n] : cases) EXPECT_EQ(old_record_count(size), n) << size << " bytes";
}

TEST(OldBookRecords, ACutOffLastRecordReadsOverABlankOne) {
    std::vector<uint8_t> file = old_bytes({kThreePages[0]});
    file.resize(40);  // the TDs, the latitude and the name's first 8 bytes
    const auto r = old_record(file, 1);
    const WaypointRecord w = convert_old_record(r, make_text<6>("7980WY"));
    EXPECT_EQ(w.td2, 14183.1);
    EXPECT_EQ(w.latitude_dms, 29.2959);
    EXPECT_EQ(w.longitude_dms, 85.0);
    EXPECT_EQ(text_of(w.name), "RED BUOY            ");
    EXPECT_EQ(text_of(w.comments), std::string(30, ' '));
    EXPECT_EQ(w.flag1, ' ');
    EXPECT_EQ(w.structure_type, 0);
    EXPECT_EQ(w.loran_memory, 0);
}

class OldBookNames : public TempDirTest {};

TEST_F(OldBookNames, DrivesPathsAndCaseFindOneFile) {
    fs::create_directories("old/Sub");
    fs::create_directories("ddrive/Books");
    std::ofstream("old/Sub/location.dat") << "x";
    std::ofstream("ddrive/Books/LOCATION.A") << "y";
    std::ofstream("Plain.Dat") << "z";
    setenv("WAVEQUILLBOOK_DRIVE_D", (fs::current_path() / "ddrive").c_str(), 1);
    const fs::path here = fs::current_path();
    struct NameCase {
        std::string name;
        fs::path found;  // empty: none
    };
    const NameCase cases[] = {
        {"PLAIN.DAT", here / "Plain.Dat"},
        {"C:PLAIN.DAT", here / "Plain.Dat"},
        {"OLD\\SUB\\LOCATION.DAT", here / "old/Sub/location.dat"},
        {"C:\\OLD\\SUB\\LOCATION.DAT", here / "old/Sub/location.dat"},
        {"OLD/SUB/../SUB/LOCATION.DAT", here / "old/Sub/location.dat"},
        {"D:\\BOOKS\\LOCATION.A", here / "ddrive/Books/LOCATION.A"},
        {(here / "OLD/SUB/LOCATION.DAT").string(), here / "old/Sub/location.dat"},
        {"D:\\BOOKS\\LOCATION.*", {}},
        {"OLD\\SUB\\LOCATION.DA?", {}},
        {"OLD\\SUB", {}},     // a directory
        {"E:PLAIN.DAT", {}},  // drive not mapped
        {"NOSUCH.DAT", {}},
        {"", {}},
    };
    for (const NameCase& c : cases) {
        const std::optional<fs::path> got = find_old_book(c.name);
        if (c.found.empty()) {
            EXPECT_FALSE(got) << c.name << " -> " << got.value_or("");
        } else {
            ASSERT_TRUE(got) << c.name;
            EXPECT_TRUE(fs::equivalent(*got, c.found)) << c.name << " -> " << *got;
        }
    }
}

}  // namespace
}  // namespace wq::test
