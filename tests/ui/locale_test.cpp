// The toolkit's letters under a locale whose upper-casing leaves ASCII: the
// terminal backend runs with the user's locale, and the menu texts, access
// letters and keys are PC character set bytes whose case follows the ASCII
// rule only.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/script_backend.h"
#include "tests/support/turkish_locale.h"
#include "ui/menu_state.h"
#include "ui/toolkit.h"

namespace wq {
namespace {

class ToolkitUnderTurkishLocale : public test::TurkishLocaleTest {
  protected:
    ScriptBackend backend;
    Ui ui{backend};
};

TEST_F(ToolkitUnderTurkishLocale, AltLettersAreReadAndCodedAsAscii) {
    ASSERT_EQ(parse_script("{A-i}").size(), 1u);
    EXPECT_EQ(describe(parse_script("{A-i}")[0]), "A-I");
    // Alt+I is scan code 23 on the PC keyboard, typed in either case.
    EXPECT_EQ(dos_key(Event::alt('i')), std::string("\0\x17", 2));
    EXPECT_EQ(dos_key(Event::alt('I')), std::string("\0\x17", 2));
}

TEST_F(ToolkitUnderTurkishLocale, MenuAccessLettersFollowTheAsciiRule) {
    struct Case {
        std::string keys;  // typed into the open drop-down
        int item;          // chosen, 0 for none
    };
    // Item 1's access letter is the byte 233 (a Greek theta in the PC set),
    // which the locale would turn into 201, a frame corner; item 2's is 'i'.
    const Case cases[] = {
        {"\xe9", 1}, {"\xc9{Esc}", 0}, {"i", 2}, {"I", 2}, {"\xdd{Esc}", 0},
    };
    for (const Case& c : cases) {
        menu_system_start(ui);
        menu_set(ui, 1, 0, 1, "Fin", 2);  // the title's access letter is 'i' too
        menu_set(ui, 1, 1, 1, "\xe9 theta", 1);
        menu_set(ui, 1, 2, 1, "Sil", 2);
        menu_layout(ui);
        menu_bar_draw(ui);
        backend.feed(c.keys);
        // The backend reports Alt with the letter in capitals.
        EXPECT_TRUE(menu_take_event(ui, Event::alt('I'))) << "Alt+I opens \"Fin\"";
        const bool pending = menu_check(ui, 2) != 0;
        EXPECT_EQ(pending, c.item != 0) << describe(parse_script(c.keys)[0]);
        if (pending) {
            EXPECT_EQ(menu_check(ui, 0), 1);
            EXPECT_EQ(menu_check(ui, 1), c.item) << describe(parse_script(c.keys)[0]);
        }
        EXPECT_EQ(backend.remaining(), 0u);
    }
}

}  // namespace
}  // namespace wq
