// Start-up, the menu bar, the dispatcher and the small commands, run through
// main_loop on the virtual screen.
#include "app/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "book/records.h"
#include "platform/platform.h"
#include "tests/support/scenario.h"

namespace wq {
namespace {

using test::ScenarioTest;

class AppTest : public ScenarioTest {
  protected:
    // Runs the program on `script`. Returns true when the script ran out while
    // the program waited (the screen then shows that moment), false when the
    // program ended; `status_` holds its exit status then.
    bool run(const std::string& script) {
        make_ui(script);
        try {
            status_ = main_loop(*sh_, hooks_);
        } catch (const ScriptExhausted&) {
            return true;
        }
        return false;
    }
    void run_to_end(const std::string& script) {
        ASSERT_FALSE(run(script)) << "the program still waited for input after: " << script;
    }
    void expect_status_fields(const std::string& triplet, const std::string& port,
                              const std::string& drive, const std::string& suffix) {
        EXPECT_EQ(text(1, 55, 6), triplet);
        EXPECT_EQ(text(1, 63, 5), port);
        EXPECT_EQ(text(1, 69, 2), drive);
        EXPECT_EQ(text(1, 72, 3), suffix);
        EXPECT_EQ(screen().fore(1, 55), sh_->colours.menu_fore);
        EXPECT_EQ(screen().back(1, 72), sh_->colours.menu_back);
    }

    AppHooks hooks_;
    int status_ = -100;
};

std::string today_short() {
    const std::string d = system_date();  // mm-dd-yyyy
    return d.substr(0, 6) + d.substr(8, 2);
}

// ---- Start-up ---------------------------------------------------------------

TEST_F(AppTest, StartInExpertModeOneShowsTitleHintStatusAndDesktop) {
    SettingsRecord s = test::sample_settings(1);
    set_text(s.data_drive, "Q:");  // expert mode 1 brings it back to the current drive
    write_settings_file(s);
    make_book();

    ASSERT_TRUE(run(""));
    // Title box: interior rows 8-14, columns 12-68, texts centred in it.
    EXPECT_EQ(text(9, 31, 17), "The Wavequillbook");
    EXPECT_EQ(text(11, 35, 11), "Version 5.0");
    EXPECT_EQ(screen().get(7, 11).ch, test::kTopLeft);
    EXPECT_EQ(screen().get(15, 69).ch, test::kBottomRight);
    EXPECT_EQ(screen().back(10, 40), sh_->colours.window_back);
    // Hint box: interior rows 20-22, columns 15-65.
    EXPECT_EQ(text(21, 16, 48), "Press <ALT> key or click mouse on menu to begin.");
    EXPECT_EQ(screen().get(19, 14).ch, test::kTopLeft);
    // Menu titles from column 2, two blanks apart.
    EXPECT_EQ(text(1, 2, 3), "Run");
    EXPECT_EQ(text(1, 7, 6), "Config");
    EXPECT_EQ(text(1, 19, 5), "Files");
    EXPECT_EQ(text(1, 26, 4), "Help");
    expect_status_fields("7980WY", "LPT1:", "C:", "DEM");
    // Desktop pattern: code 234 on even rows every fourth column from 2.
    EXPECT_EQ(screen().get(2, 2).ch, 234);
    EXPECT_EQ(screen().get(24, 78).ch, 234);
    EXPECT_EQ(screen().get(3, 2).ch, ' ');
    EXPECT_EQ(screen().get(2, 4).ch, ' ');
    EXPECT_EQ(screen().fore(2, 2), 15);
    EXPECT_EQ(screen().back(2, 2), 1);

    const SettingsRecord after = settings_file();
    EXPECT_EQ(text_of(after.data_drive), "C:");
    EXPECT_EQ(after.reserved_16, 100);
    EXPECT_EQ(text_of(after.start_date), today_short());
    EXPECT_EQ(text_of(after.start_date).size(), 8u);
}

TEST_F(AppTest, StartInExpertModeTwoKeepsDriveAndShowsNoHint) {
    const auto d = dir_ / "d";
    std::filesystem::create_directory(d);
    setenv("WAVEQUILLBOOK_DRIVE_D", d.c_str(), 1);
    SettingsRecord s = test::sample_settings(2);
    set_text(s.data_drive, "D:");
    write_settings_file(s);
    make_book("d/QZ50BOOK.DEM");

    ASSERT_TRUE(run(""));
    EXPECT_EQ(text(9, 31, 17), "The Wavequillbook");
    EXPECT_FALSE(on_screen("Press <ALT>"));
    EXPECT_EQ(screen().get(20, 18).ch, 234) << "the desktop must show where the hint box was not";
    expect_status_fields("7980WY", "LPT1:", "D:", "DEM");
    EXPECT_FALSE(on_screen("default data file")) << "the book on drive D: was found";
    EXPECT_EQ(text_of(settings_file().data_drive), "D:");
    EXPECT_EQ(menu_get_state(*ui_, kMenuConfig, kConfigExpert), 2);
}

TEST_F(AppTest, MissingSettingsFileIsRefusedWithItsAlertAndNothingElse) {
    ASSERT_TRUE(run(""));
    // Interior rows 9-15, columns 13-68; the text starts with a blank line.
    EXPECT_EQ(text(10, 13, 54), " The parameter file QZ50CNFG.PMS is not present on the");
    EXPECT_EQ(text(11, 13, 53), " current drive and directory. You must make the above");
    EXPECT_EQ(screen().get(8, 12).ch, test::kTopLeft);
    EXPECT_TRUE(on_screen("file available to the program before you can continue."));
    EXPECT_TRUE(on_screen("Exit"));
    EXPECT_NE(screen().get(2, 2).ch, 234) << "no desktop behind the refusal";
    EXPECT_NE(text(1, 2, 3), "Run") << "no menu bar behind the refusal";

    run_to_end("{Enter}");
    EXPECT_EQ(status_, kExitNoSettings);
    EXPECT_FALSE(std::filesystem::exists(dir_ / kSettingsFileName))
        << "the program never makes its settings file";
}

TEST_F(AppTest, ExitEndsWithAClearedWhiteOnBlackScreenAndWritesNothing) {
    write_settings_file(test::sample_settings(1));
    make_book();
    // What the shell leaves in the settings file must survive Exit: the
    // program does not write the settings when it ends.
    const std::vector<uint8_t> marker(173, 0x5A);
    hooks_.run_shell = [&](std::string&) {
        write_bytes(kSettingsFileName, marker);
        return true;
    };
    run_to_end("{F10}{C-X}");
    EXPECT_EQ(status_, kExitNormal);
    EXPECT_EQ(read_bytes(kSettingsFileName), marker);
    for (int r = 1; r <= kScreenRows; ++r)
        for (int c = 1; c <= kScreenCols; ++c) {
            ASSERT_EQ(screen().get(r, c), (Cell{' ', 15, 0})) << "row " << r << " col " << c;
        }
}

TEST_F(AppTest, UnreadableSettingsEndTheStartWithAnAlert) {
    // A directory where the settings file should be: present by name but
    // not a file the program can read.
    std::filesystem::create_directory(dir_ / kSettingsFileName);
    ASSERT_TRUE(run(""));
    EXPECT_TRUE(on_screen("QZ50CNFG.PMS"));
    EXPECT_NE(screen().get(2, 2).ch, 234);
    run_to_end("{Enter}");
    EXPECT_EQ(status_, kExitNoSettings);
}

TEST_F(AppTest, ShortSettingsFileStartsAndIsWrittenWhole) {
    const auto image = encode(test::sample_settings(2));
    write_bytes(kSettingsFileName, std::vector<uint8_t>(image.begin(), image.begin() + 40));
    make_book();
    run_to_end("{C-X}");
    EXPECT_EQ(status_, kExitNormal);
    const std::vector<uint8_t> after = read_bytes(kSettingsFileName);
    ASSERT_EQ(after.size(), kSettingsSize);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 16, after.begin()));
    EXPECT_EQ(text_of(decode_settings(after).start_date), today_short());
}

// ---- Reserved bytes ----------------------------------------------------------

struct ByteCase {
    int expert_mode;
    std::string script;  // a Config command that changes no field
};

TEST_F(AppTest, ReservedAndUntouchedBytesComeBackUnchanged) {
    const ByteCase cases[] = {
        {1, "{A-C}P{Esc}{C-X}"},
        {2, "{A-C}P{Esc}{C-X}"},
        {1, "{A-C}U{Esc}{Esc}{C-X}"},
        {2, "{A-C}D{Esc}{C-X}"},
    };
    for (const ByteCase& c : cases) {
        SettingsRecord s = test::sample_settings(c.expert_mode);
        std::array<uint8_t, kSettingsSize> image = encode(s);
        // Distinctive bytes in every reserved field and in the two that the
        // start changes, so that any shifted or dropped byte shows.
        for (int i : {16, 17, 18, 19, 20, 21, 135, 136, 137})
            image[static_cast<std::size_t>(i)] = static_cast<uint8_t>(0x80 + i);
        for (int i = 151; i < 173; ++i)
            image[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
        if (c.expert_mode == 1) image[22] = 'Q';  // the start brings it back to C:
        image[8] = 0x7E;                          // dialog status: kept as read
        write_bytes(kSettingsFileName, std::vector<uint8_t>(image.begin(), image.end()));
        make_book();

        run_to_end(c.script);
        const std::vector<uint8_t> after = read_bytes(kSettingsFileName);
        ASSERT_EQ(after.size(), kSettingsSize) << c.script;
        for (std::size_t i = 0; i < kSettingsSize; ++i) {
            const bool changes = i == 16 || i == 17 || (i >= 138 && i <= 145) ||
                                 (c.expert_mode == 1 && (i == 22 || i == 23));
            if (!changes) {
                EXPECT_EQ(after[i], image[i])
                    << "offset " << i << ", expert mode " << c.expert_mode << ", " << c.script;
            }
        }
        EXPECT_EQ(after[16], 100);
        EXPECT_EQ(after[17], 0);
        if (c.expert_mode == 1) {
            EXPECT_EQ(after[22], 'C');
        }
    }
}

// ---- Menu bar -----------------------------------------------------------------

TEST_F(AppTest, RunDropDownListsElevenLines) {
    write_settings_file(test::sample_settings(2));
    make_book();
    ASSERT_TRUE(run("{A-R}"));
    const char* items[] = {
        "Edit a Waypoint      F1", "Add a Waypoint       F2", "Delete a Waypoint    F3",
        "Vicinity Info        F4", "Calculator           F5", nullptr,
        "Float Plan           F6", "Waypoint Register    F7", nullptr,
        "Shell to DOS        F10", "Exit to DOS      Ctrl-X"};
    const int first = find_row(items[0]);
    ASSERT_GT(first, 1) << screen().dump();
    const int col = static_cast<int>(screen().row_text(first).find(items[0])) + 1;
    for (int i = 0; i < 11; ++i) {
        const std::string line = text(first + i, col, 23);
        if (items[i] != nullptr) {
            EXPECT_EQ(line, items[i]) << "line " << i + 1;
        } else {
            EXPECT_EQ(line.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
                      std::string::npos)
                << "line " << i + 1 << " must be a separator: " << line;
            EXPECT_NE(line, std::string(23, ' ')) << "a separator is drawn, not left blank";
        }
    }
    EXPECT_FALSE(on_screen("The Wavequillbook is awaiting")) << "nothing was chosen";
    // The access letter of "Exit to DOS" is its second character.
    EXPECT_EQ(screen().fore(first + 10, col + 1), sh_->colours.menu_highlight);
    EXPECT_NE(screen().fore(first + 10, col), sh_->colours.menu_highlight);
}

struct DropDownCase {
    std::string script;
    std::vector<std::string> lines;  // consecutive rows; "" is a separator
    std::vector<int> access;         // access position per line (0 for separators)
};

TEST_F(AppTest, ConfigAndHelpDropDownsHoldTheirItemsAndAccessLetters) {
    const DropDownCase cases[] = {
        {"{A-C}",
         {"Ptr Port  ", "Color     ", "Monochrome", "Data Drive", "Data File ", "User Info ",
          "Expert    "},
         {1, 1, 1, 6, 6, 1, 1}},
        {"{A-H}",
         {"About This Program", "About The User Interface", "", "Using the Mouse",
          "Using Access Keys", "Using Quick Keys"},
         {12, 11, 0, 11, 7, 7}},
        {"{A-F}", {"Convert"}, {1}},
    };
    for (const DropDownCase& c : cases) {
        write_settings_file(test::sample_settings(2));
        make_book();
        ASSERT_TRUE(run(c.script));
        const int first = find_row(c.lines[0]);
        ASSERT_GT(first, 1) << c.script << "\n" << screen().dump();
        const int col = static_cast<int>(screen().row_text(first).find(c.lines[0])) + 1;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const int row = first + static_cast<int>(i);
            if (c.lines[i].empty()) continue;
            EXPECT_EQ(text(row, col, static_cast<int>(c.lines[i].size())), c.lines[i])
                << c.script << " line " << i + 1;
            // Line 1 carries the cursor, whose access letter has its own colour.
            if (i > 0) {
                EXPECT_EQ(screen().fore(row, col + c.access[i] - 1), sh_->colours.menu_highlight)
                    << c.script << " access letter of " << c.lines[i];
            }
        }
    }
}

// A book of no pages on 7980 W Y, as the book selection makes one.
void write_empty_book(const std::filesystem::path& path) {
    BookControlRecord c;
    set_text(c.marker, kBookMarker);
    set_text(c.chain_code, "7980");
    c.secondary_1 = 'W';
    c.secondary_2 = 'Y';
    c.record_count = 1;
    set_text(c.created, "01-01-90");
    const auto bytes = encode(c);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

TEST_F(AppTest, QuickKeysRunTheirCommands) {
    write_settings_file(test::sample_settings(2));
    make_book();
    int shells = 0;
    hooks_.run_shell = [&](std::string&) {
        ++shells;
        return true;
    };
    run_to_end("{F10}{F10}{C-X}");
    EXPECT_EQ(shells, 2);
    EXPECT_EQ(backend_->suspends(), 2);
    EXPECT_EQ(backend_->resumes(), 2);
    EXPECT_EQ(status_, kExitNormal);

    // F4 runs through the dispatcher: the title box goes, the vicinity
    // command asks for its page (given up twice with Escape), and the
    // awaiting box comes.
    write_empty_book(dir_ / "QZ50BOOK.DEM");
    ASSERT_TRUE(run("{F4}{Esc}{Esc}"));
    EXPECT_FALSE(on_screen("Version 5.0"));
    EXPECT_EQ(text(12, 18, 43), "The Wavequillbook is awaiting your command.");
    EXPECT_EQ(screen().get(10, 14).ch, test::kTopLeft);
}

TEST_F(AppTest, FilesCalculatorAndRegisterCloseAllFiles) {
    struct Case {
        std::string script;
        bool closes_files;
    };
    const Case cases[] = {
        {"{F5}{Esc}{C-X}", true},
        {"{F7}{Enter}{C-X}", true},  // the empty book's alert, then the closing
        {"{A-F}C{Esc}{Tab}{Enter}{C-X}", true},
        {"{F4}{Esc}{Esc}{C-X}", false},
        {"{F6}{Esc}{C-X}", true},  // the float plan ends by removing its scratch file
        {"{A-H}P{Enter}{C-X}", false},
        {"{A-C}E{C-X}", false},
    };
    for (const Case& c : cases) {
        write_settings_file(test::sample_settings(2));
        write_empty_book(dir_ / "QZ50BOOK.DEM");
        make_ui(c.script);
        std::string error;
        ASSERT_TRUE(sh_->scratch.open("SCRATCH.DAT", 130, error)) << error;
        EXPECT_EQ(main_loop(*sh_, hooks_), kExitNormal) << c.script;
        EXPECT_EQ(sh_->scratch.is_open(), !c.closes_files) << c.script;
    }
}

// ---- Book commands through the dispatcher ----------------------------------------

TEST_F(AppTest, BookCommandsAndDataFileReachTheirDialogs) {
    struct Case {
        std::string script;
        std::string shown;  // the first thing the command shows in expert mode 1
    };
    const Case cases[] = {
        {"{F1}", "EDIT DATA RECORD"},
        {"{A-R}E", "EDIT DATA RECORD"},
        {"{F2}", "ADD NEW DATA RECORD"},
        {"{F3}", "DELETE WAYPOINT RECORD"},
        {"{A-C}F", "Data Books"},
        {"{A-F}C", "CONVERT DATA FILE TO V5 FORMAT"},
        {"{F4}", "Show Vicinity Information"},
        {"{F5}", "HEADING AND DISTANCE CALCULATIONS"},
    };
    for (const Case& c : cases) {
        write_settings_file(test::sample_settings(1));
        write_empty_book(dir_ / "QZ50BOOK.DEM");
        ASSERT_TRUE(run(c.script)) << c.script;
        EXPECT_TRUE(on_screen(c.shown)) << c.script << "\n" << screen().dump();
        EXPECT_FALSE(on_screen("Version 5.0")) << c.script << ": the title box closes first";
    }
}

TEST_F(AppTest, ChoosingABookEnablesTheBookCommandsAndIsStored) {
    write_settings_file(test::sample_settings(2));  // names DEM, which is missing
    write_empty_book(dir_ / "QZ50BOOK.ABC");
    run_to_end("{Enter}{A-C}F{Enter}{C-X}");
    EXPECT_EQ(text_of(settings_file().book_suffix), "ABC");
    for (int item : {1, 2, 3, 4, 5, 7, 8})
        EXPECT_EQ(menu_get_state(*ui_, kMenuRun, item), 1) << "Run item " << item;
    EXPECT_EQ(menu_get_state(*ui_, kMenuFiles, 1), 1);
}

// ---- Book check ----------------------------------------------------------------

TEST_F(AppTest, MissingBookShowsItsAlertAndDisablesTheBookCommands) {
    write_settings_file(test::sample_settings(1));
    // The alert is on screen while the program waits for it.
    ASSERT_TRUE(run(""));
    EXPECT_EQ(text(10, 14, 52), " The default data file C:QZ50BOOK.DEM is not present");
    EXPECT_TRUE(on_screen(" on the current drive and directory. You must select"));
    EXPECT_TRUE(on_screen(" another data file or make the above file available"));
    EXPECT_TRUE(on_screen(" to the program."));
    EXPECT_EQ(screen().get(8, 13).ch, test::kTopLeft);
    EXPECT_EQ(screen().get(16, 67).ch, test::kBottomRight);

    // Dismissed, the book commands are disabled and their quick keys do
    // nothing: the title box stays, no command ran.
    ASSERT_TRUE(run("{Enter}{F1}{F2}{F3}{F4}{F5}{F6}{F7}"));
    EXPECT_EQ(text(9, 31, 17), "The Wavequillbook");
    EXPECT_FALSE(on_screen("awaiting your command"));
    const int book_items[][2] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 7}, {1, 8}, {3, 1}};
    for (const auto& m : book_items)
        EXPECT_EQ(menu_get_state(*ui_, m[0], m[1]), 0) << "menu " << m[0] << " item " << m[1];
    const int other_items[][2] = {{1, 11}, {1, 12}, {2, 1}, {2, 4}, {2, 5}, {4, 1}, {4, 6}};
    for (const auto& m : other_items)
        EXPECT_NE(menu_get_state(*ui_, m[0], m[1]), 0) << "menu " << m[0] << " item " << m[1];

    // A colour switch runs the book check again, and its alert with it.
    ASSERT_TRUE(run("{Enter}{A-C}C"));
    EXPECT_TRUE(on_screen("The default data file C:QZ50BOOK.DEM is not present"));
}

TEST_F(AppTest, BookPresentLeavesEveryCommandEnabled) {
    write_settings_file(test::sample_settings(1));
    make_book();
    ASSERT_TRUE(run(""));
    EXPECT_FALSE(on_screen("default data file"));
    for (int item : {1, 2, 3, 4, 5, 7, 8, 11, 12})
        EXPECT_EQ(menu_get_state(*ui_, kMenuRun, item), 1) << "Run item " << item;
    EXPECT_EQ(menu_get_state(*ui_, kMenuFiles, 1), 1);
}

TEST_F(AppTest, AShortSuffixNamesItsBookWithTheTrailingBlank) {
    SettingsRecord s = test::sample_settings(2);
    set_text(s.book_suffix, "AB");
    write_settings_file(s);
    ASSERT_TRUE(run(""));
    EXPECT_TRUE(on_screen(" The default data file C:QZ50BOOK.AB  is not present"));
}

// A terminal never sends a lone Alt, and some no Alt+letter at all: Escape
// on the desktop opens the menu bar, and the hint box says so.
TEST_F(AppTest, EscapeOnTheDesktopOpensTheMenuBar) {
    struct Case {
        std::string script;
        std::string shown;   // on screen when the script has run out
        std::string hidden;  // not on screen then
    };
    const Case cases[] = {
        {"{Esc}", "Edit a Waypoint", "Ptr Port"},
        {"{Esc}{Right}", "Ptr Port", "Edit a Waypoint"},
        {"{Esc}{Left}{Enter}", "About the Wavequillbook", "Using Quick Keys"},
        {"{Esc}{Right}{Esc}", "Version 5.0", "Ptr Port"},  // closed, nothing ran
        {"{A-H}Q{Enter}{Esc}{Down}{Enter}", "ADD NEW DATA RECORD", "QUICK KEYS"},
    };
    for (const Case& c : cases) {
        write_settings_file(test::sample_settings(1));
        write_empty_book(dir_ / "QZ50BOOK.DEM");
        ASSERT_TRUE(run(c.script)) << c.script;
        EXPECT_TRUE(on_screen(c.shown)) << c.script << "\n" << screen().dump();
        EXPECT_FALSE(on_screen(c.hidden)) << c.script << "\n" << screen().dump();
    }
    // The hint box's second row tells how; without the hint box it is not shown.
    const std::string hint = "Or press Esc: it opens the menu bar as <ALT> does.";
    ASSERT_TRUE(run(""));
    EXPECT_EQ(find_row(hint), 22);
    EXPECT_EQ(screen().get(23, 14).ch, test::kBottomLeft) << "the hint stays inside its box";
    EXPECT_EQ(screen().get(22, 14).ch, 179);
    write_settings_file(test::sample_settings(2));
    ASSERT_TRUE(run(""));
    EXPECT_FALSE(on_screen(hint));
}

// The colour scheme's cursor colours equal its menu colours; the entry under
// the cursor is still told apart, in both schemes, and the scheme's colours
// stay as they are.
TEST_F(AppTest, MenuCursorIsToldApartInBothSchemes) {
    for (const int16_t monochrome : {int16_t{0}, int16_t{-1}}) {
        SettingsRecord s = test::sample_settings(2);
        s.monochrome = monochrome;
        write_settings_file(s);
        make_book();
        ASSERT_TRUE(run("{A-R}{Down}"));  // the cursor on "Add a Waypoint", row 4
        const ColourScheme scheme = monochrome ? monochrome_values() : colour_values();
        EXPECT_EQ(sh_->colours, scheme) << monochrome;
        auto look = [&](int row, int col) {
            return std::make_pair(screen().fore(row, col), screen().back(row, col));
        };
        EXPECT_EQ(look(5, 5), std::make_pair(scheme.menu_fore, scheme.menu_back)) << monochrome;
        EXPECT_NE(look(4, 5), look(5, 5)) << monochrome << ": the cursor item";
        EXPECT_NE(look(1, 3), look(1, 8)) << monochrome << ": the open title";
        if (monochrome != 0) {
            EXPECT_EQ(look(4, 5), std::make_pair(scheme.menu_cursor_fore, scheme.menu_cursor_back));
        }
    }
}

// ---- Colour, monochrome, expert ------------------------------------------------

TEST_F(AppTest, ColourAndMonochromeSwitchRepaintMarkAndStore) {
    SettingsRecord s = test::sample_settings(2);
    s.monochrome = -1;
    write_settings_file(s);
    make_book();

    ASSERT_TRUE(run(""));
    EXPECT_EQ(sh_->colours, monochrome_values());
    EXPECT_EQ(screen().back(2, 2), 0);
    EXPECT_EQ(screen().back(1, 2), 7) << "monochrome menu bar";
    EXPECT_EQ(menu_get_state(*ui_, kMenuConfig, kConfigColour), 1);
    EXPECT_EQ(menu_get_state(*ui_, kMenuConfig, kConfigMonochrome), 2);

    ASSERT_TRUE(run("{A-C}C"));
    EXPECT_EQ(sh_->colours, colour_values());
    EXPECT_EQ(screen().back(2, 2), 1);
    EXPECT_EQ(screen().get(2, 2).ch, 234);
    EXPECT_EQ(screen().back(1, 2), 3);
    EXPECT_EQ(menu_get_state(*ui_, kMenuConfig, kConfigColour), 2);
    EXPECT_EQ(menu_get_state(*ui_, kMenuConfig, kConfigMonochrome), 1);
    // The bar was redrawn with its titles and its status fields.
    expect_status_fields("7980WY", "LPT1:", "C:", "DEM");
    auto bytes = read_bytes(kSettingsFileName);
    ASSERT_EQ(bytes.size(), kSettingsSize);
    EXPECT_EQ(bytes[6], 0);
    EXPECT_EQ(bytes[7], 0);

    ASSERT_TRUE(run("{A-C}M"));
    EXPECT_EQ(sh_->colours, monochrome_values());
    EXPECT_EQ(screen().back(2, 2), 0);
    expect_status_fields("7980WY", "LPT1:", "C:", "DEM");
    EXPECT_EQ(menu_get_state(*ui_, kMenuConfig, kConfigColour), 1);
    EXPECT_EQ(menu_get_state(*ui_, kMenuConfig, kConfigMonochrome), 2);
    bytes = read_bytes(kSettingsFileName);
    EXPECT_EQ(bytes[6], 0xFF);
    EXPECT_EQ(bytes[7], 0xFF);
    // The next start uses the scheme stored.
    ASSERT_TRUE(run(""));
    EXPECT_EQ(screen().back(2, 2), 0);
}

TEST_F(AppTest, ExpertSwitchesModeMarkAndStoresIt) {
    write_settings_file(test::sample_settings(1));
    make_book();
    ASSERT_TRUE(run(""));
    EXPECT_EQ(menu_get_state(*ui_, kMenuConfig, kConfigExpert), 1);

    run_to_end("{A-C}E{C-X}");
    EXPECT_EQ(settings_file().expert_mode, 2);
    ASSERT_TRUE(run(""));
    EXPECT_EQ(menu_get_state(*ui_, kMenuConfig, kConfigExpert), 2);
    EXPECT_FALSE(on_screen("Press <ALT>"));

    ASSERT_TRUE(run("{A-C}E"));
    EXPECT_EQ(menu_get_state(*ui_, kMenuConfig, kConfigExpert), 1);
    EXPECT_EQ(settings_file().expert_mode, 1);
}

// ---- Config dialogs through the dispatcher -------------------------------------

TEST_F(AppTest, ConfigCommandsWriteTheirChoiceAndShowIt) {
    write_settings_file(test::sample_settings(2));
    make_book();
    ASSERT_TRUE(run("{A-C}P{Tab}{Enter}"));
    EXPECT_EQ(text(1, 63, 5), "LPT2:");
    EXPECT_EQ(text(12, 18, 43), "The Wavequillbook is awaiting your command.");
    SettingsRecord after = settings_file();
    EXPECT_EQ(text_of(after.printer_port), "LPT2:");
    EXPECT_EQ(after.printer_port_number, 2);

    ASSERT_TRUE(run("{A-C}D{Home}{Enter}"));
    EXPECT_EQ(text(1, 69, 2), "A:");
    after = settings_file();
    EXPECT_EQ(text_of(after.data_drive), "A:");
    EXPECT_EQ(after.drive_letter_code, 'A');

    write_settings_file(test::sample_settings(2));  // back on drive C:, where the book is
    ASSERT_TRUE(run("{A-C}UFair Wind{Enter}{Down}{Down}{Down}{Down}{Enter}"));
    EXPECT_EQ(trimmed(settings_file().vessel_name), "Fair Wind");
}

// ---- Shell ---------------------------------------------------------------------

TEST_F(AppTest, ShellGivesTheTerminalAwayAndPutsTheScreenBackExactly) {
    sh_->settings = test::sample_settings(1);
    sh_->colours = colour_values();
    menu_system_start(*ui_);
    window_system_start(*ui_);
    draw_desktop(*sh_);
    screen_print(*ui_, 1, 55, "7980WY", 0, 3);
    screen_print(*ui_, 5, 5, "\x01\xfe odd bytes", 12, 4);
    const Screen before = screen();

    Screen during;
    int suspends_at_shell = -1;
    AppHooks hooks;
    hooks.run_shell = [&](std::string&) {
        during = screen();
        suspends_at_shell = backend_->suspends();
        return true;
    };
    shell_to_dos(*sh_, hooks);
    EXPECT_EQ(suspends_at_shell, 1) << "the terminal is given back before the shell runs";
    EXPECT_EQ(during.text(1, 1, 31), "Enter EXIT to return to program");
    EXPECT_EQ(during.text(2, 1, 80), std::string(80, ' '));
    EXPECT_EQ(backend_->resumes(), 1);
    EXPECT_TRUE(screen() == before) << screen().dump();
}

TEST_F(AppTest, AShellThatCannotStartIsReportedAndTheProgramGoesOn) {
    write_settings_file(test::sample_settings(2));
    make_book();
    hooks_.run_shell = [](std::string& error) {
        error = "No such file or directory";
        return false;
    };
    ASSERT_TRUE(run("{F10}"));
    EXPECT_TRUE(on_screen("The command shell could not be started."));
    run_to_end("{F10}{Enter}{C-X}");
    EXPECT_EQ(status_, kExitNormal);
    EXPECT_EQ(backend_->resumes(), 1) << "the terminal is taken back even so";
}

// A settings file the program may read but not write: the start and every
// Config command must say so. Root ignores file permissions, so there the
// program runs in a child that has given up its rights (to the "nobody" user)
// and reports what it saw through its exit status and its error output.
TEST_F(AppTest, FailedSettingsWriteIsReported) {
    write_settings_file(test::sample_settings(2));
    make_book();
    namespace fs = std::filesystem;
    fs::permissions(dir_ / kSettingsFileName,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const bool root = geteuid() == 0;
    if (root) {
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
    const std::vector<uint8_t> before = read_bytes(kSettingsFileName);

    // What went wrong, or "" when the program behaved.
    auto check = [&]() -> std::string {
        if (access(kSettingsFileName, W_OK) == 0) return "the settings file is still writable";
        if (!run("")) return "the program ended at the start";
        if (!on_screen("could not be written")) return "no alert at the start-up write";
        // Every line of the alert must fit its box: a wrapped line would run
        // into the separator above the button.
        if (find_row(" program ends.") != find_row("will be lost when the") + 1)
            return "the alert's lines do not stand as written";
        if (!run("{Enter}{A-C}E")) return "the program ended after the Expert command";
        if (!on_screen("could not be written")) return "no alert after a Config command";
        if (run("{Enter}{A-C}E{Enter}{C-X}")) return "the program did not end on Ctrl-X";
        if (status_ != kExitNormal) return "exit status " + std::to_string(status_);
        return "";
    };
    if (!root) {
        EXPECT_EQ(check(), "");
    } else {
        EXPECT_EXIT(
            {
                std::string problem;
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    problem = "could not give up the rights of root";
                else
                    problem = check();
                std::fputs(problem.c_str(), stderr);
                std::fflush(stderr);
                _exit(problem.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
    EXPECT_EQ(read_bytes(kSettingsFileName), before) << "the settings file was changed";
}

}  // namespace
}  // namespace wq
