#pragma once
// A temporary directory as drive C:, a scripted terminal and the shared
// records, with a book of pages at known positions, for running the reports
// headlessly.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "book/records.h"
#include "dialogs/menu_items.h"
#include "dialogs/page_number.h"
#include "dialogs/shared.h"
#include "engine/engine.h"
#include "engine/format.h"
#include "reports/report_common.h"
#include "reports/vicinity_report.h"
#include "settings/settings.h"
#include "tests/support/book_files.h"
#include "tests/support/script_backend.h"
#include "tests/support/temp_dir.h"
#include "tests/support/triplet.h"
#include "tests/waypoints/fixture.h"
#include "ui/toolkit.h"

namespace wq::test {

// Keys given with later() reach the program only once it waits for input
// after everything else has been read: a report's pass looks at the keyboard
// without waiting, and would otherwise throw away the keys meant for the
// list it shows afterwards.
class ReportBackend : public RecordingBackend {
  public:
    void later(std::string_view script) {
        for (const Event& e : parse_script(script)) later_.push_back(e);
    }
    std::optional<Event> next_event(bool wait) override {
        if (!wait) ++looks;
        if (wait && remaining() == 0 && !later_.empty()) {
            for (const Event& e : later_) feed(e);
            later_.clear();
        }
        return RecordingBackend::next_event(wait);
    }
    // True when some screen presented showed `text`.
    bool showed(std::string_view text) const {
        for (const std::string& s : screens)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }

    int looks = 0;  // looks at the keyboard without waiting

  private:
    std::vector<Event> later_;
};

// Positions around the 7980 W Y fixture centre, in the DMS form.
constexpr double kCentreLat = 29.30;  // 29 deg 30 min N
constexpr double kCentreLon = 85.00;  // 85 deg W

// `minutes` of latitude north (negative: south) of the centre.
inline double north_of_centre(int minutes) {
    const int m = 30 + minutes;
    return 29.0 + m / 100.0;
}

class ReportTest : public ScriptedTest<ReportBackend> {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
        menu_set(ui, kMenuRun, 0, 1, "Run", 1);
        menu_set(ui, kMenuRun, 1, 1, "Edit a Waypoint      F1", 1);
        menu_layout(ui);
        sh.colours = colour_values();
        set_test_settings(sh.settings);
    }
    // A page at a position (DMS) with stored TDs that the reports print as
    // they stand.
    static WaypointRecord page(std::string_view name, double lat_dms, double lon_dms,
                               double td1 = 0, double td2 = 0, int16_t memory = 0) {
        WaypointRecord w = book_page(name, lat_dms, lon_dms, td1, td2);
        w.loran_memory = memory;
        return w;
    }

    // The TDs of a position on 7980 W Y.
    static std::pair<double, double> tds_at(double lat_dms, double lon_dms) {
        const Tds t = tds_on("7980WY", lat_dms, lon_dms);
        return {t.td1, t.td2};
    }

    void write_book(const std::vector<WaypointRecord>& pages, std::string_view triplet = "7980WY",
                    double magnetic_correction = 0) {
        BookControlRecord c =
            book_control(triplet, 1 + static_cast<int>(pages.size()), 0, "01-02-03");
        c.magnetic_correction = magnetic_correction;
        write_book_file("QZ50BOOK.ABC", c, pages);
    }

    void write_note(int record, std::string_view text) {
        NoteRecord n = blank_note();
        n.owner_record = 2;
        set_text(n.text, text);
        std::fstream f("QZ50NOTE.ABC", std::ios::binary | std::ios::in | std::ios::out);
        if (!f) f.open("QZ50NOTE.ABC", std::ios::binary | std::ios::out);
        f.seekp(static_cast<std::streamoff>(record - 1) *
                static_cast<std::streamoff>(kNoteRecordSize));
        auto b = encode(n);
        f.write(reinterpret_cast<const char*>(b.data()), b.size());
    }

    // Opens the book and its notes and prepares the scratch file, as the
    // menu command does before the report.
    void open_for_report() {
        std::string error;
        ASSERT_TRUE(open_book(sh, error)) << error;
        open_notes(sh, error);
        ASSERT_TRUE(prepare_scratch_file(sh, error)) << error;
    }

    // The report's scratch file is still open, or a file of the report's
    // making is left in the directory (the scratch file has no name; a
    // stand-in name on a file system without unnamed files starts with
    // ".wq-scratch").
    bool scratch_left() const {
        if (sh.scratch.is_open()) return true;
        for (const auto& e : std::filesystem::directory_iterator(".")) {
            const std::string name = e.path().filename().string();
            if (name.rfind("QZ50RELA", 0) == 0 || name.rfind(".wq-scratch", 0) == 0) return true;
        }
        return false;
    }

    // The first screen row holding `needle`, 0 when none does.
    int find_row(std::string_view needle) const {
        for (int r = 1; r <= kScreenRows; ++r)
            if (ui.screen.row_text(r).find(needle) != std::string::npos) return r;
        return 0;
    }
};

}  // namespace wq::test
