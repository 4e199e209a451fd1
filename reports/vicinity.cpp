// The vicinity report's records, order and lines.
#include "reports/vicinity.h"

#include <cmath>

#include "dialogs/number_fields.h"
#include "engine/format.h"
#include "util/bytes.h"

namespace wq {

using namespace bytes;

// Offsets are fixed by hand and must match decode_vicinity field by field: five doubles fill bytes
// 0 to 39, three 16-bit integers 40 to 45, and the 20-byte name 46 to 65. Moving one field means
// moving all after it in both functions.
std::array<uint8_t, kVicinityRecordSize> encode(const VicinityRecord& r) {
    std::array<uint8_t, kVicinityRecordSize> b{};
    std::span<uint8_t> o(b);
    put_f64(o, 0, r.td1);
    put_f64(o, 8, r.td2);
    put_f64(o, 16, r.latitude_dms);
    put_f64(o, 24, r.longitude_dms);
    put_f64(o, 32, r.distance);
    put_i16(o, 40, r.heading);
    put_i16(o, 42, r.loran_memory);
    put_i16(o, 44, r.record_number);
    put_text(o, 46, r.name);
    put_raw(o, 66, r.reserved_66);
    put_text(o, 71, r.comments);
    put_raw(o, 101, r.reserved_101);
    return b;
}

VicinityRecord decode_vicinity(std::span<const uint8_t, kVicinityRecordSize> b) {
    std::span<const uint8_t> in(b);
    VicinityRecord r;
    r.td1 = get_f64(in, 0);
    r.td2 = get_f64(in, 8);
    r.latitude_dms = get_f64(in, 16);
    r.longitude_dms = get_f64(in, 24);
    r.distance = get_f64(in, 32);
    r.heading = get_i16(in, 40);
    r.loran_memory = get_i16(in, 42);
    r.record_number = get_i16(in, 44);
    get_text(in, 46, r.name);
    // The reserved bytes are carried through too, so decoding a record and encoding it again does
    // not blank them.
    get_raw(in, 66, r.reserved_66);
    get_text(in, 71, r.comments);
    get_raw(in, 101, r.reserved_101);
    return r;
}

namespace {

// sift(s, e): the entry at s sinks below every larger child, so that the
// heap from s to e has its largest distance on top. Only a strictly greater
// child moves up; that rule decides the order of equal distances.
void sift(std::vector<int16_t>& index, std::vector<double>& distance, std::size_t s,
          std::size_t e) {
    // The heap counts from 1: the children of s are 2s and 2s + 1. The sinking entry is held aside
    // while larger children move up, and is written once where the descent stops.
    const int16_t kept_index = index[s];
    const double kept = distance[s];
    std::size_t c = 2 * s;
    while (c <= e) {
        // With c == e there is no right child inside the heap, so c + 1 must not be compared. On
        // equal children the left one is taken.
        if (c < e && distance[c + 1] > distance[c]) ++c;
        if (!(distance[c] > kept)) break;
        index[s] = index[c];
        distance[s] = distance[c];
        s = c;
        c = 2 * s;
    }
    index[s] = kept_index;
    distance[s] = kept;
}

}  // namespace

// Sorts entries 1 to k by rising distance and moves both vectors together; element 0 is an unused
// slot. Vectors of different lengths, or with no entry beyond slot 0, are left as they are.
void vicinity_heap_sort(std::vector<int16_t>& index, std::vector<double>& distance) {
    if (index.size() < 2 || distance.size() != index.size()) return;
    const std::size_t k = index.size() - 1;
    // The build stops at 2: the first extraction's sift(1, k) settles the
    // root.
    for (std::size_t i = (k + 1) / 2; i >= 2; --i) sift(index, distance, i, k);
    // Each round brings the largest of 1 to i to the root, then swaps it to i, outside the next
    // round's heap. Distances 1, 3, 2 sift to 3, 1, 2 and swap to 2, 1, 3; the round for i = 2
    // then gives 1, 2, 3.
    for (std::size_t i = k; i >= 2; --i) {
        sift(index, distance, 1, i);
        std::swap(index[1], index[i]);
        std::swap(distance[1], distance[i]);
    }
}

std::string vicinity_name_text(const FixedText<20>& name, int16_t loran_memory) {
    std::string text = text_of(name);
    if (loran_memory <= 0) return text;
    const std::string m = std::to_string(loran_memory);
    // The name gives way to the number, never the reverse: memory 7 keeps at most 18 characters
    // and adds "(7)", 21 in all, which ends just before the page column at 22 on the sheet.
    return text.substr(0, 20 - m.size() - 1) + "(" + m + ")";
}

namespace {

// An infinite or NaN distance marks a neighbour without one; both line functions then leave
// distance and heading blank.
bool has_distance(const VicinityRecord& r) {
    return std::isfinite(r.distance);
}

}  // namespace

std::string vicinity_screen_line(const VicinityRecord& r) {
    std::string line(73, ' ');
    put_at(line, 1, vicinity_name_text(r.name, r.loran_memory).substr(0, 16));
    // A page number with a leading blank in five columns; a five-digit page
    // gives up the blank rather than its last digit.
    std::string page = " " + std::to_string(r.record_number - 1);
    if (page.size() > 5) page = page.substr(page.size() - 5);
    put_at(line, 17, page);
    put_at(line, 22, fixed_field(r.td1, 5, 2));
    put_at(line, 32, fixed_field(r.td2, 5, 2));
    if (has_distance(r)) {
        put_at(line, 42, fixed_field(r.distance, 2, 1));
        put_at(line, 47, " " + std::to_string(r.heading));
        line[50] = static_cast<char>(248);  // column 51: the degree sign
    }
    put_at(line, 53, text_of(r.comments).substr(0, 20));
    return line;
}

std::string vicinity_sheet_line(const VicinityRecord& r) {
    std::string line(79, ' ');
    put_at(line, 1, vicinity_name_text(r.name, r.loran_memory));
    // Record 1 is the control record, so record 2 prints as page 1.
    put_at(line, 22, int_field(r.record_number - 1, 4));
    put_at(line, 27, fixed_field(r.td1, 5, 2));
    put_at(line, 36, fixed_field(r.td2, 5, 2));
    if (has_distance(r)) {
        put_at(line, 45, fixed_field(r.distance, 3, 1));
        std::string heading;
        format_int(r.heading, heading, 3, 1);
        put_at(line, 52, heading);
    }
    put_at(line, 57, text_of(r.comments).substr(0, 20));
    return line;
}

namespace {

const std::string kRule(77, '=');

}  // namespace

void compose_vicinity_columns(Printout& p, const SettingsRecord& s) {
    const std::string gri = text_of(s.chain_gri);
    print_line(p, kRule);
    // These headings stand over the columns vicinity_sheet_line fills, so a column moved there
    // must be moved here too.
    print_line(p, "       NAME      (WP) PAGE  " + gri + s.secondary1 + "    " + gri +
                      s.secondary2 + "   DIST  HEAD     DESCRIPTION");
    print_line(p, kRule);
}

void compose_vicinity_head(Printout& p, const VicinityCentre& centre, const SettingsRecord& s) {
    const WaypointRecord& w = centre.page;
    print_text(p, "THE WAVEQUILLBOOK");
    print_tab(p, 56);
    print_line(p, "WAYPOINT VICINITY INFO");
    print_line(p, kRule);

    // The name ends in column 77.
    const std::string name = upper_ascii(trimmed(w.name));
    print_text(p, "  LAT       LON");
    // A 20-character name starts at column 58, a 5-character one at 73.
    print_tab(p, 78 - static_cast<int>(name.size()));
    print_line(p, name);

    // The position the distances are measured from, in the decimal-minute
    // form: the page's own, or for a page without one the position its TDs
    // give.
    WaypointRecord at = w;
    // A latitude of exactly zero counts as no position. Both coordinates must be replaced before
    // the conversion, which works on the copy.
    if (w.latitude_dms == 0.0) {
        at.latitude_dms = centre.latitude_dms;
        at.longitude_dms = centre.longitude_dms;
        waypoint_dms_to_minutes(at);
    }
    print_text(
        p, coordinate_field(at.latitude_ddmm, 4) + "  " + coordinate_field(at.longitude_ddmm, 5));
    print_tab(p, 60);
    print_line(p, fixed_field(w.td1, 5, 2) + "  " + fixed_field(w.td2, 5, 2));
    print_line(p, kRule);
    print_line(p, "  ");

    const int type = w.structure_type;
    print_text(p, "TYPE = ");
    // The range test keeps a type outside 0 to 9 from indexing past the names; it prints as
    // nothing.
    print_text(p, type >= 0 && type <= 9 ? kStructureNames[static_cast<std::size_t>(type)] : "");
    print_tab(p, 30);
    // Starting from a std::string makes each + append; a bare literal plus a char would be pointer
    // arithmetic.
    print_text(p, std::string("FLAGS= ") + w.flag1 + w.flag2 + w.flag3 + w.flag4 + w.flag5);
    print_tab(p, 45);
    print_text(p, "LORAN WP:  " + std::to_string(w.loran_memory) + " ");
    print_tab(p, 64);
    print_line(p, "DATE: " + text_of(s.start_date));
    print_line(p, "  ");

    print_text(p, "DESCRIPTION: " + text_of(w.comments));
    print_tab(p, 69);
    print_line(p, "PAGE=" + int_field(centre.record - 1, 4));
    print_text(p, "NOTES:");
    print_tab(p, 69);
    print_line(p, "BOOK= " + text_of(s.book_suffix));
    const std::string note = text_of(centre.note.text);
    // substr throws if its start lies beyond the end, so the note text must be at least 192
    // characters long, blanks included.
    for (std::size_t from : {0u, 64u, 128u, 192u})
        print_line(p, "        " + note.substr(from, 64));
    print_line(p, "");
    print_tab(p, 27);
    print_line(p, "NEAREST RECORDED POSITIONS");
    compose_vicinity_columns(p, s);
}

// Call once per printed entry, in order, since the limit is tested for equality. The first sheet
// is full after entry 41; the count restarts, stands at 10 on entry 51 when the limit becomes 56,
// and the next sheet fills at entry 97.
bool SheetPager::page_full_after(int entry) {
    ++lines;
    const int limit = entry >= 51 ? 56 : 41;
    if (lines != limit) return false;
    lines = 0;
    return true;
}

}  // namespace wq
