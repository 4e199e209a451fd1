#include "tools/wqbook/commands.h"

namespace wq::tool {
void add_convert_commands(CLI::App&, Outcome&) {}
}  // namespace wq::tool
