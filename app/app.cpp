#include "app/app.h"

#include <array>
#include <string>
#include <string_view>

#include "book_ui/book_ui.h"
#include "dialogs/dialogs.h"
#include "dialogs/status_row.h"
#include "help/help.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "ui/toolkit.h"

namespace wq {

namespace {

// Window handles of the spine: 1 the title box, 2 the hint box and the
// "awaiting your command" box. Every command starts by closing both.
constexpr int kTitleWindow = 1;
constexpr int kHintWindow = 2;

// The character of the desktop pattern (a capital omega in the PC set).
constexpr uint8_t kDesktopChar = 234;

struct MenuEntry {
    int menu;
    int item;
    std::string_view text;
    int access;
};

// The menu table in the order it is defined. The texts carry the blanks that
// line the quick key names up and give the Config items one width.
constexpr std::array<MenuEntry, 29> kMenuTable{{
    {kMenuRun, 0, "Run", 1},
    {kMenuRun, kRunEdit, "Edit a Waypoint      F1", 1},
    {kMenuRun, kRunAdd, "Add a Waypoint       F2", 1},
    {kMenuRun, kRunDelete, "Delete a Waypoint    F3", 1},
    {kMenuRun, kRunVicinity, "Vicinity Info        F4", 1},
    {kMenuRun, kRunCalculator, "Calculator           F5", 1},
    {kMenuRun, 6, "-", 1},
    {kMenuRun, kRunFloatPlan, "Float Plan           F6", 1},
    {kMenuRun, kRunRegister, "Waypoint Register    F7", 1},
    {kMenuRun, 10, "-", 1},
    {kMenuRun, kRunShell, "Shell to DOS        F10", 1},
    {kMenuRun, kRunExit, "Exit to DOS      Ctrl-X", 2},
    {kMenuConfig, 0, "Config    ", 1},
    {kMenuConfig, kConfigPrinter, "Ptr Port  ", 1},
    {kMenuConfig, kConfigColour, "Color     ", 1},
    {kMenuConfig, kConfigMonochrome, "Monochrome", 1},
    {kMenuConfig, kConfigDrive, "Data Drive", 6},
    {kMenuConfig, kConfigDataFile, "Data File ", 6},
    {kMenuConfig, kConfigUserInfo, "User Info ", 1},
    {kMenuConfig, kConfigExpert, "Expert    ", 1},
    {kMenuFiles, 0, "Files", 1},
    {kMenuFiles, kFilesConvert, "Convert", 1},
    {kMenuHelp, 0, "Help", 1},
    {kMenuHelp, kHelpProgram, "About This Program", 12},
    {kMenuHelp, kHelpInterface, "About The User Interface", 11},
    {kMenuHelp, 3, "-", 1},
    {kMenuHelp, kHelpMouse, "Using the Mouse", 11},
    {kMenuHelp, kHelpAccessKeys, "Using Access Keys", 7},
    {kMenuHelp, kHelpQuickKeys, "Using Quick Keys", 7},
}};

struct QuickKey {
    int menu;
    int item;
    std::string_view key;  // as the keyboard read returns it
};

// F1-F7 and F10 arrive as the character 0 and the scan code (59 ... 65, 68);
// Ctrl-X as the character 24.
constexpr std::array<QuickKey, 9> kQuickKeys{{
    {kMenuRun, kRunEdit, std::string_view("\x00\x3b", 2)},
    {kMenuRun, kRunAdd, std::string_view("\x00\x3c", 2)},
    {kMenuRun, kRunDelete, std::string_view("\x00\x3d", 2)},
    {kMenuRun, kRunVicinity, std::string_view("\x00\x3e", 2)},
    {kMenuRun, kRunCalculator, std::string_view("\x00\x3f", 2)},
    {kMenuRun, kRunFloatPlan, std::string_view("\x00\x40", 2)},
    {kMenuRun, kRunRegister, std::string_view("\x00\x41", 2)},
    {kMenuRun, kRunShell, std::string_view("\x00\x44", 2)},
    {kMenuRun, kRunExit, std::string_view("\x18", 1)},
}};

void show_title_box(Shared& sh) {
    open_dialog_window(sh, kTitleWindow, 8, 12, 14, 68, false, "");
    window_locate(sh.ui(), 2, 2);
    window_print(sh.ui(), 4, "The Wavequillbook");
    window_locate(sh.ui(), 4, 2);
    window_print(sh.ui(), 4, "Version 5.0");
}

void show_hint_box(Shared& sh) {
    open_dialog_window(sh, kHintWindow, 20, 15, 22, 65, false, "");
    window_locate(sh.ui(), 2, 2);
    window_print(sh.ui(), 4, "Press <ALT> key or click mouse on menu to begin.");
}

void show_awaiting_box(Shared& sh) {
    open_dialog_window(sh, kHintWindow, 11, 15, 13, 65, false, "");
    window_locate(sh.ui(), 2, 2);
    window_print(sh.ui(), 4, "The Wavequillbook is awaiting your command.");
}

// The settings must reach the disk or the user must hear that they did not:
// a read-only or full disk would otherwise lose every Config choice silently.
void save_settings(Shared& sh) {
    std::string error;
    if (write_settings(sh.settings, &error)) return;
    std::string text = " | The parameter file QZ50CNFG.PMS could not be written.|";
    if (!error.empty()) text += " " + error + "|";
    // Two short lines: a longer one would wrap into the box's separator.
    text +=
        " The settings changed will be lost when the|"
        " program ends.";
    alert_box(sh.ui(), 3, text, 9, 13, 15, 68, "OK", "", "");
}

// Today's date as mm-dd-yy from the system's mm-dd-yyyy.
std::string short_date(const std::string& date) {
    if (date.size() < 8) return date;
    return date.substr(0, 6) + date.substr(date.size() - 2);
}

void set_scheme_marks(Ui& ui, bool monochrome) {
    menu_set_state(ui, kMenuConfig, kConfigColour, monochrome ? 1 : 2);
    menu_set_state(ui, kMenuConfig, kConfigMonochrome, monochrome ? 2 : 1);
}

void apply_scheme(Shared& sh, const ColourScheme& values, bool monochrome) {
    mouse_hide(sh.ui());
    sh.colours = values;
    sh.settings.monochrome = monochrome ? -1 : 0;
    build_menu_bar(sh);
    set_scheme_marks(sh.ui(), monochrome);
    draw_desktop(sh);
    menu_bar_draw(sh.ui());
    mouse_show(sh.ui());
}

void run_command(Shared& sh, int menu, int item, int16_t& quit_flag, const AppHooks& hooks) {
    switch (menu) {
        case kMenuRun:
            switch (item) {
                case kRunEdit:
                    edit_waypoints(sh);
                    break;
                case kRunAdd:
                    add_waypoints(sh);
                    break;
                case kRunDelete:
                    delete_waypoint(sh);
                    break;
                case kRunShell:
                    shell_to_dos(sh, hooks);
                    break;
                case kRunExit:
                    quit_flag = -1;
                    break;
                // Vicinity, calculator, float plan and register come with
                // the reports; the separators do nothing.
                default:
                    break;
            }
            break;
        case kMenuConfig:
            switch (item) {
                case kConfigPrinter:
                    printer_port_dialog(sh);
                    break;
                case kConfigColour:
                    apply_colour_scheme(sh);
                    break;
                case kConfigMonochrome:
                    apply_monochrome_scheme(sh);
                    break;
                case kConfigDrive:
                    data_drive_dialog(sh);
                    break;
                case kConfigDataFile:
                    book_selection_dialog(sh);
                    break;
                case kConfigUserInfo:
                    personalization_dialog(sh);
                    break;
                case kConfigExpert:
                    toggle_expert(sh);
                    break;
                default:
                    break;
            }
            break;
        case kMenuFiles:
            // The conversion of old books comes with the reports.
            break;
        case kMenuHelp:
            switch (item) {
                case kHelpProgram:
                    help_about_program(sh);
                    break;
                case kHelpInterface:
                    help_user_interface(sh);
                    break;
                case kHelpMouse:
                    help_mouse(sh);
                    break;
                case kHelpAccessKeys:
                    help_access_keys(sh);
                    break;
                case kHelpQuickKeys:
                    help_quick_keys(sh);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

}  // namespace

bool current_book_present(const SettingsRecord& s) {
    return file_exists(book_file_name(s));
}

void build_menu_bar(Shared& sh) {
    Ui& ui = sh.ui();
    for (const MenuEntry& e : kMenuTable) {
        int state = 1;
        if (e.menu == kMenuConfig && e.item == kConfigExpert)
            state = sh.settings.expert_mode == 1 ? 1 : 2;
        menu_set(ui, e.menu, e.item, state, e.text, e.access);
    }
    for (const QuickKey& q : kQuickKeys) quick_key_set(ui, q.menu, q.item, q.key);

    const ColourScheme& c = sh.colours;
    menu_colours(ui, c.menu_fore, c.menu_back, c.menu_highlight, c.menu_disabled,
                 c.menu_cursor_fore, c.menu_cursor_back, c.menu_cursor_highlight);

    if (!current_book_present(sh.settings)) {
        // The name as the settings hold it, a short suffix with its blank.
        const std::string name =
            text_of(sh.settings.data_drive) + "QZ50BOOK." + text_of(sh.settings.book_suffix);
        const std::string text = " | The default data file " + name +
                                 " is not present|"
                                 " on the current drive and directory. You must select|"
                                 " another data file or make the above file available|"
                                 " to the program.";
        alert_box(ui, 3, text, 9, 14, 15, 66, "OK", "", "");
        set_book_commands_state(ui, 0);
    }
    menu_layout(ui);
}

void draw_desktop(Shared& sh) {
    Ui& ui = sh.ui();
    mouse_hide(ui);
    screen_clear(ui, sh.colours.desktop_fore, sh.colours.desktop_back);
    const std::string pattern(1, static_cast<char>(kDesktopChar));
    for (int row = 2; row <= 24; row += 2)
        for (int col = 2; col <= 78; col += 4)
            screen_print(ui, row, col, pattern, sh.colours.desktop_fore, sh.colours.desktop_back);
    mouse_show(ui);
}

void apply_colour_scheme(Shared& sh) {
    apply_scheme(sh, colour_values(), false);
}
void apply_monochrome_scheme(Shared& sh) {
    apply_scheme(sh, monochrome_values(), true);
}

void toggle_expert(Shared& sh) {
    if (sh.settings.expert_mode == 1) {
        menu_set_state(sh.ui(), kMenuConfig, kConfigExpert, 2);
        sh.settings.expert_mode = 2;
    } else {
        menu_set_state(sh.ui(), kMenuConfig, kConfigExpert, 1);
        sh.settings.expert_mode = 1;
    }
}

void shell_to_dos(Shared& sh, const AppHooks& hooks) {
    Ui& ui = sh.ui();
    mouse_hide(ui);
    ScreenBlock saved;
    save_screen_block(ui, 1, 1, 25, 80, saved);
    const Cursor cursor = ui.cursor;
    screen_clear(ui, 7, 0);
    screen_print(ui, 1, 1, "Enter EXIT to return to program", 7, 0);
    ui.cursor = Cursor{2, 1};
    ui_present(ui);
    ui_suspend(ui);
    const int status = hooks.run_shell ? hooks.run_shell() : run_shell();
    ui_resume(ui);
    restore_screen_block(ui, 1, 1, saved);
    ui.cursor = cursor;
    mouse_show(ui);
    if (status == -1) {
        alert_box(ui, 3, " | The command shell could not be started.", 9, 13, 15, 68, "OK", "", "");
    }
}

void dispatch_command(Shared& sh, int16_t& quit_flag, const AppHooks& hooks) {
    Ui& ui = sh.ui();
    const int menu = menu_check(ui, 0);
    const int item = menu_check(ui, 1);
    window_close(ui, kTitleWindow);
    window_close(ui, kHintWindow);

    run_command(sh, menu, item, quit_flag, hooks);

    if (menu == kMenuRun) status_clear_page(sh);
    if (menu == kMenuConfig) save_settings(sh);
    if (menu == kMenuFiles ||
        (menu == kMenuRun && (item == kRunCalculator || item == kRunRegister)))
        sh.close_all_files();
    show_awaiting_box(sh);
}

int main_loop(Shared& sh, const AppHooks& hooks) {
    Ui& ui = sh.ui();
    menu_system_start(ui);
    window_system_start(ui);

    if (!file_exists(kSettingsFileName)) {
        alert_box(ui, 3,
                  " | The parameter file QZ50CNFG.PMS is not present on the|"
                  " current drive and directory. You must make the above|"
                  " file available to the program before you can continue.",
                  9, 13, 15, 68, "Exit", "", "");
        return kExitNoSettings;
    }
    if (!read_settings(sh.settings)) {
        // Present but unreadable (no permission, a directory of that name):
        // the program cannot go on without its settings and must not make
        // them up.
        alert_box(ui, 3,
                  " | The parameter file QZ50CNFG.PMS could not be read.|"
                  " You must make the above file readable to the program|"
                  " before you can continue.",
                  9, 13, 15, 68, "Exit", "", "");
        return kExitNoSettings;
    }

    SettingsRecord& s = sh.settings;
    if (s.expert_mode == 1) set_text(s.data_drive, current_drive_directory().substr(0, 2));
    s.reserved_16 = 100;
    set_text(s.start_date, short_date(system_date()));
    save_settings(sh);

    mouse_show(ui);
    if (s.monochrome != 0)
        apply_monochrome_scheme(sh);
    else
        apply_colour_scheme(sh);

    show_title_box(sh);
    if (s.expert_mode != 2) show_hint_box(sh);
    status_show_all(sh);

    int16_t quit_flag = 0;
    while (quit_flag == 0) {
        // The backend's poll rests briefly when no key is ready, so this
        // loop does not keep a processor busy.
        menu_inkey(ui);
        while (menu_check(ui, 2) != 0) dispatch_command(sh, quit_flag, hooks);
    }

    mouse_hide(ui);
    window_close(ui, 0);
    screen_clear(ui, 15, 0);
    ui.cursor = Cursor{};
    ui_present(ui);
    return kExitNormal;
}

}  // namespace wq
