// Config "Data File ": choosing the current book or making a new one (its
// triplet through the chain dialogs of dialogs/chain_dialog.cpp).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "book/book.h"
#include "config/config.h"
#include "dialogs/book_dialogs.h"
#include "dialogs/chain_dialog.h"
#include "dialogs/dialog_window.h"
#include "dialogs/menu_items.h"
#include "dialogs/prompts.h"
#include "dialogs/status_row.h"
#include "engine/chains.h"
#include "ui/field_dialog.h"
#include "ui/list_model.h"
#include "ui/toolkit.h"

namespace wq {

namespace {

constexpr int kListVisible = 10;  // entries shown at a time
constexpr int kListWidth = 12;    // interior columns 2 to 13
constexpr const char* kMakeAnother = "Make Another";
constexpr char kDefaultDrive = 'C';  // a name without a drive is on C:

struct BookEntry {
    std::string name;    // as the directory gives it
    std::string suffix;  // upper case
};

std::string drive_prefix(const Shared& sh) {
    return trimmed(sh.settings.data_drive);
}

// The books of the data drive, sorted by name so that the list does not
// depend on the order in which the directory happens to keep its entries.
std::vector<BookEntry> find_books(const Shared& sh) {
    std::vector<BookEntry> books;
    for (const std::string& name : list_matching(book_file_name("*", drive_prefix(sh)))) {
        std::string suffix = book_suffix_of(name);
        if (!suffix.empty()) books.push_back({name, suffix});
    }
    std::sort(books.begin(), books.end(),
              [](const BookEntry& a, const BookEntry& b) { return a.suffix < b.suffix; });
    return books;
}

// The keys of the book list.
constexpr EventMove kBookListKeys[] = {
    {kEvTab, Move::next},     {kEvDown, Move::next},      {kEvShiftTab, Move::previous},
    {kEvUp, Move::previous},  {kEvHome, Move::first},     {kEvEnd, Move::last},
    {kEvPgUp, Move::page_up}, {kEvPgDn, Move::page_down}, {kEvEnter, Move::accept},
    {kEvEscape, Move::leave},
};

// The list window; returns the entry accepted (1..s) or 0 for Escape.
int run_book_list(Shared& sh, const std::vector<std::string>& entries) {
    Ui& ui = sh.ui();
    const ColourScheme& c = sh.colours;
    const int s = static_cast<int>(entries.size());

    open_dialog_window(sh, 1, 6, 33, 17, 46, true, "Data Books");
    window_hline(ui, 11);
    open_push_button(sh, 1, 2, "OK", 12, 5);
    button_open(ui, 3, 1, "", 0, 15, 11, 15, kScrollBar);
    button_open(ui, 4, 1, "", 1, 2, kListVisible, 1 + kListWidth, kClickArea);

    ListView list(s, kListVisible);
    for (;;) {
        for (int i = list.top(); i <= list.bottom(); ++i) {
            window_locate(ui, i - list.top() + 1, 2);
            if (i == list.selected())
                window_text_colour(ui, c.window_highlight, c.window_back);
            else
                window_text_colour(ui, c.window_fore, c.window_back);
            std::string line = entries[static_cast<std::size_t>(i - 1)];
            line.resize(kListWidth, ' ');  // covers a longer entry shown there before
            window_print(ui, 1, line);
        }
        window_text_colour(ui, c.window_text_fore, c.window_text_back);

        window_do(ui, 0, 0);
        const int event = dialog_event(ui, 0);
        if (event == kEvButton) {
            const int button = dialog_event(ui, 1);
            if (button == 1) {
                window_close(ui, 1);
                return list.selected();
            }
            if (button == 3) {
                const int where = dialog_event(ui, 19);
                if (where == -1) {
                    list.apply(Move::previous);
                } else if (where == -2) {
                    list.apply(Move::next);
                } else if (where >= 1 && where <= kListVisible) {
                    // The track stands for the whole list, a tenth per row.
                    button_put_state(ui, 3, where);
                    list.select(static_cast<int>(std::nearbyint(where * s / 10.0)));
                }
            } else if (button == 4) {
                // A row below the last entry shown is ignored.
                if (int entry = list.entry_at_row(dialog_event(ui, 17))) list.select(entry);
            }
            continue;
        }
        const Move move = move_of(kBookListKeys, event);
        if (move == Move::accept) {
            window_close(ui, 1);
            return list.selected();
        }
        if (move == Move::leave) {
            window_close(ui, 1);
            return 0;
        }
        list.apply(move);
    }
}

void show_book_status(Shared& sh) {
    status_show_suffix(sh);
    status_show_triplet(sh);
}

// Makes `book` current when its record 1 carries the marker. False (after
// the alert) when it does not or cannot be read.
bool choose_existing_book(Shared& sh, const BookEntry& book) {
    const std::string file = book_file_name(book.suffix, drive_prefix(sh));
    sh.book_file.close();
    // Only the marker and the triplet are read, which no other program
    // changes: no lock is needed, and a book another program has open can
    // still be chosen. Reading makes no file: a book deleted since the list
    // was shown is not made again empty.
    RecordFile records;
    std::string why;
    if (!records.open_own(file, kBookRecordSize, RecordFile::Own::existing_only, why)) {
        notice_box(sh, book_file_name(book.suffix) + " could not be opened:|" + why.substr(0, 72));
        return false;
    }
    std::array<uint8_t, kBookRecordSize> bytes{};
    // A file shorter than one control record is no book even when it starts
    // with the marker: every command would refuse it later, so it is refused
    // here, before it becomes the current book.
    const bool whole = records.read(1, bytes);
    records.close();
    BookControlRecord control = decode_control(bytes);
    if (!whole || text_of(control.marker) != kBookMarker) {
        alert_box(sh.ui(), 4,
                  book_file_name(book.suffix) + " not in QZ50 data file format.|" +
                      " Please select another data book!|" +
                      "Only Wavequillbook electronic numbers books should be|" +
                      "named QZ50BOOK.xxx.  Rename file as soon as possible.",
                  10, 10, 16, 70, "OK", "", "");
        return false;
    }
    sh.control = control;
    set_text(sh.settings.book_suffix, book.suffix);
    sh.settings.chain_gri = control.chain_code;
    sh.settings.secondary1 = control.secondary_1;
    sh.settings.secondary2 = control.secondary_2;
    // The chain's place in the list goes with its code: the TD limits are
    // looked up by it, and the settings file keeps it.
    if (const int index = chain_list_index(trimmed(sh.settings.chain_gri)); index > 0)
        sh.settings.chain_index = static_cast<int16_t>(index);
    set_book_commands_state(sh.ui(), 1);
    show_book_status(sh);
    return true;
}

// The suffix window; the text typed, or nullopt for Escape.
std::optional<std::string> suffix_window(Shared& sh) {
    Ui& ui = sh.ui();
    open_dialog_window(sh, 1, 8, 13, 15, 67, true, "");
    window_print(ui, 3, "Enter a unique three character file SUFFIX to identify");
    window_print(ui, 3, "this new data file. Do not use the following reserved");
    window_print(ui, 3, "suffixes: MAS, SUB, DUP, NEW, ASC");
    window_frame(ui, 4, 26, 6, 32);
    // The field takes the window's own colours.
    edit_field_open(ui, 1, "", 5, 28, sh.colours.window_text_fore, sh.colours.window_text_back, 4,
                    3);
    window_hline(ui, 7);
    open_push_button(sh, 1, 2, "OK", 8, 26);

    // The focus: the suffix field (place 1) or the OK button (place 2).
    // Space presses "OK" when it has the focus; in the field it is typed.
    FocusRing focus(2);
    for (;;) {
        switch (prompt_key(ui, focus, true)) {
            case PromptKey::take:
                return edit_field_text(ui, 1);
            case PromptKey::leave:
                window_close(ui, 1);
                return std::nullopt;
            case PromptKey::none:
                break;
        }
    }
}

// "Make Another": asks for a suffix until one is acceptable, then the
// triplet and the correction, and writes the new book's record 1.
void make_another_book(Shared& sh, const std::vector<BookEntry>& books) {
    // A book can only be made on a drive that stands for a directory: say so
    // before asking for anything, not after every step.
    const std::string drive = drive_prefix(sh);
    const char letter =
        drive.size() >= 2 && drive[1] == ':' ? upper_ascii(drive[0]) : kDefaultDrive;
    const std::optional<std::filesystem::path> dir = drive_directory(letter);
    const std::string label = std::string(1, letter) + ":";
    if (!dir) {
        notice_box(sh, "The data drive " + label + " is not mapped to a directory,|" +
                           "so no book can be made on it. Map it before starting|" +
                           "the program: WAVEQUILLBOOK_DRIVE_" + letter + "=/path|" +
                           "or choose another drive with Config, Data Drive.");
        return;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(*dir, ec)) {
        notice_box(sh, "The data drive " + label + " stands for " + dir->string().substr(0, 40) +
                           ",|which is not a directory, so no book can be made on it.|" +
                           "Map the drive to a directory: WAVEQUILLBOOK_DRIVE_" + letter +
                           "=/path");
        return;
    }
    std::vector<std::string> taken;
    taken.reserve(books.size());
    for (const BookEntry& b : books) taken.push_back(b.suffix);

    std::string suffix;
    for (;;) {
        std::optional<std::string> typed = suffix_window(sh);
        if (!typed) return;
        suffix = upper_ascii(rtrim(*typed));
        bool refused = !suffix_refusal(suffix, taken).empty();
        // A file the list did not show (made meanwhile, or named so that it
        // is not listed) must not be overwritten either.
        if (!refused && file_exists(book_file_name(suffix, drive))) refused = true;
        if (!refused) break;
        alert_box(sh.ui(), 4, "Blank, Duplicate, or Reserved suffix entered.... Please Re-Enter",
                  15, 5, 17, 75, "OK", "", "");
    }

    const SettingsRecord before = sh.settings;
    auto give_up = [&]() {
        int16_t status = sh.settings.dialog_status;
        sh.settings = before;
        sh.settings.dialog_status = status;
        status_show_triplet(sh);  // the chain dialog may have shown another GRI
    };

    set_text(sh.settings.book_suffix, suffix);
    window_close(sh.ui(), 1);
    chain_selection(sh);
    magnetic_correction_prompt(sh);

    const std::string name = book_file_name(suffix);
    const std::string triplet = triplet_code(sh.settings);
    if (!loran_triplet_known(triplet)) {
        // Escape in the pair dialog keeps the letters of the previous book,
        // which another chain may not have; such a book could never be opened.
        notice_box(sh, "The chain and secondaries " + triplet + " are not a LORAN triplet.|" +
                           "The book " + name + " was not made.");
        give_up();
        return;
    }

    const BookControlRecord control = new_control_record(sh.settings);
    sh.book_file.close();
    std::string error;
    // The book appears whole or not at all, and never over a file that
    // another program made meanwhile.
    if (!create_book_file(book_file_name(suffix, drive), control, {}, false, error)) {
        write_failure_box(sh, name, error, "The new book was not made.");
        give_up();
        return;
    }
    sh.control = control;
    set_book_commands_state(sh.ui(), 1);
    show_book_status(sh);
}

}  // namespace

int count_matching_files(std::string_view pattern) {
    return static_cast<int>(list_matching(pattern).size());
}

void book_selection_dialog(Shared& sh) {
    const std::vector<BookEntry> books = find_books(sh);
    std::vector<std::string> entries;
    entries.reserve(books.size() + 1);
    for (const BookEntry& b : books) entries.push_back(b.name);
    entries.push_back(kMakeAnother);
    const int s = static_cast<int>(entries.size());

    for (;;) {
        int sel = run_book_list(sh, entries);
        if (sel == 0) return;
        if (sel == s) {
            make_another_book(sh, books);
            return;
        }
        if (choose_existing_book(sh, books[static_cast<std::size_t>(sel - 1)])) return;
        // Not a book: the same list again, the selection back on entry 1.
    }
}

}  // namespace wq
