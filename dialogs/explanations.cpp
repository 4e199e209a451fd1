// The explanation boxes of expert mode 1, one row a command.
#include "dialogs/explanations.h"

#include <array>

#include "ui/toolkit.h"

namespace wq {

namespace {

// One row of the table, holding what explain_command hands on to alert_box. The strings point at
// literals, which live as long as the program, so a row owns nothing and the table can be
// constexpr.
struct ExplanationBox {
    // Passed on without being looked at here. Whether the user can give the command up rests on
    // `leave` instead: the float plan has style 3 and still no second button.
    int style;  // 3 asks whether to go on, 4 only tells
    // Top left and bottom right corners, in the order alert_box takes them. Nothing computes them
    // from the text, so a longer text needs them changed by hand.
    int row1, col1, row2, col2;
    // Empty as well in the personalization row, whose box has no button label at all.
    const char* go_on;  // the first button
    // Taking this button makes explain_command return false. A label here has an effect only if
    // the command tests that result; personalization_dialog ignores it.
    const char* leave;  // the second, which ends the command; "" for none
    // "|" separates lines. The delete box spans 55 columns (13 to 67) and its paragraphs run well
    // past that without a "|", so they leave the wrapping to alert_box.
    const char* text;
};

// In the order of the Explanation values.
constexpr std::array<ExplanationBox, kExplanationCount> kBoxes = {{
    // Book "Add"
    {4, 7, 9, 15, 71, "OK", "",
     "ADD NEW DATA RECORD||"
     "Enter your waypoint information into the fields shown.|"
     "Use arrow and tab  keys to select field to change.|"
     "The <ESC> key will exit this function immediately.|"
     "<EXIT> will leave this function without adding a new record.|"
     "<ADD RECORD> will save the data as it appears on the screen.|"},
    // Book "Edit"
    {4, 5, 9, 17, 71, "OK", "",
     "EDIT DATA RECORD||"
     "Enter your waypoint information into the fields|"
     "shown. Use arrow keys to select field to change.|"
     "The <ESC> key will exit this function immediately.|"
     "<EXIT> will leave this function without changing any data.|"
     "<SAVE> will save the data as it appears on the screen.|"
     "<Next> will display the next higher sequential record.|"
     "<Prev> will display the next lower sequential record.|"
     "<Search> will Prompt you for another record number to display.|"},
    // Book "Delete"
    {3, 7, 13, 20, 67, "Continue", "Exit Delete",
     "                 DELETE WAYPOINT RECORD|"
     "   This function deletes an individual record from the current data "
     "file and moves every record above it down one position to fill in "
     "the space left by the deleted record.| | Do NOT stop this process"
     " while it is operating or you may lose ALL data in the file.| |"
     "   Be sure you have current backup of this file before proceeding!!"},
    // Config "User Info "
    {4, 7, 9, 15, 69, "", "",
     "USER PERSONALIZATION||"
     "Enter your personal information into the fields|"
     "shown. Use arrow keys to select field to change.|"
     "<CANCEL> will exit leaving the original data intact.|"
     "<OK> will save the data as it appears in the change boxes.|"},
    // the heading and distance calculator
    {3, 7, 13, 20, 67, "Continue", "Exit",
     "              HEADING AND DISTANCE CALCULATIONS|"
     "   This function calculates heading, and distance between any two "
     "loran fixes you designate. You can enter the page number of the desired "
     "record in the current file or you can enter any pair of loran line of "
     "positions. This loran fix must be applicable to the current loran triplet "
     "shown on line one on this screen.|"
     "   You will be prompted to enter a current position fix and a "
     "destination position fix. Once this is done the results will be displayed."},
    // the vicinity report
    {3, 7, 13, 18, 67, "Continue", "Exit",
     "               Show Vicinity Information|"
     "   This function scans the current data file and shows information "
     "about the vicinity of any waypoint in the file that you select.|"
     "   You will be prompted to enter the waypoint page, or record, number "
     "in the file that centers on the area about which"
     " you desire information.|   You will then be asked if you want output on the screen"
     " or the printer."},
    // the waypoint register
    {3, 9, 8, 16, 72, "Continue", "Exit",
     "                       WAYPOINT REGISTER|"
     "   The waypoint register is a list of all the waypoints in a data file. "
     "You can direct this list to either the printer of the display screen. "
     "You will be given the choice of sequencing this list alphabetically by "
     "waypoint name, numerically by time delay 1(TD1), or numerically by the "
     "memory position of your loran unit."},
    // the old-book conversion
    {3, 7, 13, 19, 67, "Continue", "Exit",
     "            CONVERT DATA FILE TO V5 FORMAT|"
     "   This function converts a LOCATION.* file from older versions "
     " of the Wavequillbook to the new file format used in this version.| |"
     "    You will be prompted to supply the [drive] [path] "
     "and filename of the old file. | | The data file generated with this "
     "function will"
     " be given the name QZ50BOOK.NEW."},
    // the float plan
    {3, 6, 8, 17, 72, "Continue", "",
     "                     Float Plan Generation|"
     "   A float plan is to a boater what a flight plan is to a flyer. "
     "That is, it defines your trip and any intermediate waypoints "
     "during the trip. Not only does it provide a plan for your trip "
     "but it advises others as to your location during the trip.|"
     "   Leave a copy of the float plan on shore with someone. If you do not "
     "return at the expected time, they will know where to begin looking "
     "for you.|"
     "   Enter the requested information as prompted and then select the "
     "desired printed output."},
}};

}  // namespace

// The result is the only sign that the user gave up, as nothing is stored in `sh`. A command whose
// row has a `leave` label must test it before doing any work.
bool explain_command(Shared& sh, Explanation command) {
    // Any value but 1 skips the box, not just 2: a setting of 0 also lets the command go on.
    if (sh.settings.expert_mode != 1) return true;
    // The enum value is the index: delete_page is 2 and picks the third row. No range is checked,
    // so a new command needs its enum value, its row at the same position and a higher
    // kExplanationCount together. Raising the count without adding the row still compiles and
    // leaves null strings in the last entry.
    const ExplanationBox& b = kBoxes[static_cast<std::size_t>(command)];
    // Compared with 2 rather than 1 so that Escape goes on like the first button. "Exit Delete"
    // gives 2, hence false.
    return alert_box(sh.ui(), b.style, b.text, b.row1, b.col1, b.row2, b.col2, b.go_on, b.leave,
                     "") != 2;
}

}  // namespace wq
