// The system's clock: the steady clock and poll().
#include "platform/clock.h"

namespace wq {

namespace {

class SystemClock final : public Clock {
  public:
    time_point now() override { return std::chrono::steady_clock::now(); }
    int wait(std::span<pollfd> fds, std::chrono::milliseconds most) override {
        return ::poll(fds.data(), static_cast<nfds_t>(fds.size()), static_cast<int>(most.count()));
    }
};

}  // namespace

Clock& system_clock() {
    static SystemClock clock;
    return clock;
}

}  // namespace wq
