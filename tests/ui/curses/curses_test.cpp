// The pure parts of the terminal backend: the PC character set table, key
// decoding and the colour numbers. None of them needs a terminal.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <set>
#include <string>

#include "ui/curses/curses_backend.h"
#include "ui/curses/keys.h"
#include "ui/screen.h"
#include "util/cp437.h"

namespace wq {
namespace {

// Uniqueness comes from the set: insert reports false when a code point is already there, so a
// shared glyph fails at the higher of the two codes.
TEST(Cp437, EveryCodeIsOnePrintableGlyphOfItsOwn) {
    std::set<char32_t> seen;
    // wcwidth needs a UTF-8 locale; without one only the code ranges are checked.
    bool wide_checks = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    for (int code = 0; code < 256; ++code) {
        char32_t cp = cp437_to_unicode(static_cast<uint8_t>(code));
        // The ranges shut out the C0 controls, DEL with the C1 controls, and the surrogate halves.
        // The upper limit keeps each glyph to a single 16-bit code point.
        EXPECT_TRUE(cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F) && !(cp >= 0xD800 && cp <= 0xDFFF) &&
                    cp <= 0xFFFF)
            << "code " << code << " maps to a control or odd code point " << std::hex
            << uint32_t{cp};
        EXPECT_TRUE(seen.insert(cp).second) << "code " << code << " shares its glyph";
        if (wide_checks) {
            // wcwidth gives -1 for an unprintable character, 0 for a combining one and 2 for a
            // wide one. Any of these would push the rest of a screen row out of its columns.
            EXPECT_EQ(wcwidth(static_cast<wchar_t>(cp)), 1)
                << "code " << code << " (U+" << std::hex << uint32_t{cp}
                << ") is not one column wide";
        }
        // 127 is left out because its glyph is the house sign, not DEL.
        if (code >= 32 && code < 127) {
            EXPECT_EQ(uint32_t{cp}, static_cast<uint32_t>(code)) << "code " << code;
        }
    }
    // The locale belongs to the whole process, so it is put back before other tests run.
    std::setlocale(LC_CTYPE, "C");
}

// Pairs written out by hand catch what the uniqueness test cannot: if 179 and 186 traded places,
// all glyphs would still be distinct, but the single and double lines would be swapped.
TEST(Cp437, LinesSignsAndControlGlyphs) {
    struct TestCase {
        int code;
        char32_t expected;
    };
    const TestCase cases[] = {
        {179, U'│'}, {196, U'─'}, {218, U'┌'}, {191, U'┐'},      {192, U'└'}, {217, U'┘'},
        {195, U'├'}, {180, U'┤'}, {194, U'┬'}, {193, U'┴'},      {197, U'┼'}, {186, U'║'},
        {205, U'═'}, {201, U'╔'}, {187, U'╗'}, {200, U'╚'},      {188, U'╝'}, {204, U'╠'},
        {185, U'╣'}, {203, U'╦'}, {202, U'╩'}, {206, U'╬'},      {213, U'╒'}, {184, U'╕'},
        {214, U'╓'}, {183, U'╖'}, {176, U'░'}, {177, U'▒'},      {178, U'▓'}, {219, U'█'},
        {220, U'▄'}, {223, U'▀'}, {221, U'▌'}, {222, U'▐'},      {254, U'■'}, {234, U'Ω'},
        {248, U'°'}, {175, U'»'}, {174, U'«'}, {241, U'±'},      {230, U'µ'}, {225, U'ß'},
        {130, U'é'}, {165, U'Ñ'}, {158, U'₧'}, {255, U'\u00A0'}, {1, U'☺'},   {3, U'♥'},
        {4, U'♦'},   {7, U'•'},   {16, U'►'},  {17, U'◄'},       {24, U'↑'},  {25, U'↓'},
        {26, U'→'},  {27, U'←'},  {30, U'▲'},  {31, U'▼'},       {127, U'⌂'},
    };
    for (const TestCase& tc : cases)
        EXPECT_EQ(cp437_to_unicode(static_cast<uint8_t>(tc.code)), tc.expected)
            << "code " << tc.code;
}

TEST(Cp437, Utf8TextCarriesNoControlByte) {
    // A name holding ESC and other control codes must show as glyphs.
    EXPECT_EQ(cp437_to_utf8(std::string("\x1b[2J", 4)), "\u2190[2J");
    // The length is given because the text holds a NUL, at which a plain literal would end. Code 0
    // becomes U+2007 and 255 becomes U+00A0, so both look blank yet stay distinct from the space
    // at 32.
    EXPECT_EQ(cp437_to_utf8(std::string("A\0\xB3\xFF", 4)), "A\u2007\u2502\u00A0");
    std::string all;
    for (int code = 0; code < 256; ++code) all.push_back(static_cast<char>(code));
    std::string out = cp437_to_utf8(all);
    // In UTF-8 every byte of a multi-byte character is 0x80 or more, so a byte below 0x20 could
    // only be a real control character. The unsigned type matters: as a signed char, those high
    // bytes would be negative and fail the test.
    for (unsigned char b : out) EXPECT_FALSE(b < 0x20 || b == 0x7F) << "byte " << int(b);
    // The text decodes back to the table, one code point per code.
    std::mbstate_t st{};
    // mbrtowc decodes by the current locale, so without a UTF-8 one the loop below would prove
    // nothing.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const char* p = out.data();
    const char* end = out.data() + out.size();
    for (int code = 0; code < 256; ++code) {
        wchar_t wc = 0;
        std::size_t n = std::mbrtowc(&wc, p, static_cast<std::size_t>(end - p), &st);
        // mbrtowc reports a bad or cut-off sequence as (size_t)-1 or -2, huge values that the
        // upper bound rejects, and a decoded NUL as 0. Stopping here also keeps p from being moved
        // by such a value.
        ASSERT_TRUE(n > 0 && n <= 4) << "code " << code;
        EXPECT_EQ(static_cast<uint32_t>(wc), uint32_t{cp437_to_unicode(static_cast<uint8_t>(code))})
            << "code " << code;
        p += n;
    }
    // Equality shows that the 256 characters use up the whole text, with nothing left over after
    // the last.
    EXPECT_EQ(p, end);
    std::setlocale(LC_CTYPE, "C");
}

// Each input is decoded with no key following it, which is why the row for 27 gives a plain
// Escape. An expected Event{} means that the key is ignored.
TEST(CursesKeys, DecodingTable) {
    struct TestCase {
        const char* what;
        KeyInput input;
        Event expected;
    };
    // Two kinds of input need care. Codes 560 to 562 stand for extended keys, whose numbers curses
    // assigns at run time, so the capability name such as kEND5 tells them apart. Characters
    // arrive as Unicode and leave as PC codes: 0xE9 becomes 130, but the heart, whose PC code is
    // 3, is dropped because 3 would read as a control code.
    const TestCase cases[] = {
        {"F1", KeyInput::key(KEY_F(1)), Event::fkey(1)},
        {"F5", KeyInput::key(KEY_F(5)), Event::fkey(5)},
        {"F10", KeyInput::key(KEY_F(10)), Event::fkey(10)},
        {"F11 unused", KeyInput::key(KEY_F(11)), Event{}},
        {"Up", KeyInput::key(KEY_UP), Event::of(Key::Up)},
        {"Down", KeyInput::key(KEY_DOWN), Event::of(Key::Down)},
        {"Left", KeyInput::key(KEY_LEFT), Event::of(Key::Left)},
        {"Right", KeyInput::key(KEY_RIGHT), Event::of(Key::Right)},
        {"Home", KeyInput::key(KEY_HOME), Event::of(Key::Home)},
        {"keypad Home", KeyInput::key(KEY_A1), Event::of(Key::Home)},
        {"End", KeyInput::key(KEY_END), Event::of(Key::End)},
        {"keypad End", KeyInput::key(KEY_C1), Event::of(Key::End)},
        {"PgUp", KeyInput::key(KEY_PPAGE), Event::of(Key::PgUp)},
        {"PgDn", KeyInput::key(KEY_NPAGE), Event::of(Key::PgDn)},
        {"Ins", KeyInput::key(KEY_IC), Event::of(Key::Ins)},
        {"Del", KeyInput::key(KEY_DC), Event::of(Key::Del)},
        {"Backspace key", KeyInput::key(KEY_BACKSPACE), Event::of(Key::Backspace)},
        {"Backspace 127", KeyInput::chr(127), Event::of(Key::Backspace)},
        {"Backspace 8", KeyInput::chr(8), Event::of(Key::Backspace)},
        {"Shift-Tab", KeyInput::key(KEY_BTAB), Event::of(Key::ShiftTab)},
        {"Ctrl-End", KeyInput::key(560, "kEND5"), Event::of(Key::CtrlEnd)},
        {"Ctrl-Shift-End", KeyInput::key(561, "kEND6"), Event::of(Key::CtrlEnd)},
        {"Ctrl-Home is nothing", KeyInput::key(562, "kHOM5"), Event{}},
        {"Enter 13", KeyInput::chr(13), Event::of(Key::Enter)},
        {"Enter 10", KeyInput::chr(10), Event::of(Key::Enter)},
        {"keypad Enter", KeyInput::key(KEY_ENTER), Event::of(Key::Enter)},
        {"Tab", KeyInput::chr(9), Event::of(Key::Tab)},
        {"Escape", KeyInput::chr(27), Event::of(Key::Escape)},
        {"Space", KeyInput::chr(' '), Event::chr(' ')},
        {"letter", KeyInput::chr('a'), Event::chr('a')},
        {"tilde", KeyInput::chr('~'), Event::chr('~')},
        {"Ctrl-X", KeyInput::chr(24), Event::chr(24)},
        {"Ctrl-A is nothing", KeyInput::chr(1), Event{}},
        {"NUL is nothing", KeyInput::chr(0), Event{}},
        {"e acute", KeyInput::chr(0xE9), Event::chr(130)},
        {"degree sign", KeyInput::chr(0xB0), Event::chr(248)},
        {"no PC form", KeyInput::chr(0x4E2D), Event{}},
        {"heart glyph is not typed as 3", KeyInput::chr(0x2665), Event{}},
        {"resize", KeyInput::key(KEY_RESIZE), Event::of(Key::Resize)},
    };
    for (const TestCase& tc : cases) {
        DecodedKey d = decode_key(tc.input, std::nullopt);
        EXPECT_EQ(d.event, tc.expected) << tc.what << ": got " << describe(d.event);
        // There was no next key to take, so a true here would make a caller discard input it never
        // had.
        EXPECT_FALSE(d.used_next) << tc.what;
        EXPECT_FALSE(d.mouse) << tc.what;
    }
}

TEST(CursesKeys, EscapePrefixGivesAltLetter) {
    struct TestCase {
        std::optional<KeyInput> next;
        Event expected;
        // True when the second key was consumed as part of the Alt combination. When false, the
        // caller still has to handle that key by itself, or it would be lost.
        bool used;
    };
    // Letters of either case give Alt with the capital. After two Escapes in a row, the first is
    // reported alone and the second stays pending, so it can still begin an Alt combination of its
    // own.
    const TestCase cases[] = {
        {KeyInput::chr('r'), Event::alt('R'), true},
        {KeyInput::chr('C'), Event::alt('C'), true},
        {KeyInput::chr('5'), Event::of(Key::Escape), false},  // the 5 is a key of its own
        {KeyInput::chr(27), Event::of(Key::Escape), false},
        {KeyInput::key(KEY_UP), Event::of(Key::Escape), false},
        {std::nullopt, Event::of(Key::Escape), false},
    };
    for (const TestCase& tc : cases) {
        DecodedKey d = decode_key(KeyInput::chr(27), tc.next);
        std::string what = tc.next ? std::to_string(tc.next->code) : "nothing";
        EXPECT_EQ(d.event, tc.expected) << "ESC then " << what << ": got " << describe(d.event);
        EXPECT_EQ(d.used_next, tc.used) << "ESC then " << what;
    }
    // A letter after something other than ESC is never taken with it.
    EXPECT_FALSE(decode_key(KeyInput::chr('x'), KeyInput::chr('y')).used_next);
    // The key code says only that a mouse event is waiting; curses hands over the position
    // separately, so the decoder just raises a flag.
    EXPECT_TRUE(decode_key(KeyInput::key(KEY_MOUSE), std::nullopt).mouse);
}

// PC colours use bit 0 for blue and bit 2 for red, while curses has them the other way round, so
// the two bits trade places. PC 9 is bright blue: with 16 colours it becomes 4 + 8 = 12, and with
// 8 colours the bright part is dropped, leaving 4.
TEST(CursesColours, PcOrderToCursesNumbers) {
    struct TestCase {
        int pc;
        int colours;
        int expected;
    };
    const TestCase cases[] = {
        {0, 16, COLOR_BLACK},       {1, 16, COLOR_BLUE},     {2, 16, COLOR_GREEN},
        {3, 16, COLOR_CYAN},        {4, 16, COLOR_RED},      {5, 16, COLOR_MAGENTA},
        {6, 16, COLOR_YELLOW},      {7, 16, COLOR_WHITE},    {8, 16, COLOR_BLACK + 8},
        {9, 16, COLOR_BLUE + 8},    {12, 16, COLOR_RED + 8}, {14, 16, COLOR_YELLOW + 8},
        {15, 256, COLOR_WHITE + 8}, {9, 8, COLOR_BLUE},      {14, 8, COLOR_YELLOW},
        {11, 8, COLOR_CYAN},
    };
    for (const TestCase& tc : cases)
        EXPECT_EQ(curses_colour(tc.pc, tc.colours), tc.expected)
            << "PC colour " << tc.pc << " of " << tc.colours;
}

TEST(CursesGlyphs, NoCodeIsSentAsAControlCharacter) {
    // Letters of the terminal's alternate character set that may stand in for a glyph: x and q are
    // lines, l k m j corners, t u w v tees, n the crossing, a and 0 shading and block, f the
    // degree sign.
    const std::string line_letters = "xqlkmjtuwvna0f";
    for (int code = 0; code < 256; ++code) {
        auto b = static_cast<uint8_t>(code);
        // With true the terminal can show Unicode, so the glyph goes out as itself and the
        // alternate set must stay unused.
        TerminalGlyph u = terminal_glyph(b, true);
        EXPECT_EQ(uint32_t{u.ch}, uint32_t{cp437_to_unicode(b)}) << "code " << code;
        EXPECT_EQ(u.acs, 0) << "code " << code;
        TerminalGlyph a = terminal_glyph(b, false);
        // A nonzero acs selects the alternate set; otherwise ch itself is sent and must be
        // printable ASCII.
        if (a.acs != 0) {
            EXPECT_NE(line_letters.find(a.acs), std::string::npos) << "code " << code;
        } else {
            EXPECT_TRUE(a.ch >= 0x20 && a.ch < 0x7F)
                << "code " << code << " sent as " << uint32_t{a.ch};
            if (code >= 32 && code < 127) {
                EXPECT_EQ(uint32_t{a.ch}, static_cast<uint32_t>(code)) << "code " << code;
            }
        }
    }
    struct TestCase {
        int code;
        char32_t ch;
        char acs;
    };
    const TestCase ascii_cases[] = {
        {27, U'?', 0},    {7, U'?', 0},     {155, U'?', 0},   {0, U' ', 0},     {255, U' ', 0},
        {179, U'?', 'x'}, {205, U'?', 'q'}, {201, U'?', 'l'}, {217, U'?', 'j'}, {199, U'?', 't'},
        {182, U'?', 'u'}, {197, U'?', 'n'}, {177, U'?', 'a'}, {219, U'?', '0'}, {248, U'?', 'f'},
        {234, U'?', 0},   {'A', U'A', 0},
    };
    for (const TestCase& tc : ascii_cases) {
        TerminalGlyph g = terminal_glyph(static_cast<uint8_t>(tc.code), false);
        EXPECT_EQ(uint32_t{g.ch}, uint32_t{tc.ch}) << "code " << tc.code;
        EXPECT_EQ(g.acs, tc.acs) << "code " << tc.code;
    }
}

// Runs the real backend on a terminal of type xterm-256color whose output
// goes to a file, presents `screen` and returns every byte it wrote.
std::string terminal_bytes(const Screen& screen, const char* locale) {
    // Copied into a string because the next setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    std::string saved_locale = std::setlocale(LC_ALL, nullptr);
    // EXPECT is used here since the ASSERT macros return without a value and so do not compile in
    // a function that returns a string.
    EXPECT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    // The output is a file and has no window size to ask for; curses takes the size from these
    // variables instead.
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    std::FILE* out = std::tmpfile();
    std::FILE* in = std::fopen("/dev/null", "r");
    std::string bytes;
    if (out != nullptr && in != nullptr) {
        {
            // The inner scope destroys the backend before the file is read, so whatever it writes
            // on closing is captured too, and while both streams are still open.
            CursesBackend backend(out, in, "xterm-256color");
            EXPECT_TRUE(backend.ok()) << backend.error();
            backend.present(screen, Cursor{});
        }
        // A stream open for both writing and reading must be flushed or repositioned before it
        // switches from one to the other.
        std::fflush(out);
        std::rewind(out);
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) bytes.append(buf, n);
    }
    if (out != nullptr) std::fclose(out);
    if (in != nullptr) std::fclose(in);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    std::setlocale(LC_ALL, saved_locale.c_str());
    return bytes;
}

// A name read from a data file may hold any byte. The terminal must see
// glyphs, never the escape sequence, bell or other control the bytes spell.
const std::string kHostileName(
    "\x1b]0;owned\x07\x1b[2J\x9b"
    "1m\x0e\x00\x7f",
    20);

TEST(CursesBackendOutput, DataBytesReachAUtf8TerminalAsGlyphs) {
    Screen screen;
    // The name's 20 bytes fill columns 10 to 29 in one colour, so no colour change should split
    // them in the output.
    screen.put(5, 10, kHostileName, 15, 1);
    std::string bytes = terminal_bytes(screen, "C.UTF-8");
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.find(cp437_to_utf8(kHostileName)), std::string::npos)
        << "the name is not sent as its glyphs";
    // The same text is spelled out so that the check does not rest on the conversion function
    // alone: 0x9b shows as a cent sign, 0x0e as notes, 0 as U+2007 and 0x7f as the house.
    EXPECT_NE(bytes.find("\u2190]0;owned\u2022\u2190[2J\u00a2"
                         "1m\u266b\u2007\u2302"),
              std::string::npos);
    // A bare ESC cannot be ruled out, because curses sends its own sequences for cursor and
    // colour. ESC followed by ] is not among those expected here, so it would have come from the
    // name.
    EXPECT_EQ(bytes.find("\x1b]"), std::string::npos) << "an operating system command went out";
    EXPECT_EQ(bytes.find('\x07'), std::string::npos) << "a bell went out";
    EXPECT_EQ(bytes.find('\x0e'), std::string::npos) << "a shift-out went out";
    EXPECT_EQ(bytes.find(std::string(1, '\0')), std::string::npos) << "a NUL went out";
}

TEST(CursesBackendOutput, DataBytesReachAnAsciiTerminalAsPlainCharacters) {
    Screen screen;
    screen.put(5, 10, kHostileName, 15, 1);
    screen.put(7, 10, "\xDA\xC4\xBF", 7, 0);  // a frame corner still draws as a line
    std::string bytes = terminal_bytes(screen, "C");
    ASSERT_FALSE(bytes.empty());
    // Traced byte by byte, 0x1b, 0x07, 0x9b, 0x0e and 0x7f each become a question mark and 0
    // becomes a space, while the printable characters between them pass unchanged.
    EXPECT_NE(bytes.find("?]0;owned??[2J?1m? ?"), std::string::npos);
    EXPECT_EQ(bytes.find("\x1b]"), std::string::npos);
    EXPECT_EQ(bytes.find('\x07'), std::string::npos);
    // This terminal type switches to line drawing with an escape sequence, not with shift-out, so
    // the frame corner drawn above does not produce this byte.
    EXPECT_EQ(bytes.find('\x0e'), std::string::npos);
    for (unsigned char b : bytes) EXPECT_LT(b, 0x80) << "a byte above ASCII went out";
    // The bytes 0xDA, 0xC4 and 0xBF are codes 218, 196 and 191, whose alternate-set letters are l,
    // q and k.
    EXPECT_NE(bytes.find("lqk"), std::string::npos) << "no line-drawing characters";
}

}  // namespace
}  // namespace wq
