// The crash points: a count of the steps the file writers take, and the kill
// after the Nth.
#include "platform/crash_points.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace wq {

namespace {

// The crash points: -1 until the environment has been read.
long crash_after_steps = -1;
long steps_taken = 0;

}  // namespace

void file_step_done() {
    if (crash_after_steps < 0) {
        const char* v = std::getenv("WAVEQUILLBOOK_CRASH_AFTER_STEPS");
        crash_after_steps = v != nullptr ? std::max(0L, std::strtol(v, nullptr, 10)) : 0;
    }
    ++steps_taken;
    if (crash_after_steps > 0 && steps_taken >= crash_after_steps) ::kill(::getpid(), SIGKILL);
}

void set_crash_after_steps(long n) {
    crash_after_steps = std::max(0L, n);
    steps_taken = 0;
}

long file_steps_taken() {
    return steps_taken;
}

}  // namespace wq
