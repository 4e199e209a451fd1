// The help screens: five fixed boxes with one "OK" button each. They read
// and change nothing, so they work whatever book is current or missing.
#include "help/help.h"

#include <string_view>

#include "ui/toolkit.h"

namespace wq {

namespace {

// One screen as fixed data. The text is a view, so it must point at storage that outlives the box,
// as the string literals below do.
struct HelpBox {
    // Counted with both corners, 5 to 19 gives 15 rows and 9 to 69 gives 61 columns.
    int row1, col1, row2, col2;  // interior corners of the alert box
    // The adjacent literals join into one string, so only a '|' ends a screen line. Leaving one
    // out runs two lines together.
    std::string_view text;       // lines split at '|'; "||" gives an empty line
};

// The text makes 12 lines, the empty one under the title included, in 15 interior rows. Its
// longest line has 60 characters in 61 columns, so a longer wording needs a wider box or a new
// break. The title is placed by its own leading spaces.
constexpr HelpBox kAboutProgram{5, 9, 19, 69,
                                "                   About the Wavequillbook||"
                                "    The Wavequillbook is designed to provide much the same|"
                                " functionality as that dirty old book of loran numbers you|"
                                " guard so well.|"
                                "    The Wavequillbook is an ELECTRONIC NUMBERS BOOK and will|"
                                " do things that you thought were impossible with your loran|"
                                " numbers.|"
                                "    Each data file is called a 'book' and a record or a|"
                                " waypoint in the 'book' is called a page. When using the|"
                                " Wavequillbook a page, a record and a waypoint are all the|"
                                " same thing.... A place on the water where fish abound."};

// These 11 lines use 13 interior rows, and the "||" before the editing notes costs one of them.
// Lengthening the text means moving row1 or row2 as well.
constexpr HelpBox kUserInterface{6, 9, 18, 69,
                                 "                 About the User Interface||"
                                 " The user interface used by the Wavequillbook is designed to|"
                                 " provide much the same functionality as that found in many|"
                                 " other programming environments. The menus, check boxes,|"
                                 " option buttons, and other interface features operate much|"
                                 " the same as many other PC software applications. ||"
                                 " When editing a data field the editor is in INSERT mode.|"
                                 " If the field being edited is full a BEEP will sound. You|"
                                 " will have to delete unwanted characters manually."};

// The deeper indent of the fifth body line marks a new paragraph without spending an empty line,
// which keeps the text at 11 lines in 13 rows.
constexpr HelpBox kMouse{7, 9, 19, 69,
                         "                      Using the Mouse||"
                         "  Virtually all operations in the Wavequillbook program can|"
                         "  be accomplished using the mouse. Move the mouse cursor to|"
                         "  whatever you want to select and press and release the|"
                         "  left button. This is called CLICKING the mouse.|"
                         "      When using the mouse with a MENU, position the mouse|"
                         "  on the menu you wish to pull down. Now PRESS and HOLD the|"
                         "  left button while DRAGGING the mouse down to the desired|"
                         "  menu item. When that menu item is highlighted, release the|"
                         "  left button and the item will be selected."};

// The widest of the boxes: several lines have 62 characters, one more than the 61 columns of the
// mouse box would hold, so col2 is 71 here. The last two lines give Esc both roles, closing an
// open menu and opening the menu bar, and must stay true to the menu's key handling.
constexpr HelpBox kAccessKeys{7, 9, 20, 71,
                              "                         Access Keys||"
                              " Access keys are the keys on the menu bar that are highlighted|"
                              " when you press the Alt key. If you press a letter that is|"
                              " highlighted in a menu title, that menu will be selected.||"
                              " Once a pull-down menu is displayed, each menu item also has a|"
                              " highlighted letter associated with each choice. Press the|"
                              " letter that corresponds to the menu item you want to select.||"
                              " If you change your mind, press Esc to close the menu again.|"
                              " A terminal sends no lone Alt: press Esc to open the menu bar."};

// This box starts at column 10 and so has 60 columns, and its longest lines have 59 characters.
// The keys it names are fixed text, not read from the key bindings, so a changed binding must be
// changed here by hand.
constexpr HelpBox kQuickKeys{7, 10, 19, 69,
                             "                         QUICK KEYS||"
                             " Quick keys are optional keys that are defined in addition|"
                             " to the normal access keys that are used to select the|"
                             " individual menu items.||"
                             " Quick keys normally reduce selection of a menu item to one|"
                             " keystroke. For example, this program uses function keys F1|"
                             " thru F10 to select menu choices.  Additionally, Ctrl-X is|"
                             " the Quick key that exits the Wavequillbook."};

// Style 1 prints each line from the left edge; three empty button texts give
// the single "OK". Enter, Space, a click and Escape all close the box alike.
void show_help_box(Shared& sh, const HelpBox& box) {
    // The corners go in the order row1, col1, row2, col2, the same as in the struct. All are plain
    // ints, so a swapped pair would still compile.
    alert_box(sh.ui(), 1, box.text, box.row1, box.col1, box.row2, box.col2, "", "", "");
}

}  // namespace

// The entry points differ only in the box they pass, since the boxes are private to this unit. A
// new screen needs a constant above, a function here and a declaration in the header.
void help_about_program(Shared& sh) {
    show_help_box(sh, kAboutProgram);
}
void help_user_interface(Shared& sh) {
    show_help_box(sh, kUserInterface);
}
void help_mouse(Shared& sh) {
    show_help_box(sh, kMouse);
}
void help_access_keys(Shared& sh) {
    show_help_box(sh, kAccessKeys);
}
void help_quick_keys(Shared& sh) {
    show_help_box(sh, kQuickKeys);
}

}  // namespace wq
