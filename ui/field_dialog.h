#pragma once
// The keys of a dialog of edit fields and push buttons: one focus ring of
// its places (the fields in order, then the buttons in their ring order)
// and a table of where the arrow keys lead from each place.
#include <span>

#include "ui/list_model.h"

namespace wq {

struct Ui;

// Where the keys take the focus from one place: a place (1..count), or 0.
// For the arrows 0 means the key does nothing there; for Tab and Shift-Tab
// it means the ring's next and previous place.
struct PlaceSteps {
    int up, down, left, right;
    int tab = 0, shift_tab = 0;
};

// The place `event` (an arrow, Tab or Shift-Tab) leads to from `place` by
// `steps`, one row a place, place 1 first; 0 for none.
int place_step(std::span<const PlaceSteps> steps, int place, int event);

struct FieldDialog {
    int first_field;                    // the handle of the first edit field
    int fields;                         // edit fields first_field.. take places 1..fields
    std::span<const int> buttons;       // the button handles of places fields+1.. in ring order
    int default_button;                 // marked while a field has the focus
    int escape_button;                  // the button Escape stands for
    std::span<const PlaceSteps> steps;  // one row a place, place 1 first
    // The buttons keep the states they were opened in, and the cursor alone
    // shows the focus: on a button it rests on the button's title.
    bool cursor_shows_focus = false;
    // Space presses the focused button, as Enter does.
    bool space_presses_button = false;
    // The menu bar sees every key first (quick keys, Alt); a modal box that
    // must be answered first (an alert) keeps its keys to itself.
    bool menu_bar = true;
};

// Works the dialog's keys from the focus in `ring` until a button is
// pressed, by Enter on it, by the mouse or by Escape (escape_button); returns
// that button's handle (0 when escape_button is 0 and Escape is pressed).
// Enter and Tab in a field go to the next place; a
// click on a field focuses it. The focused button shows highlighted
// brackets, the default one while a field has the focus (unless
// `cursor_shows_focus`). The ring keeps the focus for the next call.
int run_field_dialog(Ui& ui, const FieldDialog& dialog, FocusRing& ring);

// One key of a prompt of one edit field and its "OK" button (both handle
// 1), the focus in `focus` (place 1 the field, 2 the button): Tab and
// Shift-Tab go between them, a click on the field focuses it, Enter or a
// click on "OK" takes the text (and Space on "OK" with
// `space_presses_ok`), Escape leaves. none when the prompt goes on.
enum class PromptKey { none, take, leave };
PromptKey prompt_key(Ui& ui, FocusRing& focus, bool space_presses_ok);

}  // namespace wq
