// Editing pages: Next, Prev and Search, saving, and the notes file.
#include "fixture.h"
#include "waypoints/waypoints.h"

namespace wq::test {
namespace {

// Keys in the edit dialog, from the name field where the focus starts.
const std::string kNext = "{S-Tab}{Left}{Left}{Enter}";  // Search, Prev, Next
const std::string kPrev = "{S-Tab}{Left}{Enter}";        // Search, Prev
const std::string kSearch = "{S-Tab}{Enter}";
const std::string kSave = "{S-Tab}{Left}{Left}{Left}{Enter}";  // ... Next, SAVE
const std::string kToNote = "{Down}{Down}{Down}{Down}";        // name, type, comments, flag1, note
const std::string kSaveFromNote = "{Tab}{Right}{Enter}";       // Exit, SAVE

class EditWaypoints : public BookUiTest {
  protected:
    void SetUp() override {
        BookUiTest::SetUp();
        WaypointRecord a = page("ALPHA", 29.30, 85.0, 14183.1, 46488.3);
        a.structure_type = 9;
        a.loran_memory = 7;
        write_book("ABC", "7980WY", {a, page("BRAVO", 29.31, 85.0), page("CHARLIE", 29.32, 85.0)});
    }
    std::string name_at(int record) { return trimmed(page_of("QZ50BOOK.ABC", record).name); }
    const std::string book = "QZ50BOOK.ABC";
    const std::string notes = "QZ50NOTE.ABC";
};

TEST_F(EditWaypoints, ShowsThePageChosen) {
    EXPECT_FALSE(run("1{Enter}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(sh.settings.current_record, 2);
    EXPECT_EQ(row_text(1, 75, 3), " 1 ");
    // Window interior from screen row 5, column 7.
    EXPECT_EQ(row_text(5, 26, 5), "7980W");
    EXPECT_EQ(row_text(6, 14, 19), "Loran TD1: 14183.10");
    EXPECT_EQ(row_text(6, 42, 19), "Loran TD2: 46488.30");
    EXPECT_EQ(row_text(7, 14, 19), " Latitude:  2930.00");
    EXPECT_EQ(row_text(7, 42, 19), "Longitude:  8500.00");
    EXPECT_EQ(row_text(9, 29, 5), "ALPHA");
    EXPECT_EQ(row_text(11, 28, 5), "WRECK");
    EXPECT_EQ(ui.screen.fore(11, 28), sh.colours.window_highlight);
    EXPECT_EQ(row_text(11, 25, 1), "9");
    EXPECT_EQ(row_text(11, 64, 1), "7");
    EXPECT_EQ(row_text(16, 8, 6), "Notes:");
}

TEST_F(EditWaypoints, NextAndPrevStopAtTheEnds) {
    // Page 3, Next stays on 3; then Prev twice to page 1, Prev stays on 1.
    ASSERT_TRUE(
        run("3{Enter}" + kNext + kPrev + kPrev + kPrev + "{Esc}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(sh.settings.current_record, 2);
    EXPECT_FALSE(sh.book_file.is_open());
    EXPECT_FALSE(sh.notes_file.is_open());

    ASSERT_TRUE(run("2{Enter}" + kNext + kNext + "{Esc}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(sh.settings.current_record, 4);
}

TEST_F(EditWaypoints, SearchAsksForAnotherPage) {
    ASSERT_TRUE(run("1{Enter}" + kSearch + "3{Enter}{Esc}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(sh.settings.current_record, 4);
    EXPECT_EQ(backend.screens_with("SELECT RECORD"), 2);
    // Escape in the page selection after Search ends the command.
    ASSERT_TRUE(run("1{Enter}" + kSearch + "{Esc}", [&] { edit_waypoints(sh); }));
    EXPECT_FALSE(sh.book_file.is_open());
}

TEST_F(EditWaypoints, SearchReachesPagesAboveNineThousandNineHundredNinetyNine) {
    // A 12,000-page book: the page field takes five digits, so 11000 opens
    // page 11,000 (not 1100) and 15692 is refused (not page 1569).
    std::vector<WaypointRecord> pages;
    for (int i = 1; i <= 12000; ++i) pages.push_back(page("P" + std::to_string(i), 29.30, 85.0));
    write_book("ABC", "7980WY", pages);
    EXPECT_FALSE(run("1{Enter}" + kSearch + "11000{Enter}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(sh.settings.current_record, 11001);
    EXPECT_EQ(row_text(9, 29, 6), "P11000");
    EXPECT_EQ(row_text(1, 75, 6), " 11000");
    window_close(ui, 0);
    sh.close_all_files();

    backend.screens.clear();
    EXPECT_FALSE(run("15692{Enter}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("<--<<< Invalid Record Number"), 1);
}

TEST_F(EditWaypoints, SaveStoresTheFieldsAndNextDropsChanges) {
    auto before = file_bytes(book);
    // A new name and Next: nothing stored.
    ASSERT_TRUE(
        run("1{Enter}{BS}{BS}{BS}{BS}{BS}DELTA" + kNext + "{Esc}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(file_bytes(book), before);

    // Name, type 3, memory 12, comment, flag x; SAVE; the page is shown again.
    // The number fields start with "0": Backspace first.
    ASSERT_TRUE(
        run("2{Enter}{Home}{C-End}DELTA{Enter}{BS}3{Enter}{BS}12{Enter}ROCKS{Enter}x"
            "{Down}{Down}{Right}{Enter}{Esc}",
            [&] { edit_waypoints(sh); }));
    WaypointRecord w = page_of(book, 3);
    EXPECT_EQ(trimmed(w.name), "DELTA");
    EXPECT_EQ(w.structure_type, 3);
    EXPECT_EQ(w.loran_memory, 12);
    EXPECT_EQ(trimmed(w.comments), "ROCKS");
    EXPECT_EQ(w.flag1, 'X');
    EXPECT_EQ(w.note_record, 0);
    EXPECT_EQ(file_size(notes), 0u);  // an empty note makes no note record
    EXPECT_EQ(control_of(book).note_count, 0);
    EXPECT_EQ(backend.screens_with("MOUND/ROCKS"), 1);  // shown again after the save
    // The other pages and the TDs are untouched.
    EXPECT_EQ(record_bytes(book, 2),
              std::vector<uint8_t>(before.begin() + 128, before.begin() + 256));
    EXPECT_DOUBLE_EQ(w.latitude_dms, 29.31);
}

TEST_F(EditWaypoints, AFirstNoteGetsTheNextNoteRecord) {
    ASSERT_TRUE(run("2{Enter}" + kToNote + "LOBSTER POTS" + kSaveFromNote + "{Esc}",
                    [&] { edit_waypoints(sh); }));
    EXPECT_EQ(control_of(book).note_count, 1);
    EXPECT_EQ(page_of(book, 3).note_record, 1);
    NoteRecord n = note_of(notes, 1);
    EXPECT_EQ(n.owner_record, 3);
    EXPECT_EQ(trimmed(n.text), "LOBSTER POTS");
    EXPECT_EQ(file_size(notes), kNoteRecordSize);

    // A second page's first note: record 2.
    ASSERT_TRUE(
        run("3{Enter}" + kToNote + "WRECK" + kSaveFromNote + "{Esc}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(control_of(book).note_count, 2);
    EXPECT_EQ(page_of(book, 4).note_record, 2);
    EXPECT_EQ(trimmed(note_of(notes, 2).text), "WRECK");
    EXPECT_EQ(trimmed(note_of(notes, 1).text), "LOBSTER POTS");

    // Shown again with its note.
    EXPECT_FALSE(run("1{Enter}" + kNext, [&] { edit_waypoints(sh); }));
    EXPECT_EQ(row_text(17, 8, 12), "LOBSTER POTS");
}

TEST_F(EditWaypoints, AClearedNoteKeepsItsRecord) {
    ASSERT_TRUE(run("1{Enter}" + kToNote + "OLD NOTE" + kSaveFromNote + "{Esc}",
                    [&] { edit_waypoints(sh); }));
    ASSERT_EQ(page_of(book, 2).note_record, 1);
    ASSERT_TRUE(run("1{Enter}" + kToNote + "{Home}{C-End}" + kSaveFromNote + "{Esc}",
                    [&] { edit_waypoints(sh); }));
    EXPECT_EQ(page_of(book, 2).note_record, 1);
    EXPECT_EQ(control_of(book).note_count, 1);
    NoteRecord n = note_of(notes, 1);
    EXPECT_EQ(text_of(n.text), std::string(kNoteTextSize, ' '));
    EXPECT_EQ(n.owner_record, 2);
}

TEST_F(EditWaypoints, ANoteLongerThan254KeepsItsFirst254) {
    std::string text;
    for (int i = 0; i < 256; ++i) text += static_cast<char>('A' + i % 26);
    ASSERT_TRUE(
        run("1{Enter}" + kToNote + text + kSaveFromNote + "{Esc}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(text_of(note_of(notes, 1).text), text.substr(0, 254));
}

TEST_F(EditWaypoints, FocusMovesOfTheTable) {
    // Shift-Tab in the name field goes to Search (Enter there searches);
    // Down from a button goes to the name field (Enter there moves on).
    ASSERT_TRUE(run("1{Enter}{S-Tab}{Down}{S-Tab}{Enter}{Esc}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("SELECT RECORD"), 2);
}

TEST_F(EditWaypoints, TheFocusedButtonIsShown) {
    // Interior row 15 is screen row 19; the buttons' "<" at columns 11
    // (Exit), 23 (SAVE), 36 (Next), 48 (Prev) and 60 (Search).
    struct FocusCase {
        std::string keys;
        int marked;  // the column of the one button shown focused
    };
    const FocusCase cases[] = {
        {"", 11},                           // in the name field: "Exit" as at the start
        {"{S-Tab}", 60},                    // Search
        {"{S-Tab}{Left}", 48},              // Prev
        {"{S-Tab}{Left}{Left}", 36},        // Next
        {"{S-Tab}{Left}{Left}{Left}", 23},  // SAVE
        {"{S-Tab}{Right}", 11},             // the note field: "Exit" again
    };
    for (const FocusCase& c : cases) {
        EXPECT_FALSE(run("1{Enter}" + c.keys, [&] { edit_waypoints(sh); }));
        for (int col : {11, 23, 36, 48, 60})
            EXPECT_EQ(ui.screen.fore(19, col) == sh.colours.window_highlight, col == c.marked)
                << c.keys << " column " << col;
        window_close(ui, 0);
        sh.close_all_files();
    }
}

TEST_F(EditWaypoints, TheArrowsWalkTheFieldsByTheirRows) {
    // A letter typed after the keys lands in the field that has the focus
    // (handles 5 name, 7 memory, 8 comments, 9-13 flags, 14 the note).
    struct ArrowCase {
        std::string keys;
        int field;
    };
    const ArrowCase cases[] = {
        {"{Up}", 5},                                  // nothing above the name
        {"{Tab}{Tab}{Up}{Up}{Up}", 5},                // memory, type, name, name
        {"{Down}{Down}{Up}", 7},                      // type, comments, memory
        {"{Down}{Down}{Down}{Right}{Left}", 9},       // flag 1: Left and Right stay
        {"{Down}{Down}{Down}{Down}{Down}{Down}", 5},  // ..., the note, Exit, the name
        {"{S-Tab}{Up}", 13},                          // Search: up to flag 5
        {"{S-Tab}{Left}{Left}{Left}{Up}", 10},        // SAVE: up to flag 2
        {"{S-Tab}{Left}{Left}{Left}{Left}{Up}", 9},   // Exit: up to flag 1
        {"{S-Tab}{Left}{Left}{Left}{Left}{Left}{Right}{Right}", 14},  // round the buttons
        {"{S-Tab}{S-Tab}{S-Tab}{S-Tab}{S-Tab}{S-Tab}", 14},           // the ring back
    };
    for (const ArrowCase& c : cases) {
        EXPECT_FALSE(run("1{Enter}" + c.keys + "Q", [&] { edit_waypoints(sh); }));
        EXPECT_EQ(field_holding('Q', 5, 14), c.field) << c.keys;
        window_close(ui, 0);
        sh.close_all_files();
    }
}

TEST_F(EditWaypoints, OnePageIsShownAtOnce) {
    write_book("ONE", "7980WY", {page("SOLO", 29.30, 85.0)});
    set_text(sh.settings.book_suffix, "ONE");
    ASSERT_TRUE(run(kNext + kPrev + "{Esc}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("SELECT RECORD"), 0);
    EXPECT_EQ(sh.settings.current_record, 2);
}

TEST_F(EditWaypoints, AnEmptyBookOffersThreeChoices) {
    write_book("NIL", "7980WY", {});
    set_text(sh.settings.book_suffix, "NIL");
    ASSERT_TRUE(run("{Tab}{Tab}{Enter}", [&] { edit_waypoints(sh); }));  // Exit
    EXPECT_EQ(backend.screens_with("There is no data in QZ50BOOK.NIL."), 1);
    EXPECT_FALSE(sh.book_file.is_open());

    // Add Data runs the add command.
    ASSERT_TRUE(run("{Enter}{Tab}{Enter}2930{Tab}8500{S-Tab}{S-Tab}{Enter}{Tab}{Enter}",
                    [&] { edit_waypoints(sh); }));
    EXPECT_EQ(control_of("QZ50BOOK.NIL").record_count, 2);

    // Select New File, choosing ABC, continues with its page selection.
    write_book("NIL", "7980WY", {});
    ASSERT_TRUE(run("{Tab}{Enter}{Enter}2{Enter}{Esc}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(text_of(sh.settings.book_suffix), "ABC");
    EXPECT_EQ(sh.settings.current_record, 3);
}

TEST_F(EditWaypoints, DamagedLinksAndShortFiles) {
    // Page 1 links note 5 of a notes file that holds none; page 3 lies past
    // the end of the file.
    WaypointRecord a = page("ALPHA", 29.30, 85.0);
    a.note_record = 5;
    write_book("ABC", "7980WY", {a, page("BRAVO")}, 4);
    EXPECT_FALSE(run("1{Enter}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(row_text(17, 8, 10), std::string(10, ' '));
    window_close(ui, 0);
    sh.close_all_files();

    // A note saved there gets a record of its own, inside the count.
    ASSERT_TRUE(
        run("1{Enter}" + kToNote + "FOUND" + kSaveFromNote + "{Esc}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(control_of(book).note_count, 1);
    EXPECT_EQ(page_of(book, 2).note_record, 1);
    EXPECT_EQ(trimmed(note_of(notes, 1).text), "FOUND");

    EXPECT_FALSE(run("3{Enter}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(sh.settings.current_record, 4);
    EXPECT_EQ(row_text(6, 14, 19), "Loran TD1:     0.00");
}

TEST_F(EditWaypoints, SavingAPagePastTheEndKeepsThePagesBetweenBlank) {
    // The count says three pages, the file holds one. Saving page 3 writes
    // record 4; record 3 (page 2) must be a blank page, not zero bytes.
    write_book("ABC", "7980WY", {page("ALPHA", 29.30, 85.0)}, 4);
    ASSERT_TRUE(run("3{Enter}GAMMA" + kSave + "{Esc}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(name_at(4), "GAMMA");
    const auto blank = encode(blank_waypoint());
    EXPECT_EQ(record_bytes(book, 3), std::vector<uint8_t>(blank.begin(), blank.end()));
    EXPECT_EQ(name_at(2), "ALPHA");
}

TEST_F(EditWaypoints, ANegativeNoteLinkIsNoNote) {
    // Page 1 has note 1; page 2 of a damaged book links note -3. Browsing
    // from page 1 to page 2 must not show page 1's note there, and a note
    // saved on page 2 must get a record of its own rather than be dropped.
    WaypointRecord a = page("ALPHA", 29.30, 85.0);
    a.note_record = 1;
    WaypointRecord b = page("BRAVO", 29.31, 85.0);
    b.note_record = -3;
    write_book("ABC", "7980WY", {a, b, page("CHARLIE")}, -1, 1);
    NoteRecord n = blank_note();
    n.owner_record = 2;
    set_text(n.text, "ALPHA NOTE");
    auto bytes = encode(n);
    write_raw(notes, std::vector<uint8_t>(bytes.begin(), bytes.end()));

    EXPECT_FALSE(run("1{Enter}" + kNext, [&] { edit_waypoints(sh); }));
    EXPECT_EQ(sh.settings.current_record, 3);
    EXPECT_EQ(row_text(17, 8, 10), std::string(10, ' ')) << "page 1's note shown on page 2";
    window_close(ui, 0);
    sh.close_all_files();

    ASSERT_TRUE(run("2{Enter}" + kToNote + "BRAVO NOTE" + kSaveFromNote + "{Esc}",
                    [&] { edit_waypoints(sh); }));
    EXPECT_EQ(control_of(book).note_count, 2);
    EXPECT_EQ(page_of(book, 3).note_record, 2);
    EXPECT_EQ(trimmed(note_of(notes, 2).text), "BRAVO NOTE");
    EXPECT_EQ(trimmed(note_of(notes, 1).text), "ALPHA NOTE");
}

TEST_F(EditWaypoints, AMissingBookEndsTheCommand) {
    set_text(sh.settings.book_suffix, "GON");
    ASSERT_TRUE(run("{Enter}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("The data book QZ50BOOK.GON is not on the data drive."), 1);
    EXPECT_FALSE(std::filesystem::exists("QZ50NOTE.GON"));
    EXPECT_FALSE(std::filesystem::exists("QZ50BOOK.GON"));
}

TEST_F(EditWaypoints, ABookWhoseNotesFileCannotBeOpenedCanStillBeBrowsed) {
    // A directory in the notes file's place: it can be neither opened nor
    // made, as on a read-only drive.
    std::filesystem::create_directory(notes);
    EXPECT_FALSE(run("{Enter}2{Enter}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("cannot be opened or made"), 1);
    EXPECT_EQ(row_text(9, 29, 5), "BRAVO");
    window_close(ui, 0);
    sh.close_all_files();

    // A first note cannot get its record: the failure is shown and neither
    // the page nor the counts change.
    ASSERT_TRUE(run("{Enter}2{Enter}" + kToNote + "LOST" + kSaveFromNote + "{Enter}{Esc}",
                    [&] { edit_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("could not be written"), 1);
    EXPECT_EQ(page_of(book, 3).note_record, 0);
    EXPECT_EQ(control_of(book).note_count, 0);
}

TEST_F(EditWaypoints, ANoteThatCannotBeWrittenIsNotLinked) {
    {
        FileSizeLimit full(0);  // the notes file cannot grow at all
        ASSERT_TRUE(run("1{Enter}" + kToNote + "LOST" + kSaveFromNote + "{Enter}{Esc}",
                        [&] { edit_waypoints(sh); }));
    }
    EXPECT_EQ(backend.screens_with("could not be written"), 1);
    EXPECT_EQ(page_of(book, 2).note_record, 0);
    EXPECT_EQ(control_of(book).note_count, 0);
}

TEST_F(EditWaypoints, ExpertModeOneExplainsFirst) {
    sh.settings.expert_mode = 1;
    ASSERT_TRUE(run("{Enter}1{Enter}{Esc}", [&] { edit_waypoints(sh); }));
    EXPECT_EQ(backend.screens_with("EDIT DATA RECORD"), 1);
}

}  // namespace
}  // namespace wq::test
