#pragma once
// The time the waits of the program go by: the printer's limit on a stalled
// write and on a command that does not end, and the pace at which a long
// printing looks at the keyboard. The system's steady clock serves the
// program; a test hands in a clock of its own, whose time passes when the
// code waits, so that a limit of seconds is reached in no time.
#include <poll.h>

#include <chrono>
#include <span>

namespace wq {

class Clock {
  public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual time_point now() = 0;
    // Waits until one of `fds` is ready or `most` has passed, as poll()
    // does (no descriptors: a pause of `most`): the number ready, 0 when the
    // time ran out, -1 with errno.
    virtual int wait(std::span<pollfd> fds, std::chrono::milliseconds most) = 0;
};

// The system's steady clock and poll(); one for the whole program.
Clock& system_clock();

}  // namespace wq
