#pragma once
// The program's spine: start-up, the menu bar and its table, the command
// dispatcher, the desktop, the colour and expert switches and the shell.
#include <cstdint>
#include <functional>

#include "book/shared.h"

namespace wq {

// Menus of the menu bar, numbered as the dispatcher receives them.
constexpr int kMenuRun = 1;
constexpr int kMenuConfig = 2;
constexpr int kMenuFiles = 3;
constexpr int kMenuHelp = 4;

// Items of the Run menu. Item 9 is never defined; 6 and 10 are separators.
constexpr int kRunEdit = 1;
constexpr int kRunAdd = 2;
constexpr int kRunDelete = 3;
constexpr int kRunVicinity = 4;
constexpr int kRunCalculator = 5;
constexpr int kRunFloatPlan = 7;
constexpr int kRunRegister = 8;
constexpr int kRunShell = 11;
constexpr int kRunExit = 12;

// Items of the Config menu.
constexpr int kConfigPrinter = 1;
constexpr int kConfigColour = 2;
constexpr int kConfigMonochrome = 3;
constexpr int kConfigDrive = 4;
constexpr int kConfigDataFile = 5;
constexpr int kConfigUserInfo = 6;
constexpr int kConfigExpert = 7;

// Items of the Files and Help menus.
constexpr int kFilesConvert = 1;
constexpr int kHelpProgram = 1;
constexpr int kHelpInterface = 2;
constexpr int kHelpMouse = 4;
constexpr int kHelpAccessKeys = 5;
constexpr int kHelpQuickKeys = 6;

// Exit statuses of main_loop.
constexpr int kExitNormal = 0;
constexpr int kExitNoSettings = 1;  // the settings file is missing or unreadable

// What the program does around its commands that tests want to replace.
struct AppHooks {
    // Runs the interactive command shell and waits for it (the terminal has
    // been given back before); -1 when it could not be started. Empty: the
    // platform's run_shell.
    std::function<int()> run_shell;
};

// Runs start-up and the main loop over sh.ui until "Exit to DOS"; returns
// the exit status (kExitNoSettings after the refusal alert). The screen is
// left cleared white on black; giving the terminal back is the caller's.
int main_loop(Shared& sh, const AppHooks& hooks = {});

// Takes the pending menu choice and runs it. `quit_flag` becomes -1 on
// "Exit to DOS".
void dispatch_command(Shared& sh, int16_t& quit_flag, const AppHooks& hooks = {});

// Defines every menu, item and quick key, sets the menu colours, runs the
// book check (its alert, and the book commands disabled when the current
// book file is missing) and lays the bar out.
void build_menu_bar(Shared& sh);
// True when the current book file (data drive + "QZ50BOOK." + suffix) exists.
bool current_book_present(const SettingsRecord& s);
// Sets the eight book commands (Run 1, 2, 3, 4, 5, 7, 8 and Files 1) to
// `state`.
void set_book_commands_state(Ui& ui, int state);

// Clears the screen in the desktop colours and draws the desktop pattern.
void draw_desktop(Shared& sh);
// Fill the colours with the colour or monochrome values, rebuild the menu
// bar, mark the scheme chosen and repaint.
void apply_colour_scheme(Shared& sh);
void apply_monochrome_scheme(Shared& sh);
// Switches expert mode between 1 and 2 and marks Config "Expert    ".
void toggle_expert(Shared& sh);
// Run 11: gives the terminal to the shell and puts the screen back exactly.
void shell_to_dos(Shared& sh, const AppHooks& hooks = {});

}  // namespace wq
