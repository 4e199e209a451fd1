// The settings record byte for byte, short and long settings files, the file
// name helpers and the two colour schemes.
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace wq {
namespace {

namespace fs = std::filesystem;
using test::TempDirTest;

// A 173-byte image in which every byte differs from its neighbours, so a
// field read from or written to the wrong offset shows.
std::vector<uint8_t> distinctive_image() {
    std::vector<uint8_t> b(kSettingsSize);
    // The factor 7 is odd, so i * 7 + 3 taken modulo 256 repeats only after 256 steps and all 173
    // bytes are different. Byte 36 is 255 and byte 37 wraps round to 6. The expected bytes in the
    // file tests below are worked out from this formula.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

// A hand-written settings image: the fields at their offsets.
std::vector<uint8_t> hand_written_image() {
    std::vector<uint8_t> b(kSettingsSize, 0);
    // Stores the low byte first and keeps 16 bits, so a negative value goes in as two's
    // complement: -450 is 0xFE3E, which puts 0x3E at offset 10 and 0xFE at offset 11.
    auto put16 = [&](std::size_t off, int v) {
        b[off] = static_cast<uint8_t>(v & 0xFF);
        b[off + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    // Copies the characters without a terminator and without padding. Each text is therefore
    // spelled out to the full width of its field, as in 25 characters from offset 27 up to 52,
    // where the next field begins. A view made from a literal ends at the first zero byte, so no
    // zero can be put this way.
    auto put = [&](std::size_t off, std::string_view s) {
        for (std::size_t i = 0; i < s.size(); ++i) b[off + i] = static_cast<uint8_t>(s[i]);
    };
    put16(0, 68);  // 'D'
    put16(2, 3);
    put16(4, 8);
    put16(6, -1);
    put16(8, 99);
    put16(10, -450);
    put16(12, 2);
    put16(14, 300);
    put16(16, 100);
    put(18, "\x01\x02\x03\x04");
    put(22, "D:");
    put(24, "AB ");
    put(27, "SEA WITCH                ");
    put(52, "J. CAPTAIN               ");
    put(77, "7980");
    put(81, "Southeast USA       ");
    put(101, "WY");
    put(103, "WXY1234   ");
    put(113, "FL1234AB  ");
    put(123, "555-123-4567");
    put(135, "\xF1\xF2\xF3");
    put(138, "12-22-26");
    put(146, "LPT3:");
    // These four bytes cover two neighbouring fields of two bytes each, reserved_151 and
    // reserved_153.
    put(151, "\xE1\xE2\xE3\xE4");
    // The last 18 bytes count up from 0xC0 at offset 155 to 0xD1 at offset 172, so a shift within
    // this block shows at either end.
    for (std::size_t i = 155; i < 173; ++i) b[i] = static_cast<uint8_t>(0xC0 + i - 155);
    return b;
}

// Decoding and encoding must lose nothing, even in the reserved fields and for values no user
// would enter. A byte that encode leaves out would pass with the all-zero image but fails with the
// all-0xFF one.
TEST(SettingsRecordBytes, EveryByteImageComesBackUnchanged) {
    for (const std::vector<uint8_t>& image :
         {distinctive_image(), hand_written_image(), std::vector<uint8_t>(kSettingsSize, 0xFF),
          std::vector<uint8_t>(kSettingsSize, 0)}) {
        std::array<uint8_t, kSettingsSize> out = encode(decode_settings(image));
        // The image's first byte tells which one failed: 3 is the distinctive image, 68 the
        // hand-written one, 255 and 0 the two uniform ones.
        EXPECT_TRUE(std::equal(out.begin(), out.end(), image.begin()))
            << "first byte " << int(image[0]);
    }
}

// A round trip alone would not notice two fields swapped alike in decode and encode. Here each
// field is compared with the value placed by hand at its offset.
TEST(SettingsRecordBytes, FieldsAreReadAtTheirOffsets) {
    SettingsRecord s = decode_settings(hand_written_image());
    EXPECT_EQ(s.drive_letter_code, 68);
    EXPECT_EQ(s.printer_port_number, 3);
    EXPECT_EQ(s.chain_index, 8);
    EXPECT_EQ(s.monochrome, -1);
    EXPECT_EQ(s.dialog_status, 99);
    EXPECT_EQ(s.magnetic_correction, -450);
    EXPECT_EQ(s.expert_mode, 2);
    EXPECT_EQ(s.current_record, 300);
    EXPECT_EQ(s.reserved_16, 100);
    EXPECT_EQ(s.reserved_18, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(text_of(s.data_drive), "D:");
    // text_of keeps the padding blank, which shows that the field is three characters wide;
    // trimmed, used for the longer texts, drops such blanks.
    EXPECT_EQ(text_of(s.book_suffix), "AB ");
    EXPECT_EQ(trimmed(s.vessel_name), "SEA WITCH");
    EXPECT_EQ(trimmed(s.captain), "J. CAPTAIN");
    EXPECT_EQ(text_of(s.chain_gri), "7980");
    EXPECT_EQ(trimmed(s.chain_name), "Southeast USA");
    EXPECT_EQ(s.secondary1, 'W');
    EXPECT_EQ(s.secondary2, 'Y');
    EXPECT_EQ(trimmed(s.vhf_call_letters), "WXY1234");
    EXPECT_EQ(trimmed(s.vessel_registration), "FL1234AB");
    EXPECT_EQ(text_of(s.telephone_min), "555-123-4567");
    EXPECT_EQ(s.reserved_135, (std::array<uint8_t, 3>{0xF1, 0xF2, 0xF3}));
    EXPECT_EQ(text_of(s.start_date), "12-22-26");
    EXPECT_EQ(text_of(s.printer_port), "LPT3:");
    EXPECT_EQ(s.reserved_151, (std::array<uint8_t, 2>{0xE1, 0xE2}));
    EXPECT_EQ(s.reserved_153, (std::array<uint8_t, 2>{0xE3, 0xE4}));
    EXPECT_EQ(s.reserved_155[0], 0xC0);
    EXPECT_EQ(s.reserved_155[17], 0xD1);
}

// Looks at the output of encode without going through decode, so a byte order wrong in both
// directions cannot cancel out. -2 is 0xFFFE, hence 0xFE before 0xFF.
TEST(SettingsRecordBytes, IntegersAreSixteenBitLittleEndian) {
    SettingsRecord s;
    s.magnetic_correction = -2;
    s.current_record = 0x1234;
    std::array<uint8_t, kSettingsSize> b = encode(s);
    EXPECT_EQ(b[10], 0xFE);
    EXPECT_EQ(b[11], 0xFF);
    EXPECT_EQ(b[14], 0x34);
    EXPECT_EQ(b[15], 0x12);
}

// The book and notes file names made from these fields are tested with the
// book file (tests/book).
TEST(SettingsNames, TripletCode) {
    // The code is chain_gri "7980" followed by secondary1 'W' and secondary2 'Y'.
    SettingsRecord s = decode_settings(hand_written_image());
    EXPECT_EQ(triplet_code(s), "7980WY");
}

// read_settings and write_settings take no path; they work on the current directory, which the
// base fixture makes the scratch directory. file() names the same place for the checks made
// directly on disk.
class SettingsFile : public TempDirTest {
  protected:
    std::string why;  // the reason of a failed call
    fs::path file() const { return dir() / kSettingsFileName; }
};

// write_settings while no file may grow past `bytes`, as on a full disk.
bool write_settings_within(rlim_t bytes, const SettingsRecord& s, std::string& error) {
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that write_settings can report.
    const auto old_signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // Only the soft limit is lowered. An unprivileged process could not raise a lowered hard limit
    // again, and the limit would then hold for the rest of the test run.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool written = write_settings(s, error);
    // The limit goes back before the signal handler does, so the low limit is never in force while
    // the signal could end the process. Both are process-wide and would otherwise reach later
    // tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_signal);
    return written;
}

TEST_F(SettingsFile, WholeFileRoundTripsThroughReadAndWrite) {
    write_bytes(file(), distinctive_image());
    SettingsRecord s;
    ASSERT_TRUE(read_settings(s, why));
    ASSERT_TRUE(write_settings(s, why));
    EXPECT_EQ(bytes_of(file()), distinctive_image());

    // Changing two fields must change only their own bytes. Offsets 16 and 17 held 115 and 122 and
    // become 100 and 0, since the integer is rewritten as a whole; the date takes offsets 138 to
    // 145.
    s.reserved_16 = 100;
    set_text(s.start_date, "01-02-27");
    ASSERT_TRUE(write_settings(s, why));
    std::vector<uint8_t> want = distinctive_image();
    want[16] = 100;
    want[17] = 0;
    for (std::size_t i = 0; i < 8; ++i) want[138 + i] = static_cast<uint8_t>("01-02-27"[i]);
    EXPECT_EQ(bytes_of(file()), want);
}

TEST_F(SettingsFile, FoundWhateverTheCaseOfItsName) {
    write_bytes(dir() / "qz50cnfg.pms", hand_written_image());
    SettingsRecord s;
    ASSERT_TRUE(read_settings(s, why));
    EXPECT_EQ(text_of(s.chain_gri), "7980");
    ASSERT_TRUE(write_settings(s, why));
    // This check needs a file system that tells upper from lower case; on another one file() would
    // exist under either spelling.
    EXPECT_FALSE(fs::exists(file())) << "the existing file is written, not a second one";
}

TEST_F(SettingsFile, AShortFileReadsWhatIsThereAndIsWrittenBackWhole) {
    std::vector<uint8_t> image = hand_written_image();
    // The cuts are an empty file, half of the first integer, three characters into the vessel name
    // (27 + 3), and one byte short of the whole. An existing but empty file is read successfully,
    // unlike a missing one.
    for (std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(30), std::size_t(172)}) {
        std::vector<uint8_t> head(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut));
        write_bytes(file(), head);
        SettingsRecord s;
        // A value left from before the read must not survive. expert_mode lies at offset 12, so
        // cuts 0 and 1 must turn the 7 into 0, while the longer cuts bring in the 2 from the
        // image.
        s.expert_mode = 7;
        ASSERT_TRUE(read_settings(s, why)) << "cut at " << cut;
        std::vector<uint8_t> want(kSettingsSize, 0);
        std::copy(head.begin(), head.end(), want.begin());
        std::array<uint8_t, kSettingsSize> got = encode(s);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin())) << "cut at " << cut;
        ASSERT_TRUE(write_settings(s, why));
        EXPECT_EQ(bytes_of(file()), want) << "cut at " << cut;
    }
}

// write_settings is handed only the record, so the six extra bytes have to come from the file
// already on disk. The result is 179 bytes, with just offsets 6 and 7 changed by monochrome = -1.
TEST_F(SettingsFile, BytesBeyondTheRecordOfALongerFileAreLeftAlone) {
    std::vector<uint8_t> image = distinctive_image();
    std::vector<uint8_t> tail = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01};
    std::vector<uint8_t> whole = image;
    whole.insert(whole.end(), tail.begin(), tail.end());
    write_bytes(file(), whole);
    SettingsRecord s;
    ASSERT_TRUE(read_settings(s, why));
    s.monochrome = -1;
    ASSERT_TRUE(write_settings(s, why));
    std::vector<uint8_t> want = whole;
    want[6] = 0xFF;
    want[7] = 0xFF;
    EXPECT_EQ(bytes_of(file()), want);
}

TEST_F(SettingsFile, MissingOrUnwritableFilesAreReported) {
    SettingsRecord s;
    // Set to a nonzero value so that the check for zeros after the failed read proves the record
    // was cleared and not just left untouched.
    s.expert_mode = 2;
    EXPECT_FALSE(read_settings(s, why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(s, decode_settings({})) << "nothing read: zeros";

    // A full disk: no file may grow past 100 bytes (the record is larger).
    std::string error;
    // The record needs 173 bytes, so the write fails partway and not at opening. The text looked
    // for is part of the system's message for a file over the size limit.
    EXPECT_FALSE(write_settings_within(100, s, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

// The settings are replaced whole: a disk that fills midway leaves the
// file as it was, not its first bytes new and the rest old; the file keeps
// its permissions.
TEST_F(SettingsFile, AFailedWriteLeavesTheFileWholeAndAWrittenOneKeepsItsMode) {
    const std::vector<uint8_t> image = distinctive_image();
    write_bytes(file(), image);
    fs::permissions(file(), fs::perms(0640));
    SettingsRecord s;
    // These values differ from the image, so even a partly written record would show in the
    // comparison with the old bytes.
    s.expert_mode = 1;
    s.monochrome = 1;
    std::string error;
    EXPECT_FALSE(write_settings_within(100, s, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_EQ(bytes_of(file()), image) << "the file as it was";
    // Counts the directory entries: only the settings file may remain, so a temporary file used
    // for the replacement must be removed on failure too.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1)
        << "nothing left beside it";

    ASSERT_TRUE(write_settings(s, why)) << why;
    SettingsRecord back;
    ASSERT_TRUE(read_settings(back, why));
    EXPECT_EQ(back, s);
    EXPECT_EQ(fs::status(file()).permissions(), fs::perms(0640));
}

// The settings file lies in the directory the program starts in, which
// others may write: a link planted under its name is never written through,
// whether it points at a file or at a name not made yet.
TEST_F(SettingsFile, APlantedLinkIsNeverWrittenThrough) {
    fs::create_directory(dir() / "elsewhere");
    { std::ofstream(dir() / "elsewhere" / "precious") << "keep"; }
    for (const char* target : {"elsewhere/precious", "elsewhere/made"}) {
        // Removes the link itself and not what it points at. On the first pass there is nothing to
        // remove, which is no error.
        fs::remove(file());
        fs::create_symlink(dir() / target, file());
        std::string error;
        EXPECT_FALSE(write_settings(SettingsRecord{}, error)) << target;
        EXPECT_NE(error.find("symbolic link"), std::string::npos) << target << ": " << error;
        // Checked on both passes, since the file is there throughout; the second target is a
        // dangling link, where writing through it would create "made".
        EXPECT_EQ(text_of_file(dir() / "elsewhere" / "precious"), "keep") << target;
        EXPECT_FALSE(fs::exists(dir() / "elsewhere" / "made")) << target;
    }
    // A plain file of the name is written as ever.
    fs::remove(file());
    EXPECT_TRUE(write_settings(SettingsRecord{}, why));
    EXPECT_EQ(fs::file_size(file()), kSettingsSize);
}

TEST(ColourSchemes, ColourAndMonochromeValues) {
    // {colour, monochrome} per field, in the order of the scheme's table.
    struct Row {
        const char* field;
        // A pointer to member lets one loop read the same field from both schemes. The rows are
        // listed by hand, so a field added to ColourScheme goes unchecked until it gets a row
        // here.
        int ColourScheme::*member;
        int colour, mono;
    };
    const Row rows[] = {
        {"edit_fore", &ColourScheme::edit_fore, 15, 7},
        {"edit_back", &ColourScheme::edit_back, 3, 0},
        {"window_fore", &ColourScheme::window_fore, 0, 0},
        {"window_back", &ColourScheme::window_back, 6, 7},
        {"window_text_fore", &ColourScheme::window_text_fore, 0, 0},
        {"window_text_back", &ColourScheme::window_text_back, 6, 7},
        {"window_highlight", &ColourScheme::window_highlight, 15, 15},
        {"menu_fore", &ColourScheme::menu_fore, 0, 0},
        {"menu_back", &ColourScheme::menu_back, 3, 7},
        {"menu_highlight", &ColourScheme::menu_highlight, 15, 15},
        {"menu_disabled", &ColourScheme::menu_disabled, 8, 8},
        {"menu_cursor_fore", &ColourScheme::menu_cursor_fore, 0, 7},
        {"menu_cursor_back", &ColourScheme::menu_cursor_back, 3, 0},
        {"menu_cursor_highlight", &ColourScheme::menu_cursor_highlight, 15, 15},
        {"box_fore", &ColourScheme::box_fore, 0, 0},
        {"box_back", &ColourScheme::box_back, 6, 7},
        {"browse_back", &ColourScheme::browse_back, 1, 0},
        {"browse_fore", &ColourScheme::browse_fore, 14, 7},
        {"browse_cursor_back", &ColourScheme::browse_cursor_back, 3, 15},
        {"browse_cursor_fore", &ColourScheme::browse_cursor_fore, 0, 0},
        {"desktop_fore", &ColourScheme::desktop_fore, 15, 15},
        {"desktop_back", &ColourScheme::desktop_back, 1, 0},
    };
    const ColourScheme colour = colour_values(), mono = monochrome_values();
    for (const Row& r : rows) {
        EXPECT_EQ(colour.*r.member, r.colour) << r.field;
        EXPECT_EQ(mono.*r.member, r.mono) << r.field;
    }
}

}  // namespace
}  // namespace wq
