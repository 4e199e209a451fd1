#pragma once
// The boxes that expert mode 1 (the beginner's setting) shows as a command
// starts: what the command does and how its dialog is worked.
#include "dialogs/shared.h"

namespace wq {

enum class Explanation {
    add_page,
    edit_page,
    delete_page,
    personalization,
    calculator,
    vicinity,
    waypoint_register,
    old_book,
    float_plan,
};
inline constexpr int kExplanationCount = 9;

// Shows the box of `command` when sh.settings.expert_mode is 1. False when
// the user took the box's second button ("Exit", "Exit Delete"), which ends
// the command; true otherwise (Escape and "Continue" go on), and at once in
// expert mode 2.
bool explain_command(Shared& sh, Explanation command);

}  // namespace wq
