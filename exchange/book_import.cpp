#include "exchange/book_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "book/book_reader.h"
#include "book/new_page.h"
#include "engine/chains.h"
#include "engine/format.h"
#include "formats/coords.h"
#include "formats/csv.h"
#include "formats/position_text.h"
#include "formats/record_text.h"
#include "formats/symbols.h"
#include "util/number.h"

namespace wq::interchange {

namespace {

constexpr double kMetresPerNm = 1852.0;

std::string_view field_at(const std::vector<std::string_view>& f, int c) {
    return c >= 0 && static_cast<std::size_t>(c) < f.size() ? f[static_cast<std::size_t>(c)]
                                                            : std::string_view();
}

// A text field stored into a record text of N bytes: PC character set, cut
// at N as every record text is.
template <std::size_t N>
bool store_text(std::string_view utf8, FixedText<N>& out, const char* what, std::string& reason) {
    // Blanks at the end are the record's own padding; those at the start
    // are kept, as the Add dialog keeps them.
    utf8 = trim_right(utf8, kBlanks);
    std::string bytes;
    // A cell export guarded against spreadsheet formulas gives its text.
    if (!utf8_to_record_text(unguarded_text(utf8), bytes)) {
        reason = std::string("the ") + what + " holds " + unkept_character(unguarded_text(utf8)) +
                 ", a character a book cannot keep";
        return false;
    }
    set_text(out, bytes);
    return true;
}

std::string limits_reason(int16_t status) {
    return td_limit_words(td_limit_faults(status)) + " for this chain";
}

// A number or position field of a row, its decimal comma a point where
// the file may have one (the text kept in `scratch`).
std::string_view number_at(const std::vector<std::string_view>& f, int c, bool decimal_comma,
                           std::string& scratch) {
    return decimal_point_field(trim(field_at(f, c)), decimal_comma, scratch);
}

// The fields of a page beside its position and TDs, from a row: name,
// comments, type (or the symbol's), memory, flags, and `note` the text of
// its note.
bool read_page_fields(const std::vector<std::string_view>& f, const ImportColumns& c,
                      const ImportOptions& options, WaypointRecord& w, std::string& note,
                      std::string& reason) {
    if (!store_text(field_at(f, c.name), w.name, "name", reason)) return false;
    if (!store_text(field_at(f, c.comments), w.comments, "comments", reason)) return false;
    int number = 0;
    std::string scratch;
    const std::string_view type = number_at(f, c.type, c.decimal_comma, scratch);
    const std::string_view symbol = trim(field_at(f, c.symbol));
    if (type.empty() && !symbol.empty() && options.symbols != nullptr) {
        // A symbol no structure type has leaves the page without a type,
        // as a GPX's <sym> does.
        const int by_symbol = type_of_symbol(*options.symbols, symbol);
        if (by_symbol >= 0) w.structure_type = static_cast<int16_t>(by_symbol);
    } else if (!type.empty()) {
        // A number, or the name export writes for it.
        if (!parse_whole(type, 0, 9, number)) number = structure_type_named(type);
        if (number < 0) {
            reason = "the type is neither a whole number from 0 to 9 nor a structure's name";
            return false;
        }
        w.structure_type = static_cast<int16_t>(number);
    }
    const std::string_view memory = number_at(f, c.memory, c.decimal_comma, scratch);
    if (!memory.empty()) {
        if (!parse_whole(memory, 0, 99, number)) {
            reason = "the memory is not a whole number from 0 to 99";
            return false;
        }
        w.loran_memory = static_cast<int16_t>(number);
    }
    std::string flags;
    const std::string_view flag_field = field_at(f, c.flags);
    std::string_view flag_text = unguarded_text(flag_field);
    flag_text = trim_right(flag_text, kSpaces);
    if (!utf8_to_record_text(flag_text, flags) || flags.size() > 5) {
        reason = "the flags are more than five characters a book can keep";
        return false;
    }
    flags.resize(5, ' ');
    char* const slots[] = {&w.flag1, &w.flag2, &w.flag3, &w.flag4, &w.flag5};
    for (std::size_t i = 0; i < 5; ++i) *slots[i] = upper_ascii(flags[i]);

    if (c.note >= 0) {
        std::string_view text = field_at(f, c.note);
        text = trim_right(text, kBlanks);
        if (!utf8_to_record_text(unguarded_text(text), note)) {
            reason = "the note holds " + unkept_character(unguarded_text(text)) +
                     ", a character a book cannot keep";
            return false;
        }
        if (note.size() > 254) note.resize(254);  // as the Edit dialog stores it
    }
    return true;
}

}  // namespace

// What a row gives of a page's place: TDs, a position (decimal degrees,
// east positive), and the stored numbers of the book's own export.
struct ImportTarget::RowPlace {
    bool td_given = false, position_given = false;
    TdPair tds;
    double lat = 0, lon = 0;
    // The stored numbers, when they are the position the row gives (not
    // left behind by an edit of the degrees).
    std::optional<Position> stored;
    std::optional<std::pair<double, double>> stored_ddmm;
    bool stored_none = false;  // the page had no position: the degrees came from its TDs
};

namespace {

// The position of a row moved from its datum to WGS 84, the book's datum.
bool position_to_wgs84(const std::vector<std::string_view>& f, const ImportColumns& c,
                       DatumSet* datums, ImportTarget::RowPlace& p, std::string& reason) {
    const std::string_view named = trim(field_at(f, c.datum));
    if (datums == nullptr) {
        Datum wgs84;
        if (named.empty() || (wgs84.set_up(named, reason) && wgs84.is_wgs84())) return true;
        if (reason.empty()) reason = "the row's datum " + std::string(named) + " is not WGS 84";
        return false;
    }
    const Datum* datum = datums->get(named, reason);
    return datum != nullptr && datum->to_wgs84(p.lat, p.lon, reason);
}

bool read_row_place(const std::vector<std::string_view>& f, const ImportColumns& c,
                    DatumSet* datums, ImportTarget::RowPlace& p, std::string& reason) {
    std::array<std::string, 8> scratch;
    const bool comma = c.decimal_comma;
    const std::string_view td1_text = number_at(f, c.td1, comma, scratch[0]);
    const std::string_view td2_text = number_at(f, c.td2, comma, scratch[1]);
    const std::string_view lat_text = number_at(f, c.latitude, comma, scratch[2]);
    const std::string_view lon_text = number_at(f, c.longitude, comma, scratch[3]);
    p.td_given = !td1_text.empty() || !td2_text.empty();
    p.position_given = !lat_text.empty() || !lon_text.empty();
    if (p.td_given) {
        const struct {
            const char* name;
            int column;
            std::string_view text;
            double& value;
        } tds[] = {{"TD1", c.td1, td1_text, p.tds.td1}, {"TD2", c.td2, td2_text, p.tds.td2}};
        for (const auto& td : tds) {
            if (td.text.empty()) {
                reason = std::string(td.name) + " is missing: a row of TDs gives both";
                return false;
            }
            if (!parse_decimal(td.text, td.value)) {
                reason = std::string(td.name) + " \"" + std::string(trim(field_at(f, td.column))) +
                         "\" is not a number (" + kNumberForm + ")";
                return false;
            }
        }
    }
    if (p.position_given) {
        if (!parse_coordinate(lat_text, Axis::latitude, p.lat, reason) ||
            !parse_coordinate(lon_text, Axis::longitude, p.lon, reason))
            return false;
        if (p.lat == 0.0) {
            reason = "a latitude of 0 stands for no position in a book";
            return false;
        }
        if (!position_to_wgs84(f, c, datums, p, reason)) return false;
    }
    // The stored numbers of the book's own export.
    {
        double a = 0, b = 0, m1 = 0, m2 = 0;
        if (parse_decimal(number_at(f, c.dms_north, comma, scratch[4]), a) &&
            parse_decimal(number_at(f, c.dms_west, comma, scratch[5]), b)) {
            if (a == 0.0) {
                p.stored_none = p.td_given;
            } else if (p.position_given && std::fabs(latitude_degrees(a) - p.lat) <= 2e-6 &&
                       std::fabs(east_longitude_degrees(b) - p.lon) <= 2e-6) {
                p.stored = Position{a, b};
                if (parse_decimal(number_at(f, c.ddmm_north, comma, scratch[6]), m1) &&
                    parse_decimal(number_at(f, c.ddmm_west, comma, scratch[7]), m2)) {
                    WaypointRecord probe = blank_waypoint();
                    probe.latitude_ddmm = m1;
                    probe.longitude_ddmm = m2;
                    waypoint_minutes_to_dms(probe);
                    if (std::fabs(latitude_degrees(probe.latitude_dms) - latitude_degrees(a)) <=
                            2e-6 &&
                        std::fabs(east_longitude_degrees(probe.longitude_dms) -
                                  east_longitude_degrees(b)) <= 2e-6)
                        p.stored_ddmm = std::pair{m1, m2};
                }
            }
        }
    }
    return true;
}

// The position as given: its stored numbers when the row has them, else
// the decimal-minute form the Add dialog takes and the DMS form of that.
void set_given_position(const ImportTarget::RowPlace& p, WaypointRecord& w) {
    if (p.stored) {
        w.latitude_dms = p.stored->latitude_dms;
        w.longitude_dms = p.stored->longitude_dms;
        if (p.stored_ddmm) {
            w.latitude_ddmm = p.stored_ddmm->first;
            w.longitude_ddmm = p.stored_ddmm->second;
        } else {
            waypoint_dms_to_minutes(w);
        }
        return;
    }
    w.latitude_ddmm = latitude_ddmm_of(p.lat);
    w.longitude_ddmm = longitude_ddmm_of(p.lon);
    waypoint_minutes_to_dms(w);
}

}  // namespace

namespace {

// Every field an import reads.
constexpr Field kImportFields[] = {
    Field::td1,      Field::td2,        Field::latitude,  Field::longitude,   Field::name,
    Field::comments, Field::type,       Field::symbol,    Field::flags,       Field::memory,
    Field::note,     Field::triplet,    Field::status,    Field::crossings,   Field::dms_north,
    Field::dms_west, Field::ddmm_north, Field::ddmm_west, Field::note_record, Field::datum,
};

}  // namespace

bool import_columns(const std::vector<std::string>& header, const ColumnChoice& choice,
                    ImportColumns& c, std::string& error) {
    ColumnMap m;
    if (!match_columns(header, choice, kImportFields, m, error)) return false;
    c = ImportColumns{};
    c.td1 = m[Field::td1];
    c.td2 = m[Field::td2];
    c.latitude = m[Field::latitude];
    c.longitude = m[Field::longitude];
    c.name = m[Field::name];
    c.comments = m[Field::comments];
    c.type = m[Field::type];
    c.symbol = m[Field::symbol];
    c.flags = m[Field::flags];
    c.memory = m[Field::memory];
    c.triplet = m[Field::triplet];
    c.note = m[Field::note];
    c.note_record = m[Field::note_record];
    // convert's own output: its status and crossings columns beside the rest.
    if (m.has(Field::crossings)) c.status = m[Field::status];
    c.dms_north = m[Field::dms_north];
    c.dms_west = m[Field::dms_west];
    c.ddmm_north = m[Field::ddmm_north];
    c.ddmm_west = m[Field::ddmm_west];
    c.datum = m[Field::datum];
    const bool tds = c.td1 >= 0 && c.td2 >= 0;
    const bool position = c.latitude >= 0 && c.longitude >= 0;
    if (!tds && !position) {
        error = choice.header ? "the header names neither td1 and td2 nor latitude and longitude "
                                "(it has " +
                                    header_names_text(header) +
                                    "); --columns td1=NAME,td2=NAME or "
                                    "latitude=NAME,longitude=NAME says which columns they are"
                              : "--columns gives neither td1 and td2 nor latitude and longitude";
        return false;
    }
    if (!tds) c.td1 = c.td2 = -1;
    if (!position) c.latitude = c.longitude = -1;
    return true;
}

bool ImportTarget::set_up(const BookControlRecord& control,
                          const std::vector<WaypointRecord>& pages) {
    code_ = book_triplet(control);
    magnetic_correction_ = control.magnetic_correction;
    triplet_ = Triplet::make(code_, magnetic_correction_);
    if (!triplet_) return false;
    others_.clear();
    reference_.set(pages);
    return true;
}

const Triplet* ImportTarget::other_triplet(const std::string& code) const {
    auto it = others_.find(code);
    if (it == others_.end())
        it = others_.emplace(code, Triplet::make(code, magnetic_correction_)).first;
    return it->second ? &*it->second : nullptr;
}

void ImportTarget::added(const WaypointRecord& w) {
    if (!page_has_position(w)) return;
    reference_.add(w);
}

bool ImportTarget::within_limits(TdPair t, std::string& reason) const {
    const int16_t limits = triplet_->limit_status(t);
    if (limits == 0) return true;
    reason = limits_reason(limits);
    return false;
}

// A row of another triplet (an export of another book) without a
// position: its own TDs give the position on its own triplet, and the
// book's TDs are computed for that position.
bool ImportTarget::page_of_other_triplet(const std::string& row_triplet, TdPair tds,
                                         const ImportOptions& options, WaypointRecord& w,
                                         std::string& reason) const {
    const Triplet* own = other_triplet(row_triplet);
    if (own == nullptr) {
        reason = "the row's triplet " + row_triplet + " is not in the chain table";
        return false;
    }
    const TdPosition p = position_of_tds(*own, tds, book_reference(),
                                         options.closed_form ? TdFix::program : TdFix::exact);
    if (p.fault == TdFixFault::two_crossings) {
        reason = "the TDs of " + row_triplet +
                 " fit two positions and the book has none to choose by; give the "
                 "latitude and longitude of this page";
        return false;
    }
    if (p.fault != TdFixFault::none) {
        reason = "the TDs give no position on the row's triplet " + row_triplet;
        return false;
    }
    set_page_position(w, p.position);
    return tds_of_position(w, reason);
}

// A row giving both TDs and a position: the one --trust names, the other
// computed from it; else both as given, once they agree (or the row is one
// convert wrote, `converted`).
bool ImportTarget::page_of_both(const RowPlace& place, bool converted, const ImportOptions& options,
                                WaypointRecord& w, std::string& reason) const {
    const TdPair tds = place.tds;
    const double lat = place.lat, lon = place.lon;
    if (!within_limits(tds, reason)) return false;
    const Position given{latitude_dms_of(lat), longitude_dms_of(lon)};
    if (options.trust == Trust::position) {
        set_given_position(place, w);
        return tds_of_position(w, reason);
    }
    Position from_tds;
    if (!position_of(tds, given, options.closed_form, from_tds, reason)) {
        // Both kept as given need no exact position, only one near the
        // position given to compare with: the program's own figure serves
        // where the exact search does not converge.
        std::string why;
        if (options.trust == Trust::tds || !position_of(tds, given, true, from_tds, why))
            return false;
        reason.clear();
    }
    w.td1 = tds.td1;
    w.td2 = tds.td2;
    if (options.trust == Trust::tds) {
        set_page_position(w, from_tds);
        return true;
    }
    // Both as given, once they agree: the exact position of the TDs, or
    // the program's own figure for them (what Add stored), near the
    // position given.
    const double d_exact = distance_metres(lat, lon, latitude_degrees(from_tds.latitude_dms),
                                           east_longitude_degrees(from_tds.longitude_dms)) /
                           kMetresPerNm;
    double d = d_exact;
    if (const std::optional<Position> program = triplet_->position(tds, given))
        d = std::min(d, distance_metres(lat, lon, latitude_degrees(program->latitude_dms),
                                        east_longitude_degrees(program->longitude_dms)) /
                            kMetresPerNm);
    if (!converted && !(d <= kAgreementNm)) {
        const std::string nm = fixed_text(d_exact, 2, Rounding::nearest_even);
        reason = "the TDs place the page at " +
                 position_text(latitude_degrees(from_tds.latitude_dms),
                               east_longitude_degrees(from_tds.longitude_dms), PositionForm::dd) +
                 ", " + nm + " nm from the position given, " +
                 position_text(lat, lon, PositionForm::dd) +
                 "; --trust tds or --trust position says which to keep";
        return false;
    }
    if (place.stored_none) return true;  // a page of TDs only, its position computed by export
    set_given_position(place, w);
    return true;
}

bool ImportTarget::make_page(const std::vector<std::string_view>& f, const ImportColumns& c,
                             const ImportOptions& options, WaypointRecord& w, std::string& note,
                             std::string& reason) const {
    note.clear();
    // The Add dialog's cleared buffer: numbers 0, texts blank, the book's triplet.
    w = new_page(code_);
    if (!read_page_fields(f, c, options, w, note, reason)) return false;
    RowPlace place;
    if (!read_row_place(f, c, options.datums, place, reason)) return false;
    // TDs of 0 are how a book keeps a page without TDs (and how export
    // writes one): beside a position, the page is its position.
    const bool tds_zero = place.td_given && place.tds.td1 == 0.0 && place.tds.td2 == 0.0;
    bool has_tds = place.td_given && !tds_zero;
    // A row of another triplet: its TDs are not the book's. Its position
    // serves as it is; without one, its own TDs give the position.
    const std::string row_triplet = triplet_code_of(field_at(f, c.triplet));
    const bool other = !row_triplet.empty() && row_triplet != code_;
    if (other && place.position_given) has_tds = false;
    if (other && !place.position_given && has_tds)
        return page_of_other_triplet(row_triplet, place.tds, options, w, reason);
    if (has_tds && place.position_given) {
        // A row convert wrote ("ok") holds the TDs as read and the position
        // its calibration made of them: both kept, however far the
        // calibration moved it.
        const bool converted = c.status >= 0 && trim(field_at(f, c.status)) == "ok";
        return page_of_both(place, converted, options, w, reason);
    }
    if (has_tds) {
        // Typed as TDs: the position comes from them, the crossing nearer
        // the book's pages.
        if (!within_limits(place.tds, reason)) return false;
        Position p;
        if (!position_of(place.tds, book_reference(), options.closed_form, p, reason)) return false;
        w.td1 = place.tds.td1;
        w.td2 = place.tds.td2;
        set_page_position(w, p);
        return true;
    }
    if (!place.position_given) {
        reason = "the row holds neither td1 and td2 nor latitude and longitude";
        return false;
    }
    set_given_position(place, w);
    if (tds_zero && place.stored && !other)
        return true;  // the book's page had no TDs, and has none again
    return tds_of_position(w, reason);
}

bool ImportTarget::tds_of_position(WaypointRecord& w, std::string& reason) const {
    // Never made-up TDs: a position the triplet does not serve is refused.
    const Coverage served = set_page_tds(*triplet_, w);
    if (served.served()) return true;
    reason = "the position lies outside the chain's coverage: " +
             (served.fault == CoverageFault::td_limits ? limits_reason(served.limit_status)
                                                       : coverage_text(served));
    return false;
}

std::optional<Position> ImportTarget::book_reference() const {
    return reference_.position();
}

bool ImportTarget::position_of(TdPair tds, std::optional<Position> reference, bool closed_form,
                               Position& p, std::string& reason) const {
    const TdPosition fix =
        position_of_tds(*triplet_, tds, reference, closed_form ? TdFix::program : TdFix::exact);
    switch (fix.fault) {
        case TdFixFault::none:
            break;
        case TdFixFault::two_crossings:
            reason =
                "the TDs fit two positions and the book has none to choose by; give the "
                "latitude and longitude of this page";
            return false;
        case TdFixFault::not_converged:
            reason =
                "no exact position fits these TDs (the search did not converge; "
                "--closed-form takes the program's own figure)";
            return false;
        case TdFixFault::no_position:
            reason = "the time delay value is out of range (no position for these TDs)";
            return false;
    }
    p = fix.position;
    const Coverage served = triplet_->coverage_of(tds, fix.distance_from_master_nm);
    if (!served.served()) {
        reason =
            "the position of these TDs lies outside the chain's coverage: " + coverage_text(served);
        return false;
    }
    return true;
}

}  // namespace wq::interchange
