#define NCURSES_WIDECHAR 1
#include "ui/curses/curses_backend.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "ui/curses/keys.h"
#include "util/cp437.h"

// term.h defines macros named after terminfo capabilities; these clash with
// ordinary words.
#undef lines
#undef columns

namespace wq {

namespace {

constexpr const char* kTooSmall = "Please enlarge the terminal to at least 80 x 25.";
constexpr const char* kTooSmallHint = "Ctrl-X ends the program.";
constexpr int kPollMs = 10;

// What a signal handler needs to give the terminal back: the terminal modes
// from before and the byte sequences that undo what the backend switched on,
// prepared while it was safe to do so.
struct EmergencyState {
    volatile std::sig_atomic_t active = 0;
    bool have_modes = false;
    struct termios modes {};
    std::array<char, 512> reset{};
    std::size_t reset_len = 0;
};
EmergencyState g_emergency;

// (char*)-1 is how tigetstr tells a capability that is not a string.
void add_reset(const char* s) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the terminfo sentinel
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return;
    std::size_t n = std::strlen(s);
    if (g_emergency.reset_len + n > g_emergency.reset.size()) return;
    std::memcpy(g_emergency.reset.data() + g_emergency.reset_len, s, n);
    g_emergency.reset_len += n;
}

const char* capability(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the terminfo sentinel
    return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

void prepare_emergency_reset() {
    g_emergency.reset_len = 0;
    // xterm-style mouse reporting off, when the terminal reports that way.
    const char* mouse = capability("kmous");
    if (mouse != nullptr && std::strncmp(mouse, "\033[", 2) == 0)
        add_reset("\033[?1006l\033[?1000l");
    add_reset(capability("rmkx"));   // keypad back to normal
    add_reset(capability("sgr0"));   // plain text
    add_reset(capability("cnorm"));  // cursor visible
    add_reset(capability("rmcup"));  // leave the full-screen mode
}

enum class ColourMode { None, Eight, Sixteen };

bool utf8_locale() {
    const char* cs = nl_langinfo(CODESET);
    return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

}  // namespace

int curses_colour(int pc, int colours) {
    static constexpr int kOrder[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    int base = kOrder[pc & 7];
    return (pc & 8) && colours >= 16 ? base + 8 : base;
}

struct CursesBackend::Impl {
    bool started = false;
    bool signals = false;  // the signal handlers may give this terminal back
    std::string error;
    SCREEN* term = nullptr;
    bool utf8 = true;
    ColourMode mode = ColourMode::None;
    // Colour pair and extra attributes of every fore x back combination.
    std::array<std::array<short, 8>, 16> pair{};
    std::array<std::array<attr_t, 8>, 16> attrs{};

    bool too_small = false;
    Screen wanted;  // the last screen the toolkit presented
    Cursor wanted_cursor;
    Screen drawn;  // what the terminal shows
    bool drawn_valid = false;
    std::optional<KeyInput> held;  // input read ahead after an ESC

    void start(const char* type, std::FILE* out, std::FILE* in, const char* term_name,
               bool own_signals);
    void set_up_colours();
    void draw_cell(int row, int col, const Cell& c);
    void draw();
    void check_size();
    std::optional<KeyInput> read(int timeout_ms);
};

void CursesBackend::Impl::set_up_colours() {
    for (auto& row : attrs) row.fill(0);
    for (auto& row : pair) row.fill(0);
    if (!has_colors() || start_color() == ERR) {
        // Monochrome terminal: a coloured background shows reversed, a bright
        // foreground bold.
        mode = ColourMode::None;
        for (int f = 0; f < 16; ++f)
            for (int b = 0; b < 8; ++b)
                attrs[f][b] = (b != 0 ? A_REVERSE : 0) | (f >= 8 ? A_BOLD : 0);
        return;
    }
    // Pair 0 is white on black; every other combination gets a pair of its own.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    mode = COLORS >= 16 && COLOR_PAIRS >= 16 * 8 ? ColourMode::Sixteen : ColourMode::Eight;
    int fores = mode == ColourMode::Sixteen ? 16 : 8;
    int next = 1;
    for (int b = 0; b < 8; ++b) {
        for (int f = 0; f < fores; ++f) {
            int cf = curses_colour(f, COLORS), cb = curses_colour(b, COLORS);
            short p = 0;
            if (cf == COLOR_WHITE && cb == COLOR_BLACK) {
                p = 0;
            } else if (next < COLOR_PAIRS &&
                       init_pair(static_cast<short>(next), static_cast<short>(cf),
                                 static_cast<short>(cb)) == OK) {
                p = static_cast<short>(next++);
            } else {
                // Out of pairs: the text still shows, white on black or
                // reversed for a coloured background.
                attrs[f][b] = b != 0 ? A_REVERSE : 0;
            }
            pair[f][b] = p;
        }
    }
    if (mode == ColourMode::Eight) {
        for (int f = 8; f < 16; ++f)
            for (int b = 0; b < 8; ++b) {
                pair[f][b] = pair[f - 8][b];
                attrs[f][b] = attrs[f - 8][b] | A_BOLD;
            }
    }
}

namespace {

// Without a UTF-8 locale the lines, shades and blocks of the PC character set
// take the terminal's line-drawing set, named by its ncurses letter. Double
// and mixed lines come out single.
struct AcsMapping {
    const char* codes;  // PC character set codes, as bytes
    char acs;
};
const AcsMapping kAcsMappings[] = {
    {"\xB3\xBA", 'x'},              // vertical line
    {"\xC4\xCD", 'q'},              // horizontal line
    {"\xDA\xC9\xD5\xD6", 'l'},      // top-left corner
    {"\xBF\xBB\xB7\xB8", 'k'},      // top-right corner
    {"\xC0\xC8\xD3\xD4", 'm'},      // bottom-left corner
    {"\xD9\xBC\xBD\xBE", 'j'},      // bottom-right corner
    {"\xC3\xCC\xC6\xC7", 't'},      // tee pointing right
    {"\xB4\xB9\xB5\xB6", 'u'},      // tee pointing left
    {"\xC2\xCB\xD1\xD2", 'w'},      // tee pointing down
    {"\xC1\xCA\xCF\xD0", 'v'},      // tee pointing up
    {"\xC5\xCE\xD7\xD8", 'n'},      // cross
    {"\xB0\xB1\xB2", 'a'},          // shades
    {"\xDB\xDC\xDD\xDE\xDF", '0'},  // blocks
    {"\xF8", 'f'},                  // degree sign
};

}  // namespace

TerminalGlyph terminal_glyph(uint8_t code, bool utf8) {
    if (utf8) return TerminalGlyph{cp437_to_unicode(code), 0};
    // Only ASCII is safe to send as it stands; anything else without a
    // line-drawing form shows as '?'.
    for (const AcsMapping& m : kAcsMappings)
        for (const char* p = m.codes; *p != '\0'; ++p)
            if (static_cast<uint8_t>(*p) == code) return TerminalGlyph{U'?', m.acs};
    if (code >= 32 && code < 127) return TerminalGlyph{code, 0};
    if (code == 0 || code == 255) return TerminalGlyph{U' ', 0};
    return TerminalGlyph{U'?', 0};
}

void CursesBackend::Impl::draw_cell(int row, int col, const Cell& c) {
    int f = c.fore & 15, b = c.back & 7;
    attr_t a = attrs[f][b];
    short p = pair[f][b];
    TerminalGlyph g = terminal_glyph(c.ch, utf8);
    wchar_t text[2] = {static_cast<wchar_t>(g.ch), L'\0'};
    if (g.acs != 0) {
        attr_t ignored_attr;
        short ignored_pair;
        getcchar(NCURSES_WACS(g.acs), text, &ignored_attr, &ignored_pair, nullptr);
        a |= A_ALTCHARSET;
    }
    cchar_t cc{};
    setcchar(&cc, text, a, p, nullptr);
    mvwadd_wch(stdscr, row - 1, col - 1, &cc);
}

void CursesBackend::Impl::draw() {
    if (too_small) return;
    for (int r = 1; r <= kScreenRows; ++r)
        for (int c = 1; c <= kScreenCols; ++c) {
            Cell cell = wanted.get(r, c);
            if (!drawn_valid || drawn.get(r, c) != cell) draw_cell(r, c, cell);
        }
    drawn = wanted;
    drawn_valid = true;
    if (wanted_cursor.row > 0 && Screen::inside(wanted_cursor.row, wanted_cursor.col)) {
        curs_set(1);
        wmove(stdscr, wanted_cursor.row - 1, wanted_cursor.col - 1);
    } else {
        curs_set(0);
    }
    wrefresh(stdscr);
}

void CursesBackend::Impl::check_size() {
    int h = 0, w = 0;
    getmaxyx(stdscr, h, w);
    bool small = h < kScreenRows || w < kScreenCols;
    if (small) {
        // A plain message on a cleared terminal, until it is large enough.
        too_small = true;
        drawn_valid = false;
        wattrset(stdscr, A_NORMAL);
        werase(stdscr);
        mvwaddnstr(stdscr, 0, 0, kTooSmall, w > 0 ? w : 0);
        if (h > 1) mvwaddnstr(stdscr, 1, 0, kTooSmallHint, w > 0 ? w : 0);
        curs_set(0);
        wrefresh(stdscr);
        return;
    }
    if (too_small || !drawn_valid) {
        too_small = false;
        drawn_valid = false;
        werase(stdscr);
        clearok(curscr, TRUE);
    }
    draw();
}

std::optional<KeyInput> CursesBackend::Impl::read(int timeout_ms) {
    if (held) {
        auto k = held;
        held.reset();
        return k;
    }
    wtimeout(stdscr, timeout_ms);
    wint_t wch = 0;
    int rc = wget_wch(stdscr, &wch);
    if (rc == ERR) return std::nullopt;
    if (rc == KEY_CODE_YES) {
        int code = static_cast<int>(wch);
        const char* name = keyname(code);
        return KeyInput::key(code, name != nullptr ? name : "");
    }
    return KeyInput::chr(static_cast<int>(wch));
}

namespace {
// True when the terminal's input side has hung up or is gone.
bool terminal_lost() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Sequences that terminals send for the editing keys whatever their terminfo
// entry says (a program run under a multiplexer often has a TERM whose entry
// names other sequences). Each is bound only when the entry leaves it free.
void define_common_keys() {
    struct Binding {
        const char* seq;
        int code;
    };
    static const Binding bindings[] = {
        {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME},  {"\033[H", KEY_HOME},
        {"\033OH", KEY_HOME},  {"\033[4~", KEY_END},   {"\033[8~", KEY_END},
        {"\033[F", KEY_END},   {"\033OF", KEY_END},    {"\033[2~", KEY_IC},
        {"\033[3~", KEY_DC},   {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
        {"\033[Z", KEY_BTAB},  {"\033[1;5F", KEY_EOL}, {"\033[4;5~", KEY_EOL},
        {"\033[8^", KEY_EOL},
    };
    for (const Binding& b : bindings)
        if (key_defined(b.seq) == 0) define_key(b.seq, b.code);
}
}  // namespace

CursesBackend::CursesBackend() : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    std::setlocale(LC_ALL, "");
    if (!utf8_locale()) std::setlocale(LC_CTYPE, "C.UTF-8");
    m.utf8 = utf8_locale();
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        m.error = "Wavequillbook needs a terminal for its input and output.";
        return;
    }
    const char* term_name = std::getenv("TERM");
    if (term_name == nullptr || *term_name == '\0') {
        m.error = "The terminal type is not known (TERM is not set).";
        return;
    }
    g_emergency.have_modes = tcgetattr(STDIN_FILENO, &g_emergency.modes) == 0;
    m.start(nullptr, stdout, stdin, term_name, true);
}

CursesBackend::CursesBackend(std::FILE* out, std::FILE* in, const char* term_type)
    : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.utf8 = utf8_locale();
    m.start(term_type, out, in, term_type, false);
}

void CursesBackend::Impl::start(const char* type, std::FILE* out, std::FILE* in,
                                const char* term_name, bool own_signals) {
    term = newterm(type, out, in);
    if (term == nullptr) {
        error = std::string("The terminal type \"") + term_name + "\" is not known.";
        return;
    }
    set_term(term);
    started = true;
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    set_escdelay(25);
    define_common_keys();
    mousemask(BUTTON1_PRESSED, nullptr);
    mouseinterval(0);  // report the press at once, not after waiting for a click
    curs_set(0);
    set_up_colours();
    signals = own_signals;
    if (signals) {
        prepare_emergency_reset();
        g_emergency.active = 1;
    }
    check_size();
}

CursesBackend::~CursesBackend() {
    if (!impl_->started) return;
    if (impl_->signals) g_emergency.active = 0;
    if (!isendwin()) endwin();
    delscreen(impl_->term);
}

bool CursesBackend::ok() const {
    return impl_->started;
}
const std::string& CursesBackend::error() const {
    return impl_->error;
}

void CursesBackend::present(const Screen& screen, Cursor cursor) {
    Impl& m = *impl_;
    if (!m.started) return;
    m.wanted = screen;
    m.wanted_cursor = cursor;
    m.draw();
}

std::optional<Event> CursesBackend::next_event(bool wait) {
    Impl& m = *impl_;
    if (!m.started) return std::nullopt;
    for (;;) {
        std::optional<KeyInput> k = m.read(wait ? -1 : kPollMs);
        if (!k && m.signals && terminal_lost()) {
            // The terminal hung up without a signal reaching us (it was
            // closed while another process held it): end as on a hangup.
            std::raise(SIGHUP);
        }
        if (!k) {
            if (!wait) return std::nullopt;
            continue;  // interrupted; keep waiting
        }
        std::optional<KeyInput> next;
        if (!k->function_key && k->code == 27) next = m.read(0);  // Alt+letter comes as ESC letter
        if (next && !next->function_key && (next->code == '[' || next->code == 'O')) {
            // An escape sequence the terminal entry does not know: read it to
            // its final byte and drop it, rather than taking it for Escape
            // followed by typed characters.
            for (int i = 0; i < 16; ++i) {
                std::optional<KeyInput> more = m.read(0);
                if (!more || more->function_key || (more->code >= 0x40 && more->code <= 0x7E))
                    break;
            }
            if (!wait) return std::nullopt;
            continue;
        }
        DecodedKey d = decode_key(*k, next);
        if (next && !d.used_next) m.held = next;

        Event e = d.event;
        if (d.mouse) {
            MEVENT me{};
            if (getmouse(&me) == OK && (me.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) &&
                Screen::inside(me.y + 1, me.x + 1))
                e = Event::click(me.y + 1, me.x + 1);
        }
        if (e.key == Key::Resize) {
            m.drawn_valid = false;  // a full redraw at the new size
            m.check_size();
            if (!m.too_small) return e;
        } else if (e.key != Key::None && (!m.too_small || e == Event::chr(24))) {
            // While the terminal is too small only Ctrl-X gets through, so
            // a terminal that cannot be enlarged can still be left.
            return e;
        }
        // Nothing the toolkit uses, or input while the terminal is too small.
        if (!wait) return std::nullopt;
    }
}

void CursesBackend::beep() {
    if (impl_->started) ::beep();
}

void CursesBackend::suspend() {
    if (!impl_->started || isendwin()) return;
    if (impl_->signals) g_emergency.active = 0;
    def_prog_mode();
    endwin();
}

void CursesBackend::resume() {
    Impl& m = *impl_;
    if (!m.started || !isendwin()) return;
    reset_prog_mode();
    if (m.signals) g_emergency.active = 1;
    m.drawn_valid = false;
    clearok(curscr, TRUE);
    wrefresh(stdscr);
    m.check_size();
}

void curses_emergency_restore() {
    if (!g_emergency.active) return;
    g_emergency.active = 0;
    if (g_emergency.reset_len > 0) {
        ssize_t ignored = write(STDOUT_FILENO, g_emergency.reset.data(), g_emergency.reset_len);
        (void)ignored;
    }
    if (g_emergency.have_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_emergency.modes);
}

}  // namespace wq
