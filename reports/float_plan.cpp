// The "Float Plan" dialog: five fields, three buttons, a help box under the
// window that follows the focus, and the printing runs.
#include "reports/float_plan.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/legs.h"
#include "dialogs/book_dialogs.h"
#include "dialogs/dialog_window.h"
#include "dialogs/explanations.h"
#include "dialogs/number_fields.h"
#include "dialogs/page_number.h"
#include "engine/format.h"
#include "engine/triplet.h"
#include "platform/platform.h"
#include "reports/deliver.h"
#include "reports/report_common.h"
#include "reports/vicinity_report.h"
#include "ui/field_dialog.h"
#include "ui/toolkit.h"
#include "util/fixed_text.h"
#include "util/number.h"

namespace wq {

namespace {

constexpr int kPlanWindow = 2;
constexpr int kPrintAll = 1;
constexpr int kPrintPlan = 2;
constexpr int kExit = 3;

struct FieldLayout {
    const char* label;
    int row;
    int col;
    int visible;
    int max;
};
constexpr FieldLayout kFields[5] = {{"Date of trip: ", 2, 16, 13, 12},
                                    {"Point of Origin/Return: ", 4, 26, 5, 4},
                                    {"Intermediate stops: ", 6, 22, 35, 150},
                                    {"Passengers: ", 8, 14, 43, 50},
                                    {"Comments: ", 10, 12, 45, 64}};

// Where the focus is: one of the five fields or one of the three buttons.
struct Focus {
    int field = 1;   // 1..5, or 0 when a button has it
    int button = 0;  // 1..3, or 0 when a field has it
    bool operator==(const Focus&) const = default;
};
constexpr Focus on_field(int f) {
    return Focus{f, 0};
}
constexpr Focus on_button(int b) {
    return Focus{0, b};
}

// The places of the focus ring: the fields 1..5, then the buttons.
constexpr int kPlaces = 8;
constexpr int place_of(const Focus& f) {
    return f.button != 0 ? 5 + f.button : f.field;
}
constexpr Focus focus_at(int place) {
    return place > 5 ? on_button(place - 5) : on_field(place);
}
// Where the arrows lead from each place: up the fields, from a button up
// to the last field and down to the first, Left and Right round the
// buttons. Down in a field goes on as Tab does.
constexpr PlaceSteps kSteps[kPlaces] = {
    {0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0},  // the fields
    {5, 1, 8, 7},                                                          // Print all
    {5, 1, 6, 8},                                                          // Print plan
    {5, 1, 7, 6},                                                          // Exit
};

enum class HelpText { focus, printing, printed };

void show_help(Shared& sh, const Focus& focus, HelpText what) {
    Ui& ui = sh.ui();
    const ColourScheme& c = sh.colours;
    std::string first, second;
    if (what == HelpText::printing) {
        first = "        Please wait while the float plan is being printed.";
    } else if (what == HelpText::printed) {
        first = "                   Float plan has been printed.";
    } else if (focus.button != 0) {
        first = "Select <Print All> to print 2 float plans and a waypoint vicinity";
        second = "sheet for each waypoint in plan. <Print> prints float plan only.";
    } else {
        switch (focus.field) {
            case 1:
                first = "Enter the date of the trip in any format you desire.(12 Chars max.)";
                break;
            case 2:
                first = "Enter the page number of the pass you use to and from sea or any";
                second = "any other point of origin/return.";
                break;
            case 3:
                first = "Enter the page numbers of the waypoints you plan to visit in the";
                second = "sequence you will visit them. Separate your waypoints with commas.";
                break;
            case 4:
                first = "Enter the names of all passengers aboard for the trip. Separate the";
                second = "names with a comma. i.e. Skipper,First Mate,Deck Hand, etc.";
                break;
            default:
                first = "Enter any remarks or comments you may have about this trip or any";
                second = "special circumstances associated with it. You can leave it blank!";
                break;
        }
    }
    screen_box(ui, 21, 5, 24, 75, c.box_fore, c.box_back, kDoubleFrame, true);
    screen_print(ui, 22, 8, first, c.box_fore, c.box_back);
    screen_print(ui, 23, 8, second, c.box_fore, c.box_back);
}

// The record of a page typed into the origin's field or the list of stops;
// false when it is no page of the book.
bool page_record(const std::string& text, PageEntry entry, const BookControlRecord& control,
                 int& record) {
    const int typed = typed_page_record(text, entry);
    if (page_check(typed, control) != PageCheck::in_book) return false;
    record = typed;
    return true;
}

void page_invalid_alert(Shared& sh) {
    alert_box(sh.ui(), 3, "<---<<< Page Number invalid.", 8, 44, 10, 71, "Continue", "", "");
}

// Why a printing run stopped before anything was delivered.
enum class PlanRun { printed, refused };

class FloatPlanDialog {
  public:
    explicit FloatPlanDialog(Shared& sh) : sh_(sh), ui_(sh.ui()) {}

    void run() {
        open_window();
        save_screen_block(ui_, 21, 5, 24, 75, help_block_);
        show_help(sh_, focus_, HelpText::focus);
        for (bool going = true; going;) {
            window_do(ui_, focus_.button, focus_.field);
            const Focus before = focus_;
            going = handle(dialog_event(ui_, 0));
            // "Print all" keeps the mark it was opened with wherever the
            // focus goes, as the calculator keeps "Calc" marked.
            if (going && !(focus_ == before)) show_help(sh_, focus_, HelpText::focus);
            if (going && printed_) {
                // The "printed" help stays until the focus moves again.
                show_help(sh_, focus_, HelpText::printed);
                printed_ = false;
            }
        }
        window_close(ui_, kPlanWindow);
        restore_screen_block(ui_, 21, 5, help_block_);
    }

  private:
    void open_window() {
        const ColourScheme& c = sh_.colours;
        open_dialog_window(sh_, kPlanWindow, 5, 12, 17, 68, true, "Float Plan");
        for (int i = 0; i < 5; ++i) {
            const FieldLayout& f = kFields[i];
            window_locate(ui_, f.row, 2);
            window_print(ui_, 2, f.label);
            edit_field_open(ui_, i + 1, "", f.row, f.col, c.edit_fore, c.edit_back, f.visible,
                            f.max);
        }
        window_hline(ui_, 12);
        open_push_button(sh_, kPrintAll, 2, "Print all", 13, 5);
        open_push_button(sh_, kPrintPlan, 1, "Print plan", 13, 24);
        open_push_button(sh_, kExit, 1, "Exit", 13, 44);
    }

    std::string field(int n) { return edit_field_text(ui_, n); }

    // Field 2 tested; its name shown beside it and the focus on the stops,
    // or the alert and the focus kept on field 2.
    void check_origin() {
        int record = 0;
        if (!page_record(field(2), PageEntry::field, sh_.control, record)) {
            page_invalid_alert(sh_);
            focus_ = on_field(2);
            return;
        }
        read_waypoint(sh_, record);
        window_locate(ui_, 4, 32);
        window_print(ui_, 2, text_of(sh_.waypoint.name));
        focus_ = on_field(3);
    }

    // Handles one event; false when the dialog ends.
    bool handle(int event) {
        const int f = focus_.field;
        const int b = focus_.button;
        switch (event) {
            case kEvEditField:
                if (const int clicked = dialog_event(ui_, 2); clicked >= 1 && clicked <= 5)
                    focus_ = on_field(clicked);
                return true;
            case kEvEscape:
                return false;
            case kEvButton: {
                const int clicked = dialog_event(ui_, 1);
                if (clicked == kExit) return false;
                if (clicked == kPrintAll || clicked == kPrintPlan)
                    return print(clicked == kPrintAll);
                return true;
            }
            case kEvEnter:
                if (b == kExit) return false;
                if (b != 0) return print(b == kPrintAll);
                next_field(f);
                return true;
            case kEvTab:
            case kEvDown:
                // In a field Tab and Down go on as Enter does, past the
                // origin's check.
                if (b == 0) {
                    next_field(f);
                    return true;
                }
                break;
            default:
                break;
        }
        FocusRing ring(kPlaces, place_of(focus_));
        if (event == kEvTab || event == kEvShiftTab) {
            ring.apply(event == kEvTab ? Move::next : Move::previous);
            focus_ = focus_at(ring.current());
        } else if (const int to = place_step(kSteps, ring.current(), event)) {
            focus_ = focus_at(to);
        }
        return true;  // 0, 3, 4, 5, 20 and the rest change nothing
    }

    // Enter, Tab or Down on a field.
    void next_field(int f) {
        if (f == 2)
            check_origin();
        else if (f == 5)
            focus_ = on_button(kPrintAll);
        else
            focus_ = on_field(f + 1);
    }

    // A printing run. False when it ends the dialog (Cancel at the paper
    // prompt).
    bool print(bool all) {
        if (!paper_prompt(sh_)) return false;
        show_help(sh_, focus_, HelpText::printing);
        ui_present(ui_);
        Printout out;
        const PlanRun result = compose(all, out);
        if (result != PlanRun::printed) {
            show_help(sh_, focus_, HelpText::focus);
            return true;
        }
        if (!deliver_or_alert(sh_, out)) {
            show_help(sh_, focus_, HelpText::focus);
            return true;
        }
        focus_ = on_button(kExit);
        printed_ = true;
        return true;
    }

    void stop_alert(const std::string& text) {
        alert_box(ui_, 3, text, 11, 20, 14, 61, "Continue", "", "");
    }

    // Everything one printing run sends, composed; nothing is sent when a
    // stop, the origin, a position or a vicinity sheet fails.
    PlanRun compose(bool all, Printout& out) {  // refused: an alert said why
        std::vector<int> records;
        int origin = 0;
        std::vector<std::string> names;
        std::vector<PlanLeg> legs;
        if (!read_stops(records, origin) || !read_passengers(names) ||
            !measure_legs(origin, records, legs))
            return PlanRun::refused;

        FloatPlanFields fields{rtrim(field(1)), field(2), field(3), field(4), field(5)};
        compose_float_plan(out, sh_.settings, fields, legs, names);
        if (!all) return PlanRun::printed;
        compose_float_plan(out, sh_.settings, fields, legs, names);
        return compose_sheets(records, out);
    }

    // The records of the stops (field 3) followed by the origin's (field
    // 2); false after the alert, the focus on the field at fault.
    bool read_stops(std::vector<int>& records, int& origin) {
        std::string stops_text = field(3);
        std::vector<std::string> pieces;
        int16_t count = 0;
        split_list(stops_text, ",", pieces, count);
        if (count > kPlanMaxStops) {
            stop_alert("A float plan holds at most " + std::to_string(kPlanMaxStops) +
                       " stops;|this one lists " + std::to_string(count) + ". Nothing printed.");
            focus_ = on_field(3);
            return false;
        }
        for (int i = 1; i <= count; ++i) {
            int record = 0;
            const std::string& piece = pieces[static_cast<std::size_t>(i)];
            if (!page_record(piece, PageEntry::list, sh_.control, record)) {
                alert_box(ui_, 3, "Page number " + piece + " invalid.", 12, 34, 14, 61, "Continue",
                          "", "");
                focus_ = on_field(3);
                return false;
            }
            records.push_back(record);
        }
        if (!page_record(field(2), PageEntry::field, sh_.control, origin)) {
            page_invalid_alert(sh_);
            focus_ = on_field(2);
            return false;
        }
        records.push_back(origin);
        return true;
    }

    // The passengers of field 4; false after the alert when there are too
    // many.
    bool read_passengers(std::vector<std::string>& names) {
        std::string passengers_text = field(4);
        int16_t name_count = 0;
        split_list(passengers_text, ",", names, name_count);
        if (name_count > kPlanMaxPassengers) {
            stop_alert("A float plan holds at most " + std::to_string(kPlanMaxPassengers) +
                       " passengers;|this one lists " + std::to_string(name_count) +
                       ". Nothing printed.");
            focus_ = on_field(4);
            return false;
        }
        names.erase(names.begin());  // the list starts at index 1
        names.resize(static_cast<std::size_t>(name_count));
        return true;
    }

    // The legs, from the origin round the stops and back; false after the
    // alert when a page has no position.
    bool measure_legs(int origin, const std::vector<int>& records, std::vector<PlanLeg>& legs) {
        double from_lat = 0, from_lon = 0;
        read_waypoint(sh_, origin);
        if (!position_or_alert(origin, from_lat, from_lon)) return false;
        for (int record : records) {
            read_waypoint(sh_, record);
            PlanLeg leg;
            leg.page = record - 1;
            leg.record = sh_.waypoint;
            double lat = 0, lon = 0;
            if (!position_or_alert(record, lat, lon)) return false;
            if (leg.record.latitude_dms == 0.0) {
                leg.record.latitude_dms = lat;
                leg.record.longitude_dms = lon;
                waypoint_dms_to_minutes(leg.record);
            }
            // The same point twice gives 0 nm and the correction as heading;
            // the plan prints the magnetic heading, the book's correction
            // added.
            const Leg measured = measure_leg(*sh_.triplet, {from_lat, from_lon}, {lat, lon});
            leg.distance_nm = measured.distance_nm;
            leg.heading = heading_degrees(measured.magnetic_heading);
            legs.push_back(leg);
            from_lat = lat;
            from_lon = lon;
        }
        return true;
    }

    // A vicinity sheet of each page of the plan, the origin last.
    PlanRun compose_sheets(const std::vector<int>& records, Printout& out) {
        for (int record : records) {
            std::string error;
            if (!prepare_scratch_file(sh_, error)) {
                notice_box(sh_, "The scratch file could not be made:|" + error.substr(0, 72));
                return PlanRun::refused;
            }
            const VicinityOutcome o = vicinity_sheet(sh_, record, out);
            // Escape during a sheet's pass ends that sheet alone: it adds
            // nothing, and the plans and the other sheets print.
            if (o == VicinityOutcome::escaped) continue;
            if (o != VicinityOutcome::done) return PlanRun::refused;
        }
        return PlanRun::printed;
    }

    bool position_or_alert(int record, double& lat, double& lon) {
        // The book's triplet, set up when the book was opened.
        if (sh_.triplet && page_position(*sh_.triplet, sh_.reference, sh_.waypoint, lat, lon))
            return true;
        stop_alert("Page " + std::to_string(record - 1) +
                   " has no position, and its TDs|give none. Nothing printed.");
        return false;
    }

    Shared& sh_;
    Ui& ui_;
    Focus focus_ = on_field(1);
    bool printed_ = false;
    ScreenBlock help_block_;
};

// The scratch file has no name: closing it is all there is to remove.
void remove_scratch(Shared& sh) {
    sh.scratch.close();
}

}  // namespace

void float_plan(Shared& sh) {
    std::string error;
    if (!prepare_scratch_file(sh, error)) {
        notice_box(sh, "The scratch file could not be made:|" + error.substr(0, 72));
        return;
    }
    if (!open_current_book(sh, BookAccess::read, false)) {
        remove_scratch(sh);  // the book's check closed the files; the scratch file goes too
        return;
    }
    // A notes file that cannot be opened leaves the notes blank, unshown.
    open_notes(sh, error);

    explain_command(sh, Explanation::float_plan);

    FloatPlanDialog(sh).run();
    remove_scratch(sh);
    sh.notes_file.close();
    sh.book_file.close();
}

}  // namespace wq
