/*
 * Switches the commands that need the current book together, as one group.
 */
#include "dialogs/menu_items.h"

namespace wq {

void set_book_commands_state(Ui& ui, int state) {
    menu_set_group_state(ui, kBookCommandGroup, state);
}

}  // namespace wq
