/*
 * Plays a text script as the keyboard and mouse input of the program under test. parse_script
 * turns the text into events, with special keys named in braces, and feed appends them to a queue
 * that next_event empties from the front. present keeps what was last shown and counts the calls,
 * so a test can look at the result. Mistakes in a script throw instead of being skipped, and so
 * does waiting for input once the queue is empty, which ends a test that would otherwise hang.
 */
#include "tests/support/script_backend.h"

#include <map>

#include "util/ascii.h"

namespace wq {

namespace {
const std::map<std::string, Event>& named_keys() {
    static const std::map<std::string, Event> keys = {
        {"Enter", Event::of(Key::Enter)},   {"Esc", Event::of(Key::Escape)},
        {"Tab", Event::of(Key::Tab)},       {"S-Tab", Event::of(Key::ShiftTab)},
        {"Up", Event::of(Key::Up)},         {"Down", Event::of(Key::Down)},
        {"Left", Event::of(Key::Left)},     {"Right", Event::of(Key::Right)},
        {"Home", Event::of(Key::Home)},     {"End", Event::of(Key::End)},
        {"PgUp", Event::of(Key::PgUp)},     {"PgDn", Event::of(Key::PgDn)},
        {"Ins", Event::of(Key::Ins)},       {"Del", Event::of(Key::Del)},
        {"BS", Event::of(Key::Backspace)},  {"C-End", Event::of(Key::CtrlEnd)},
        {"Space", Event::chr(' ')},         {"C-X", Event::chr(24)},
        {"Resize", Event::of(Key::Resize)},
    };
    return keys;
}

// A whole decimal number in [lo, hi], blanks around it allowed; anything
// else is a script error (a stray letter or a huge number must not slip
// through as some other key).
int parse_number(std::string text, int lo, int hi, const std::string& name) {
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // At most nine digits keeps the value within an int, so std::stoi cannot throw its own
    // out-of-range error. Leading zeros are accepted: "01" is 1.
    bool ok = !text.empty() && text.size() <= 9;
    for (char c : text) ok = ok && is_ascii_digit(c);
    int v = ok ? std::stoi(text) : 0;
    if (!ok || v < lo || v > hi)
        throw std::invalid_argument("bad number in script: {" + name + "}");
    return v;
}

Event parse_name(const std::string& name) {
    // Fixed names are matched first and in exact case. The patterns that follow take what is left,
    // so {F5} is function key 5, while {F11} fails the range check.
    auto it = named_keys().find(name);
    if (it != named_keys().end()) return it->second;
    if (name.size() >= 2 && name[0] == 'F' && is_ascii_digit(name[1]))
        return Event::fkey(parse_number(name.substr(1), 1, 10, name));
    if (name.size() == 3 && name[0] == 'A' && name[1] == '-' && is_ascii_letter(name[2])) {
        return Event::alt(static_cast<uint8_t>(upper_ascii(name[2])));
    }
    // rfind from position 0 is a prefix test. Without a comma the name falls through to the
    // unknown key error.
    if (name.rfind("Click ", 0) == 0) {
        auto rest = name.substr(6);
        auto comma = rest.find(',');
        if (comma != std::string::npos) {
            return Event::click(parse_number(rest.substr(0, comma), 0, 999, name),
                                parse_number(rest.substr(comma + 1), 0, 999, name));
        }
    }
    if (name.rfind("Char ", 0) == 0)
        return Event::chr(static_cast<uint8_t>(parse_number(name.substr(5), 0, 255, name)));
    throw std::invalid_argument("unknown key in script: {" + name + "}");
}
}  // namespace

std::vector<Event> parse_script(std::string_view script) {
    std::vector<Event> out;
    for (std::size_t i = 0; i < script.size(); ++i) {
        char c = script[i];
        if (c == '{') {
            // A doubled brace stands for one '{' and must be tested before the search for '}',
            // which would take it for the start of a name. A lone '}' is an ordinary character.
            if (i + 1 < script.size() && script[i + 1] == '{') {
                out.push_back(Event::chr('{'));
                ++i;
                continue;
            }
            auto close = script.find('}', i);
            if (close == std::string_view::npos)
                throw std::invalid_argument("unclosed { in script");
            out.push_back(parse_name(std::string(script.substr(i + 1, close - i - 1))));
            i = close;
        } else if (c == '\n') {
            out.push_back(Event::of(Key::Enter));
        } else {
            out.push_back(Event::chr(static_cast<uint8_t>(c)));
        }
    }
    return out;
}

ScriptBackend::ScriptBackend(std::string_view script) {
    feed(script);
}

void ScriptBackend::feed(std::string_view script) {
    // The whole script is parsed before the first event is queued, so a script that throws adds
    // nothing.
    for (const Event& e : parse_script(script)) events_.push_back(e);
}

void ScriptBackend::present(const Screen& screen, Cursor cursor) {
    presented_ = screen;
    cursor_ = cursor;
    ++presents_;
}

std::optional<Event> ScriptBackend::next_event(bool wait) {
    if (!events_.empty()) {
        idle_polls_ = 0;
        Event e = events_.front();
        events_.pop_front();
        return e;
    }
    // Only polls that do not wait are counted, and each delivered event resets the count. The
    // first idle_polls_allowed empty polls in a row return nothing; the next one throws, as a
    // waiting call does at once.
    if (!wait && ++idle_polls_ <= idle_polls_allowed) return std::nullopt;
    throw ScriptExhausted("the script ran out while the program waited for input");
}

}  // namespace wq
