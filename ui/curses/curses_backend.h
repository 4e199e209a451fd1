#pragma once
// The terminal backend for people: ncursesw. It draws the virtual screen cell
// by cell as Unicode glyphs of the PC character set (never a byte of data
// raw), in 16 foreground and 8 background colours, decodes the keyboard and
// left mouse clicks into events, asks for a larger terminal while it is
// smaller than 80 x 25, and gives the terminal back for the shell.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "ui/backend.h"

namespace wq {

class CursesBackend : public Backend {
  public:
    // Takes the terminal. When that fails (no terminal, unknown terminal
    // type) ok() is false, error() says why, and every other call does
    // nothing; the caller reports the error and ends.
    CursesBackend();
    // Takes a terminal of type `term_type` on the given streams instead of
    // the program's own terminal; the signal handlers leave it alone. For
    // tests that read the byte stream the backend writes.
    CursesBackend(std::FILE* out, std::FILE* in, const char* term_type);
    ~CursesBackend() override;
    CursesBackend(const CursesBackend&) = delete;
    CursesBackend& operator=(const CursesBackend&) = delete;

    bool ok() const;
    const std::string& error() const;

    void present(const Screen& screen, Cursor cursor) override;
    // Without waiting, a poll that finds nothing returns after about 10 ms,
    // so that a program polling in a loop does not keep a processor busy.
    std::optional<Event> next_event(bool wait) override;
    void beep() override;
    void suspend() override;
    void resume() override;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// Puts the terminal back into the state it had before the backend took it,
// using only calls that are safe inside a signal handler (write, tcsetattr).
// For the handlers of SIGTERM, SIGHUP and SIGINT, which then end the program.
// Does nothing when no backend holds the terminal.
void curses_emergency_restore();

// The curses colour number of a PC colour (0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 brown, 7 white, 8-15 their bright forms): the PC order
// has blue and red, cyan and brown the other way round from curses.
// `colours` is the terminal's number of colours; below 16 the bright forms
// come out as the plain colour (the backend then adds bold).
int curses_colour(int pc, int colours);

// What the backend sends for one cell of the PC character set. On a UTF-8
// terminal `ch` is the code's Unicode glyph; otherwise `ch` is plain ASCII,
// or `acs` names a line-drawing character of the terminal by its ncurses
// letter ('x' vertical line, 'q' horizontal, 'l' top-left corner, ...).
// Either way no control character is ever sent.
struct TerminalGlyph {
    char32_t ch = U'?';
    char acs = 0;
};
TerminalGlyph terminal_glyph(uint8_t code, bool utf8);

}  // namespace wq
