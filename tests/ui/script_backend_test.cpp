// The test script language and the backend that plays it.
#include "tests/support/script_backend.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "tests/ui/ui_fixture.h"

namespace wq {
namespace {

// Turns a script into the readable names of its events, joined by blanks, so that a table can
// compare plain strings. An empty script gives an empty string.
std::string described(std::string_view script) {
    std::string out;
    for (const Event& e : parse_script(script)) {
        if (!out.empty()) out += ' ';
        out += describe(e);
    }
    return out;
}

TEST(ScriptParse, KeysTextAndClicks) {
    struct Case {
        const char* script;
        const char* events;
    };
    // The names are normalised, so they can differ from the spelling in the script: {A-r} becomes
    // A-R, {C-X} is the control code 24 since X is the 24th letter, a doubled brace is a literal
    // one, and a newline is Enter. A blank after the comma of a click is accepted.
    const Case cases[] = {
        {"ab", "'a' 'b'"},
        {"{F2}{Enter}", "F2 Enter"},
        {"{F1}{F10}", "F1 F10"},
        {"{Esc}{Tab}{S-Tab}", "Esc Tab S-Tab"},
        {"{Up}{Down}{Left}{Right}{Home}{End}{PgUp}{PgDn}", "Up Down Left Right Home End PgUp PgDn"},
        {"{Ins}{Del}{BS}{C-End}", "Ins Del BS C-End"},
        {"{Space}x y", "' ' 'x' ' ' 'y'"},
        {"{C-X}", "Char 24"},
        {"{A-r}{A-F}", "A-R A-F"},
        {"{Click 5,10}{Click 1, 80}", "Click 5,10 Click 1,80"},
        {"{Char 200}{Char 0}", "Char 200 Char 0"},
        {"{{x", "'{' 'x'"},
        {"a\nb", "'a' Enter 'b'"},
        {"{Resize}", "Resize"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(described(c.script), c.events) << c.script;
}

TEST(ScriptParse, BadScriptsAreRefused) {
    // The very long numbers check that overflow is reported as invalid_argument too. The standard
    // conversions throw out_of_range for it, which is a different type and would fail this test.
    // Trailing characters after a number, as in {F1x}, are refused rather than ignored.
    for (const char* script : {"{Bogus}", "{F0}", "{F11}", "{F1x}", "{F99999999999}", "{Click 5}",
                               "{Click a,b}", "{Click 99999999999,1}", "{Char 300}", "{Char -1}",
                               "{Char 7x}", "{Enter", "{}", "{A-1}"}) {
        EXPECT_THROW(parse_script(script), std::invalid_argument) << script;
    }
}

TEST(ScriptBackendRun, PlaysEventsThenReportsExhaustion) {
    ScriptBackend b("x{Enter}");
    EXPECT_EQ(b.remaining(), 2u);
    EXPECT_EQ(b.next_event(true), Event::chr('x'));
    // Fed events queue up behind the Enter that has not been played yet.
    b.feed(Event::fkey(3));
    EXPECT_EQ(b.next_event(false), Event::of(Key::Enter));
    EXPECT_EQ(b.next_event(true), Event::fkey(3));
    // Polls without waiting find nothing for a while, then the run is over.
    b.idle_polls_allowed = 3;
    // An argument of false polls without waiting. With the limit at 3, three empty polls return
    // nothing and the fourth throws, which ends a loop that merely polls.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.next_event(false), std::nullopt);
    EXPECT_THROW(b.next_event(false), ScriptExhausted);
    EXPECT_THROW(b.next_event(true), ScriptExhausted);
    b.beep();
    EXPECT_EQ(b.beeps(), 1);
}

// Every place where the toolkit waits ends the test at once when the script
// is used up, instead of hanging.
TEST(ScriptBackendRun, EveryWaitOfTheToolkitFailsAtOnceWhenTheScriptRunsOut) {
    // The wait takes the Ui as an argument because the loop below builds a new one for each case.
    struct TestCase {
        const char* what;
        const char* script;
        std::function<void(Ui&)> wait;
    };
    const TestCase cases[] = {
        {"window_do", "", [](Ui& ui) { window_do(ui, 0, 0); }},
        {"window_do in a field", "abc{Left}", [](Ui& ui) { window_do(ui, 0, 1); }},
        {"window_do after a menu left", "{A-F}{Esc}", [](Ui& ui) { window_do(ui, 0, 0); }},
        {"alert_box", "{Tab}",
         [](Ui& ui) { alert_box(ui, 1, "Sure?", 10, 10, 13, 50, "Yes", "No", ""); }},
        {"drop-down menu", "{A-F}{Down}", [](Ui& ui) { menu_inkey(ui); }},
        {"polling main loop", "",
         [](Ui& ui) {
             // The exception is the sole way out of this loop.
             for (;;) menu_inkey(ui);
         }},
    };
    for (const TestCase& tc : cases) {
        // A new backend and Ui keep a case free of the menu or window state in which the one
        // before it was interrupted.
        ScriptBackend backend(tc.script);
        Ui ui{backend};
        window_system_start(ui);
        menu_system_start(ui);
        // One setup serves the whole table: Alt+F needs the File menu, and the field case needs
        // field 1.
        menu_set(ui, 1, 0, 1, "File", 1);
        menu_set(ui, 1, 1, 1, "Open", 1);
        menu_layout(ui);
        window_open(ui, 1, 5, 5, 10, 40, 15, 1, 7, 1, 14, false, false, false, true, 1, "");
        edit_field_open(ui, 1, "", 2, 2, 0, 7, 10, 10);
        EXPECT_THROW(tc.wait(ui), ScriptExhausted) << tc.what;
        // The exception must come after the script has been played to its end, so a throw on the
        // way there does not pass.
        EXPECT_EQ(backend.remaining(), 0u) << tc.what;
    }
}

}  // namespace
}  // namespace wq
