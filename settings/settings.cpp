// The settings record QZ50CNFG.PMS, field by field at its offsets, and the two
// colour schemes.
#include "settings/settings.h"

#include <vector>

#include "platform/platform.h"
#include "util/bytes.h"

namespace wq {

using namespace bytes;

// The field widths tile the record without a gap: each offset is the previous offset plus the
// previous width. Resizing or moving one field shifts every later offset, here and in
// decode_settings, and makes existing settings files unreadable.
std::array<uint8_t, kSettingsSize> encode(const SettingsRecord& s) {
    std::array<uint8_t, kSettingsSize> b{};
    std::span<uint8_t> o(b);
    put_i16(o, 0, s.drive_letter_code);
    put_i16(o, 2, s.printer_port_number);
    put_i16(o, 4, s.chain_index);
    put_i16(o, 6, s.monochrome);
    put_i16(o, 8, s.dialog_status);
    put_i16(o, 10, s.magnetic_correction);
    put_i16(o, 12, s.expert_mode);
    put_i16(o, 14, s.current_record);
    put_i16(o, 16, s.reserved_16);
    put_raw(o, 18, s.reserved_18);
    put_text(o, 22, s.data_drive);
    put_text(o, 24, s.book_suffix);
    put_text(o, 27, s.vessel_name);
    put_text(o, 52, s.captain);
    put_text(o, 77, s.chain_gri);
    put_text(o, 81, s.chain_name);
    // The two letters are plain chars, not FixedText, so they are stored directly in the two bytes
    // between chain_name (81 + 20 = 101) and vhf_call_letters at 103.
    b[101] = static_cast<uint8_t>(s.secondary1);
    b[102] = static_cast<uint8_t>(s.secondary2);
    put_text(o, 103, s.vhf_call_letters);
    put_text(o, 113, s.vessel_registration);
    put_text(o, 123, s.telephone_min);
    put_raw(o, 135, s.reserved_135);
    put_text(o, 138, s.start_date);
    put_text(o, 146, s.printer_port);
    put_raw(o, 151, s.reserved_151);
    put_raw(o, 153, s.reserved_153);
    // The last field ends at 155 + 18 = 173, exactly kSettingsSize, so no byte of the image is
    // left at its initial zero by omission.
    put_raw(o, 155, s.reserved_155);
    return b;
}

SettingsRecord decode_settings(std::span<const uint8_t> bytes) {
    // A short image is read as far as it goes; the missing bytes are zeros.
    std::array<uint8_t, kSettingsSize> b{};
    // Both bounds matter: the first drops whatever lies beyond byte 172 of a longer file, the
    // second ends a short one. With 40 bytes, vessel_name gets its first 13 characters (offsets 27
    // to 39), and captain and the later texts hold zero bytes, not blanks.
    for (std::size_t i = 0; i < b.size() && i < bytes.size(); ++i) b[i] = bytes[i];
    std::span<const uint8_t> in(b);
    SettingsRecord s;
    // No value is checked here; a caller gets whatever numbers the file held.
    s.drive_letter_code = get_i16(in, 0);
    s.printer_port_number = get_i16(in, 2);
    s.chain_index = get_i16(in, 4);
    s.monochrome = get_i16(in, 6);
    s.dialog_status = get_i16(in, 8);
    s.magnetic_correction = get_i16(in, 10);
    s.expert_mode = get_i16(in, 12);
    s.current_record = get_i16(in, 14);
    s.reserved_16 = get_i16(in, 16);
    get_raw(in, 18, s.reserved_18);
    get_text(in, 22, s.data_drive);
    get_text(in, 24, s.book_suffix);
    get_text(in, 27, s.vessel_name);
    get_text(in, 52, s.captain);
    get_text(in, 77, s.chain_gri);
    get_text(in, 81, s.chain_name);
    s.secondary1 = static_cast<char>(b[101]);
    s.secondary2 = static_cast<char>(b[102]);
    get_text(in, 103, s.vhf_call_letters);
    get_text(in, 113, s.vessel_registration);
    get_text(in, 123, s.telephone_min);
    get_raw(in, 135, s.reserved_135);
    get_text(in, 138, s.start_date);
    get_text(in, 146, s.printer_port);
    get_raw(in, 151, s.reserved_151);
    get_raw(in, 153, s.reserved_153);
    get_raw(in, 155, s.reserved_155);
    return s;
}

// The string must stay leftmost: each + then appends one character, while adding the two chars to
// each other first would sum their codes.
std::string triplet_code(const SettingsRecord& s) {
    return text_of(s.chain_gri) + s.secondary1 + s.secondary2;
}

bool read_settings(SettingsRecord& s, std::string& error) {
    std::vector<uint8_t> data;
    if (!read_file_bytes(kSettingsFileName, data, error)) {
        // All zeros differs from a default SettingsRecord: secondary1 and secondary2 become zero
        // bytes instead of blanks. The previous contents of `s` are lost on failure too.
        s = decode_settings({});
        return false;
    }
    s = decode_settings(data);
    return true;
}

bool write_settings(const SettingsRecord& s, std::string& error) {
    // The image is always the full 173 bytes, so a file that was read short is completed by the
    // next write.
    std::array<uint8_t, kSettingsSize> b = encode(s);
    // Replaced whole, so that a kill or a full disk midway never leaves the
    // settings torn.
    return replace_file_start(kSettingsFileName, b, error);
}

// These values repeat the member defaults of ColourScheme; change both together, or a
// default-constructed scheme no longer equals this one.
ColourScheme colour_values() {
    ColourScheme c;
    c.edit_fore = 15;
    c.edit_back = 3;
    c.window_fore = 0;
    c.window_back = 6;
    c.window_text_fore = 0;
    c.window_text_back = 6;
    c.window_highlight = 15;
    c.menu_fore = 0;
    c.menu_back = 3;
    c.menu_highlight = 15;
    c.menu_disabled = 8;
    // Same pair as menu_fore and menu_back, so these colours alone do not set the chosen entry
    // apart.
    c.menu_cursor_fore = 0;
    c.menu_cursor_back = 3;
    c.menu_cursor_highlight = 15;
    c.box_fore = 0;
    c.box_back = 6;
    c.browse_back = 1;
    c.browse_fore = 14;
    c.browse_cursor_back = 3;
    c.browse_cursor_fore = 0;
    c.desktop_fore = 15;
    c.desktop_back = 1;
    return c;
}

// Every member has to be assigned here, since one left out would keep its colour default.
ColourScheme monochrome_values() {
    ColourScheme c;
    c.edit_fore = 7;
    c.edit_back = 0;
    c.window_fore = 0;
    c.window_back = 7;
    c.window_text_fore = 0;
    c.window_text_back = 7;
    c.window_highlight = 15;
    c.menu_fore = 0;
    c.menu_back = 7;
    c.menu_highlight = 15;
    c.menu_disabled = 8;
    // The menu pair swapped, 7 on 0 against 0 on 7, which marks the chosen entry without colour.
    c.menu_cursor_fore = 7;
    c.menu_cursor_back = 0;
    c.menu_cursor_highlight = 15;
    c.box_fore = 0;
    c.box_back = 7;
    c.browse_back = 0;
    c.browse_fore = 7;
    c.browse_cursor_back = 15;
    c.browse_cursor_fore = 0;
    c.desktop_fore = 15;
    c.desktop_back = 0;
    return c;
}

}  // namespace wq
