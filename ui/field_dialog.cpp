/*
 * Turns dialog events into focus moves and button results, for a one-field prompt and for dialogs
 * with several fields and buttons. Both handlers derive the active field or button from the
 * caller's FocusRing, wait for an event through the window layer, then either return a result or
 * move the ring. The prompt handles one event per call, so its caller loops; the full dialog loops
 * itself.
 */
#include "ui/field_dialog.h"

#include <algorithm>

#include "ui/toolkit.h"
#include "ui/window_state.h"

namespace wq {

namespace {

constexpr EventMove kPromptKeys[] = {
    {kEvTab, Move::next},
    {kEvShiftTab, Move::previous},
    {kEvEnter, Move::accept},
    {kEvEscape, Move::leave},
};

}  // namespace

PromptKey prompt_key(Ui& ui, FocusRing& focus, bool space_presses_ok) {
    const bool on_field = focus.current() == 1;
    window_do(ui, on_field ? 0 : 1, on_field ? 1 : 0);
    const int event = dialog_event(ui, 0);
    const Move move = move_of(kPromptKeys, event);
    if (move == Move::leave) return PromptKey::leave;
    if (move == Move::accept || (space_presses_ok && event == kEvSpace && !on_field) ||
        (event == kEvButton && dialog_event(ui, 1) == 1))
        return PromptKey::take;
    // A click yields Move::none from the table, so the apply below leaves the place set here
    // alone.
    if (event == kEvEditField) focus.focus(1);
    focus.apply(move);
    return PromptKey::none;
}

int place_step(std::span<const PlaceSteps> steps, int place, int event) {
    // Unchecked index: `steps` needs a row for `place`, even if all its entries are 0.
    const PlaceSteps& s = steps[static_cast<std::size_t>(place - 1)];
    switch (event) {
        case kEvUp:
            return s.up;
        case kEvDown:
            return s.down;
        case kEvLeft:
            return s.left;
        case kEvRight:
            return s.right;
        case kEvTab:
            return s.tab;
        case kEvShiftTab:
            return s.shift_tab;
        default:
            return 0;
    }
}

int run_field_dialog(Ui& ui, const FieldDialog& d, FocusRing& ring) {
    auto is_button = [&](int handle) {
        return std::find(d.buttons.begin(), d.buttons.end(), handle) != d.buttons.end();
    };
    for (;;) {
        const int place = ring.current();
        const bool on_field = place <= d.fields;
        // With 3 fields, place 4 gives index 0, the first button. The ring's count must therefore
        // not exceed fields plus buttons. 0 stands for no button.
        const int button = on_field ? 0 : d.buttons[static_cast<std::size_t>(place - d.fields - 1)];
        const int marked = on_field ? d.default_button : button;
        if (d.cursor_shows_focus) {
            if (button != 0) button_cursor(ui, button);
        } else {
            // Redone on each pass, so the highlight follows the focus moved by the previous event.
            for (int b : d.buttons) button_put_state(ui, b, b == marked ? 2 : 1);
        }
        const int field = on_field ? d.first_field + place - 1 : 0;
        if (d.menu_bar)
            window_do(ui, button, field);
        else
            detail::window_event(ui, field, false);

        const int event = dialog_event(ui, 0);
        switch (event) {
            case kEvSpace:
                if (d.space_presses_button && !on_field) return button;
                break;
            case kEvButton:
                // A handle outside `buttons` is ignored and the loop goes on.
                if (const int b = dialog_event(ui, 1); is_button(b)) return b;
                break;
            case kEvEditField:
                // With first_field 5 and 3 fields, handles 5 to 7 pass, and 6 focuses place 2.
                if (const int k = dialog_event(ui, 2);
                    k >= d.first_field && k < d.first_field + d.fields)
                    ring.focus(k - d.first_field + 1);
                break;
            case kEvEscape:
                return d.escape_button;
            case kEvEnter:
                if (!on_field) return button;
                [[fallthrough]];  // in a field Enter is Tab
            case kEvTab:
            case kEvShiftTab:
                // Enter arrives here as kEvTab, so it follows the table's `tab` entry too.
                if (const int to =
                        place_step(d.steps, place, event == kEvShiftTab ? kEvShiftTab : kEvTab))
                    ring.focus(to);
                else
                    ring.apply(event == kEvShiftTab ? Move::previous : Move::next);
                break;
            default:
                if (const int to = place_step(d.steps, place, event)) ring.focus(to);
                break;
        }
    }
}

}  // namespace wq
