// Editing and browsing the pages of the current book, with their notes.
#include <algorithm>

#include "book/book.h"
#include "config/config.h"
#include "dialogs/book_dialogs.h"
#include "dialogs/dialog_window.h"
#include "dialogs/explanations.h"
#include "dialogs/page_dialog.h"
#include "dialogs/status_row.h"
#include "engine/format.h"
#include "settings/dialog_status.h"
#include "ui/field_dialog.h"
#include "ui/toolkit.h"
#include "util/number.h"
#include "util/text.h"
#include "waypoints/waypoints.h"

namespace wq {

namespace {

// The buttons, in their row order; with the fields 5..14 before them they
// are the places of the dialog's focus ring.
constexpr int kExit = 1, kSave = 2, kNextButton = 4, kPrevButton = 5, kSearchButton = 6;
constexpr std::array<int, 5> kButtonRow = {kExit, kSave, kNextButton, kPrevButton, kSearchButton};

// Where the arrows lead from each place (1-10 the fields 5..14, 11-15 the
// buttons): down the rows of the fields, up from a button to the field
// above it, and Left and Right along the buttons.
constexpr PlaceSteps kEditSteps[] = {
    {0, 2, 0, 0},    // name
    {1, 4, 0, 0},    // structure type
    {2, 4, 0, 0},    // loran memory
    {3, 5, 0, 0},    // comments
    {4, 10, 0, 0},   // flag 1
    {5, 10, 0, 0},   // flag 2
    {6, 10, 0, 0},   // flag 3
    {7, 10, 0, 0},   // flag 4
    {8, 10, 0, 0},   // flag 5
    {0, 11, 0, 0},   // the note
    {5, 1, 15, 12},  // Exit
    {6, 1, 11, 13},  // SAVE
    {7, 1, 12, 14},  // Next
    {8, 1, 13, 15},  // Prev
    {9, 1, 14, 10},  // Search
};
constexpr FieldDialog kEditKeys = {5, 10, kButtonRow, kExit, kExit, kEditSteps};

struct FieldPlace {
    int handle, row, col, visible, max;
};
constexpr std::array<FieldPlace, 10> kEditFields = {{
    {5, 5, 23, 21, 20},  // name
    {6, 7, 19, 2, 1},    // structure type
    {7, 7, 58, 3, 2},    // loran memory
    {8, 9, 18, 31, 30},  // comments
    {9, 11, 15, 2, 1},   // flags 1 to 5
    {10, 11, 27, 2, 1},
    {11, 11, 39, 2, 1},
    {12, 11, 51, 2, 1},
    {13, 11, 63, 2, 1},
    {14, 13, 2, 65, 256},  // the note
}};

std::string flag_text(char c) {
    return c == ' ' ? std::string() : std::string(1, c);
}

std::string fixed_text(double value) {
    std::string text;
    format_fixed(value, text, 5, 2);
    return text;
}

// A first non-empty note gets the next record of the notes file. The note
// record is written before the count that includes it. False (after the
// alert) when the notes file could not take it.
bool make_note_record(Shared& sh) {
    std::string error;
    int record = 0;
    switch (add_blank_note(sh, sh.settings.current_record, record, error)) {
        case PageNote::added:
            break;
        case PageNote::full:
            notice_box(sh, "The notes file of this book is full.|The note was not saved.");
            return false;
        case PageNote::notes_failed:
            write_failure_box(sh, current_notes_name(sh), error, "Nothing was saved.");
            return false;
        case PageNote::book_failed:
            write_failure_box(sh, current_book_name(sh), error, "Nothing was saved.");
            return false;
    }
    sh.waypoint.note_record = static_cast<int16_t>(record);
    return true;
}

void store_edit_fields(Shared& sh) {
    Ui& ui = sh.ui();
    WaypointRecord& w = sh.waypoint;
    set_text(w.name, edit_field_text(ui, 5));
    w.structure_type = round_to_int16(read_number(edit_field_text(ui, 6)));
    w.loran_memory = round_to_int16(read_number(edit_field_text(ui, 7)));
    set_text(w.comments, edit_field_text(ui, 8));
    w.flag1 = flag_of(edit_field_text(ui, 9));
    w.flag2 = flag_of(edit_field_text(ui, 10));
    w.flag3 = flag_of(edit_field_text(ui, 11));
    w.flag4 = flag_of(edit_field_text(ui, 12));
    w.flag5 = flag_of(edit_field_text(ui, 13));
    set_text(sh.note.text, edit_field_text(ui, 14));  // cut at 254
}

// Opens the current book and its notes file; false (files closed, after
// the alert) when the book cannot be used.
bool open_book_and_notes(Shared& sh) {
    // Edit may write: it takes the book for itself, though a book file that
    // cannot be written can still be looked through.
    if (!open_current_book(sh, BookAccess::write, false)) return false;
    if (std::string error; !open_notes(sh, error)) {
        // A book on a read-only drive has no notes file and cannot get one;
        // its pages can still be looked at. Notes then read as blank, and a
        // save that needs the notes file says that it failed.
        notice_box(sh, "The notes file " + current_notes_name(sh) + " cannot be opened or made:|" +
                           error.substr(0, 72) + "|Notes are not shown and none can be saved.");
        sh.notes_file.close();
    }
    return true;
}

// Reads page record r and its note into the buffers.
void load_page(Shared& sh, int r) {
    read_waypoint(sh, r);
    WaypointRecord& w = sh.waypoint;
    if (w.note_record < 0 || w.note_record > sh.control.note_count) {
        // A link below 1 or beyond the notes in use belongs to no note of
        // this book; the page is shown without one (not with the note of the
        // page shown before), and a note saved with it gets a record of its
        // own instead of being dropped or landing outside the count.
        w.note_record = 0;
    }
    if (w.note_record > 0) read_note(sh, w.note_record);
}

// The status the dialog ends with when `button` is pressed (SAVE aside).
int16_t status_of(int button) {
    switch (button) {
        case kNextButton:
            return edit_end::next;
        case kPrevButton:
            return edit_end::previous;
        case kSearchButton:
            return edit_end::search;
        default:
            return edit_end::left;  // Exit and Escape
    }
}

// SAVE: a first note needs its record before the page can link to it.
// False (after the alert) when the notes file could not take it.
bool save_edit_fields(Shared& sh) {
    const bool has_text = !rtrim(edit_field_text(sh.ui(), 14)).empty();
    if (sh.waypoint.note_record == 0 && has_text && !make_note_record(sh)) return false;
    store_edit_fields(sh);
    return true;
}

// The window of the page in the buffers: its TDs and position, the labels,
// the fields filled from the page and its note, and the buttons.
void show_edit_page(Shared& sh) {
    Ui& ui = sh.ui();
    const ColourScheme& c = sh.colours;
    const SettingsRecord& st = sh.settings;
    const WaypointRecord& w = sh.waypoint;
    open_dialog_window(sh, 2, 5, 7, 19, 73, true, "Edit Data ");
    const std::string gri = trimmed(st.chain_gri);
    print_at(sh, 1, 20, gri + st.secondary1);
    print_at(sh, 1, 48, gri + st.secondary2);
    print_at(sh, 2, 8, "Loran TD1: " + fixed_text(w.td1));
    print_at(sh, 2, 36, "Loran TD2: " + fixed_text(w.td2));
    print_at(sh, 3, 8, " Latitude: " + fixed_text(w.latitude_ddmm));
    print_at(sh, 3, 36, "Longitude: " + fixed_text(w.longitude_ddmm));
    print_at(sh, 5, 8, "Waypoint name: ");
    print_at(sh, 7, 3, "Structure Type: ");
    if (w.structure_type >= 0 && w.structure_type <= 9) {
        window_text_colour(ui, c.window_highlight, c.window_back);
        print_at(sh, 7, 22, kStructureNames[static_cast<std::size_t>(w.structure_type)]);
        window_text_colour(ui, c.window_text_fore, c.window_text_back);
    }
    print_at(sh, 7, 44, "Loran Memory: ");
    print_at(sh, 9, 8, "Comments: ");
    print_at(sh, 11, 8, "Flag1: ");
    print_at(sh, 11, 20, "Flag2: ");
    print_at(sh, 11, 32, "Flag3: ");
    print_at(sh, 11, 44, "Flag4: ");
    print_at(sh, 11, 56, "Flag5: ");
    print_at(sh, 12, 2, "Notes:");
    window_hline(ui, 14);

    const std::array<std::string, 10> texts = {
        std::string(trim(text_of(w.name), kSpaces)),
        std::to_string(w.structure_type),
        std::to_string(w.loran_memory),
        std::string(trim(text_of(w.comments), kSpaces)),
        flag_text(w.flag1),
        flag_text(w.flag2),
        flag_text(w.flag3),
        flag_text(w.flag4),
        flag_text(w.flag5),
        std::string(trim(text_of(sh.note.text), kSpaces)),
    };
    for (std::size_t i = 0; i < kEditFields.size(); ++i) {
        const FieldPlace& f = kEditFields[i];
        edit_field_open(ui, f.handle, texts[i], f.row, f.col, c.edit_fore, c.edit_back, f.visible,
                        f.max);
    }
    open_push_button(sh, kExit, 2, "Exit", 15, 5);
    open_push_button(sh, kSave, 1, "SAVE", 15, 17);
    open_push_button(sh, kNextButton, 1, "Next", 15, 30);
    open_push_button(sh, kPrevButton, 1, "Prev", 15, 42);
    open_push_button(sh, kSearchButton, 1, "Search", 15, 54);
}

}  // namespace

void edit_waypoint_dialog(Shared& sh) {
    if (sh.waypoint.note_record == 0) sh.note = blank_note();
    sh.settings.dialog_status = edit_end::saved;
    show_edit_page(sh);
    FocusRing ring(static_cast<int>(std::size(kEditSteps)));
    for (;;) {
        const int button = run_field_dialog(sh.ui(), kEditKeys, ring);
        if (button != kSave) {
            sh.settings.dialog_status = status_of(button);
            break;
        }
        if (save_edit_fields(sh)) {
            sh.settings.dialog_status = edit_end::saved;
            break;
        }
    }
    window_close(sh.ui(), 2);
}

void edit_waypoints(Shared& sh) {
    SettingsRecord& st = sh.settings;
    if (!open_book_and_notes(sh)) return;
    explain_command(sh, Explanation::edit_page);

    for (;;) {
        // Page choice.
        int r = 2;
        if (sh.control.record_count < 2) {
            int answer = alert_box(sh.ui(), 3,
                                   "  There is no data in " + current_book_name(sh) +
                                       ". You probably just| created this book and haven't put any"
                                       " waypoints into| it as yet.|"
                                       " You will have to enter some waypoint data or select|"
                                       " another data file.",
                                   10, 14, 16, 67, "Add Data", "Select New File", "Exit");
            sh.close_all_files();
            if (answer == 1) {
                add_waypoints(sh);
                return;
            }
            if (answer != 2) return;
            book_selection_dialog(sh);
            if (!open_book_and_notes(sh)) return;
            continue;
        }
        if (sh.control.record_count > 2) {
            page_selection_dialog(sh, r);
            if (st.dialog_status != page_choice::chosen) {
                sh.close_all_files();
                return;
            }
        }

        // The page loop.
        bool search = false;
        while (!search) {
            r = std::clamp(r, 2, static_cast<int>(sh.control.record_count));
            st.current_record = static_cast<int16_t>(r);
            status_show_page(sh, r - 1);
            load_page(sh, r);
            edit_waypoint_dialog(sh);
            switch (st.dialog_status) {
                case edit_end::saved: {
                    std::string error;
                    if (!write_waypoint(sh, r, error)) {
                        write_failure_box(sh, current_book_name(sh), error,
                                          "The changes to this page were not saved.");
                    } else if (sh.waypoint.note_record > 0 &&
                               !write_note(sh, sh.waypoint.note_record, error)) {
                        write_failure_box(sh, current_notes_name(sh), error,
                                          "The note was not saved.");
                    }
                    break;
                }
                case edit_end::next:
                    ++r;
                    break;
                case edit_end::previous:
                    --r;
                    break;
                case edit_end::search:
                    search = true;
                    break;
                default:
                    sh.close_all_files();
                    return;
            }
        }
    }
}

}  // namespace wq
