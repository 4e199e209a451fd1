/*
 * Sets up the toolkit context and links it to the backend. Drawing only changes cells; both input
 * functions present them before asking for an event, so the user sees the current screen first.
 */
#include <cstdio>
#include <cstdlib>

#include "ui/menu_state.h"
#include "ui/toolkit.h"
#include "ui/window_state.h"

namespace wq {

Ui::Ui(Backend& b)
    : backend(b), windows(std::make_unique<WindowState>()), menus(std::make_unique<MenuState>()) {
    fatal = [this](const std::string& message) {
        backend.suspend();
        std::fprintf(stderr, "%s\n", message.c_str());
        std::exit(1);
    };
}

// Defined here, where WindowState and MenuState are complete types, as unique_ptr needs to delete
// them.
Ui::~Ui() = default;

void ui_present(Ui& ui) {
    ui.backend.present(ui.screen, ui.cursor);
}

Event ui_wait_event(Ui& ui) {
    for (;;) {
        ui_present(ui);
        auto e = ui.backend.next_event(true);
        if (e && e->key != Key::Resize && e->key != Key::None) return *e;
    }
}

std::optional<Event> ui_poll_event(Ui& ui) {
    ui_present(ui);
    auto e = ui.backend.next_event(false);
    // A swallowed resize looks like no input, so the caller simply polls again.
    if (e && (e->key == Key::Resize || e->key == Key::None)) return std::nullopt;
    return e;
}

void ui_beep(Ui& ui) {
    ui.backend.beep();
}
void ui_suspend(Ui& ui) {
    ui.backend.suspend();
}
void ui_resume(Ui& ui) {
    ui.backend.resume();
}

void screen_print(Ui& ui, int row, int col, std::string_view text, int fore, int back) {
    ui.screen.put(row, col, text, fore, back);
}

void screen_clear(Ui& ui, int fore, int back) {
    ui.screen.clear(fore, back);
}

}  // namespace wq
