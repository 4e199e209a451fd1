#pragma once
// The settings file QZ50CNFG.PMS: one SettingsRecord of 173 bytes at offset 0,
// 16-bit little-endian integers and blank-padded PC character set texts.
// Reserved bytes are kept exactly as read. The ColourScheme lives in memory
// only.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "util/fixed_text.h"

namespace wq {

constexpr std::size_t kSettingsSize = 173;
constexpr const char* kSettingsFileName = "QZ50CNFG.PMS";

struct SettingsRecord {
    int16_t drive_letter_code = 0;           // 0
    int16_t printer_port_number = 0;         // 2
    int16_t chain_index = 0;                 // 4
    int16_t monochrome = 0;                  // 6   0 colour, -1 monochrome
    int16_t dialog_status = 0;               // 8
    int16_t magnetic_correction = 0;         // 10  hundredths of a degree
    int16_t expert_mode = 0;                 // 12  1 or 2
    int16_t current_record = 0;              // 14
    int16_t reserved_16 = 0;                 // 16  100 after every start-up
    std::array<uint8_t, 4> reserved_18{};    // 18
    FixedText<2> data_drive{};               // 22  "C:"
    FixedText<3> book_suffix{};              // 24
    FixedText<25> vessel_name{};             // 27
    FixedText<25> captain{};                 // 52
    FixedText<4> chain_gri{};                // 77
    FixedText<20> chain_name{};              // 81
    char secondary1 = ' ';                   // 101
    char secondary2 = ' ';                   // 102
    FixedText<10> vhf_call_letters{};        // 103
    FixedText<10> vessel_registration{};     // 113
    FixedText<12> telephone_min{};           // 123
    std::array<uint8_t, 3> reserved_135{};   // 135
    FixedText<8> start_date{};               // 138 mm-dd-yy
    FixedText<5> printer_port{};             // 146 "LPT1:"
    std::array<uint8_t, 2> reserved_151{};   // 151
    std::array<uint8_t, 2> reserved_153{};   // 153
    std::array<uint8_t, 18> reserved_155{};  // 155

    bool operator==(const SettingsRecord&) const = default;
};

std::array<uint8_t, kSettingsSize> encode(const SettingsRecord& s);
// Decodes up to 173 bytes; a shorter image is read as far as it goes and the
// rest taken as zero bytes.
SettingsRecord decode_settings(std::span<const uint8_t> bytes);

// The triplet code: chain_gri followed by the two letters ("7980WY").
std::string triplet_code(const SettingsRecord& s);

// Reads QZ50CNFG.PMS of the current directory into `s`; a short file is
// read as far as it goes, zeros beyond. False with `error` set when the
// file cannot be read; `s` is then all zeros (decode_settings({})).
bool read_settings(SettingsRecord& s, std::string& error);
// Writes the 173 bytes at offset 0; bytes beyond offset 172 are left alone.
// False on a failed write (`error` says why).
bool write_settings(const SettingsRecord& s, std::string& error);

struct ColourScheme {
    int edit_fore = 15, edit_back = 3;
    int window_fore = 0, window_back = 6;
    int window_text_fore = 0, window_text_back = 6;
    int window_highlight = 15;
    int menu_fore = 0, menu_back = 3, menu_highlight = 15, menu_disabled = 8;
    int menu_cursor_fore = 0, menu_cursor_back = 3, menu_cursor_highlight = 15;
    int box_fore = 0, box_back = 6;
    int browse_back = 1, browse_fore = 14, browse_cursor_back = 3, browse_cursor_fore = 0;
    int desktop_fore = 15, desktop_back = 1;
    bool operator==(const ColourScheme&) const = default;
};

ColourScheme colour_values();
ColourScheme monochrome_values();

}  // namespace wq
