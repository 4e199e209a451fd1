#pragma once
// The numbers of the menu bar's menus and items, as the dispatcher receives
// them, and the group of commands that need the current book: the spine
// disables them when the book is missing, the book dialogs enable them again
// once a book is chosen or made.
#include "ui/toolkit.h"

namespace wq {

// Menus of the menu bar.
constexpr int kMenuRun = 1;
constexpr int kMenuConfig = 2;
constexpr int kMenuFiles = 3;
constexpr int kMenuHelp = 4;

// Items of the Run menu. Item 9 is never defined; 6 and 10 are separators.
constexpr int kRunEdit = 1;
constexpr int kRunAdd = 2;
constexpr int kRunDelete = 3;
constexpr int kRunVicinity = 4;
constexpr int kRunCalculator = 5;
constexpr int kRunFloatPlan = 7;
constexpr int kRunRegister = 8;
constexpr int kRunShell = 11;
constexpr int kRunExit = 12;

// Items of the Config menu.
constexpr int kConfigPrinter = 1;
constexpr int kConfigColour = 2;
constexpr int kConfigMonochrome = 3;
constexpr int kConfigDrive = 4;
constexpr int kConfigDataFile = 5;
constexpr int kConfigUserInfo = 6;
constexpr int kConfigExpert = 7;

// Items of the Files and Help menus.
constexpr int kFilesConvert = 1;
constexpr int kHelpProgram = 1;
constexpr int kHelpInterface = 2;
constexpr int kHelpMouse = 4;
constexpr int kHelpAccessKeys = 5;
constexpr int kHelpQuickKeys = 6;

// The menu group of the commands that need the current book (Run 1, 2, 3,
// 4, 5, 7, 8 and Files 1); the command table puts them in it.
constexpr int kBookCommandGroup = 1;

// Sets every book command to `state`.
void set_book_commands_state(Ui& ui, int state);

}  // namespace wq
