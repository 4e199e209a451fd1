#pragma once
// A backend for tests: input comes from a compact script, output is the
// virtual screen itself. When the script runs out while the program waits for
// input, next_event throws ScriptExhausted so the test fails at once instead
// of hanging.
//
// Script syntax: plain characters are typed as they stand; braces name keys:
//   {Enter} {Esc} {Tab} {S-Tab} {Up} {Down} {Left} {Right} {Home} {End}
//   {PgUp} {PgDn} {Ins} {Del} {BS} {C-End} {Space} {F1}..{F10} {C-X}
//   {A-R} (Alt + letter)  {Click 5,10} (row 5, column 10)  {Resize}
//   {{ types a literal '{'.
// Example: "{F2}{Enter}14183.1{Tab}46488.3{Enter}"
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ui/backend.h"

namespace wq {

struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses a script; throws std::invalid_argument on an unknown key name.
std::vector<Event> parse_script(std::string_view script);

class ScriptBackend : public Backend {
  public:
    explicit ScriptBackend(std::string_view script = "");
    // Appends more input.
    void feed(std::string_view script);
    void feed(const Event& e) { events_.push_back(e); }

    void present(const Screen& screen, Cursor cursor) override;
    std::optional<Event> next_event(bool wait) override;
    void beep() override { ++beeps_; }
    void suspend() override { ++suspends_; }
    void resume() override { ++resumes_; }

    std::size_t remaining() const { return events_.size(); }
    int beeps() const { return beeps_; }
    int suspends() const { return suspends_; }
    int resumes() const { return resumes_; }
    int presents() const { return presents_; }
    const Screen& presented() const { return presented_; }
    Cursor cursor() const { return cursor_; }

    // How many polls without waiting may find the script empty before the
    // run counts as exhausted (a main loop polls without waiting).
    int idle_polls_allowed = 200;

  private:
    std::deque<Event> events_;
    Screen presented_;
    Cursor cursor_;
    int beeps_ = 0, suspends_ = 0, resumes_ = 0, presents_ = 0;
    int idle_polls_ = 0;
};

}  // namespace wq
