#pragma once
// A temporary directory as drive C:, a scripted terminal, and the shared
// records of the program, for running the book dialogs headlessly.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "book/records.h"
#include "dialogs/menu_items.h"
#include "dialogs/shared.h"
#include "engine/engine.h"
#include "engine/format.h"
#include "settings/settings.h"
#include "tests/support/book_files.h"
#include "tests/support/script_backend.h"
#include "tests/support/temp_dir.h"
#include "ui/toolkit.h"
#include "util/bytes.h"

namespace wq::test {

// Keeps every distinct screen presented, so that a test can tell whether an
// alert was shown on the way.
class RecordingBackend : public ScriptBackend {
  public:
    void present(const Screen& screen, Cursor cursor) override {
        ScriptBackend::present(screen, cursor);
        std::string d = screen.dump();
        if (screens.empty() || screens.back() != d) screens.push_back(std::move(d));
    }
    // Runs once, when the program first waits for input: a change made
    // behind the program's back while a dialog is up.
    std::function<void()> at_first_wait;
    std::optional<Event> next_event(bool wait) override {
        if (wait && at_first_wait) {
            const std::function<void()> f = std::move(at_first_wait);
            at_first_wait = nullptr;
            f();
        }
        return ScriptBackend::next_event(wait);
    }
    // How many distinct consecutive screens showed `text`.
    int screens_with(std::string_view text) const {
        int n = 0;
        bool before = false;
        for (const std::string& s : screens) {
            bool now = s.find(text) != std::string::npos;
            if (now && !before) ++n;
            before = now;
        }
        return n;
    }
    std::vector<std::string> screens;
};

// While it lives, no file of the process can grow beyond `bytes`: a write
// past it fails as on a full disk (EFBIG; the signal is ignored).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::size_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
};

// A temporary directory as drive C:, `Backend` as the terminal and the
// shared records of the program on it, the window and menu systems started.
template <class Backend>
class ScriptedTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ui.fatal = [](const std::string& m) { FAIL() << "toolkit fatal: " << m; };
        window_system_start(ui);
        menu_system_start(ui);
    }

    void TearDown() override {
        sh.close_all_files();
        TempDirTest::TearDown();
    }

    // Runs `command` on `script`; true when it ended by itself, false when
    // it was still waiting for input when the script ran out (the screen
    // then shows where it waited).
    bool run(std::string_view script, const std::function<void()>& command) {
        backend.feed(script);
        try {
            command();
        } catch (const ScriptExhausted&) {
            return false;
        }
        return true;
    }

    std::string row_text(int row, int col, int length) const {
        return ui.screen.text(row, col, length);
    }

    Backend backend;
    Ui ui{backend};
    Shared sh{ui};
};

class BookUiTest : public ScriptedTest<RecordingBackend> {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
        // The book commands, disabled as after a start with a missing book.
        const char* run_items[] = {"Edit a Waypoint      F1", "Add a Waypoint       F2",
                                   "Delete a Waypoint    F3", "Vicinity Info        F4",
                                   "Calculator           F5", "-",
                                   "Float Plan           F6", "Waypoint Register    F7"};
        menu_set(ui, 1, 0, 1, "Run", 1);
        for (int i = 0; i < 8; ++i) menu_set(ui, 1, i + 1, i == 5 ? 1 : 0, run_items[i], 1);
        menu_set(ui, 2, 0, 1, "Config    ", 1);
        menu_set(ui, 2, 5, 1, "Data File ", 6);
        menu_set(ui, 3, 0, 1, "Files", 1);
        menu_set(ui, 3, 1, 0, "Convert", 1);
        for (int i : {1, 2, 3, 4, 5, 7, 8}) menu_set_group(ui, 1, i, kBookCommandGroup);
        menu_set_group(ui, 3, 1, kBookCommandGroup);
        menu_layout(ui);

        sh.colours = colour_values();
        set_test_settings(sh.settings);
    }

    // The one edit field of first..last whose text holds `letter` (the
    // field a letter typed went to); 0 for none, -1 for more than one.
    int field_holding(char letter, int first, int last) {
        int found = 0;
        for (int k = first; k <= last; ++k)
            if (edit_field_text(ui, k).find(letter) != std::string::npos)
                found = found == 0 ? k : -1;
        return found;
    }

    // ---- files ----

    static WaypointRecord page(std::string_view name, double lat_dms = 0, double lon_dms = 0,
                               double td1 = 0, double td2 = 0) {
        return book_page(name, lat_dms, lon_dms, td1, td2);
    }

    // Writes QZ50BOOK.<suffix> with the pages given; `count` overrides the
    // record count of record 1 (a damaged book).
    void write_book(std::string_view suffix, std::string_view triplet,
                    const std::vector<WaypointRecord>& pages, int count = -1, int note_count = 0) {
        const int records = count >= 0 ? count : 1 + static_cast<int>(pages.size());
        write_book_file("QZ50BOOK." + std::string(suffix),
                        book_control(triplet, records, note_count, "01-02-03"), pages);
    }

    static void write_raw(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream f(name, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }

    static std::vector<uint8_t> file_bytes(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }

    static std::vector<uint8_t> record_bytes(const std::string& name, int record,
                                             std::size_t length = kBookRecordSize) {
        std::vector<uint8_t> all = file_bytes(name);
        std::size_t off = static_cast<std::size_t>(record - 1) * length;
        if (all.size() < off + length) return {};
        return std::vector<uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(off),
                                    all.begin() + static_cast<std::ptrdiff_t>(off + length));
    }

    static BookControlRecord control_of(const std::string& name) {
        auto b = record_bytes(name, 1);
        EXPECT_EQ(b.size(), kBookRecordSize) << name;
        b.resize(kBookRecordSize);
        return decode_control(std::span<const uint8_t, kBookRecordSize>(b.data(), kBookRecordSize));
    }

    static WaypointRecord page_of(const std::string& name, int record) {
        auto b = record_bytes(name, record);
        EXPECT_EQ(b.size(), kBookRecordSize) << name << " record " << record;
        b.resize(kBookRecordSize);
        return decode_waypoint(
            std::span<const uint8_t, kBookRecordSize>(b.data(), kBookRecordSize));
    }

    static NoteRecord note_of(const std::string& name, int record) {
        auto b = record_bytes(name, record, kNoteRecordSize);
        EXPECT_EQ(b.size(), kNoteRecordSize) << name << " note " << record;
        b.resize(kNoteRecordSize);
        return decode_note(std::span<const uint8_t, kNoteRecordSize>(b.data(), kNoteRecordSize));
    }

    static std::size_t file_size(const std::string& name) {
        std::error_code ec;
        auto n = std::filesystem::file_size(name, ec);
        return ec ? 0 : static_cast<std::size_t>(n);
    }
};

}  // namespace wq::test
