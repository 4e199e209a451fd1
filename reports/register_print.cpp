// The printed waypoint register: condensed 132-column pages of 46 entries,
// each page between a header with the confidentiality banner and a footer
// with the legend of flags and structure types.
#include <string>

#include "dialogs/number_fields.h"
#include "reports/register.h"
#include "util/fixed_text.h"

namespace wq {

namespace {

constexpr int kRegisterWidth = 132;

// Heading of a TD column: chain text "7980" and letter 'W' give "7980W".
std::string gri_and(const SettingsRecord& s, char letter) {
    return text_of(s.chain_gri) + letter;
}

// Prints the six lines that stand above the entries on each page, provided no long field wraps.
// The TABs place each item by absolute column, so a short name does not shift what follows it.
void page_header(Printout& p, const SettingsRecord& s) {
    print_control(p, std::string(1, kCondensedOn));
    print_text(p, "WAYPOINT REGISTER - Book: ");
    print_text(p, text_of(s.book_suffix));
    print_control(p, std::string(1, kCondensedOff));
    // The condensed-mode bytes before this are not counted, so the TAB measures only the visible
    // title and, on later pages, the eject byte ahead of it.
    print_tab(p, 56);
    print_text(p, "THE WAVEQUILLBOOK Ver 5.0");
    print_tab(p, 124);
    // From column 124 a date of up to ten characters ends by column 133, the print width; a longer
    // one would wrap.
    print_text(p, text_of(s.start_date));
    print_line_end(p);

    print_text(p, "VESSEL: ");
    print_text(p, text_of(s.vessel_name));
    // After the 8 characters of the label, a vessel name of 32 or more is past column 39, and
    // NUMBER then starts on a new line.
    print_tab(p, 40);
    print_text(p, "NUMBER: ");
    print_text(p, text_of(s.vessel_registration));
    print_tab(p, 70);
    print_text(p, "CAPT: ");
    print_text(p, text_of(s.captain));
    print_tab(p, 112);
    print_text(p, "VHF CALL: ");
    print_text(p, text_of(s.vhf_call_letters));
    print_line_end(p);

    print_line(p, std::string(kRegisterWidth, '='));
    print_line(p,
               "*=*=*=*  STRICTLY CONFIDENTIAL  *=*=*=*           LATITUDE  LONGITUDE          "
               "              *=*=*=*  STRICTLY CONFIDENTIAL  *=*=*=*");
    print_text(p, "       NAME           PAGE");
    print_tab(p, 31);
    print_text(p, gri_and(s, s.secondary1));
    print_tab(p, 42);
    print_text(p, gri_and(s, s.secondary2));
    print_tab(p, 51);
    print_text(p, "DDMM.mm");
    print_tab(p, 61);
    print_text(p, "DDDMM.mm  DETAIL  TYPE   L/WP   FLAGS             COMMENTS");
    print_line_end(p);
    print_line(p, std::string(kRegisterWidth, '='));
}

void entry_line(Printout& p, const RegisterEntry& e) {
    const WaypointRecord& w = e.record;
    // Fields are laid over a line of blanks, so the column of one does not depend on the length of
    // those before it.
    std::string line(kRegisterWidth, ' ');
    put_at(line, 1, text_of(w.name));
    put_at(line, 23, int_field(e.page, 4));
    put_at(line, 30, fixed_field(w.td1, 5, 2));
    put_at(line, 40, fixed_field(w.td2, 5, 2));
    const std::string latitude = coordinate_field(w.latitude_ddmm, 5);
    const std::string longitude = coordinate_field(w.longitude_ddmm, 5);
    // The column is worked out from the finished text, so each coordinate is formatted first.
    // Latitude uses width 5 here, where the float plan uses 4.
    put_at(line, coordinate_column(50, latitude, 5), latitude);
    put_at(line, coordinate_column(61, longitude, 5), longitude);
    put_at(line, 71, int_field(w.note_record, 4));
    put_at(line, 81, int_field(w.structure_type, 1));
    put_at(line, 87, int_field(w.loran_memory, 2));
    // Each flag is one character and holds its own column from 93 to 97, so flag3 is in column 95
    // whatever the others contain.
    put_at(line, 93, std::string{w.flag1, w.flag2, w.flag3, w.flag4, w.flag5});
    put_at(line, 102, text_of(w.comments));
    print_line(p, line);
}

// Ten lines and the eject. With six header lines and 46 entries, a full page comes to 62 lines
// when nothing wraps.
void page_footer(Printout& p) {
    print_line(p, " ");
    print_line(p, " ");
    print_tab(p, 30);
    print_line(p, "*=* NOTICE *=*  PROPRIETARY INFORMATION DO NOT DIVULGE   *=* NOTICE *=*");
    print_line(p, " ");
    print_text(p, "FLAGS:");
    print_tab(p, 72);
    print_line(p, "TYPE:");
    const char* legend[] = {
        "F1:   A=Primary location          F2=  H=Home port of call                "
        "1=Depression             5=Pass/Inlet",
        "      B=Secondary location             G=Grouper caught here              "
        "2=Dropoff/Ledge          6=Landmark",
        "      C=Don't chart this number        C=Don't chart this number          "
        "3=Mound/Rocks            7=Manmade obstruction",
        "      T=Tourist Attraction                                                "
        "4=Undercut/Cave          8=Navigation aid",
        "                                                                          "
        "                         9=Wreck",
    };
    for (const char* l : legend) {
        print_tab(p, 6);
        print_line(p, l);
    }
    // The eject closes the page without a line end: the next header's first
    // line continues this one and its TABs count the eject byte.
    print_page_eject(p, false);
}

}  // namespace

// `lines` counts the entries on the current page. The header is printed before the loop and the
// last footer after it, so an empty register still gives one page with both.
void compose_register(Printout& out, const SettingsRecord& settings,
                      std::span<const RegisterEntry> entries) {
    page_header(out, settings);
    int lines = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entry_line(out, entries[i]);
        ++lines;
        // A new page starts only when another entry follows: 46 entries stay on one page without a
        // blank second one, and 47 put the last on page two.
        if (lines > kRegisterLinesPerPage - 1 && i + 1 < entries.size()) {
            page_footer(out);
            page_header(out, settings);
            lines = 0;
        }
    }
    // Only the last page can be short, since the loop leaves a page just when it is full. With 3
    // entries this adds 44 line ends; with 46 it adds none.
    if (lines < kRegisterLinesPerPage)
        for (int k = 0; k < kRegisterLinesPerPage + 1 - lines; ++k) print_line_end(out);
    page_footer(out);
}

}  // namespace wq
