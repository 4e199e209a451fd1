#pragma once
// The program's commands: one table of every menu title and item, from which
// the menu bar, the quick keys, the enabling of the book commands and the
// dispatcher are all made. Adding a command is adding one row.
#include <cstdint>
#include <span>
#include <string_view>

#include "app/app.h"
#include "dialogs/shared.h"

namespace wq {

// What the spine's own commands (the shell, the exit) reach beyond the
// shared records.
struct CommandLoop {
    int16_t& quit_flag;  // -1 ends the main loop
    const AppHooks& hooks;
};

// What the dispatcher does after a command, besides opening the "awaiting"
// box, which it always does.
enum class After : unsigned {
    nothing = 0,
    clear_page = 1,     // blank the page number on row 1 (every Run command)
    save_settings = 2,  // write the settings file (every Config command)
    close_files = 4,    // close every open file
};
constexpr After operator|(After a, After b) {
    return static_cast<After>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has(After set, After flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

// The operation of a command. Most commands work on the shared records only
// (`void f(Shared&)`); the spine's own also see the loop. Empty: the item
// does nothing (titles, separators, commands not yet built). The
// constructors are implicit so that a table row simply names its function.
struct CommandAction {
    using Plain = void (*)(Shared&);
    using WithLoop = void (*)(Shared&, CommandLoop&);
    constexpr CommandAction() = default;
    constexpr CommandAction(Plain f) : plain(f) {}
    constexpr CommandAction(WithLoop f) : loop(f) {}
    constexpr bool empty() const { return plain == nullptr && loop == nullptr; }
    void operator()(Shared& sh, CommandLoop& l) const {
        if (plain != nullptr) plain(sh);
        if (loop != nullptr) loop(sh, l);
    }
    Plain plain = nullptr;
    WithLoop loop = nullptr;
};

// One menu title (item 0) or item.
struct Command {
    int menu;
    int item;
    std::string_view text;       // exact, with the blanks that pad it
    int access;                  // position of the access letter in `text`
    std::string_view quick_key;  // as the keyboard read returns it; empty: none
    bool needs_book;             // disabled while the current book file is missing
    After after;
    CommandAction run;
};

// Every title and item in the order the menu bar defines them.
std::span<const Command> command_table();
// The row of a menu and item, nullptr when there is none.
const Command* find_command(int menu, int item);

// Defines every title, item and quick key of the table with menu_set and
// quick_key_set and groups the book commands (see set_book_commands_state).
// Config "Expert    " starts marked unless `expert_mode` is 1. Colours,
// the book check and the layout are the caller's.
void define_command_menus(Ui& ui, int expert_mode);

}  // namespace wq
