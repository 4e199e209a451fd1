#include "app/app.h"

#include <string>
#include <string_view>

#include "app/commands.h"
#include "dialogs/dialog_window.h"
#include "dialogs/status_row.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "ui/toolkit.h"

namespace wq {

namespace {

// Window handles of the spine: 1 the title box, 2 the hint box and the
// "awaiting your command" box. Every command starts by closing both.
constexpr int kTitleWindow = 1;
constexpr int kHintWindow = 2;

// The hint box's second line: how a terminal's keyboard opens the menu bar.
constexpr std::string_view kEscapeHint = "Or press Esc: it opens the menu bar as <ALT> does.";

// The character of the desktop pattern (a capital omega in the PC set).
constexpr uint8_t kDesktopChar = 234;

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
    // A terminal never sends Alt alone; Escape on the desktop stands in.
    window_locate(sh.ui(), 3, 2);
    window_print(sh.ui(), 4, kEscapeHint);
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
    if (write_settings(sh.settings, error)) return;
    std::string text = " | The parameter file QZ50CNFG.PMS could not be written.|";
    if (!error.empty()) text += " " + error + "|";
    // Two short lines: a longer one would wrap into the box's separator.
    text +=
        " The settings changed will be lost when the|"
        " program ends.";
    alert_box(sh.ui(), 3, text, 9, 13, 15, 68, "OK", "", "");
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
    // The bar is drawn anew blank: its status fields are put back, so the
    // triplet, port, drive and book stay in sight.
    status_show_all(sh);
    mouse_show(sh.ui());
}

}  // namespace

bool current_book_present(const SettingsRecord& s) {
    return file_exists(book_file_name(s));
}

void build_menu_bar(Shared& sh) {
    Ui& ui = sh.ui();
    define_command_menus(ui, sh.settings.expert_mode);

    const ColourScheme& c = sh.colours;
    menu_colours(ui, c.menu_fore, c.menu_back, c.menu_highlight, c.menu_disabled,
                 c.menu_cursor_fore, c.menu_cursor_back, c.menu_cursor_highlight);

    if (!current_book_present(sh.settings)) {
        // The name as the settings hold it, a short suffix with its blank.
        const std::string name = stored_book_name(sh.settings);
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
    int status = 0;
    std::string error;  // not shown: the alert's words are fixed
    const bool ran = hooks.run_shell ? hooks.run_shell(error) : run_shell(status, error);
    ui_resume(ui);
    restore_screen_block(ui, 1, 1, saved);
    ui.cursor = cursor;
    mouse_show(ui);
    if (!ran) {
        alert_box(ui, 3, " | The command shell could not be started.", 9, 13, 15, 68, "OK", "", "");
    }
}

void dispatch_command(Shared& sh, int16_t& quit_flag, const AppHooks& hooks) {
    Ui& ui = sh.ui();
    const int menu = menu_check(ui, 0);
    const int item = menu_check(ui, 1);
    window_close(ui, kTitleWindow);
    window_close(ui, kHintWindow);

    // A title is no command; the menu bar never hands one over.
    const Command* command = item == 0 ? nullptr : find_command(menu, item);
    if (command != nullptr) {
        CommandLoop loop{quit_flag, hooks};
        command->run(sh, loop);
        if (has(command->after, After::clear_page)) status_clear_page(sh);
        if (has(command->after, After::save_settings)) save_settings(sh);
        if (has(command->after, After::close_files)) sh.close_all_files();
    }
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
    if (std::string why; !read_settings(sh.settings, why)) {
        // Present but unreadable (no permission, a directory of that name):
        // the program cannot go on without its settings and must not make
        // them up. The alert's words are fixed; the system's reason is not
        // among them.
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
        // Escape on the desktop opens the menu bar, as the lone Alt that a
        // terminal never sends would; in a dialog it keeps its own meaning.
        if (menu_inkey(ui) == "\x1b") menu_open_bar(ui);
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
