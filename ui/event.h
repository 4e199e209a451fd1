#pragma once
// Input events as the backends deliver them, before the toolkit turns them
// into its event codes. Key decoding from terminal input is the backend's job;
// everything above it sees only these values.
#include <cstdint>
#include <string>

namespace wq {

enum class Key : uint8_t {
    None,
    Char,  // a printable byte (32-255), also Space; or a control character
           // given as such (Ctrl-X arrives as Char with ch == 24)
    F,     // function key F1-F10, number in `n`
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PgUp,
    PgDn,
    Ins,
    Del,
    Backspace,
    Tab,
    ShiftTab,
    Enter,
    Escape,
    CtrlEnd,  // delete to the end of an edit field
    Alt,      // Alt + letter: `ch` is the upper-case letter
    Click,    // left mouse button press at screen (row, col), 1-based
    Resize,   // the terminal changed size; the backend redraws by itself
};

struct Event {
    Key key = Key::None;
    uint8_t ch = 0;
    int n = 0;
    int row = 0;
    int col = 0;

    static Event chr(uint8_t c) { return Event{Key::Char, c, 0, 0, 0}; }
    static Event fkey(int number) { return Event{Key::F, 0, number, 0, 0}; }
    static Event alt(uint8_t letter) { return Event{Key::Alt, letter, 0, 0, 0}; }
    static Event click(int r, int c) { return Event{Key::Click, 0, 0, r, c}; }
    static Event of(Key k) { return Event{k, 0, 0, 0, 0}; }
    bool operator==(const Event&) const = default;
};

// The key as the PC keyboard read returns it: one character, or the
// character 0 followed by the scan code (F1 = 59 ... F10 = 68, Up 72, Down 80,
// Left 75, Right 77, Home 71, End 79, PgUp 73, PgDn 81, Ins 82, Del 83,
// Shift-Tab 15, Ctrl-End 117, Alt+letter its letter's scan code). Enter is
// "\r", Escape "\x1b", Tab "\t", Backspace "\b". Quick keys are bound in this
// form. A click or a resize gives "".
std::string dos_key(const Event& e);

// A short readable name for test messages: "F2", "Enter", "'a'", "Click 1,3".
std::string describe(const Event& e);

}  // namespace wq
