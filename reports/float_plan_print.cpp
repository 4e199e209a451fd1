// The printed float plan: 77 columns, the legs framed by vertical bars.
#include <string>

#include "dialogs/number_fields.h"
#include "engine/format.h"
#include "reports/float_plan.h"
#include "util/fixed_text.h"

namespace wq {

namespace {

constexpr int kPlanWidth = 77;

// "|" and 75 blanks, closed by a bar in column 77.
std::string barred_line() {
    std::string line(kPlanWidth, ' ');
    line.front() = '|';
    line.back() = '|';
    return line;
}

// Writes one leg as four printed lines: the figures, a dashed rule, the memory position with page
// and comment, and a closing rule of equal signs.
void leg_lines(Printout& p, const PlanLeg& leg) {
    const WaypointRecord& w = leg.record;
    std::string first = barred_line();
    put_at(first, 3, text_of(w.name));
    put_at(first, 24, fixed_field(w.td1, 5, 2));
    put_at(first, 33, fixed_field(w.td2, 5, 2));
    put_at(first, 42, fixed_field(leg.distance_nm, 3, 1));
    std::string heading;
    // With width 3 and zero fill on, heading 7 prints as 007; a heading in 0..359 loses nothing in
    // the cast.
    format_int(static_cast<int16_t>(leg.heading), heading, 3, 1);
    put_at(first, 50, heading);
    const std::string latitude = coordinate_field(w.latitude_ddmm, 4);
    const std::string longitude = coordinate_field(w.longitude_ddmm, 5);
    put_at(first, coordinate_column(57, latitude, 4), latitude);
    put_at(first, coordinate_column(67, longitude, 5), longitude);
    // The bars go in last, so they overwrite whatever a long field left in these columns. The list
    // counts from 1: column 23 is index 22.
    for (int col : {23, 32, 41, 48, 53, 65}) first[static_cast<std::size_t>(col - 1)] = '|';
    print_line(p, first);

    print_line(p, "|" + std::string(kPlanWidth - 2, '-') + "|");

    std::string third = barred_line();
    // A memory position below 1 leaves both the label and the number blank.
    if (w.loran_memory >= 1) {
        put_at(third, 5, "Memory Pos:");
        put_at(third, 18, int_field(w.loran_memory, 2));
    }
    put_at(third, 24, "Page:");
    put_at(third, 29, int_field(leg.page, 4));
    put_at(third, 37, "Comment: " + text_of(w.comments));
    // Index 22 is column 23, under the bar that follows the name in the first line.
    third[22] = '|';
    print_line(p, third);

    print_line(p, std::string(kPlanWidth, '='));
}

}  // namespace

void compose_float_plan(Printout& p, const SettingsRecord& s, const FloatPlanFields& fields,
                        const std::vector<PlanLeg>& legs,
                        const std::vector<std::string>& passengers) {
    print_text(p, "THE WAVEQUILLBOOK");
    // The date ends in column 78 whatever its length: ten characters start in column 69.
    print_tab(p, 79 - static_cast<int>(fields.date.size()));
    print_line(p, fields.date);
    print_tab(p, 35);
    print_line(p, "FLOAT PLAN");
    print_text(p, " VESSEL: " + text_of(s.vessel_name));
    // A vessel name of 51 characters or more, after the 9 of the label, is past column 59, so the
    // TAB ends the line and NUMBER moves to the next one.
    print_tab(p, 60);
    print_line(p, "NUMBER: " + text_of(s.vessel_registration));
    print_text(p, "CAPTAIN: " + text_of(s.captain));
    print_tab(p, 60);
    print_line(p, "VHF CALL: " + text_of(s.vhf_call_letters));
    print_tab(p, 32);
    print_line(p, " MIN: " + text_of(s.telephone_min));
    print_line_end(p);
    const std::string gri = text_of(s.chain_gri);
    print_line(p, std::string(kPlanWidth, '='));
    // These bars meet those of the legs (23, 32, 41, 48, 53, 65, 77) only while `gri` has four
    // characters; a shorter one pulls every bar after column 23 to the left.
    print_line(p, "|        NAME         | " + gri + s.secondary1 + "  | " + gri + s.secondary2 +
                      "  | DIST |HEAD|  LATITUDE | LONGITUDE |");
    print_line(p, std::string(kPlanWidth, '='));
    for (const PlanLeg& leg : legs) leg_lines(p, leg);

    print_text(p, "PASSENGERS: ");
    const int columns[] = {15, 35, 55};
    for (std::size_t i = 0; i < passengers.size(); ++i) {
        if (i > 0 && i % 3 == 0) print_line_end(p);
        // A name of 20 characters from column 15 ends in column 34, and the next follows it
        // directly at 35. One character more makes the TAB end the line, and the next name drops
        // to column 35 of a new line.
        print_tab(p, columns[i % 3]);
        print_text(p, passengers[i]);
    }
    print_line_end(p);

    // The line end before this one closes the passenger line, even with no passengers; this one
    // leaves a blank line.
    print_line_end(p);
    print_line(p, "Comments: " + fields.comments);
    print_line_end(p);
    print_line(p, "Notes:");
    print_page_eject(p, false);
}

}  // namespace wq
