#define NCURSES_WIDECHAR 1
#include "ui/curses/keys.h"

#include <curses.h>

#include <cstring>

#include "util/ascii.h"
#include "util/cp437.h"

namespace wq {

namespace {

Event function_key(const KeyInput& k) {
    if (k.code >= KEY_F(1) && k.code <= KEY_F(10)) return Event::fkey(k.code - KEY_F(0));
    switch (k.code) {
        case KEY_UP:
            return Event::of(Key::Up);
        case KEY_DOWN:
            return Event::of(Key::Down);
        case KEY_LEFT:
            return Event::of(Key::Left);
        case KEY_RIGHT:
            return Event::of(Key::Right);
        case KEY_HOME:
        case KEY_A1:
            return Event::of(Key::Home);  // keypad 7 without Num Lock
        case KEY_END:
        case KEY_C1:
            return Event::of(Key::End);
        case KEY_PPAGE:
        case KEY_A3:
            return Event::of(Key::PgUp);
        case KEY_NPAGE:
        case KEY_C3:
            return Event::of(Key::PgDn);
        case KEY_IC:
            return Event::of(Key::Ins);
        case KEY_DC:
            return Event::of(Key::Del);
        case KEY_BACKSPACE:
            return Event::of(Key::Backspace);
        case KEY_BTAB:
            return Event::of(Key::ShiftTab);
        case KEY_ENTER:
            return Event::of(Key::Enter);
        case KEY_EOL:
            return Event::of(Key::CtrlEnd);  // "clear to end of line"
        case KEY_RESIZE:
            return Event::of(Key::Resize);
        default:
            break;
    }
    // Terminals report Ctrl-End as an extended key; xterm and its kin name it
    // kEND5 (Ctrl) and kEND6 (Ctrl-Shift).
    if (k.name == "kEND5" || k.name == "kEND6") return Event::of(Key::CtrlEnd);
    return Event{};
}

// A typed character as a PC character set byte; 0 when it has none. Only
// printable bytes come out: the glyphs that stand for control codes are
// not typed into fields.
uint8_t typed_byte(int c) {
    if (c >= 32 && c < 127) return static_cast<uint8_t>(c);
    if (c < 128) return 0;
    for (int b = 128; b < 256; ++b)
        if (kCp437[static_cast<std::size_t>(b)] == static_cast<char32_t>(c))
            return static_cast<uint8_t>(b);
    return 0;
}

}  // namespace

DecodedKey decode_key(const KeyInput& k, const std::optional<KeyInput>& next) {
    DecodedKey d;
    if (k.function_key) {
        if (k.code == KEY_MOUSE) {
            d.mouse = true;
            return d;
        }
        d.event = function_key(k);
        return d;
    }
    switch (k.code) {
        case 10:
        case 13:
            d.event = Event::of(Key::Enter);
            return d;
        case 9:
            d.event = Event::of(Key::Tab);
            return d;
        case 8:
        case 127:
            d.event = Event::of(Key::Backspace);
            return d;
        case 24:
            d.event = Event::chr(24);
            return d;  // Ctrl-X, the exit quick key
        case 27:
            if (next && !next->function_key && next->code >= 0 && next->code < 128 &&
                is_ascii_letter(static_cast<char>(next->code))) {
                d.event = Event::alt(upper_ascii(static_cast<uint8_t>(next->code)));
                d.used_next = true;
            } else {
                d.event = Event::of(Key::Escape);
            }
            return d;
        default:
            break;
    }
    // Other control characters have no meaning in the toolkit.
    if (uint8_t b = typed_byte(k.code)) d.event = Event::chr(b);
    return d;
}

}  // namespace wq
