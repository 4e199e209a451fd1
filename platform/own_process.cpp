// The program's own process settings on Linux.
#include "platform/own_process.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace wq {

// Thin wrappers over system calls; the two setters change state the whole process shares.
bool standard_error_is_terminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

// A variable set to an empty string counts as set.
void set_environment_default(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 0);
}

void ignore_file_size_signal() {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    // Programs started later inherit this.
    sigaction(SIGXFSZ, &sa, nullptr);
}

}  // namespace wq
