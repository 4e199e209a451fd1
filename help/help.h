#pragma once
// The help screens of the Help menu.
#include "dialogs/shared.h"

namespace wq {

void help_about_program(Shared& sh);
void help_user_interface(Shared& sh);
void help_mouse(Shared& sh);
void help_access_keys(Shared& sh);
void help_quick_keys(Shared& sh);

}  // namespace wq
