// "H/D Calculations": heading and distance between two fixes of the
// current book, each a page or a TD pair, with the travel times at 5 to 30
// knots.
#include "calculator/calculator.h"

#include <array>
#include <cmath>

#include "book/book.h"
#include "dialogs/book_dialogs.h"
#include "dialogs/dialog_window.h"
#include "dialogs/explanations.h"
#include "dialogs/number_fields.h"
#include "dialogs/page_number.h"
#include "engine/engine.h"
#include "engine/format.h"
#include "ui/toolkit.h"
#include "util/number.h"

namespace wq {

namespace {

// The entry function opens the window under this handle and run closes it, so both must use the
// same one.
constexpr int kCalcWindow = 2;
// A first field value from this on is a TD1; below it, a page number.
constexpr double kSmallestTd = 9999.0;

// Where the focus is: one of the four edit fields or one of the three
// buttons, in the order of the focus tables.
enum Focus : int { kField1, kField2, kField3, kField4, kCalc, kAgain, kQuit };

// One row per key: `to` is indexed by the current focus, so its entries must follow the order of
// Focus. Left and Right leave a field where it is and cycle through the three buttons; Up from a
// button goes to field 4, Down from a button to field 1.
struct FocusMoves {
    int event;
    std::array<Focus, 7> to;  // from field 1 .. button 3
};
// Only Enter takes a field's value; these moves take nothing from it.
constexpr std::array<FocusMoves, 6> kFocusMoves = {{
    {kEvTab, {kField2, kField3, kField4, kCalc, kAgain, kQuit, kField1}},
    {kEvShiftTab, {kQuit, kField1, kField2, kField3, kField4, kCalc, kAgain}},
    {kEvUp, {kField1, kField1, kField2, kField3, kField4, kField4, kField4}},
    {kEvDown, {kField2, kField3, kField4, kCalc, kField1, kField1, kField1}},
    {kEvLeft, {kField1, kField2, kField3, kField4, kQuit, kCalc, kAgain}},
    {kEvRight, {kField1, kField2, kField3, kField4, kAgain, kQuit, kCalc}},
}};

// The numbers last taken for one position, from a page or from typed TDs. calculate works from
// these and not from the field texts, so text typed without Enter has no effect on the result.
struct EnteredPair {
    double td1 = 0;
    double td2 = 0;
};

// The dialog's state and its loop. run shows the focus, waits for an event, and either moves the
// focus or calls act, which reads a field or presses a button. Values pass from the fields through
// `current` and `destination` to calculate; a method ends the dialog by setting `leave`, not by
// closing the window itself.
struct Calculator {
    explicit Calculator(Shared& shared) : sh(shared), ui(shared.ui()) {}
    Shared& sh;
    Ui& ui;
    EnteredPair current, destination;
    Focus focus = kField1;
    bool leave = false;
    bool again = false;

    void print(int row, int col, const std::string& text) {
        window_locate(ui, row, col);
        window_print(ui, 2, text);
    }

    // Serves the first showing and each "Again". It opens the fields empty and resets the focus
    // and both flags, but leaves the two pairs alone.
    void draw() {
        const SettingsRecord& s = sh.settings;
        const std::string gri = text_of(s.chain_gri);
        const std::string td1_prompt = "Enter page number or TD for " + gri + s.secondary1;
        const std::string td2_prompt = "Enter TD for " + gri + s.secondary2;
        print(2, 2, "Curr Pos TD1: ");
        print(2, 26, td1_prompt);
        print(3, 2, "         TD2: ");
        print(3, 26, td2_prompt);
        print(5, 2, "Dest Pos TD1: ");
        print(5, 26, td1_prompt);
        print(6, 2, "         TD2: ");
        print(6, 26, td2_prompt);
        // calculate writes into the gaps of this line, the heading at column 14 and the distance
        // at column 38, so the text and those columns must change together.
        print(8, 5, "Heading:     degrees.  Distance:       nautical miles.");
        print(10, 2, "Chart below shows times(HH:MM) underway at various speeds.");
        print(12, 2, "Speed:    5      10      15      20      25      30  Knots");
        print(13, 2, " Time:");
        for (int row : {9, 11, 14}) window_hline(ui, row);
        const ColourScheme& c = sh.colours;
        const int rows[] = {2, 3, 5, 6};
        for (int f = 1; f <= 4; ++f)
            edit_field_open(ui, f, "", rows[f - 1], 16, c.edit_fore, c.edit_back, 9, 8);
        open_push_button(sh, 1, 2, "Calc", 15, 12);
        open_push_button(sh, 2, 1, "Again", 15, 26);
        open_push_button(sh, 3, 1, "Quit", 15, 42);
        window_text_colour(ui, 15, 6);
        focus = kField1;
        leave = false;
        again = false;
    }

    // Fields 1 and 3: a page number, or from 9999 on a TD1.
    void read_first_field(bool dest) {
        EnteredPair& pos = dest ? destination : current;
        const int field = dest ? 3 : 1;
        const int row = dest ? 5 : 2;
        const double v = read_number(edit_field_text(ui, field));
        if (v >= kSmallestTd) {
            print(row, 26, "Operator entered a LORAN TD.      ");
            // Covers what stood here before, the TD2 prompt or the two TDs of a page taken
            // earlier.
            print(row + 1, 26, std::string(20, ' '));
            // Only TD1 is replaced. TD2 keeps its former value until Enter in the next field,
            // which is where the focus goes.
            pos.td1 = v;
            focus = dest ? kField4 : kField2;
            return;
        }
        const int record = typed_page_record(edit_field_text(ui, field), PageEntry::field);
        // A refused page leaves both the pair and the focus unchanged, so the user is back in the
        // same field.
        if (page_check(record, sh.control) != PageCheck::in_book) {
            alert_box(ui, 3, "<---<<< This Page Number invalid.", dest ? 9 : 6, 35, dest ? 11 : 8,
                      70, "Continue", "", "");
            return;
        }
        // The page arrives in the shared waypoint buffer, which the next page read reuses; the
        // pair therefore takes its own copy of the TDs.
        read_waypoint(sh, record);
        const WaypointRecord& w = sh.waypoint;
        print(row, 26, text_of(w.name) + std::string(15, ' '));
        std::string td1, td2;
        format_fixed(w.td1, td1, 5, 2);
        format_fixed(w.td2, td2, 5, 2);
        print(row + 1, 26, td1 + "  " + td2);
        pos.td1 = w.td1;
        pos.td2 = w.td2;
        // A page supplies both TDs, so the TD2 field is skipped: field 1 leads to field 3, and
        // field 3 to "Calc".
        focus = dest ? kCalc : kField3;
    }

    void read_field(int field) {
        if (field == 1 || field == 3) {
            read_first_field(field == 3);
            return;
        }
        // The number is stored as read; its limits are checked only in calculate, when TD1 is
        // known too.
        const double v = read_number(edit_field_text(ui, field));
        (field == 4 ? destination : current).td2 = v;
        focus = field == 4 ? kCalc : kField3;
    }

    // "<---<<< This TD invalid." beside the TD that failed: TD1 when
    // `first`, else TD2.
    void td_alert(bool dest, bool first) {
        // For the destination's TD2 this gives 9 + 1 = 10, a box on rows 10 to 12, and the focus
        // below becomes kField4.
        const int row1 = (dest ? 9 : 6) + (first ? 0 : 1);
        const int answer = alert_box(ui, 3, "<---<<< This TD invalid.", row1, 35, row1 + 2, 60,
                                     "Retry", "Exit", "");
        focus = static_cast<Focus>((dest ? kField3 : kField1) + (first ? 0 : 1));
        if (answer == 2) leave = true;
    }

    // The position of a pair; false after the TD alert when it has none.
    bool position_of(const EnteredPair& pos, bool dest, double& lat, double& lon) {
        if (const std::optional<Position> p =
                sh.triplet->position({pos.td1, pos.td2}, sh.reference)) {
            lat = p->latitude_dms;
            lon = p->longitude_dms;
            return true;
        }
        // Inside the limits but no crossing of the lines of position: the
        // pair has no position, and no result may be shown for it.
        td_alert(dest, true);
        return false;
    }

    // Checks run from cheap to final: limits of both pairs, identical pairs, then the two
    // positions. Every failure returns before anything is printed, so a heading never appears
    // without its distance and times.
    void calculate() {
        SettingsRecord& st = sh.settings;
        for (bool dest : {false, true}) {
            const EnteredPair& pos = dest ? destination : current;
            // The outcome comes back through dialog_status, so it must be decoded before the next
            // pass checks the other pair. When TD1 is at fault the alert stands beside it,
            // whatever TD2 is.
            check_td_limits(pos.td1, pos.td2, st);
            if (const TdLimitFaults f = td_limit_faults(st.dialog_status); f.any()) {
                td_alert(dest, f.td1());
                return;
            }
        }
        // The comparison is exact: it catches the same page or the same numbers entered twice,
        // while pairs that differ slightly go on to be computed.
        if (destination.td1 == current.td1 && destination.td2 == current.td2) {
            alert_box(ui, 3, "Current position and destination identical. Nothing to Compute.", 10,
                      24, 14, 56, "Continue", "", "");
            focus = kField1;
            return;
        }
        double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
        if (!position_of(current, false, lat1, lon1)) return;
        if (!position_of(destination, true, lat2, lon2)) return;
        const HeadingDistance hd = sh.triplet->heading_distance({lat1, lon1}, {lat2, lon2});
        const double heading = hd.heading, distance = hd.distance_nm;

        std::string degrees;
        format_int(heading_degrees(heading), degrees, 3, 1);
        print(8, 14, degrees);
        print(8, 38, fixed_field(distance, 3, 1));
        // Minutes at 5k knots, in columns 8, 16 to 48 under the speeds. For 30 miles, k = 1 gives
        // 30 / 5 * 60 = 360 minutes and k = 6 gives 60.
        for (int k = 1; k <= 6; ++k)
            print(13, 8 * k, travel_time_field(distance / (5.0 * k) * 60.0));

        window_text_colour(ui, 0, 6);
        // Exchanges the states draw gave these two buttons, in step with the focus moving to
        // "Again".
        button_put_state(ui, 1, 1);
        button_put_state(ui, 2, 2);
        window_text_colour(ui, 15, 6);
        focus = kAgain;
    }

    // Enter and a button click both end here; the click sets the focus first, so the focus alone
    // decides what is done.
    void act() {
        switch (focus) {
            case kField1:
            case kField2:
            case kField3:
            case kField4:
                read_field(focus - kField1 + 1);
                break;
            case kCalc:
                calculate();
                break;
            case kAgain:
                // `again` only tells run to start over; `leave` is needed as well to end the inner
                // loop.
                again = true;
                leave = true;
                break;
            case kQuit:
                leave = true;
                break;
        }
    }

    void run() {
        draw();
        for (;;) {
            while (!leave) {
                const bool on_button = focus >= kCalc;
                // One argument names the button and the other the field, with 0 for the one not in
                // focus: kAgain gives 2 and 0, kField3 gives 0 and 3.
                window_do(ui, on_button ? focus - kCalc + 1 : 0, on_button ? 0 : focus + 1);
                const int e = dialog_event(ui, 0);
                if (e == kEvEditField) {
                    const int f = dialog_event(ui, 2);
                    // Clicking into a field moves the focus but takes no value from the field left
                    // behind.
                    if (f >= 1 && f <= 4) focus = static_cast<Focus>(kField1 + f - 1);
                } else if (e == kEvEscape) {
                    leave = true;
                } else if (e == kEvEnter) {
                    act();
                } else if (e == kEvButton) {
                    const int b = dialog_event(ui, 1);
                    if (b >= 1 && b <= 3) {
                        focus = static_cast<Focus>(kCalc + b - 1);
                        act();
                    }
                } else {
                    // The scan does not stop at a match, so each event may have only one row in
                    // the table; a second would move the focus twice. An event without a row
                    // changes nothing.
                    for (const FocusMoves& m : kFocusMoves)
                        if (m.event == e) focus = m.to[static_cast<std::size_t>(focus)];
                }
            }
            if (!again) break;
            window_text_colour(ui, 0, 6);
            window_clear(ui);
            // The values last taken stay: only Enter in a field replaces one.
            draw();
        }
        window_close(ui, kCalcWindow);
    }
};

}  // namespace

// The book stays open while the dialog runs because pages are read from it on demand. The triplet
// must be checked before the dialog starts, since the calculator dereferences it without a test of
// its own.
void heading_distance_calculator(Shared& sh) {
    if (!open_current_book(sh, BookAccess::read, false)) return;
    // The book's triplet, set up as the book was opened.
    if (!sh.triplet || !explain_command(sh, Explanation::calculator)) {
        sh.book_file.close();
        return;
    }
    open_dialog_window(sh, kCalcWindow, 5, 10, 19, 70, true, "H/D Calculations");
    Calculator calc(sh);
    calc.run();
}

}  // namespace wq
