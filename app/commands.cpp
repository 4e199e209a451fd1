#include "app/commands.h"

#include <array>

#include "calculator/calculator.h"
#include "config/config.h"
#include "dialogs/menu_items.h"
#include "files/old_book.h"
#include "help/help.h"
#include "reports/float_plan.h"
#include "reports/register.h"
#include "reports/report_common.h"
#include "reports/vicinity_report.h"
#include "ui/toolkit.h"
#include "waypoints/waypoints.h"

namespace wq {

namespace {

// Quick keys as the keyboard read returns them: F1-F7 and F10 as the
// character 0 followed by the scan code (59 ... 65, 68), Ctrl-X as 24.
constexpr std::string_view kF1{"\x00\x3b", 2};
constexpr std::string_view kF2{"\x00\x3c", 2};
constexpr std::string_view kF3{"\x00\x3d", 2};
constexpr std::string_view kF4{"\x00\x3e", 2};
constexpr std::string_view kF5{"\x00\x3f", 2};
constexpr std::string_view kF6{"\x00\x40", 2};
constexpr std::string_view kF7{"\x00\x41", 2};
constexpr std::string_view kF10{"\x00\x44", 2};
constexpr std::string_view kCtrlX{"\x18", 1};
constexpr std::string_view kNoKey{};

constexpr bool kBook = true;  // needs the current book
constexpr bool kAny = false;  // runs without one

// Every Run command clears the page number on row 1 after it; every Config
// command writes the settings, so what it changed is used at the next start.
constexpr After kRun = After::clear_page;
constexpr After kConfig = After::save_settings;
constexpr After kNone = After::nothing;
constexpr After kCloseFiles = After::close_files;

void shell_command(Shared& sh, CommandLoop& loop) {
    shell_to_dos(sh, loop.hooks);
}
// "Exit to DOS" only ends the loop: the dispatcher still opens its box, and
// the loop ends once no choice is pending.
void exit_command(Shared&, CommandLoop& loop) {
    loop.quit_flag = -1;
}

// The texts carry the blanks that line the quick key names up and give the
// Config items one width. Run item 9 is never defined, so the drop-down
// shows items 8 and 10 next to each other.
constexpr std::array<Command, 29> kCommands{{
    // menu, item, text, access, quick key, book, after, operation
    {kMenuRun, 0, "Run", 1, kNoKey, kAny, kNone, {}},
    {kMenuRun, kRunEdit, "Edit a Waypoint      F1", 1, kF1, kBook, kRun, edit_waypoints},
    {kMenuRun, kRunAdd, "Add a Waypoint       F2", 1, kF2, kBook, kRun, add_waypoints},
    {kMenuRun, kRunDelete, "Delete a Waypoint    F3", 1, kF3, kBook, kRun, delete_waypoint},
    {kMenuRun, kRunVicinity, "Vicinity Info        F4", 1, kF4, kBook, kRun, show_vicinity},
    {kMenuRun, kRunCalculator, "Calculator           F5", 1, kF5, kBook, kRun | kCloseFiles,
     heading_distance_calculator},
    {kMenuRun, 6, "-", 1, kNoKey, kAny, kRun, {}},
    {kMenuRun, kRunFloatPlan, "Float Plan           F6", 1, kF6, kBook, kRun, float_plan},
    {kMenuRun, kRunRegister, "Waypoint Register    F7", 1, kF7, kBook, kRun | kCloseFiles,
     waypoint_register},
    {kMenuRun, 10, "-", 1, kNoKey, kAny, kRun, {}},
    {kMenuRun, kRunShell, "Shell to DOS        F10", 1, kF10, kAny, kRun, shell_command},
    {kMenuRun, kRunExit, "Exit to DOS      Ctrl-X", 2, kCtrlX, kAny, kRun, exit_command},

    {kMenuConfig, 0, "Config    ", 1, kNoKey, kAny, kNone, {}},
    {kMenuConfig, kConfigPrinter, "Ptr Port  ", 1, kNoKey, kAny, kConfig, printer_port_dialog},
    {kMenuConfig, kConfigColour, "Color     ", 1, kNoKey, kAny, kConfig, apply_colour_scheme},
    {kMenuConfig, kConfigMonochrome, "Monochrome", 1, kNoKey, kAny, kConfig,
     apply_monochrome_scheme},
    {kMenuConfig, kConfigDrive, "Data Drive", 6, kNoKey, kAny, kConfig, data_drive_dialog},
    {kMenuConfig, kConfigDataFile, "Data File ", 6, kNoKey, kAny, kConfig, book_selection_dialog},
    {kMenuConfig, kConfigUserInfo, "User Info ", 1, kNoKey, kAny, kConfig, personalization_dialog},
    {kMenuConfig, kConfigExpert, "Expert    ", 1, kNoKey, kAny, kConfig, toggle_expert},

    {kMenuFiles, 0, "Files", 1, kNoKey, kAny, kNone, {}},
    {kMenuFiles, kFilesConvert, "Convert", 1, kNoKey, kBook, kCloseFiles, convert_old_book},

    {kMenuHelp, 0, "Help", 1, kNoKey, kAny, kNone, {}},
    {kMenuHelp, kHelpProgram, "About This Program", 12, kNoKey, kAny, kNone, help_about_program},
    {kMenuHelp, kHelpInterface, "About The User Interface", 11, kNoKey, kAny, kNone,
     help_user_interface},
    {kMenuHelp, 3, "-", 1, kNoKey, kAny, kNone, {}},
    {kMenuHelp, kHelpMouse, "Using the Mouse", 11, kNoKey, kAny, kNone, help_mouse},
    {kMenuHelp, kHelpAccessKeys, "Using Access Keys", 7, kNoKey, kAny, kNone, help_access_keys},
    {kMenuHelp, kHelpQuickKeys, "Using Quick Keys", 7, kNoKey, kAny, kNone, help_quick_keys},
}};

}  // namespace

std::span<const Command> command_table() {
    return kCommands;
}

const Command* find_command(int menu, int item) {
    for (const Command& c : kCommands)
        if (c.menu == menu && c.item == item) return &c;
    return nullptr;
}

void define_command_menus(Ui& ui, int expert_mode) {
    for (const Command& c : kCommands) {
        int state = 1;
        if (c.menu == kMenuConfig && c.item == kConfigExpert) state = expert_mode == 1 ? 1 : 2;
        menu_set(ui, c.menu, c.item, state, c.text, c.access);
        menu_set_group(ui, c.menu, c.item, c.needs_book ? kBookCommandGroup : 0);
    }
    for (const Command& c : kCommands)
        if (!c.quick_key.empty()) quick_key_set(ui, c.menu, c.item, c.quick_key);
}

}  // namespace wq
