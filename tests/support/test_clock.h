#pragma once
// A clock for tests of the time limits and paces of platform/clock.h: its
// time passes when the code under test pauses, when a descriptor it waits
// for stays unready, and by a fixed tick at each look at the time; never by
// itself. A limit of seconds is then reached at once and a pace is counted,
// not timed.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <span>

#include "platform/clock.h"

namespace wq::test {

class TestClock final : public Clock {
  public:
    // `patience`: how long, really, a descriptor is waited for before this
    // clock's time runs on to the end of the wait; 0 for one that nobody
    // serves (a command that never reads), more where another process is
    // to serve it. `tick`: how far each now() moves the time on.
    explicit TestClock(std::chrono::milliseconds patience = {}, std::chrono::milliseconds tick = {})
        : patience_(patience), tick_(tick) {}

    time_point now() override {
        passed_ += tick_;
        return time_point{} + passed_;
    }

    int wait(std::span<pollfd> fds, std::chrono::milliseconds most) override {
        if (!fds.empty()) {
            const int ready = ::poll(fds.data(), static_cast<nfds_t>(fds.size()),
                                     static_cast<int>(std::min(patience_, most).count()));
            if (ready != 0) return ready;
        } else if (before_pause) {
            before_pause();
        }
        passed_ += most;
        return 0;
    }

    // The time that has passed.
    std::chrono::milliseconds passed() const { return passed_; }

    // Called before a pause lets the time pass: a test waits here for what
    // another process is to have done first.
    std::function<void()> before_pause;

  private:
    std::chrono::milliseconds patience_;
    std::chrono::milliseconds tick_;
    std::chrono::milliseconds passed_{0};
};

}  // namespace wq::test
