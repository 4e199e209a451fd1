#pragma once
// The reports that read a book: the heading and distance calculator and the
// vicinity information, with the small dialogs and checks every report
// shares (the register and the float plan use them too).
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogs/shared.h"
#include "reports/printout.h"

namespace wq {

// ---- Shared by the reports ------------------------------------------------

// The double-line frame of the reports' boxes in the PC character set:
// corners, sides and fill, as screen_box takes them.
inline constexpr std::string_view kDoubleFrame = "\xc9\xcd\xbb\xba \xba\xc8\xcd\xbc";

// Where a record number lies against the pages of a book.
enum class PageCheck {
    in_book,      // a page: records 2 .. control.record_count
    below_first,  // record 1 (the control record) or below
    above_last,   // beyond control.record_count
};

// Whether record number `record` is a page of the book whose control record
// is `control`: pages are records 2 .. control.record_count.
PageCheck page_check(int record, const BookControlRecord& control);

// The answer to the output choice.
enum class OutputChoice { screen, printer, exit, escaped };

// "SCREEN or PRINTER?" with its interior at (row, col) .. (row + 3, col + 40).
OutputChoice output_choice_dialog(Shared& sh, int row, int col);
// "Adjust paper to top of form and make printer ready.": true for OK, false
// for Cancel (Escape too).
bool paper_prompt(Shared& sh);

// ---- Run 4: vicinity information -----------------------------------------

// The menu command: explanation, centre page, screen or printer, then the
// report. The book and its notes are closed when it returns.
void show_vicinity(Shared& sh);

// Where vicinity_report puts the list of neighbours.
enum class VicinityOutput {
    screen,   // the nearest 16 on the screen
    printer,  // paper prompt, then one sheet on its own
};

enum class VicinityOutcome {
    done,       // shown, printed or composed
    escaped,    // Escape during the pass: nothing shown or printed
    cancelled,  // Cancel at the paper prompt: nothing printed
    refused,    // the centre has no position: an alert said so
    failed,     // the scratch file or the printer failed: an alert said why
};

// The scratch file of the vicinity report and the float plan, as messages
// name it: the data drive followed by QZ50RELA.DAT.
std::string scratch_file_name(const SettingsRecord& s);
// Opens a fresh scratch file into sh.scratch (130-byte records): a file
// without a name in the data drive's directory, private to this process, so
// that neither a link planted under the name nor a second program running a
// report in the same directory can reach it, and nothing is left behind
// when the program is killed. False with the reason when it cannot be made.
bool prepare_scratch_file(Shared& sh, std::string& error);

// The nearest neighbours of page record `centre_record` of the open book
// (sh.book_file, sh.control; the notes in sh.notes_file when open). The
// caller has prepared the scratch file; on every path it is closed (and
// with it gone) here, and window handle 1 (the progress window or the list) is
// closed. Every failure has been shown in an alert before this returns.
VicinityOutcome vicinity_report(Shared& sh, int centre_record, VicinityOutput output);
// The printed sheet of vicinity_report composed onto `sheet`, without
// prompt, printer reset or progress lines; the caller delivers it.
VicinityOutcome vicinity_sheet(Shared& sh, int centre_record, Printout& sheet);

}  // namespace wq
