#pragma once
// Small books written record by record for the tests that run the program
// on a book: a page on the 7980 W Y triplet, a control record, the book
// file itself, and the settings of drive C: that go with it.
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "book/records.h"
#include "engine/format.h"
#include "settings/settings.h"

namespace wq::test {

// A page on 7980 W Y at a DMS position, with TDs stored as they stand; the
// minutes form of the position is filled in from the DMS form.
inline WaypointRecord book_page(std::string_view name, double lat_dms, double lon_dms, double td1,
                                double td2) {
    WaypointRecord w = blank_waypoint();
    set_text(w.name, name);
    set_text(w.triplet_code, "7980WY");
    w.latitude_dms = lat_dms;
    w.longitude_dms = lon_dms;
    w.td1 = td1;
    w.td2 = td2;
    waypoint_dms_to_minutes(w);
    return w;
}

// Record 1 of a book on `triplet` (chain and two secondaries) holding
// `record_count` records and `note_count` notes, made on `created`.
inline BookControlRecord book_control(std::string_view triplet, int record_count, int note_count,
                                      std::string_view created) {
    BookControlRecord c;
    set_text(c.marker, kBookMarker);
    set_text(c.chain_code, triplet.substr(0, 4));
    c.secondary_1 = triplet[4];
    c.secondary_2 = triplet[5];
    c.record_count = static_cast<int16_t>(record_count);
    c.note_count = static_cast<int16_t>(note_count);
    set_text(c.created, created);
    c.reserved_36.fill(' ');
    return c;
}

// `file` made anew with the control record and then the pages.
inline void write_book_file(const std::string& file, const BookControlRecord& control,
                            const std::vector<WaypointRecord>& pages) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    auto b = encode(control);
    f.write(reinterpret_cast<const char*>(b.data()), b.size());
    for (const WaypointRecord& w : pages) {
        auto p = encode(w);
        f.write(reinterpret_cast<const char*>(p.data()), p.size());
    }
}

// The settings the dialog and report tests run under: drive C:, book
// suffix ABC, expert mode, the Southeast USA chain on W and Y.
inline void set_test_settings(SettingsRecord& s) {
    set_text(s.data_drive, "C:");
    set_text(s.start_date, "12-22-26");
    set_text(s.printer_port, "LPT1:");
    s.expert_mode = 2;
    s.chain_index = 8;
    set_text(s.chain_gri, "7980");
    set_text(s.chain_name, "Southeast USA");
    s.secondary1 = 'W';
    s.secondary2 = 'Y';
    set_text(s.book_suffix, "ABC");
}

}  // namespace wq::test
