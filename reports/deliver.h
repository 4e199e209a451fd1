#pragma once
// Delivery of a composed report to the printer port named in the settings.
//
// A report is composed whole into a Printout first and delivered in one go,
// so a destination that fails never receives half a report: a file is cut
// back to where it was, and a command gets nothing before the report is
// complete. A destination that fails gives false and the reason in plain
// words; the report then shows it (alert_printing_failed) and never says it
// was printed.
#include <string>
#include <string_view>

#include "dialogs/shared.h"
#include "reports/printout.h"

namespace wq {

// Sends `p.bytes` to SettingsRecord.printer_port through Shared's printer:
// LPTn.PRN appended in the current directory by default, or the file or
// '|command' named by WAVEQUILLBOOK_LPTn; a file ending in ".pdf" is
// replaced by the report drawn as a PDF (Letter paper). False with the reason on failure
// (no such port, a directory that does not exist, a full disk, a command
// that cannot start, stops reading, fails, exits non-zero or does not end
// within the printer's time limit).
bool deliver_printout(Shared& sh, const Printout& p, std::string& error);

// The alert text for a failed delivery: a heading line, an empty line and
// the reason wrapped into lines of at most `width` characters. A '|' in the
// reason (a command line) is shown as a vertical bar glyph, since '|' splits
// alert lines.
std::string printing_failed_text(std::string_view reason, int width);

// Shows the failure in an alert with one "OK" button.
void alert_printing_failed(Shared& sh, std::string_view reason);

// deliver_printout, and on failure the alert that says why. False when the
// report was not delivered.
bool deliver_or_alert(Shared& sh, const Printout& p);

}  // namespace wq
