#include "dialogs/menu_items.h"

#include <array>

namespace wq {

namespace {

struct MenuItem {
    int menu;
    int item;
};
constexpr std::array<MenuItem, 8> kBookCommands{{
    {kMenuRun, kRunEdit},
    {kMenuRun, kRunAdd},
    {kMenuRun, kRunDelete},
    {kMenuRun, kRunVicinity},
    {kMenuRun, kRunCalculator},
    {kMenuRun, kRunFloatPlan},
    {kMenuRun, kRunRegister},
    {kMenuFiles, kFilesConvert},
}};

}  // namespace

void set_book_commands_state(Ui& ui, int state) {
    for (const MenuItem& m : kBookCommands) menu_set_state(ui, m.menu, m.item, state);
}

}  // namespace wq
