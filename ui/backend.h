#pragma once
// The seam between the toolkit and a terminal. A backend presents the virtual
// screen, hands out input events, beeps, and gives the terminal back for a
// while (the shell) or for good (the end of the program).
#include <optional>

#include "ui/event.h"
#include "ui/screen.h"

namespace wq {

struct Cursor {
    int row = 0;  // screen coordinates; 0 = hidden
    int col = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;
    // Shows `screen` (and the text cursor, when row > 0).
    virtual void present(const Screen& screen, Cursor cursor) = 0;
    // The next event. With wait == false it returns nullopt at once when no
    // input is ready.
    virtual std::optional<Event> next_event(bool wait) = 0;
    virtual void beep() = 0;
    // Gives the terminal back (shell, end of program) and takes it again.
    virtual void suspend() = 0;
    virtual void resume() = 0;
};

}  // namespace wq
