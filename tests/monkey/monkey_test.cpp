// Key storms: long deterministic random scripts of the keys the program
// knows, run through the main loop on the virtual screen. Whatever the keys,
// the program must not crash, must not spin without reading input, must leave
// no window open when it ends, and must leave the settings, book and notes
// files sound.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "book/records.h"
#include "dialogs/shared.h"
#include "engine/engine.h"
#include "engine/format.h"
#include "settings/settings.h"
#include "tests/support/book_files.h"
#include "tests/support/scenario.h"
#include "tests/support/script_backend.h"
#include "tests/support/temp_dir.h"
#include "tests/support/triplet.h"
#include "ui/toolkit.h"
#include "util/ascii.h"

namespace wq {
namespace {

namespace fs = std::filesystem;

// A run that presents this often without running out of input is a program
// looping on its own (every key costs at most a few presents).
constexpr int kPresentLimit = 200000;
// A run that takes this long is hung somewhere no present reaches.
constexpr auto kRunDeadline = std::chrono::seconds(60);

struct RunawayLoop {};

class GuardedBackend : public ScriptBackend {
  public:
    using ScriptBackend::ScriptBackend;
    void present(const Screen& screen, Cursor cursor) override {
        ScriptBackend::present(screen, cursor);
        if (presents() > kPresentLimit) throw RunawayLoop{};
    }
};

// Ends the whole test program with the script that hung when a run outlives
// its deadline: a hang must not stall the test suite.
class Watchdog {
  public:
    Watchdog(const std::string& what) : what_(what), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

  private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!cv_.wait_for(lock, kRunDeadline, [this] { return done_; })) {
            std::fprintf(stderr, "hung run: %s\n", what_.c_str());
            std::fflush(stderr);
            std::_Exit(3);
        }
    }
    std::string what_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// ---- Random scripts -------------------------------------------------------

// Keys the program reacts to, in the script syntax, with weights that keep
// the storm moving through menus, dialogs and fields.
struct KeyGroup {
    int weight;
    std::vector<std::string> keys;
};

const std::vector<KeyGroup>& key_groups() {
    static const std::vector<KeyGroup> groups = [] {
        std::vector<KeyGroup> g;
        KeyGroup fkeys{10, {}};
        for (int i = 1; i <= 10; ++i) fkeys.keys.push_back("{F" + std::to_string(i) + "}");
        g.push_back(fkeys);
        g.push_back({8, {"{A-R}", "{A-C}", "{A-F}", "{A-H}"}});
        g.push_back({16, {"{Enter}", "{Esc}", "{Tab}", "{S-Tab}", "{Space}"}});
        g.push_back({16,
                     {"{Up}", "{Down}", "{Left}", "{Right}", "{Home}", "{End}", "{PgUp}", "{PgDn}",
                      "{C-End}"}});
        g.push_back({6, {"{Ins}", "{Del}", "{BS}"}});
        KeyGroup chars{30, {}};
        for (char c = '0'; c <= '9'; ++c) chars.keys.push_back(std::string(1, c));
        for (char c = 'A'; c <= 'Z'; ++c) chars.keys.push_back(std::string(1, c));
        for (char c = 'a'; c <= 'z'; ++c) chars.keys.push_back(std::string(1, c));
        chars.keys.push_back(".");
        chars.keys.push_back("-");
        chars.keys.push_back(".");
        chars.keys.push_back("-");
        g.push_back(chars);
        g.push_back({10, {"{Click}"}});  // a click anywhere, filled in below
        // Whole numbers as a user types them: time differences and positions
        // of the chain, and the numbers that break careless arithmetic.
        g.push_back(
            {6,
             {"14183.1", "46488.3", "13850.5", "30.0500", "85.4500", "29.40", "0", "-32768",
              "32767", "99999999999999999999", "1e308", "-.", "..", "00000", "90", "180", "-1"}});
        g.push_back({1, {"{Resize}"}});
        return g;
    }();
    return groups;
}

// `events` keys drawn from `seed`; half the seeds end with Ctrl-X (and what
// the exit may ask), so that the normal end is stormed as well.
// Every tenth key of a script with a `command` is that command again, so that
// most of the storm lands inside its dialogs.
std::string random_script(uint32_t seed, int events, const std::string& command = "") {
    std::mt19937 rng(seed);
    int total = 0;
    for (const KeyGroup& g : key_groups()) total += g.weight;
    std::string script;
    for (int i = 0; i < events; ++i) {
        if (!command.empty() && i % 10 == 0) {
            script += command;
            continue;
        }
        int pick = static_cast<int>(rng() % static_cast<uint32_t>(total));
        const KeyGroup* group = nullptr;
        for (const KeyGroup& g : key_groups()) {
            if (pick < g.weight) {
                group = &g;
                break;
            }
            pick -= g.weight;
        }
        const std::string& key = group->keys[rng() % group->keys.size()];
        if (key == "{Click}") {
            // Rows and columns one past the screen's edges included.
            const int row = static_cast<int>(rng() % 27);
            const int col = static_cast<int>(rng() % 82);
            script += "{Click " + std::to_string(row) + "," + std::to_string(col) + "}";
        } else {
            script += key;
        }
    }
    if (seed % 2 == 0) script += "{Esc}{Esc}{Esc}{Esc}{C-X}{Enter}";
    return script;
}

// ---- Files of a demo directory ---------------------------------------------

// Seeds vary the start: expert mode 1 or 2, now and then monochrome.
SettingsRecord demo_settings(uint32_t seed) {
    SettingsRecord s = wq::test::sample_settings(1 + static_cast<int>((seed / 2) % 2));
    s.monochrome = seed % 5 == 4 ? 1 : 0;
    return s;
}

struct DemoPage {
    const char* name;
    double latitude_dms;
    double longitude_dms;
    int16_t note;
};

constexpr DemoPage kDemoPages[] = {
    {"SEA BUOY", 30.0500, 85.4500, 1},   {"LEDGE 1", 29.4000, 84.2000, 0},
    {"WRECK 2", 30.0000, 86.3000, 2},    {"REEF NORTH", 28.3000, 83.3000, 0},
    {"REEF SOUTH", 27.2000, 83.1500, 0},
};

BookControlRecord demo_control() {
    return test::book_control("7980WY", 1 + static_cast<int>(std::size(kDemoPages)), 2, "01-01-90");
}

std::vector<uint8_t> demo_book(const BookControlRecord& control, int16_t note_offset = 0) {
    std::vector<uint8_t> bytes;
    auto append = [&](const std::array<uint8_t, kBookRecordSize>& r) {
        bytes.insert(bytes.end(), r.begin(), r.end());
    };
    append(encode(control));
    int16_t memory = 1;
    for (const DemoPage& p : kDemoPages) {
        const test::Tds tds = test::tds_on("7980WY", p.latitude_dms, p.longitude_dms);
        WaypointRecord w =
            test::book_page(p.name, p.latitude_dms, p.longitude_dms, tds.td1, tds.td2);
        w.loran_memory = memory++;
        w.note_record = static_cast<int16_t>(p.note == 0 ? 0 : p.note + note_offset);
        set_text(w.comments, "DEMO PAGE");
        append(encode(w));
    }
    return bytes;
}

std::vector<uint8_t> demo_notes() {
    std::vector<uint8_t> bytes;
    for (int16_t owner : {int16_t{2}, int16_t{4}}) {
        NoteRecord n = blank_note();
        n.owner_record = owner;
        set_text(n.text, "A NOTE ON THIS PAGE");
        auto r = encode(n);
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    return bytes;
}

std::string upper(const std::string& s) {
    return upper_ascii(s);
}

// ---- The fixture ----------------------------------------------------------

enum class Start { Sound, Damaged };

// The scratch directory of TempDirTest, kept in WQ_MONKEY_KEEP when a run
// failed.
class MonkeyTest : public test::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        dir_ = dir();
    }
    void TearDown() override {
        if (HasFailure() && std::getenv("WQ_MONKEY_KEEP")) {
            std::error_code ec;
            fs::copy(dir_, std::getenv("WQ_MONKEY_KEEP"), ec);
        }
        TempDirTest::TearDown();
    }

    void clear_dir() {
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    }
    void write_bytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> read_bytes(const fs::path& path) { return bytes_of(path); }
    // A demo directory: settings, the book DEM with five pages and two notes.
    void make_demo(const std::vector<uint8_t>& book, uint32_t seed) {
        clear_dir();
        auto s = encode(demo_settings(seed));
        write_bytes(kSettingsFileName, std::vector<uint8_t>(s.begin(), s.end()));
        write_bytes("QZ50BOOK.DEM", book);
        write_bytes("QZ50NOTE.DEM", demo_notes());
        start_book_ = book;
    }

    // Runs `script` through the main loop; records failures with `label`.
    void run(const std::string& label, const std::string& script, Start start) {
        SCOPED_TRACE(label);
        ++runs_;
        events_ += static_cast<long>(parse_script(script).size());
        Watchdog watchdog(label);
        GuardedBackend backend(script);
        Ui ui(backend);
        std::string fatal;
        ui.fatal = [&](const std::string& message) { fatal = message; };
        Shared sh(ui);
        AppHooks hooks;
        hooks.run_shell = [](std::string&) { return true; };
        bool ended = false;
        try {
            main_loop(sh, hooks);
            ended = true;
        } catch (const ScriptExhausted&) {
        } catch (const RunawayLoop&) {
            ADD_FAILURE() << "the program looped without reading input; script: " << script;
            return;
        }
        if (std::getenv("WQ_MONKEY_VERBOSE"))
            std::printf("%s: ended %d, left %zu, presents %d\n", label.c_str(), ended ? 1 : 0,
                        backend.remaining(), backend.presents());
        EXPECT_EQ(fatal, "") << "script: " << script;
        if (ended) {
            EXPECT_EQ(window_current(ui), 0) << "a window was left open; script: " << script;
        }
        check_files(start, script);
    }

    // The files the run left: a settings file of full length; every book
    // holding at least the records its count claims, its pages with finite
    // numbers and note links inside the notes file.
    void check_files(Start start, const std::string& script) {
        const auto settings = read_bytes(dir_ / kSettingsFileName);
        EXPECT_GE(settings.size(), kSettingsSize) << "script: " << script;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = upper(e.path().filename().string());
            if (name.rfind("QZ50BOOK.", 0) != 0) continue;
            const auto book = read_bytes(e.path());
            if (book != start_book_) ++books_changed_;
            // A damaged book the program left alone stays as damaged as it was.
            if (start == Start::Damaged && name == "QZ50BOOK.DEM" && book == start_book_) continue;
            check_book(e.path(), book, start, script);
        }
    }

    void check_book(const fs::path& path, const std::vector<uint8_t>& book, Start start,
                    const std::string& script) {
        const std::string who = path.filename().string() + "; script: " + script;
        if (book.empty()) return;  // a book being made may be empty
        ASSERT_GE(book.size(), kBookRecordSize) << "truncated control record in " << who;
        const BookControlRecord c =
            decode_control(std::span<const uint8_t, kBookRecordSize>(book.data(), kBookRecordSize));
        const std::size_t records = book.size() / kBookRecordSize;
        EXPECT_EQ(text_of(c.marker), kBookMarker) << who;
        EXPECT_GE(c.record_count, 1) << who;
        // A count that already claimed more than the file held is read as
        // blank pages past the end and may be kept; it must not grow beyond
        // both the file and what it claimed.
        const std::size_t count = static_cast<std::size_t>(std::max<int>(c.record_count, 0));
        if (start == Start::Sound || !start_count_past_end()) {
            EXPECT_LE(count, records)
                << "the count claims more records than the file holds in " << who;
        } else {
            EXPECT_LE(count, std::max<std::size_t>(records, start_count())) << who;
        }
        std::string suffix = path.extension().string();
        const auto notes = read_bytes(path.parent_path() / ("QZ50NOTE" + suffix));
        const std::size_t note_records = notes.size() / kNoteRecordSize;
        const std::size_t last = std::min<std::size_t>(std::max<int>(c.record_count, 0), records);
        for (std::size_t r = 1; r < last; ++r) {
            const WaypointRecord w = decode_waypoint(std::span<const uint8_t, kBookRecordSize>(
                book.data() + r * kBookRecordSize, kBookRecordSize));
            for (double v :
                 {w.td1, w.td2, w.latitude_dms, w.longitude_dms, w.latitude_ddmm, w.longitude_ddmm})
                EXPECT_TRUE(std::isfinite(v)) << "record " << r + 1 << " of " << who;
            EXPECT_GE(w.note_record, 0) << "record " << r + 1 << " of " << who;
            if (start == Start::Sound) {
                EXPECT_LE(static_cast<std::size_t>(std::max<int>(w.note_record, 0)), note_records)
                    << "note link past the notes file, record " << r + 1 << " of " << who;
            }
        }
    }

    int start_count() const {
        if (start_book_.size() < kBookRecordSize) return 0;
        return decode_control(
                   std::span<const uint8_t, kBookRecordSize>(start_book_.data(), kBookRecordSize))
            .record_count;
    }
    bool start_count_past_end() const {
        return static_cast<std::size_t>(std::max(start_count(), 0)) >
               start_book_.size() / kBookRecordSize;
    }

    // WQ_MONKEY_SCALE=n runs n times the seeds, for a longer hunt by hand.
    static int scale() {
        const char* v = std::getenv("WQ_MONKEY_SCALE");
        const int n = v ? std::atoi(v) : 1;
        return std::clamp(n, 1, 1000);
    }
    void storm(const std::string& what, uint32_t first_seed, int seeds, int events, Start start,
               const std::vector<uint8_t>& book) {
        seeds *= scale();
        for (uint32_t seed = first_seed; seed < first_seed + static_cast<uint32_t>(seeds); ++seed) {
            make_demo(book, seed);
            run(what + " seed " + std::to_string(seed), random_script(seed, events), start);
            if (::testing::Test::HasFailure()) return;  // the first failing seed is enough
        }
    }
    void report(const char* what) {
        std::printf("[ monkey   ] %s: %d runs, %ld events, %d books written\n", what, runs_,
                    events_, books_changed_);
    }

    fs::path dir_;  // dir()
    std::vector<uint8_t> start_book_;
    int runs_ = 0;
    long events_ = 0;
    int books_changed_ = 0;
};

// ---- Storms ---------------------------------------------------------------

TEST_F(MonkeyTest, KeyStormsOnTheDemoBook) {
    storm("demo", 1, 400, 400, Start::Sound, demo_book(demo_control()));
    report("demo book");
}

TEST_F(MonkeyTest, LongKeyStormsOnTheDemoBook) {
    storm("long demo", 5001, 60, 2000, Start::Sound, demo_book(demo_control()));
    report("demo book, long scripts");
}

TEST_F(MonkeyTest, KeyStormsInsideTheBookCommands) {
    uint32_t seed = 7001;
    for (const char* command : {"{F1}", "{F2}", "{F3}", "{A-C}"}) {
        for (int i = 0; i < 40 * scale(); ++i, ++seed) {
            make_demo(demo_book(demo_control()), seed);
            run(std::string(command) + " seed " + std::to_string(seed),
                random_script(seed, 400, command), Start::Sound);
            if (HasFailure()) return;
        }
    }
    report("inside the book commands");
}

// A disk that fills up: no file may grow past a few records more than the
// demo directory holds. The program must say so and leave the files sound.
TEST_F(MonkeyTest, KeyStormsOnAFullDisk) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    uint32_t seed = 8001;
    for (const char* command : {"", "{F2}", "{F1}", "{F3}"}) {
        for (int i = 0; i < 20 * scale(); ++i, ++seed) {
            make_demo(demo_book(demo_control()), seed);
            rlimit limit = saved;
            limit.rlim_cur = 1024;  // the book may grow by two pages
            setrlimit(RLIMIT_FSIZE, &limit);
            run(std::string("full disk ") + command + " seed " + std::to_string(seed),
                random_script(seed, 400, command), Start::Sound);
            setrlimit(RLIMIT_FSIZE, &saved);
            if (HasFailure()) return;
        }
    }
    report("full disk");
}

TEST_F(MonkeyTest, KeyStormsWithoutABook) {
    for (uint32_t seed = 1001; seed < 1061; ++seed) {
        make_demo(demo_book(demo_control()), seed);
        fs::remove(dir_ / "QZ50BOOK.DEM");
        fs::remove(dir_ / "QZ50NOTE.DEM");
        run("no book seed " + std::to_string(seed), random_script(seed, 400), Start::Sound);
        if (HasFailure()) break;
    }
    report("no book");
}

// Damaged books: whatever the program makes of them, it must not crash and
// what it writes back must be sound.
TEST_F(MonkeyTest, KeyStormsOnDamagedBooks) {
    struct Damage {
        const char* name;
        std::vector<uint8_t> book;
    };
    std::vector<Damage> damages;
    for (int16_t count : {int16_t{0}, int16_t{-5}, int16_t{40}, int16_t{32767}}) {
        BookControlRecord c = demo_control();
        c.record_count = count;
        damages.push_back({"count", demo_book(c)});
    }
    {
        auto book = demo_book(demo_control());
        book.resize(60);
        damages.push_back({"truncated control record", book});
    }
    damages.push_back({"note links past the notes file", demo_book(demo_control(), 30)});
    {
        auto book = demo_book(demo_control());
        book.resize(book.size() - 50);  // the last page cut short
        damages.push_back({"truncated last page", book});
    }
    {
        BookControlRecord c = demo_control();
        c.note_count = -3;
        damages.push_back({"negative note count", demo_book(c)});
    }
    uint32_t seed = 2001;
    for (const Damage& d : damages) {
        for (int i = 0; i < 12 * scale(); ++i, ++seed) {
            make_demo(d.book, seed);
            run(std::string(d.name) + " seed " + std::to_string(seed), random_script(seed, 400),
                Start::Damaged);
            if (HasFailure()) return;
        }
    }
    report("damaged books");
}

}  // namespace
}  // namespace wq
