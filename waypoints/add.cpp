// Adding pages to the current book, typed either as a TD pair or as a
// latitude and longitude; the engine supplies the other form.
#include <cmath>

#include "book/book.h"
#include "book/new_page.h"
#include "dialogs/book_dialogs.h"
#include "dialogs/dialog_window.h"
#include "dialogs/explanations.h"
#include "dialogs/status_row.h"
#include "engine/format.h"
#include "settings/dialog_status.h"
#include "ui/field_dialog.h"
#include "ui/toolkit.h"
#include "util/number.h"
#include "waypoints/waypoints.h"

namespace wq {

namespace {

// The buttons. After the fields 1..11, "ADD RECORD" is place 12 of the
// focus ring and "Exit" place 13, which Tab and Shift-Tab only leave: from
// "ADD RECORD" Tab goes back to the first field, as Shift-Tab goes from it
// to "ADD RECORD".
constexpr int kExit = 1;
constexpr int kAddRecord = 2;
constexpr int kButtons[] = {kAddRecord, kExit};
// Where the keys lead from each place: the arrows up the fields one by
// one and down them by rows, from a button up to a flag, down to the first
// field, and Left and Right between the buttons.
constexpr PlaceSteps kSteps[] = {
    {0, 3, 0, 0, 0, 12},     // TD1 or latitude
    {1, 3, 0, 0},            // TD2 or longitude
    {2, 4, 0, 0},            // name
    {3, 6, 0, 0},            // structure type
    {4, 6, 0, 0},            // loran memory
    {5, 7, 0, 0},            // comments
    {6, 12, 0, 0},           // flag 1
    {7, 12, 0, 0},           // flag 2
    {8, 12, 0, 0},           // flag 3
    {9, 12, 0, 0},           // flag 4
    {10, 12, 0, 0},          // flag 5
    {9, 1, 13, 13, 1, 0},    // ADD RECORD
    {7, 1, 12, 12, 12, 12},  // Exit
};
constexpr FieldDialog kKeys = {1, 11, kButtons, kAddRecord, kExit, kSteps};

struct FieldPlace {
    int row, col, visible, max;
};
constexpr std::array<FieldPlace, 11> kAddFields = {{
    {2, 14, 9, 8},    // TD1 or latitude
    {2, 37, 9, 8},    // TD2 or longitude
    {4, 18, 21, 20},  // name
    {6, 19, 2, 1},    // structure type
    {6, 40, 3, 2},    // loran memory
    {8, 13, 31, 30},  // comments
    {10, 10, 2, 1},   // flags 1 to 5
    {10, 20, 2, 1},
    {10, 30, 2, 1},
    {10, 40, 2, 1},
    {10, 50, 2, 1},
}};

// Copies the fields into the waypoint buffer by the entry mode.
void store_add_fields(Shared& sh) {
    Ui& ui = sh.ui();
    WaypointRecord& w = sh.waypoint;
    double first = read_number(edit_field_text(ui, 1));
    double second = read_number(edit_field_text(ui, 2));
    if (sh.settings.dialog_status == entry_mode::loran) {
        w.td1 = first;
        w.td2 = second;
    } else {
        w.latitude_ddmm = first;
        w.longitude_ddmm = second;
    }
    set_text(w.name, edit_field_text(ui, 3));
    w.structure_type = round_to_int16(read_number(edit_field_text(ui, 4)));
    w.loran_memory = round_to_int16(read_number(edit_field_text(ui, 5)));
    set_text(w.comments, edit_field_text(ui, 6));
    w.flag1 = flag_of(edit_field_text(ui, 7));
    w.flag2 = flag_of(edit_field_text(ui, 8));
    w.flag3 = flag_of(edit_field_text(ui, 9));
    w.flag4 = flag_of(edit_field_text(ui, 10));
    w.flag5 = flag_of(edit_field_text(ui, 11));
}

// Fills the position of a page typed by its TDs. False when nothing is to
// be stored (a bad TD, or the user would not say which crossing is meant);
// `retry` then tells whether the user wants to enter the page again.
bool position_from_tds(Shared& sh, bool& retry) {
    WaypointRecord& w = sh.waypoint;
    retry = false;
    const TdPosition fix =
        position_of_tds(*sh.triplet, {w.td1, w.td2}, sh.reference, TdFix::program);
    if (fix.fault == TdFixFault::no_position) {
        int answer = alert_box(sh.ui(), 4, "BAD TIME DELAY|The time delay value was out of range.",
                               10, 20, 13, 60, "Retry", "Exit", "");
        retry = answer == 1;
        return false;
    }
    if (fix.fault == TdFixFault::two_crossings) {
        // With no page of the book to go by, two crossings both within loran
        // reach of the master are equally likely: the user has to say which.
        const std::optional<Crossing> chosen = crossing_question(sh, fix.crossings);
        if (!chosen) return false;
        set_page_position(w, {chosen->latitude_dms, chosen->longitude_dms});
        return true;
    }
    set_page_position(w, fix.position);
    return true;
}

// Whether a DDMM.mm number names a coordinate: minutes below 60 (60 or
// more would be carried into the degrees) and degrees within `limit`.
bool ddmm_is_coordinate(double ddmm, double limit) {
    const double x = std::fabs(ddmm);
    if (!std::isfinite(x)) return false;
    const double degrees = std::floor(x / 100.0);
    return x - degrees * 100.0 < 60.0 && degrees + (x - degrees * 100.0) / 60.0 <= limit;
}

// Checks a page typed by its position, as position_from_tds checks TDs: an
// alert names the field that cannot be a latitude or longitude. False when
// nothing is to be stored; `retry` then tells whether the user wants to
// enter the page again.
bool position_typed_well(Shared& sh, bool& retry) {
    const WaypointRecord& w = sh.waypoint;
    retry = false;
    const char* text = nullptr;
    if (!ddmm_is_coordinate(w.latitude_ddmm, 90.0))
        text = "BAD LATITUDE|The latitude value was out of range:|minutes below 60, degrees to 90.";
    else if (!ddmm_is_coordinate(w.longitude_ddmm, 180.0))
        text =
            "BAD LONGITUDE|The longitude value was out of range:|minutes below 60, degrees to 180.";
    if (text == nullptr) return true;
    const int answer = alert_box(sh.ui(), 4, text, 10, 20, 14, 60, "Retry", "Exit", "");
    retry = answer == 1;
    return false;
}

// Appends sh.waypoint as the next page. The page goes to the file first and
// the count after it, so that a failure or a stop in between leaves the
// count describing only pages that are really there.
bool append_page(Shared& sh) {
    std::string error;
    if (append_waypoint(sh, error)) return true;
    write_failure_box(sh, current_book_name(sh), error, "The waypoint was not added.");
    return false;
}

// The entry mode, asked when it is still to be chosen: false when the user
// would not say (the dialog is then left).
bool choose_entry_mode(Shared& sh) {
    SettingsRecord& st = sh.settings;
    if (st.dialog_status != entry_mode::ask) return true;
    const int answer = alert_box(sh.ui(), 4, "Are you entering LORAN or LAT/LON coordinates?", 10,
                                 10, 12, 70, "LORAN", "LAT/LON", "");
    if (answer != 1 && answer != 2) {
        st.dialog_status = entry_mode::left;
        return false;
    }
    st.dialog_status = answer == 1 ? entry_mode::loran : entry_mode::lat_lon;
    return true;
}

// The window of a new page by the entry mode: the labels, the empty fields
// and the buttons.
void show_add_page(Shared& sh) {
    Ui& ui = sh.ui();
    const SettingsRecord& st = sh.settings;
    open_dialog_window(sh, 2, 5, 14, 18, 66, true, "Add Data Record");
    const std::string gri = trimmed(st.chain_gri);
    if (st.dialog_status == entry_mode::loran) {
        print_at(sh, 1, 16, gri + st.secondary1);
        print_at(sh, 1, 39, gri + st.secondary2);
        print_at(sh, 2, 3, "Loran TD1:");
        print_at(sh, 2, 26, "Loran TD2:");
    } else {
        print_at(sh, 1, 14, "DDMM.mm");
        print_at(sh, 1, 36, "(D)DDMM.mm");
        print_at(sh, 2, 3, "Latitude:");
        print_at(sh, 2, 26, "Longitude:");
    }
    print_at(sh, 4, 3, "Waypoint name:");
    print_at(sh, 6, 3, "Structure Type:");
    print_at(sh, 6, 26, "Loran Memory:");
    print_at(sh, 8, 3, "Comments:");
    print_at(sh, 10, 3, "Flag1:");
    print_at(sh, 10, 13, "Flag2:");
    print_at(sh, 10, 23, "Flag3:");
    print_at(sh, 10, 33, "Flag4:");
    print_at(sh, 10, 43, "Flag5:");
    window_hline(ui, 13);

    for (int k = 1; k <= 11; ++k) {
        const FieldPlace& f = kAddFields[static_cast<std::size_t>(k - 1)];
        edit_field_open(ui, k, "", f.row, f.col, sh.colours.edit_fore, sh.colours.edit_back,
                        f.visible, f.max);
    }
    open_push_button(sh, kExit, 1, "Exit", 14, 35);
    open_push_button(sh, kAddRecord, 2, "ADD RECORD", 14, 11);
}

}  // namespace

void add_waypoint_dialog(Shared& sh) {
    explain_command(sh, Explanation::add_page);
    sh.waypoint = new_page(triplet_code(sh.settings));
    if (!choose_entry_mode(sh)) return;
    show_add_page(sh);
    FocusRing ring(static_cast<int>(std::size(kSteps)));
    if (run_field_dialog(sh.ui(), kKeys, ring) == kAddRecord)
        store_add_fields(sh);
    else
        sh.settings.dialog_status = entry_mode::left;
    window_close(sh.ui(), 2);
}

void add_waypoints(Shared& sh) {
    if (!open_current_book(sh, BookAccess::write, true)) return;
    // The book's triplet, set up as the book was opened.
    if (!sh.triplet) {
        sh.book_file.close();
        return;
    }
    sh.settings.dialog_status = entry_mode::ask;
    for (;;) {
        if (sh.control.record_count >= kMaxBookRecords) {
            notice_box(sh,
                       "This book is full: it holds the most pages a book can hold|"
                       "(" +
                           std::to_string(kMaxBookRecords - 1) + "). The waypoint was not added.");
            break;
        }
        status_show_page(sh, sh.control.record_count);
        add_waypoint_dialog(sh);
        if (sh.settings.dialog_status == entry_mode::left) break;

        if (sh.settings.dialog_status == entry_mode::loran) {
            bool retry = false;
            if (!position_from_tds(sh, retry)) {
                if (retry) continue;
                break;
            }
        } else {
            bool retry = false;
            if (!position_typed_well(sh, retry)) {
                if (retry) continue;
                break;
            }
            waypoint_minutes_to_dms(sh.waypoint);
            set_page_tds(*sh.triplet, sh.waypoint);
        }

        if (!append_page(sh)) break;

        int answer = alert_box(sh.ui(), 4, "New Waypoint Saved... enter another?", 10, 20, 13, 60,
                               "OK", "No More", "");
        if (answer != 1) break;
    }
    sh.book_file.close();
}

}  // namespace wq
