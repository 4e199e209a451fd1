// Choosing and making books: the list, the marker test, the suffix checks,
// the chain and pair dialogs and the bytes of a new book's record 1.
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "config/config.h"
#include "dialogs/book_dialogs.h"
#include "dialogs/chain_dialog.h"
#include "engine/chains.h"
#include "tests/waypoints/fixture.h"
#include "waypoints/waypoints.h"

namespace wq::test {
namespace {

// Interior coordinates of the "Data Books" list window to screen ones.
int list_row(int r) {
    return 5 + r;
}
constexpr int kListCol = 34;  // interior column 2

struct SuffixCase {
    std::string suffix;
    bool refused;
};

TEST(SuffixCheck, RefusesNamesThatLeaveOrBreakTheFileName) {
    const std::vector<std::string> existing = {"ABC", "DE"};
    const SuffixCase cases[] = {
        {"", true},     {"   ", true},   {"MAS", true},  {"SUB", true}, {"DUP", true},
        {"NEW", true},  {"ASC", true},   {"ABC", true},  {"DE", true},  {"DE ", true},
        {"A/B", true},  {"A\\B", true},  {"C:", true},   {"..", true},  {"A.B", true},
        {"A*", true},   {"A?", true},    {"A B", true},  {" AB", true}, {"A\x01", true},
        {"\x1b", true}, {"A\x7f", true}, {"XYZ", false}, {"AB", false}, {"A1 ", false},
        {"ABD", false}, {"D", false},
    };
    for (const SuffixCase& c : cases) {
        EXPECT_EQ(!suffix_refusal(c.suffix, existing).empty(), c.refused)
            << "suffix \"" << c.suffix << "\"";
    }
}

TEST(SuffixCheck, BookNamesGiveTheirSuffix) {
    EXPECT_EQ(book_suffix_of("QZ50BOOK.ABC"), "ABC");
    EXPECT_EQ(book_suffix_of("qz50book.abc"), "ABC");
    EXPECT_EQ(book_suffix_of("QZ50BOOK.AB"), "AB");
    // Not nameable by a three-character suffix: not offered as books.
    EXPECT_EQ(book_suffix_of("QZ50BOOK.ABCD"), "");
    EXPECT_EQ(book_suffix_of("QZ50BOOK."), "");
    EXPECT_EQ(book_suffix_of("QZ50BOOK.A B"), "");
    EXPECT_EQ(book_suffix_of("QZ50NOTE.ABC"), "");
}

TEST(ChainList, FollowsTheEngineTableOrder) {
    // The TD limit table is indexed by the position in this list.
    for (int k = 0; k < kChainCount; ++k) {
        EXPECT_EQ(chain_gri_of(kChainList[static_cast<std::size_t>(k)]),
                  kChainTable[static_cast<std::size_t>(k)].code)
            << "chain " << k + 1;
    }
    EXPECT_EQ(chain_name_of(kChainList[7]), "Southeast USA       ");
}

TEST(ChainList, EveryOfferedPairIsATripletOfItsChain) {
    for (const ChainListEntry& c : kChainList) {
        std::string gri = chain_gri_of(c);
        int n = c.pair_count == 0 ? 1 : c.pair_count;
        for (int k = 0; k < n; ++k) {
            std::string_view pair = c.pairs[static_cast<std::size_t>(k)];
            EXPECT_TRUE(loran_triplet_known(gri + pair.front() + pair.back()))
                << gri << " " << pair;
        }
    }
    EXPECT_FALSE(loran_triplet_known("7930XZ"));  // 7930 has only W and X
    EXPECT_FALSE(loran_triplet_known("7980WW"));
    EXPECT_FALSE(loran_triplet_known("1234WX"));
}

using BookSelection = BookUiTest;

TEST_F(BookSelection, EnterOnTheFirstBookMakesItCurrent) {
    write_book("ABC", "7980WY", {});
    write_book("DEF", "9960YX", {});
    set_text(sh.settings.book_suffix, "DEF");
    ASSERT_TRUE(run("{Enter}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(text_of(sh.settings.book_suffix), "ABC");
    EXPECT_EQ(triplet_code(sh.settings), "7980WY");
    EXPECT_EQ(row_text(1, 72, 3), "ABC");
    EXPECT_EQ(row_text(1, 55, 6), "7980WY");
    EXPECT_EQ(ui.screen.fore(1, 72), sh.colours.menu_fore);
    EXPECT_EQ(ui.screen.back(1, 72), sh.colours.menu_back);
    for (int item : {1, 2, 3, 4, 5, 7, 8}) EXPECT_EQ(menu_get_state(ui, 1, item), 1) << item;
    EXPECT_EQ(menu_get_state(ui, 3, 1), 1);
}

TEST_F(BookSelection, ListShowsTheBooksThenMakeAnother) {
    write_book("DEF", "9960YX", {});
    write_book("ABC", "7980WY", {});
    EXPECT_FALSE(run("", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(row_text(list_row(1), kListCol, 12), "QZ50BOOK.ABC");
    EXPECT_EQ(row_text(list_row(2), kListCol, 12), "QZ50BOOK.DEF");
    EXPECT_EQ(row_text(list_row(3), kListCol, 12), "Make Another");
    EXPECT_EQ(ui.screen.fore(list_row(1), kListCol), sh.colours.window_highlight);
    EXPECT_EQ(ui.screen.fore(list_row(2), kListCol), sh.colours.window_fore);
}

// The TD limits are looked up by the chain's place in the chain list: a book
// of another chain chosen under Config, Data File brings its own place with
// it, and so does every opening of a book; a stale place would have the
// calculator refuse the book's own TDs and be saved with the settings.
TEST_F(BookSelection, ChoosingABookOfAnotherChainTakesItsPlaceInTheChainList) {
    write_book("ABC", "7980WY", {});
    write_book("DEF", "9960YX", {});
    ASSERT_TRUE(run("{Down}{Enter}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(triplet_code(sh.settings), "9960YX");
    EXPECT_EQ(sh.settings.chain_index, 12);
    ASSERT_TRUE(run("{Enter}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(sh.settings.chain_index, 8);

    // Opening a book puts the place right whatever the settings held.
    sh.settings.chain_index = 12;
    std::string error;
    ASSERT_TRUE(open_book(sh, error)) << error;
    EXPECT_EQ(sh.settings.chain_index, 8);
    check_td_limits(14183.1, 46488.3, sh.settings);
    EXPECT_EQ(sh.settings.dialog_status, 0) << "TDs of 7980 W Y inside its own limits";
}

// The chain table the engine searches and the chain list of the dialogs
// are in one order, so a chain's code gives its place in the list.
TEST(ChainList, EveryChainCodeGivesItsPlaceInTheList) {
    for (std::size_t i = 0; i < kChainList.size(); ++i)
        EXPECT_EQ(chain_list_index(chain_gri_of(kChainList[i])), static_cast<int>(i + 1))
            << chain_gri_of(kChainList[i]);
    EXPECT_EQ(chain_list_index("1234"), 0);
}

// Choosing a book only reads it: one deleted while the list was shown is
// reported and not made again as an empty file.
TEST_F(BookSelection, ABookGoneSinceTheListWasShownIsNotMadeAgain) {
    write_book("ABC", "7980WY", {});
    write_book("DEF", "9960YX", {});
    backend.at_first_wait = [] { std::filesystem::remove("QZ50BOOK.DEF"); };
    ASSERT_TRUE(run("{Down}{Enter}{Enter}{Esc}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(backend.screens_with("QZ50BOOK.DEF could not be opened"), 1);
    EXPECT_FALSE(std::filesystem::exists("QZ50BOOK.DEF"));
    EXPECT_EQ(text_of(sh.settings.book_suffix), "ABC");
}

TEST_F(BookSelection, DownThenEnterChoosesTheSecondBook) {
    write_book("ABC", "7980WY", {});
    write_book("DEF", "9960YX", {});
    ASSERT_TRUE(run("{Down}{Enter}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(text_of(sh.settings.book_suffix), "DEF");
    EXPECT_EQ(row_text(1, 55, 6), "9960YX");
}

TEST_F(BookSelection, EscapeChangesNothing) {
    write_book("DEF", "9960YX", {});
    const SettingsRecord before = sh.settings;
    ASSERT_TRUE(run("{Down}{Esc}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(sh.settings, before);
    EXPECT_EQ(menu_get_state(ui, 1, 1), 0);
}

TEST_F(BookSelection, AFileWithoutTheMarkerIsRefusedAndTheListShownAgain) {
    write_raw("QZ50BOOK.BAD", std::vector<uint8_t>(128, 'x'));
    write_book("GOD", "9960YX", {});
    const SettingsRecord before = sh.settings;
    // Enter on BAD: the alert; OK; the list again with entry 1 selected, so
    // Down Enter takes GOD.
    ASSERT_TRUE(run("{Enter}{Enter}{Down}{Enter}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(backend.screens_with("QZ50BOOK.BAD not in QZ50 data file format."), 1);
    EXPECT_EQ(backend.screens_with("named QZ50BOOK.xxx.  Rename file as soon as possible."), 1);
    EXPECT_EQ(text_of(sh.settings.book_suffix), "GOD");

    // Refused then left: nothing changed, the commands stay disabled.
    sh.settings = before;
    menu_set_state(ui, 1, 1, 0);
    ASSERT_TRUE(run("{Enter}{Enter}{Esc}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(sh.settings, before);
    EXPECT_EQ(menu_get_state(ui, 1, 1), 0);
}

TEST_F(BookSelection, AnEmptyFileHasNoMarker) {
    write_raw("QZ50BOOK.NIL", {});
    const SettingsRecord before = sh.settings;
    ASSERT_TRUE(run("{Enter}{Enter}{Esc}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(backend.screens_with("QZ50BOOK.NIL not in QZ50 data file format."), 1);
    EXPECT_EQ(sh.settings, before);
}

TEST_F(BookSelection, AMarkedFileShorterThanAControlRecordIsRefused) {
    // Starts like a book but holds less than record 1: refused at selection
    // like a missing marker, and the current book stays as it was. A file of
    // exactly one control record is a book.
    struct ShortCase {
        std::size_t length;
        bool refused;
    };
    const ShortCase cases[] = {{8, true}, {16, true}, {127, true}, {128, false}};
    for (const ShortCase& c : cases) {
        write_book("CUT", "9960YX", {});
        std::vector<uint8_t> bytes = file_bytes("QZ50BOOK.CUT");
        bytes.resize(c.length);
        write_raw("QZ50BOOK.CUT", bytes);
        backend.screens.clear();
        sh.settings.chain_gri = make_text<4>("7980");
        sh.settings.secondary1 = 'W';
        sh.settings.secondary2 = 'Y';
        set_text(sh.settings.book_suffix, "ABC");
        const SettingsRecord before = sh.settings;
        ASSERT_TRUE(run(c.refused ? "{Enter}{Enter}{Esc}" : "{Enter}", [&] {
            book_selection_dialog(sh);
        })) << c.length;
        EXPECT_EQ(backend.screens_with("QZ50BOOK.CUT not in QZ50 data file format."),
                  c.refused ? 1 : 0)
            << c.length;
        if (c.refused) {
            EXPECT_EQ(sh.settings, before) << c.length;
        } else {
            EXPECT_EQ(text_of(sh.settings.book_suffix), "CUT");
            EXPECT_EQ(triplet_code(sh.settings), "9960YX");
        }
        EXPECT_EQ(file_bytes("QZ50BOOK.CUT"), bytes) << c.length << ": the file is untouched";
    }
}

TEST_F(BookSelection, TwentyFiveBooksEndAndPgUp) {
    for (int i = 1; i <= 25; ++i) {
        char suffix[4];
        std::snprintf(suffix, sizeof suffix, "A%02d", i);
        write_book(suffix, "7980WY", {});
    }
    EXPECT_FALSE(run("{End}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(row_text(list_row(1), kListCol, 12), "QZ50BOOK.A17");
    EXPECT_EQ(row_text(list_row(10), kListCol, 12), "Make Another");
    EXPECT_EQ(ui.screen.fore(list_row(10), kListCol), sh.colours.window_highlight);
    window_close(ui, 0);

    EXPECT_FALSE(run("{End}{PgUp}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(row_text(list_row(1), kListCol, 12), "QZ50BOOK.A16");
    EXPECT_EQ(ui.screen.fore(list_row(1), kListCol), sh.colours.window_highlight);
    EXPECT_EQ(row_text(list_row(10), kListCol, 12), "QZ50BOOK.A25");
    window_close(ui, 0);

    // PgDn from the first entry goes ten on, Up one back.
    ASSERT_TRUE(run("{PgDn}{Up}{Enter}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(text_of(sh.settings.book_suffix), "A10");
}

struct ClickCase {
    std::string keys;
    std::string chosen;
};

TEST_F(BookSelection, ClicksOnTheListAndTheScrollBar) {
    for (int i = 1; i <= 25; ++i) {
        char suffix[4];
        std::snprintf(suffix, sizeof suffix, "A%02d", i);
        write_book(suffix, "7980WY", {});
    }
    // The list shows interior rows 1-10 at screen rows 6-15 from column 34;
    // the scroll bar is column 47, its arrows on rows 5 and 16, the track
    // position p on row 5 + p.
    const ClickCase cases[] = {
        {"{Click 8,40}", "A03"},              // the third line
        {"{End}{Click 8,40}", "A19"},         // the third line of entries 17-26
        {"{Click 10,47}", "A13"},             // track 5: 5 x 26 / 10 = 13
        {"{Click 6,47}", "A03"},              // track 1: 2.6 goes to 3
        {"{Down}{Down}{Click 5,47}", "A02"},  // the up arrow
        {"{Click 16,47}{Click 16,47}", "A03"},
    };
    for (const ClickCase& c : cases) {
        ASSERT_TRUE(run(c.keys + "{Enter}", [&] { book_selection_dialog(sh); })) << c.keys;
        EXPECT_EQ(trimmed(sh.settings.book_suffix), c.chosen) << c.keys;
    }
    // A click below the last entry of a short list selects nothing.
    for (int i = 1; i <= 25; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "QZ50BOOK.A%02d", i);
        if (i > 1) std::filesystem::remove(name);
    }
    set_text(sh.settings.book_suffix, "XXX");
    ASSERT_TRUE(run("{Click 12,40}{Enter}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(trimmed(sh.settings.book_suffix), "A01");
}

TEST_F(BookSelection, PgDnInAShortListSelectsTheFirstEntry) {
    write_book("ABC", "7980WY", {});
    write_book("DEF", "9960YX", {});
    set_text(sh.settings.book_suffix, "DEF");
    ASSERT_TRUE(run("{Down}{PgDn}{Enter}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(text_of(sh.settings.book_suffix), "ABC");
}

std::vector<uint8_t> new_control_bytes(std::string_view triplet, double correction) {
    std::vector<uint8_t> b(kBookRecordSize, ' ');
    std::memcpy(b.data(), "QZ50CTRL", 8);
    std::memcpy(b.data() + 8, triplet.data(), 6);  // chain code and the two letters
    bytes::put_i16(b, 14, 1);
    bytes::put_i16(b, 16, 0);
    bytes::put_i16(b, 18, 0);
    bytes::put_f64(b, 20, correction);
    std::memcpy(b.data() + 28, "12-22-26", 8);
    return b;
}

TEST_F(BookSelection, MakeAnotherRefusesBadSuffixesThenWritesTheNewBook) {
    write_book("ABC", "7980WY", {});
    // Make Another; then abc (a lower-case duplicate), mas (reserved), an
    // empty field, three blanks, a/b and x.y, each refused with one OK; then
    // xyz; chain 7980 (the default); pair 4 "Y and X"; correction -3.5.
    const std::string script =
        "{End}{Enter}"
        "abc{Enter}{Enter}"
        "mas{Enter}{Enter}"
        "{Enter}{Enter}"
        "   {Enter}{Enter}"
        "a/b{Enter}{Enter}"
        "x.y{Enter}{Enter}"
        "xyz{Enter}"
        "{Enter}"
        "{Down}{Down}{Down}{Enter}"
        "-3.5{Enter}";
    ASSERT_TRUE(run(script, [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(
        backend.screens_with("Blank, Duplicate, or Reserved suffix entered.... Please Re-Enter"),
        6);
    EXPECT_EQ(text_of(sh.settings.book_suffix), "XYZ");
    EXPECT_EQ(triplet_code(sh.settings), "7980YX");
    EXPECT_EQ(sh.settings.chain_index, 8);
    EXPECT_EQ(text_of(sh.settings.chain_name), "Southeast USA       ");
    EXPECT_EQ(sh.settings.magnetic_correction, -350);
    EXPECT_EQ(file_bytes("QZ50BOOK.XYZ"), new_control_bytes("7980YX", -3.5));
    EXPECT_EQ(row_text(1, 72, 3), "XYZ");
    EXPECT_EQ(row_text(1, 55, 6), "7980YX");
    EXPECT_EQ(menu_get_state(ui, 1, 2), 1);
    EXPECT_EQ(menu_get_state(ui, 3, 1), 1);
    EXPECT_EQ(control_of("QZ50BOOK.ABC").chain_code, make_text<4>("7980"));  // untouched
}

TEST_F(BookSelection, MakeAnotherOnAnUnmappedDriveSaysSoBeforeAnyStep) {
    std::filesystem::create_directory("ddrive");
    write_raw("plainfile", {1});
    struct DriveCase {
        std::string mapping;  // WAVEQUILLBOOK_DRIVE_D; "" = not mapped
        std::string told;     // the alert's text, "" = the suffix window comes
    };
    const DriveCase cases[] = {
        {"", "The data drive D: is not mapped to a directory,"},
        {"", "the program: WAVEQUILLBOOK_DRIVE_D=/path"},
        {(std::filesystem::current_path() / "plainfile").string(), "which is not a directory"},
        {(std::filesystem::current_path() / "missing").string(), "which is not a directory"},
        {(std::filesystem::current_path() / "ddrive").string(), ""},
    };
    set_text(sh.settings.data_drive, "D:");
    for (const DriveCase& c : cases) {
        if (c.mapping.empty())
            unsetenv("WAVEQUILLBOOK_DRIVE_D");
        else
            setenv("WAVEQUILLBOOK_DRIVE_D", c.mapping.c_str(), 1);
        backend.screens.clear();
        const SettingsRecord before = sh.settings;
        // The list holds only "Make Another"; Enter takes it, Enter closes
        // the alert, Escape leaves the suffix window when it comes.
        ASSERT_TRUE(run(c.told.empty() ? "{Enter}{Esc}" : "{Enter}{Enter}", [&] {
            book_selection_dialog(sh);
        })) << c.mapping;
        const bool asked = backend.screens_with("Enter a unique three character file SUFFIX") > 0;
        if (c.told.empty()) {
            EXPECT_TRUE(asked) << c.mapping;
        } else {
            EXPECT_EQ(backend.screens_with(c.told), 1) << c.mapping;
            EXPECT_FALSE(asked) << c.mapping << ": no step is asked for";
        }
        EXPECT_EQ(sh.settings, before) << c.mapping;
    }
    unsetenv("WAVEQUILLBOOK_DRIVE_D");
    EXPECT_TRUE(std::filesystem::is_empty("ddrive"));
}

TEST_F(BookSelection, EscapeInTheSuffixDialogMakesNoBook) {
    const SettingsRecord before = sh.settings;
    ASSERT_TRUE(run("{Enter}new1{Esc}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(sh.settings, before);
    EXPECT_TRUE(list_matching("C:QZ50BOOK.*").empty());
}

TEST_F(BookSelection, NamesFoundInLowerCaseCountAsBooks) {
    // A book whose name the directory holds in lower case is listed and its
    // suffix is taken by it; a longer extension names no book.
    std::vector<uint8_t> lower(128, ' ');
    std::memcpy(lower.data(), "QZ50CTRL9960YX", 14);
    bytes::put_i16(lower, 14, 1);
    write_raw("qz50book.zz", lower);
    write_raw("QZ50BOOK.ABCD", {1, 2, 3});
    EXPECT_FALSE(run("", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(row_text(list_row(1), kListCol, 12), "qz50book.zz ");
    EXPECT_EQ(row_text(list_row(2), kListCol, 12), "Make Another");
    window_close(ui, 0);

    ASSERT_TRUE(run("{End}{Enter}zz{Enter}{Enter}{Esc}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(backend.screens_with("Blank, Duplicate, or Reserved suffix entered"), 1);
    EXPECT_EQ(file_bytes("qz50book.zz"), lower);

    ASSERT_TRUE(run("{Enter}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(text_of(sh.settings.book_suffix), "ZZ ");
    EXPECT_EQ(triplet_code(sh.settings), "9960YX");

    ASSERT_TRUE(
        run("{End}{Enter}abc{Enter}{Enter}{Enter}{Enter}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(file_size("QZ50BOOK.ABC"), kBookRecordSize);
    EXPECT_EQ(file_bytes("QZ50BOOK.ABCD"), (std::vector<uint8_t>{1, 2, 3}));
}

struct ChainCase {
    std::string keys;     // in the chain dialog, then the pair dialog
    std::string triplet;  // the new book's
    int chain_index;
};

TEST_F(BookSelection, ChainAndPairChoice) {
    const ChainCase cases[] = {
        {"{Enter}{Enter}", "7980WY", 8},
        {"{Enter}{Down}{Down}{Down}{Enter}", "7980YX", 8},
        // Six pairs: Down on pair 6 goes to pair 1, Up on pair 1 to pair 6.
        {"{Enter}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}", "7980WY", 8},
        {"{Enter}{Up}{Enter}", "7980YZ", 8},
        // Chain 1 (4990) asks no pair; Up from 8 seven times.
        {"{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Enter}", "4990XY", 1},
        // Up on chain 1 wraps to 15 (9990, three pairs): Down on pair 3 to 1.
        {"{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Enter}{Down}{Down}{Down}{Enter}", "9990YX", 15},
        // Tab, Right and Space move on like Down; 9960 pair 2 is "X and W".
        {"{Tab}{Right}{Space}{Right}{Enter}{Tab}{Enter}", "9960XW", 12},
        // Escape in the pair dialog keeps the letters the settings hold.
        {"{Down}{Down}{Down}{Down}{Enter}{Down}{Esc}", "9960WY", 12},
    };
    int n = 0;
    for (const ChainCase& c : cases) {
        std::string suffix = "C" + std::to_string(++n);
        sh.settings.secondary1 = 'W';
        sh.settings.secondary2 = 'Y';
        std::string script = "{End}{Enter}" + suffix + "{Enter}" + c.keys + "{Enter}";
        ASSERT_TRUE(run(script, [&] { book_selection_dialog(sh); })) << c.keys;
        EXPECT_EQ(triplet_code(sh.settings), c.triplet) << c.keys;
        EXPECT_EQ(sh.settings.chain_index, c.chain_index) << c.keys;
        BookControlRecord made = control_of("QZ50BOOK." + suffix);
        EXPECT_EQ(text_of(made.chain_code) + made.secondary_1 + made.secondary_2, c.triplet)
            << c.keys;
    }
}

TEST_F(BookSelection, EscapeInTheChainDialogKeepsTheChain) {
    sh.settings.chain_index = 12;
    set_text(sh.settings.chain_gri, "9960");
    sh.settings.secondary1 = 'Y';
    sh.settings.secondary2 = 'X';
    // Escape in the chain dialog, then the pairs of chain 12 are offered.
    ASSERT_TRUE(
        run("{Enter}NEB{Enter}{Esc}{Down}{Enter}{Enter}", [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(triplet_code(sh.settings), "9960XW");
    EXPECT_EQ(control_of("QZ50BOOK.NEB").chain_code, make_text<4>("9960"));
}

TEST_F(BookSelection, APairTheChainDoesNotHaveMakesNoBook) {
    // Escape in the pair dialog keeps the letters of the previous book,
    // which the chain chosen may not have: 9940 has no Z.
    sh.settings.secondary1 = 'W';
    sh.settings.secondary2 = 'Z';
    const SettingsRecord before = sh.settings;
    ASSERT_TRUE(run("{Enter}BAD{Enter}{Down}{Down}{Down}{Enter}{Esc}{Enter}{Enter}",
                    [&] { book_selection_dialog(sh); }));
    EXPECT_EQ(backend.screens_with("are not a LORAN triplet"), 1);
    EXPECT_FALSE(std::filesystem::exists("QZ50BOOK.BAD"));
    EXPECT_EQ(sh.settings, before);
}

TEST_F(BookSelection, CountMatchingFiles) {
    write_book("ABC", "7980WY", {});
    write_book("DEF", "7980WY", {});
    write_raw("QZ50NOTE.ABC", {});
    EXPECT_EQ(count_matching_files("C:QZ50BOOK.*"), 2);
    EXPECT_EQ(count_matching_files("C:QZ50*.*"), 3);
    EXPECT_EQ(count_matching_files("C:NOTHING.*"), 0);
}

}  // namespace
}  // namespace wq::test
