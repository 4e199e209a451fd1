#pragma once
// Run 4, the vicinity information: the nearest pages of a chosen page on
// the screen or on a printed sheet (the float plan prints the sheet too).
#include "dialogs/shared.h"
#include "reports/printout.h"

namespace wq {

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
