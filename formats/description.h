#pragma once
// The description a waypoint written by the tool carries (GPX <desc>, KML
// <description>): what a page holds beyond its name, symbol and position,
// in one line a GPS unit shows and import reads back:
//
//   COMMENTS; 7980WY TD1 14411.10 TD2 46488.30; page 3; flags X---Q; memory 12; note: TEXT
//
// The comments come first, so that a unit or a format that keeps only the
// description (a Garmin gdb or garmin_txt file, a Lowrance usr file) keeps
// them too. Then the triplet and the two TDs, with "(position computed from
// the TDs)" or "(position calibrated on known spots)" after them where that
// is so; the page, its flags (a blank shown as '-'), its memory position and
// its note, each only when there is one; the note last, whatever it holds.
#include <string>
#include <string_view>

namespace wq::interchange {

struct WaypointDescription {
    std::string comments;     // UTF-8; "" for none
    std::string triplet;      // "7980WY"
    std::string td1, td2;     // the TDs as written ("14411.10"; "*" for none)
    bool from_tds = false;    // the position was computed from the TDs
    bool calibrated = false;  // the position is the TDs' corrected on known spots
    int page = 0;             // 0: not said
    std::string flags;        // five characters, a blank as ' '; "" when not said
    std::string memory;       // the memory position's digits; "" when not said
    std::string note;         // "" for none
    std::string within_m;     // the 90 % radius in whole metres ("35"); "" when not said
};

// The description's text, in the form above.
std::string description_text(const WaypointDescription& d);

// Reads a description of the form above from `text`; `comment` is the
// waypoint's own comment (GPX <cmt>) when it has one, which the text then
// begins with. The comments are those before the triplet (the comment
// given, when the text begins with it). False when the text holds no
// triplet and TDs in the form written (a description of another program's).
bool read_description(std::string_view text, std::string_view comment, WaypointDescription& d);

}  // namespace wq::interchange
