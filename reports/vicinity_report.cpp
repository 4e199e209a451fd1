// "Show Vicinity Information": the centre page, the pass over the book into
// the scratch file, the order of the neighbours, and the list on the screen
// or the WAYPOINT VICINITY INFO sheet.
#include "reports/vicinity_report.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

#include "book/book.h"
#include "book/legs.h"
#include "dialogs/book_dialogs.h"
#include "dialogs/dialog_window.h"
#include "dialogs/explanations.h"
#include "dialogs/number_fields.h"
#include "dialogs/page_dialog.h"
#include "dialogs/page_number.h"
#include "engine/format.h"
#include "engine/triplet.h"
#include "platform/platform.h"
#include "reports/deliver.h"
#include "reports/report_common.h"
#include "reports/vicinity.h"
#include "settings/dialog_status.h"
#include "ui/toolkit.h"

namespace wq {

namespace {

constexpr int kListWindow = 1;       // the progress window, then the list
constexpr int kProgressWidth = 41;   // interior columns 20 to 60 of the progress window
constexpr int kChunkRecords = 1024;  // pages read, and scratch records written, per call
constexpr int kScreenEntries = 16;
constexpr int kPlainSheetEntries = 40;  // a centre that is not a home port
// The keyboard is looked at, and the progress line shown, this often during
// the pass: a terminal's look at the keyboard rests a little when no key is
// waiting, which once per page would cost more than the pass itself.
constexpr std::chrono::milliseconds kPassPollInterval{40};

// A number as the dialogs write it: a leading blank, or the minus sign in
// its place.
std::string page_number_text(int n) {
    return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

std::string time_of_day() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

void progress(Shared& sh, int row, int col, const std::string& text) {
    Ui& ui = sh.ui();
    if (!window_is_open(ui, kListWindow)) return;
    window_locate(ui, row, col);
    window_print(ui, 3, text);
}

VicinityRecord neighbour_record(const Triplet& triplet, std::optional<Position> reference,
                                const WaypointRecord& w, int record, const VicinityCentre& centre) {
    VicinityRecord v;
    v.td1 = w.td1;
    v.td2 = w.td2;
    v.latitude_dms = w.latitude_dms;
    v.longitude_dms = w.longitude_dms;
    v.loran_memory = w.loran_memory;
    v.record_number = static_cast<int16_t>(record);
    v.name = w.name;
    v.comments = w.comments;
    double lat = 0, lon = 0;
    if (page_position(triplet, reference, w, lat, lon)) {
        // From the centre to the neighbour; the same point gives 0 nm and
        // the correction as the heading.
        const HeadingDistance hd =
            triplet.heading_distance({centre.latitude_dms, centre.longitude_dms}, {lat, lon});
        v.distance = hd.distance_nm;
        v.heading = heading_degrees(hd.heading);
    } else {
        // No distance: the entry sorts behind every measured one and shows
        // blank distance and heading.
        v.distance = HUGE_VAL;
        v.heading = 0;
    }
    return v;
}

std::string scratch_reason(const std::string& why) {
    return why.empty() ? std::string("the write failed") : why;
}

// Closes the scratch file, which has no name and goes with it, and closes
// the progress window or the list: the end of every path of the report.
void finish(Shared& sh) {
    sh.scratch.close();
    if (window_is_open(sh.ui(), kListWindow)) window_close(sh.ui(), kListWindow);
}

bool read_entry(Shared& sh, int scratch_record, VicinityRecord& out) {
    std::array<uint8_t, kVicinityRecordSize> b{};
    if (!sh.scratch.read(scratch_record, b)) return false;
    out = decode_vicinity(b);
    return true;
}

void show_list(Shared& sh, const VicinityCentre& centre, const std::vector<int16_t>& index) {
    Ui& ui = sh.ui();
    window_close(ui, kListWindow);
    open_dialog_window(sh, kListWindow, 3, 4, 23, 77, true, "");
    window_locate(ui, 1, 1);
    window_print(ui, 4, "Waypoints in vicinity of: " + upper_ascii(trimmed(centre.page.name)));
    window_print(ui, 4, "NAME        REC    TD1      TD2     DIST  HEAD       COMMENTS");
    open_push_button(sh, 1, 2, "Exit", 21, 35);
    window_hline(ui, 20);

    const int k = static_cast<int>(index.size()) - 1;
    const int n = std::min(kScreenEntries, k);
    if (n < 1) {
        alert_box(ui, 4, "No other data records in book.", 10, 23, 13, 57, "Exit", "", "");
        return;
    }
    for (int i = 1; i <= n; ++i) {
        VicinityRecord v;
        read_entry(sh, index[static_cast<std::size_t>(i)], v);
        window_locate(ui, 2 + i, 1);
        window_print(ui, 2, vicinity_screen_line(v));
    }
    for (;;) {
        window_do(ui, 1, 0);
        const int e = dialog_event(ui, 0);
        if ((e == kEvButton && dialog_event(ui, 1) == 1) || e == kEvEnter || e == kEvEscape) break;
    }
}

void compose_sheet(Shared& sh, const VicinityCentre& centre, const std::vector<int16_t>& index,
                   Printout& p) {
    compose_vicinity_head(p, centre, sh.settings);
    const int k = static_cast<int>(index.size()) - 1;
    const bool home_port = centre.page.flag2 == 'H';
    const int entries = home_port ? k : std::min(k, kPlainSheetEntries);
    SheetPager pager;
    for (int i = 1; i <= entries; ++i) {
        VicinityRecord v;
        read_entry(sh, index[static_cast<std::size_t>(i)], v);
        print_line(p, vicinity_sheet_line(v));
        if (pager.page_full_after(i)) {
            print_page_eject(p, true);
            compose_vicinity_columns(p, sh.settings);
        }
    }
    print_page_eject(p, false);
}

// The three ends of one pass: the list on the screen, a sheet printed on
// its own, or a sheet composed onto `sheet` (given with Pass::sheet only).
enum class Pass { screen, printer, sheet };

// The centre page, its note and where it lies, read into `centre`; false
// (after the notice) for a record that is no page of the book or a page
// without a position.
bool read_centre(Shared& sh, const Triplet& triplet, int centre_record, VicinityCentre& centre) {
    const PageCheck status = page_check(centre_record, sh.control);
    centre.record = centre_record;
    read_waypoint(sh, centre_record);
    centre.page = sh.waypoint;
    centre.note = blank_note();
    if (centre.page.note_record > 0 && sh.notes_file.is_open()) {
        read_note(sh, centre.page.note_record);
        centre.note = sh.note;
    }
    if (status == PageCheck::in_book && page_position(triplet, sh.reference, centre.page,
                                                      centre.latitude_dms, centre.longitude_dms))
        return true;
    notice_box(sh, status != PageCheck::in_book
                       ? "Record " + std::to_string(centre_record) + " is not a page of this book."
                       : "Page " + std::to_string(centre_record - 1) + " (" +
                             trimmed(centre.page.name) +
                             ") has no position:|its latitude is 0 and its TDs do not give one,"
                             "|so no distances can be measured from it.");
    return false;
}

// The pass: every page but the centre, read a run at a time, goes to the
// scratch file in book order, its scratch record number and distance to
// `index` and `distance` (each with an unused entry 0). Escape stops it
// (escaped); a book that cannot be read or a scratch file that cannot be
// written stops it after the notice (failed).
VicinityOutcome scan_book(Shared& sh, const Triplet& triplet, const VicinityCentre& centre,
                          bool with_progress, std::vector<int16_t>& index,
                          std::vector<double>& distance) {
    Ui& ui = sh.ui();
    const int count = sh.control.record_count;
    const int centre_record = centre.record;
    index.assign(1, 0);
    distance.assign(1, 0.0);
    const auto reserve = static_cast<std::size_t>(std::max(0, count - 1));
    index.reserve(reserve);
    distance.reserve(reserve);
    std::vector<uint8_t> pages(kChunkRecords * kBookRecordSize);
    std::vector<uint8_t> scratch(kChunkRecords * kVicinityRecordSize);
    const std::string of_pages = " of  " + std::to_string(std::max(0, count - 1));
    auto last_poll = std::chrono::steady_clock::now();
    bool first_poll = true;
    bool escaped = false;
    int next_scratch = 1;

    for (int first = 2; first <= count && !escaped; first += kChunkRecords) {
        const int n = std::min(kChunkRecords, count - first + 1);
        int whole = 0;
        std::string read_error;
        const bool read = sh.book_file.records.read_records(
            first, std::span<uint8_t>(pages.data(), static_cast<std::size_t>(n) * kBookRecordSize),
            whole, read_error);
        const int run_start = next_scratch;
        std::size_t filled = 0;
        for (int i = 0; i < n && !escaped; ++i) {
            const int r = first + i;
            if (r == centre_record) continue;
            const auto now = std::chrono::steady_clock::now();
            if (first_poll || now - last_poll >= kPassPollInterval || r == count) {
                first_poll = false;
                last_poll = now;
                if (with_progress) {
                    // Column 13 unless the line would wrap there (five-digit
                    // page numbers): then it moves left to end at the frame.
                    const std::string line =
                        "READING RECORD" + (" " + std::to_string(r - 1)) + of_pages;
                    progress(sh, 2,
                             std::min(13, kProgressWidth + 1 - static_cast<int>(line.size())),
                             line);
                }
                std::optional<Event> key = ui_poll_event(ui);
                if (key && key->key == Key::Escape) escaped = true;  // this page is still done
            }
            WaypointRecord w;
            if (i < whole) {
                w = decode_waypoint(std::span<const uint8_t, kBookRecordSize>(
                    pages.data() + static_cast<std::size_t>(i) * kBookRecordSize, kBookRecordSize));
            } else {
                // Past the end of a damaged book's file: a blank page, with
                // whatever bytes a cut-off record holds.
                read_waypoint(sh, r);
                w = sh.waypoint;
            }
            const VicinityRecord v = neighbour_record(triplet, sh.reference, w, r, centre);
            const auto b = encode(v);
            std::copy(b.begin(), b.end(), scratch.begin() + static_cast<std::ptrdiff_t>(filled));
            filled += kVicinityRecordSize;
            index.push_back(static_cast<int16_t>(next_scratch++));
            distance.push_back(v.distance);
        }
        std::string write_error;
        if (!read || (filled > 0 && !sh.scratch.write_records(
                                        run_start, std::span<const uint8_t>(scratch.data(), filled),
                                        write_error))) {
            const std::string why = !read ? "The book could not be read: " + read_error
                                          : "The scratch file " + scratch_file_name(sh.settings) +
                                                " could not be written:|" +
                                                scratch_reason(write_error);
            notice_box(sh, why.substr(0, 150) + "|The vicinity report was stopped.");
            return VicinityOutcome::failed;
        }
    }
    return escaped ? VicinityOutcome::escaped : VicinityOutcome::done;
}

VicinityOutcome vicinity_pass(Shared& sh, int centre_record, Pass mode, Printout* sheet) {
    Ui& ui = sh.ui();
    const bool with_progress = mode != Pass::sheet;

    // The book's triplet, set up when the book was opened, as every way
    // here does first.
    if (!sh.triplet) {
        finish(sh);
        return VicinityOutcome::refused;
    }
    const Triplet& triplet = *sh.triplet;

    VicinityCentre centre;
    if (!read_centre(sh, triplet, centre_record, centre)) {
        finish(sh);
        return VicinityOutcome::refused;
    }

    if (mode == Pass::printer) {
        if (!paper_prompt(sh)) {
            finish(sh);
            return VicinityOutcome::cancelled;
        }
    }
    if (!sh.scratch.is_open()) {
        std::string error;
        if (!prepare_scratch_file(sh, error)) {
            notice_box(sh, error.substr(0, 72) + "|The vicinity report was stopped.");
            finish(sh);
            return VicinityOutcome::failed;
        }
    }

    if (with_progress) progress(sh, 2, 3, time_of_day());

    std::vector<int16_t> index;
    std::vector<double> distance;
    if (const VicinityOutcome o = scan_book(sh, triplet, centre, with_progress, index, distance);
        o != VicinityOutcome::done) {
        finish(sh);
        return o;
    }

    // The progress lines are presented before the work they announce: the
    // screen is otherwise next presented only after it.
    if (with_progress) {
        progress(sh, 3, 3, time_of_day() + "  Sorting file.....");
        ui_present(ui);
    }
    vicinity_heap_sort(index, distance);

    if (mode == Pass::screen) {
        show_list(sh, centre, index);
        finish(sh);
        return VicinityOutcome::done;
    }

    if (with_progress) {
        progress(sh, 4, 3, time_of_day() + "  Printing Page....");
        ui_present(ui);
    }
    if (mode == Pass::sheet) {
        compose_sheet(sh, centre, index, *sheet);
        finish(sh);
        return VicinityOutcome::done;
    }
    Printout p;
    print_control(p, std::string{kEscape, '@'});  // printer reset, as a line of its own
    print_line_end(p);
    compose_sheet(sh, centre, index, p);
    finish(sh);
    return deliver_or_alert(sh, p) ? VicinityOutcome::done : VicinityOutcome::failed;
}

}  // namespace

VicinityOutcome vicinity_report(Shared& sh, int centre_record, VicinityOutput output) {
    return vicinity_pass(sh, centre_record,
                         output == VicinityOutput::screen ? Pass::screen : Pass::printer, nullptr);
}

VicinityOutcome vicinity_sheet(Shared& sh, int centre_record, Printout& sheet) {
    return vicinity_pass(sh, centre_record, Pass::sheet, &sheet);
}

namespace {

void vicinity_command(Shared& sh) {
    Ui& ui = sh.ui();
    SettingsRecord& st = sh.settings;
    if (!open_current_book(sh, BookAccess::read, false)) return;
    // The notes are for the sheet only; a notes file that cannot be opened
    // (a read-only directory without one) leaves the notes blank; its
    // reason is not shown.
    std::string notes_error;
    open_notes(sh, notes_error);

    if (!explain_command(sh, Explanation::vicinity)) {
        sh.book_file.close();
        return;
    }

    int record = 0;
    for (;;) {
        page_selection_dialog(sh, record);
        if (st.dialog_status == page_choice::chosen) break;
        const int answer =
            alert_box(ui, 3,
                      "         Selected Record invalid.|          SELECTED RECORD: " +
                          page_number_text(record - 1),
                      10, 20, 13, 60, "Re-Select", "Exit", "");
        if (answer != 1) {
            sh.book_file.close();
            return;
        }
    }

    const OutputChoice choice = output_choice_dialog(sh, 10, 20);
    if (choice != OutputChoice::screen && choice != OutputChoice::printer) {
        sh.book_file.close();
        return;
    }

    open_dialog_window(sh, kListWindow, 10, 20, 14, 60, false, "");
    window_locate(ui, 1, 1);
    window_print(ui, 4, "Calculating Vicinity Information");

    std::string error;
    if (!prepare_scratch_file(sh, error)) {
        window_close(ui, kListWindow);
        notice_box(sh, error.substr(0, 150) + "|The vicinity report was stopped.");
        return;
    }
    vicinity_report(
        sh, record,
        choice == OutputChoice::screen ? VicinityOutput::screen : VicinityOutput::printer);
}

}  // namespace

void show_vicinity(Shared& sh) {
    vicinity_command(sh);
    // The book and its notes are closed on every way out: a book left open
    // would keep its lock while the program waits at the menu, and no other
    // program could change the book meanwhile.
    sh.book_file.close();
    sh.notes_file.close();
}

}  // namespace wq
