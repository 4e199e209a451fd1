#pragma once
// The program's spine: start-up, the menu bar and its table, the command
// dispatcher, the desktop, the colour and expert switches and the shell.
#include <cstdint>
#include <functional>

#include "dialogs/menu_items.h"
#include "dialogs/shared.h"

namespace wq {

// Exit statuses of main_loop.
constexpr int kExitNormal = 0;
constexpr int kExitNoSettings = 1;  // the settings file is missing or unreadable

// What the program does around its commands that tests want to replace.
struct AppHooks {
    // Runs the interactive command shell and waits for it (the terminal has
    // been given back before); false with the reason when it could not be
    // started. Empty: the platform's run_shell.
    std::function<bool(std::string& error)> run_shell;
};

// Runs start-up and the main loop over sh.ui() until "Exit to DOS"; returns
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
