// wqbook init, run in-process: the first settings file byte for byte, the
// sample book and its pages, and never overwriting what a user has.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "book/book.h"
#include "engine/engine.h"
#include "engine/format.h"
#include "tests/support/temp_dir.h"
#include "tools/wqbook/subcommands.h"

namespace wq {
namespace {

namespace fs = std::filesystem;

// Runs the init subcommand inside a temporary directory and judges it by its exit status, its text
// and the files it leaves. Each test passes a command line through run_wqbook, then looks at the
// disk: the settings file is compared as raw bytes, while the book is also opened through the
// engine, so that its control record, positions and TDs are checked against each other. The small
// helpers above the fixture build the expected dates, blanks and decimal degrees.
struct ToolRun {
    int status = -1;
    std::string out;  // the output and the messages together
};

// The whole tool in this process, on the words of `args`.
ToolRun run_wqbook(const std::string& args) {
    // Words split at white space with no quoting, so a directory path holding a blank would arrive
    // as two arguments.
    std::vector<std::string> words;
    std::istringstream in(args);
    for (std::string w; in >> w;) words.push_back(w);
    std::ostringstream out, err;
    ToolRun r;
    r.status = tool::run_command_line(words, out, err);
    r.out = out.str() + err.str();
    return r;
}

// mm-dd-yy of today, as the settings and the book carry it.
std::string today_short() {
    std::string d = system_date();
    // Drops the century: characters 0 to 5 and then 8 to 9, so 03-15-2024 gives 03-15-24.
    return d.substr(0, 6) + d.substr(8, 2);
}

// Degrees from the DMS form DD.MMSS.
double dms_degrees(double dms) {
    double a = std::fabs(dms);
    // The small terms added before each floor keep a whole number that binary arithmetic left
    // slightly low. Without them 29.30 could split into 29 minutes and 100 seconds, giving 29.5111
    // instead of 29.5.
    double deg = std::floor(a + 1e-9);
    double rest = (a - deg) * 100.0;
    double min = std::floor(rest + 1e-7);
    double sec = (rest - min) * 100.0;
    // The split works on the magnitude, so the sign goes back on at the end and covers minutes and
    // seconds too: -5.3000 becomes -5.5.
    return std::copysign(deg + min / 60.0 + sec / 3600.0, dms);
}

template <std::size_t N>
std::array<uint8_t, N> blanks() {
    std::array<uint8_t, N> b;
    b.fill(' ');
    return b;
}

class Init : public test::TempDirTest {
  protected:
    // Only names the path; a test that needs the directory beforehand creates it itself.
    fs::path out_dir() const { return dir() / "demo"; }
};

TEST_F(Init, WritesTheFirstSettingsFileByteForByte) {
    ToolRun r = run_wqbook("init " + out_dir().string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("wrote " + (out_dir() / "QZ50CNFG.PMS").string()), std::string::npos)
        << r.out;

    // Every byte not set below must be zero, and comparing whole vectors checks the length of 173
    // as well.
    std::vector<uint8_t> want(173, 0);
    // Copies the characters without a terminator or a bounds check, so the offset plus the length
    // must stay within 173.
    auto put = [&](std::size_t off, std::string_view s) {
        for (std::size_t i = 0; i < s.size(); ++i) want[off + i] = static_cast<uint8_t>(s[i]);
    };
    want[0] = 67;  // 'C'
    want[2] = 1;   // LPT1
    want[4] = 8;   // 7980 is the eighth chain
    want[12] = 1;  // expert mode 1
    put(22, "C:");
    put(24, "DEM");
    put(27, std::string(25, ' '));
    put(52, std::string(25, ' '));
    put(77, "7980");
    // Padded to 20 characters, filling 81 to 100 right up to the pair at 101.
    put(81, "Southeast USA       ");
    put(101, "WY");
    // 32 blanks cover 103 to 134; bytes 135 to 137 stay zero before the date.
    put(103, std::string(10 + 10 + 12, ' '));
    put(138, today_short());
    put(146, "LPT1:");
    EXPECT_EQ(bytes_of(out_dir() / "QZ50CNFG.PMS"), want);
}

TEST_F(Init, TheSampleBookOpensAndItsPagesRoundTripThroughTheEngine) {
    ASSERT_EQ(run_wqbook("init " + out_dir().string()).status, 0);
    std::vector<uint8_t> file = bytes_of(out_dir() / "QZ50BOOK.DEM");
    // One control record and at least five pages, 128 bytes each.
    ASSERT_GE(file.size(), 128u * 6);
    ASSERT_EQ(file.size() % 128, 0u);
    EXPECT_FALSE(fs::exists(out_dir() / "QZ50NOTE.DEM")) << "a book without notes has none";

    BookState sh;
    ::setenv("WAVEQUILLBOOK_DRIVE_D", out_dir().c_str(), 1);
    // Drive D: is mapped to the output directory by the variable above; with the suffix DEM this
    // leads open_book to the book just written.
    set_text(sh.settings.data_drive, "D:");
    set_text(sh.settings.book_suffix, "DEM");
    std::string error;
    ASSERT_TRUE(open_book(sh, error)) << error;
    EXPECT_EQ(text_of(sh.control.marker), kBookMarker);
    EXPECT_EQ(triplet_code(sh.settings), "7980WY");
    EXPECT_EQ(sh.control.record_count * 128u, file.size());
    EXPECT_GE(page_count(sh), 5);
    EXPECT_EQ(sh.control.note_count, 0);
    EXPECT_EQ(sh.control.reserved_16, 0);
    EXPECT_EQ(sh.control.magnetic_correction, 0.0);
    EXPECT_EQ(text_of(sh.control.created), today_short());
    EXPECT_EQ(sh.control.reserved_36, blanks<92>());
    EXPECT_TRUE(sh.reference.has_value()) << "pages with positions set the reference";
    ASSERT_TRUE(sh.triplet.has_value());
    const Triplet& triplet = *sh.triplet;

    std::vector<std::string> names;
    // Records count from 1 and the first is the control record, so a count of 6 means 768 bytes
    // and pages 2 to 6.
    for (int r = 2; r <= sh.control.record_count; ++r) {
        ASSERT_TRUE(read_waypoint(sh, r)) << r;
        // A copy, since the next read_waypoint fills sh.waypoint again.
        WaypointRecord w = sh.waypoint;
        const std::string name = trimmed(w.name);
        names.push_back(name);
        EXPECT_FALSE(name.empty()) << r;
        EXPECT_EQ(text_of(w.triplet_code), "7980WY") << name;
        EXPECT_EQ(w.note_record, 0) << name;
        EXPECT_TRUE(w.structure_type >= 0 && w.structure_type <= 9) << name;
        EXPECT_EQ(std::string({w.flag1, w.flag2, w.flag3, w.flag4, w.flag5}), "     ") << name;
        EXPECT_EQ(w.reserved_115, blanks<13>()) << name;

        // Inside the chain's cover: the Gulf of Mexico and off the southeast
        // coast, within the TD limits of the pair.
        double lat = dms_degrees(w.latitude_dms), lon = dms_degrees(w.longitude_dms);
        // West longitude is positive in the book, hence 76 to 92 without a minus sign.
        EXPECT_TRUE(lat > 24 && lat < 33 && lon > 76 && lon < 92) << name;
        EXPECT_EQ(td_limit_status(w.td1, w.td2, 8, 'W', 'Y'), 0) << name;

        // Both position forms agree.
        WaypointRecord back = w;
        // Rewrites the DMS fields of the copy, leaving w as the stored value to compare with. A
        // difference of 1e-9 in DD.MMSS is 0.00001 second.
        waypoint_minutes_to_dms(back);
        EXPECT_NEAR(back.latitude_dms, w.latitude_dms, 1e-9) << name;
        EXPECT_NEAR(back.longitude_dms, w.longitude_dms, 1e-9) << name;

        // The TDs are those of the position, and with the book's reference
        // they lead back to it.
        const TdPair tds = triplet.tds_at({w.latitude_dms, w.longitude_dms});
        EXPECT_NEAR(tds.td1, w.td1, 1e-6) << name;
        EXPECT_NEAR(tds.td2, w.td2, 1e-6) << name;
        // Two TDs can cross at two places; the reference decides which one is returned.
        const std::optional<Position> p = triplet.position({w.td1, w.td2}, sh.reference);
        ASSERT_TRUE(p.has_value()) << name;
        const double la = p->latitude_dms, lo = p->longitude_dms;
        // Compared in decimal degrees, within four seconds of arc, because DMS values don't
        // subtract evenly: 29.5959 and 30.0000 are one second apart but differ by 0.4041.
        EXPECT_NEAR(dms_degrees(la), lat, 4.0 / 3600) << name << " latitude " << la;
        EXPECT_NEAR(dms_degrees(lo), lon, 4.0 / 3600) << name << " longitude " << lo;
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "SEA BUOY"), names.end());
    sh.close_book_files();
}

TEST_F(Init, NeverOverwritesWithoutForce) {
    fs::create_directories(out_dir());
    // Three bytes that init would never write, so any change to the file shows.
    write_bytes(out_dir() / "qz50cnfg.pms", {1, 2, 3});
    // The settings file exists (in lower case): only the book is written.
    ToolRun r = run_wqbook("init " + out_dir().string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("kept"), std::string::npos) << r.out;
    EXPECT_EQ(bytes_of(out_dir() / "qz50cnfg.pms"), (std::vector<uint8_t>{1, 2, 3}));
    // A second file under the upper case name would mean the existing one was missed on a file
    // system that tells case apart.
    EXPECT_FALSE(fs::exists(out_dir() / "QZ50CNFG.PMS"));
    ASSERT_TRUE(fs::exists(out_dir() / "QZ50BOOK.DEM"));

    // Both exist: nothing is written and the run fails, saying why.
    write_bytes(out_dir() / "QZ50BOOK.DEM", {9});
    r = run_wqbook("init " + out_dir().string());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("--force"), std::string::npos) << r.out;
    EXPECT_EQ(bytes_of(out_dir() / "QZ50BOOK.DEM"), std::vector<uint8_t>{9});

    // Growth from 3 bytes to 173, and of the book from 1 byte to more than one record, proves that
    // both were replaced.
    r = run_wqbook("init --force " + out_dir().string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(fs::file_size(out_dir() / "qz50cnfg.pms"), 173u) << "the existing name is kept";
    EXPECT_GT(fs::file_size(out_dir() / "QZ50BOOK.DEM"), 128u);
    // Looks at file names alone, as the path of the directory may itself contain the word.
    for (const auto& e : fs::directory_iterator(out_dir()))
        EXPECT_EQ(e.path().filename().string().find("wqbook"), std::string::npos)
            << "scratch file left: " << e.path();
}

TEST_F(Init, TheCurrentDirectoryIsTheDefault) {
    // No directory is given, so this relies on the fixture having made dir() the current
    // directory.
    ToolRun r = run_wqbook("init");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(dir() / "QZ50CNFG.PMS"));
    EXPECT_TRUE(fs::exists(dir() / "QZ50BOOK.DEM"));
}

TEST_F(Init, FailuresEndWithStatusOneAndAMessage) {
    // An ordinary file stands where init wants a directory; the message must name it.
    write_bytes(dir() / "plainfile", {0});
    ToolRun r = run_wqbook("init " + (dir() / "plainfile").string());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("plainfile"), std::string::npos) << r.out;

    fs::create_directories(out_dir());
    // Read and execute without write: the directory can be entered and listed, but nothing can be
    // created in it.
    fs::permissions(out_dir(), fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    const std::string target = out_dir().string();
    // Root passes over permission bits, so the run must happen as an ordinary user for the write
    // to be refused.
    EXPECT_TRUE(as_plain_user([&] {
        ToolRun denied = run_wqbook("init " + target);
        return denied.status == 1 && denied.out.find("cannot write") != std::string::npos;
    }));
    // A refused run must leave no partial or scratch file either.
    EXPECT_TRUE(fs::is_empty(out_dir()));
}

}  // namespace
}  // namespace wq
