#pragma once
// Scenario fixture shared by the app, dialogs and help tests (the monkey
// test takes its settings): the scratch directory of TempDirTest as the
// current directory (drive C:), a scripted backend, the toolkit and the
// shared records, and helpers to write and read the settings file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/shared.h"
#include "settings/settings.h"
#include "tests/support/script_backend.h"
#include "tests/support/temp_dir.h"
#include "ui/toolkit.h"

namespace wq::test {

// A settings record as a user's file might hold it: drive C:, LPT1:, the
// book DEM on 7980 W Y, expert mode as given, colour scheme.
inline SettingsRecord sample_settings(int expert_mode = 1) {
    SettingsRecord s;
    // Texts blank, as a settings file made for a user holds them.
    for (auto* t : {&s.vessel_name, &s.captain}) set_text(*t, "");
    for (auto* t : {&s.vhf_call_letters, &s.vessel_registration}) set_text(*t, "");
    set_text(s.telephone_min, "");
    s.drive_letter_code = 'C';
    s.printer_port_number = 1;
    s.chain_index = 8;
    s.monochrome = 0;
    s.expert_mode = static_cast<int16_t>(expert_mode);
    set_text(s.data_drive, "C:");
    set_text(s.book_suffix, "DEM");
    set_text(s.chain_gri, "7980");
    set_text(s.chain_name, "Southeast USA");
    s.secondary1 = 'W';
    s.secondary2 = 'Y';
    set_text(s.printer_port, "LPT1:");
    set_text(s.start_date, "01-01-90");
    return s;
}

class ScenarioTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        dir_ = dir();
        make_ui("");
    }
    void TearDown() override {
        sh_.reset();
        ui_.reset();
        backend_.reset();
        TempDirTest::TearDown();
    }

    // A fresh backend, toolkit and shared records fed with `script`.
    void make_ui(const std::string& script) {
        sh_.reset();
        ui_.reset();
        backend_ = std::make_unique<ScriptBackend>(script);
        ui_ = std::make_unique<Ui>(*backend_);
        ui_->fatal = [](const std::string& message) { FAIL() << "toolkit fatal: " << message; };
        sh_ = std::make_unique<Shared>(*ui_);
    }

    void write_bytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> read_bytes(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void write_settings_file(const SettingsRecord& s) {
        auto bytes = encode(s);
        write_bytes(kSettingsFileName, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    SettingsRecord settings_file() const { return decode_settings(read_bytes(kSettingsFileName)); }
    // A book file only has to exist for the menu bar's book check.
    void make_book(const std::string& name = "QZ50BOOK.DEM") {
        write_bytes(name, std::vector<uint8_t>(256, 0));
    }

    Screen& screen() { return ui_->screen; }
    // Row `row` of the screen from column `col` on, `length` bytes.
    std::string text(int row, int col, int length) { return screen().text(row, col, length); }
    // The first row (1-25) holding `needle`, 0 when none does.
    int find_row(const std::string& needle) {
        for (int r = 1; r <= kScreenRows; ++r)
            if (screen().row_text(r).find(needle) != std::string::npos) return r;
        return 0;
    }
    bool on_screen(const std::string& needle) { return find_row(needle) != 0; }

    std::filesystem::path dir_;  // the scratch directory, dir()
    std::unique_ptr<ScriptBackend> backend_;
    std::unique_ptr<Ui> ui_;
    std::unique_ptr<Shared> sh_;
};

// CP437 single-line frame corners.
constexpr uint8_t kTopLeft = 218;
constexpr uint8_t kTopRight = 191;
constexpr uint8_t kBottomLeft = 192;
constexpr uint8_t kBottomRight = 217;

}  // namespace wq::test
