/*
 * Renders an Event as text in two ways, one for programs and one for people. dos_key gives the
 * string that menu_take_event compares with the quick keys of the menu items and that menu_inkey
 * returns, so its exact bytes matter; an empty result there means that no key was pressed.
 * describe gives a label for reading only. Both depend on nothing but the event passed in.
 */
#include "ui/event.h"

#include <string>

#include "util/ascii.h"

namespace wq {

namespace {
std::string scan(int code) {
    // The count constructor is needed for the leading zero: a string built from the literal "\0"
    // would be empty. scan(59) is the two characters 0 and 59.
    return std::string(1, '\0') + static_cast<char>(code);
}

// Scan codes of the letters on the PC keyboard, as Alt+letter reports them.
int alt_scan_code(uint8_t letter) {
    // Codes run on without gaps within a row, so the row's first code plus the index is enough:
    // 'S' is at index 1 of the second row, 30 + 1 = 31.
    static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int first[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (static_cast<uint8_t>(rows[r][i]) == upper_ascii(letter)) return first[r] + i;
    // For a character in none of the rows dos_key then returns two zero characters, which is not
    // the empty string.
    return 0;
}
}  // namespace

std::string dos_key(const Event& e) {
    switch (e.key) {
        case Key::Char:
            // A control character given as Char can equal a named key here: ch 9 gives the same
            // string as Key::Tab.
            return std::string(1, static_cast<char>(e.ch));
        case Key::F:
            return scan(58 + e.n);
        case Key::Up:
            return scan(72);
        case Key::Down:
            return scan(80);
        case Key::Left:
            return scan(75);
        case Key::Right:
            return scan(77);
        case Key::Home:
            return scan(71);
        case Key::End:
            return scan(79);
        case Key::PgUp:
            return scan(73);
        case Key::PgDn:
            return scan(81);
        case Key::Ins:
            return scan(82);
        case Key::Del:
            return scan(83);
        case Key::Backspace:
            return "\b";
        case Key::Tab:
            return "\t";
        case Key::ShiftTab:
            return scan(15);
        case Key::Enter:
            return "\r";
        case Key::Escape:
            return "\x1b";
        case Key::CtrlEnd:
            return scan(117);
        case Key::Alt:
            return scan(alt_scan_code(e.ch));
        case Key::Click:
        case Key::Resize:
        case Key::None:
            return "";
    }
    return "";
}

std::string describe(const Event& e) {
    switch (e.key) {
        case Key::Char:
            // Only printable ASCII is quoted; control characters, 127 and the bytes above it show
            // as numbers, such as "Char 24".
            if (e.ch >= 32 && e.ch < 127) return std::string("'") + static_cast<char>(e.ch) + "'";
            return "Char " + std::to_string(e.ch);
        case Key::F: {
            std::string s = "F";
            s += std::to_string(e.n);
            return s;
        }
        case Key::Up:
            return "Up";
        case Key::Down:
            return "Down";
        case Key::Left:
            return "Left";
        case Key::Right:
            return "Right";
        case Key::Home:
            return "Home";
        case Key::End:
            return "End";
        case Key::PgUp:
            return "PgUp";
        case Key::PgDn:
            return "PgDn";
        case Key::Ins:
            return "Ins";
        case Key::Del:
            return "Del";
        case Key::Backspace:
            return "BS";
        case Key::Tab:
            return "Tab";
        case Key::ShiftTab:
            return "S-Tab";
        case Key::Enter:
            return "Enter";
        case Key::Escape:
            return "Esc";
        case Key::CtrlEnd:
            return "C-End";
        case Key::Alt: {
            std::string s = "A-";
            s += static_cast<char>(e.ch);
            return s;
        }
        case Key::Click: {
            std::string s = "Click ";
            s += std::to_string(e.row);
            s += ',';
            s += std::to_string(e.col);
            return s;
        }
        case Key::Resize:
            return "Resize";
        case Key::None:
            return "None";
    }
    return "?";
}

}  // namespace wq
