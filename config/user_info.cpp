// Config "User Info ": the vessel and skipper details that the float plan
// and the register print.
#include <array>
#include <string>
#include <string_view>

#include "config/config.h"
#include "dialogs/dialog_window.h"
#include "dialogs/explanations.h"
#include "ui/field_dialog.h"
#include "ui/toolkit.h"
#include "util/text.h"

namespace wq {

namespace {

constexpr int kWindow = 2;
constexpr int kFieldCount = 5;

// The buttons; after the fields 1..5 they are places 6 and 7 of the focus
// ring.
constexpr int kSave = 1;
constexpr int kCancel = 2;
constexpr int kButtons[] = {kSave, kCancel};
// Where the arrows lead from each place: up and down the fields and on to
// "Save", from a button up to the last field and down to the first, and
// Left and Right between the buttons.
constexpr PlaceSteps kSteps[] = {
    {0, 2, 0, 0}, {1, 3, 0, 0}, {2, 4, 0, 0}, {3, 5, 0, 0}, {4, 6, 0, 0},  // the fields
    {5, 1, 7, 7},                                                          // Save
    {5, 1, 6, 6},                                                          // Cancel
};
// "Save" is opened focused-looking and "Cancel" plain, and they stay so: the
// cursor shows where the focus is.
constexpr FieldDialog kKeys = {1, kFieldCount, kButtons, kSave, kCancel, kSteps, true};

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
        // The stored value without its padding. NUL bytes count as padding
        // too: a settings file whose texts were never set holds zeros there,
        // and offering them would fill the edit field with characters the
        // user cannot see.
        const std::string value(trim(stored_value(sh.settings, i), kPadding));
        edit_field_open(ui, i, value, r.row, 28, c.edit_fore, c.edit_back, r.visible, r.max_length);
    }
    open_push_button(sh, kSave, 2, "Save", 14, 16);
    open_push_button(sh, kCancel, 1, "Cancel", 14, 36);

    FocusRing ring(static_cast<int>(std::size(kSteps)));
    if (run_field_dialog(ui, kKeys, ring) == kSave)
        for (int i = 1; i <= kFieldCount; ++i) store_value(sh.settings, i, edit_field_text(ui, i));
    window_close(ui, kWindow);
}

}  // namespace wq
