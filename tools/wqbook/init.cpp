#include "tools/wqbook/commands.h"

namespace wq::tool {
void add_init_command(CLI::App&, Outcome&) {}
}  // namespace wq::tool
