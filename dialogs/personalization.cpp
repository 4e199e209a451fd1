// Config "User Info ": the vessel and skipper details that the float plan
// and the register print.
#include <array>
#include <string>
#include <string_view>

#include "dialogs/dialogs.h"
#include "dialogs/explanations.h"
#include "ui/toolkit.h"

namespace wq {

namespace {

constexpr int kWindow = 2;
constexpr int kFieldCount = 5;

// Focus: on the edit fields, or on one of the two buttons (their handles).
constexpr int kOnFields = 0;
constexpr int kSave = 1;
constexpr int kCancel = 2;

struct FieldRow {
    int row;
    std::string_view label;
    int visible;
    int max_length;
};

// The telephone number is stored in 12 bytes. Its field shows 16 columns
// but refuses a 13th character (with the edit field's beep), so what the
// user sees is what is stored; nothing typed is dropped silently at save.
constexpr std::array<FieldRow, kFieldCount> kRows{{
    {2, "     Name of Vessel: ", 26, 25},
    {4, "            Captain: ", 26, 25},
    {6, "Vessel Registration: ", 11, 10},
    {8, "   VHF Call Letters: ", 11, 10},
    {10, "      Telephone MIN: ", 16, 12},
}};

// The stored value without its padding. NUL bytes count as padding too: a
// settings file whose texts were never set holds zeros there, and offering
// them would fill the edit field with characters the user cannot see.
std::string strip(const std::string& s) {
    constexpr std::string_view kPadding(" \0", 2);
    const auto first = s.find_first_not_of(kPadding);
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(kPadding);
    return s.substr(first, last - first + 1);
}

std::string stored_value(const SettingsRecord& s, int field) {
    switch (field) {
        case 1:
            return text_of(s.vessel_name);
        case 2:
            return text_of(s.captain);
        case 3:
            return text_of(s.vessel_registration);
        case 4:
            return text_of(s.vhf_call_letters);
        default:
            return text_of(s.telephone_min);
    }
}

void store_value(SettingsRecord& s, int field, const std::string& text) {
    switch (field) {
        case 1:
            set_text(s.vessel_name, text);
            break;
        case 2:
            set_text(s.captain, text);
            break;
        case 3:
            set_text(s.vessel_registration, text);
            break;
        case 4:
            set_text(s.vhf_call_letters, text);
            break;
        default:
            set_text(s.telephone_min, text);
            break;
    }
}

}  // namespace

void personalization_dialog(Shared& sh) {
    Ui& ui = sh.ui();
    const ColourScheme& c = sh.colours;

    explain_command(sh, Explanation::personalization);

    open_dialog_window(sh, kWindow, 5, 12, 18, 68, true, "Personalization");
    for (const FieldRow& r : kRows) {
        window_locate(ui, r.row, 7);
        window_print(ui, 2, r.label);
    }
    window_hline(ui, 13);
    for (int i = 1; i <= kFieldCount; ++i) {
        const FieldRow& r = kRows[static_cast<std::size_t>(i - 1)];
        edit_field_open(ui, i, strip(stored_value(sh.settings, i)), r.row, 28, c.edit_fore,
                        c.edit_back, r.visible, r.max_length);
    }
    open_push_button(sh, kSave, 2, "Save", 14, 16);
    open_push_button(sh, kCancel, 1, "Cancel", 14, 36);

    int focus = kOnFields;
    int field = 1;
    bool save = false;
    bool done = false;
    auto to_field = [&](int f) {
        focus = kOnFields;
        field = f;
    };
    auto to_button = [&](int b) {
        focus = b;
        field = 0;
    };

    while (!done) {
        // The focused button shows it (highlighted brackets), so that Enter
        // never takes a button the user cannot see is chosen; while a field
        // has the focus, "Save" is marked as the default.
        button_put_state(ui, kSave, focus == kCancel ? 1 : 2);
        button_put_state(ui, kCancel, focus == kCancel ? 2 : 1);
        window_do(ui, focus, focus == kOnFields ? field : 0);
        switch (dialog_event(ui, 0)) {
            case kEvButton: {
                const int b = dialog_event(ui, 1);
                if (b == kSave) save = done = true;
                if (b == kCancel) done = true;
                break;
            }
            case kEvEditField: {
                const int f = dialog_event(ui, 2);
                if (f >= 1 && f <= kFieldCount) to_field(f);
                break;
            }
            case kEvEnter:
                if (focus == kOnFields)
                    field < kFieldCount ? to_field(field + 1) : to_button(kSave);
                else if (focus == kSave)
                    save = done = true;
                else
                    done = true;
                break;
            case kEvTab:
                if (focus == kOnFields)
                    field < kFieldCount ? to_field(field + 1) : to_button(kSave);
                else if (focus == kSave)
                    to_button(kCancel);
                else
                    to_field(1);
                break;
            case kEvShiftTab:
                if (focus == kOnFields)
                    field > 1 ? to_field(field - 1) : to_button(kCancel);
                else if (focus == kSave)
                    to_field(kFieldCount);
                else
                    to_button(kSave);
                break;
            case kEvUp:
                if (focus == kOnFields)
                    to_field(field > 1 ? field - 1 : 1);
                else
                    to_field(kFieldCount);
                break;
            case kEvDown:
                if (focus == kOnFields)
                    field < kFieldCount ? to_field(field + 1) : to_button(kSave);
                else
                    to_field(1);
                break;
            case kEvLeft:
            case kEvRight:
                if (focus == kSave)
                    to_button(kCancel);
                else if (focus == kCancel)
                    to_button(kSave);
                break;
            case kEvEscape:
                done = true;
                break;
            default:
                break;
        }
    }

    if (save)
        for (int i = 1; i <= kFieldCount; ++i) store_value(sh.settings, i, edit_field_text(ui, i));
    window_close(ui, kWindow);
}

}  // namespace wq
