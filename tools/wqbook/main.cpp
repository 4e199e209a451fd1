// wqbook: the companion command line tool. It links the program's own
// libraries and never repeats their logic; main only hands over the
// arguments and the standard streams.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/wqbook/interchange_commands.h"
#include "tools/wqbook/subcommands.h"

int main(int argc, char** argv) {
    // A file size limit fails the write (reported, scratch files removed)
    // instead of ending the tool halfway through a file.
    wq::ignore_file_size_signal();
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The standard output through a stream that keeps the reason of a
    // failed write, which the tool then tells.
    wq::tool::StandardOutput out(STDOUT_FILENO);
    return wq::tool::run_command_line(args, out, std::cerr);
}
