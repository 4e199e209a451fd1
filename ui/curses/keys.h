#pragma once
// Key decoding for the terminal backend: what ncurses' wget_wch delivers,
// turned into the toolkit's Event. A pure function, so that the whole table
// can be tested without a terminal.
#include <optional>
#include <string>

#include "ui/event.h"

namespace wq {

// One unit of terminal input as wget_wch returns it.
struct KeyInput {
    bool function_key = false;  // wget_wch returned KEY_CODE_YES: `code` is a KEY_* value
    int code = 0;               // the key code, or the character (a Unicode code point)
    // For function keys the terminal defines beyond the fixed KEY_* set
    // (Ctrl-End and friends): their terminfo name as keyname() gives it,
    // e.g. "kEND5". Empty otherwise.
    std::string name;

    static KeyInput chr(int c) { return KeyInput{false, c, {}}; }
    static KeyInput key(int k, std::string n = {}) { return KeyInput{true, k, std::move(n)}; }
};

struct DecodedKey {
    Event event;             // Key::None for input the toolkit has no use for
    bool used_next = false;  // the following input was part of this key (ESC + letter)
    bool mouse = false;      // KEY_MOUSE: the caller reads the mouse event itself
};

// Decodes `k`. `next` is the input that arrived together with an ESC (the
// way terminals send Alt+letter); it is only looked at after an ESC.
DecodedKey decode_key(const KeyInput& k, const std::optional<KeyInput>& next);

}  // namespace wq
