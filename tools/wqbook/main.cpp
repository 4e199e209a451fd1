// wqbook: the companion command line tool. It links the program's own
// libraries and never repeats their logic; main only hands over the
// arguments and the standard streams.
#include <iostream>
#include <string>
#include <vector>

#include "tools/wqbook/commands.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return wq::tool::run_command_line(args, std::cout, std::cerr);
}
