// wqbook: the companion command line tool. It links the program's own
// libraries and never repeats their logic; main only hands over the
// arguments and the standard streams.
#include <iostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/wqbook/commands.h"

int main(int argc, char** argv) {
    // A file size limit fails the write (reported, scratch files removed)
    // instead of ending the tool halfway through a file.
    wq::ignore_file_size_signal();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return wq::tool::run_command_line(args, std::cout, std::cerr);
}
