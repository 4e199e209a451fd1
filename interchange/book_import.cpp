/*
 * Turns the rows of a CSV into pages of a book, or gives a reason for each row it refuses.
 * import_columns() resolves the header once into column numbers, and ImportTarget::set_up() takes
 * the book's triplet and the positions of its pages. make_page() then fills one record per row,
 * either from TDs, which give the position, or from a position, which gives the TDs. It does not
 * register the page it makes: added() does that, and so feeds the sorted coordinates whose middle
 * values choose between two crossings.
 */
#include "interchange/book_import.h"

#include <algorithm>
#include <cmath>

#include "engine/chains.h"
#include "engine/format.h"
#include "interchange/book_source.h"
#include "interchange/coords.h"
#include "interchange/csv.h"
#include "interchange/text.h"

namespace wq::interchange {

namespace {

// A column the header lacks (a negative number) and a row that ends early both give an empty
// field, so the callers treat a missing column just like a blank cell.
std::string_view field_at(const std::vector<std::string_view>& f, int c) {
    return c >= 0 && static_cast<std::size_t>(c) < f.size() ? f[static_cast<std::size_t>(c)]
                                                            : std::string_view();
}

// A text field stored into a record text of N bytes: PC character set, cut
// at N as every record text is.
template <std::size_t N>
bool store_text(std::string_view utf8, FixedText<N>& out, const char* what, std::string& reason) {
    std::string bytes;
    // A cell export guarded against spreadsheet formulas gives its text.
    if (!utf8_to_record_text(unguarded_text(trim_blanks(utf8)), bytes)) {
        reason = std::string("the ") + what + " holds a character a book cannot keep";
        return false;
    }
    // The cut comes after the conversion, so N counts PC characters and no multi-byte UTF-8 letter
    // is split. On a failure above, the record text is left as it was.
    set_text(out, bytes);
    return true;
}

// The status packs both TDs into decimal digits: 1000 and 100 stand for TD1 below and above, 10
// and 1 for TD2. For example 1001 gives "TD1 lies below its limit and TD2 lies above its limit for
// this chain". Call it only with a status other than 0, which would name no TD.
std::string limits_reason(int16_t status) {
    std::string r;
    if (status >= 1000)
        r = "TD1 lies below its limit";
    else if (status >= 100)
        r = "TD1 lies above its limit";
    const int td2 = status % 100;
    if (td2 != 0) {
        if (!r.empty()) r += " and ";
        r += td2 >= 10 ? "TD2 lies below its limit" : "TD2 lies above its limit";
    }
    return r + " for this chain";
}

// The structure type whose name is `text` (case and blanks aside).
bool structure_type_named(std::string_view text, int& type) {
    // The search starts at 1, so type 0 can be given only as a number. Only the typed text is
    // raised to upper case, so the names in the table must be in capitals to match.
    for (std::size_t t = 1; t < kStructureNames.size(); ++t) {
        const std::string_view name = kStructureNames[t];
        if (name.size() != text.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = upper_ascii(text[i]) == name[i];
        if (same) {
            type = static_cast<int>(t);
            return true;
        }
    }
    return false;
}

// Keeps the list ascending, equal values included, so the middle element can be read by index at
// any time.
void insert_sorted(std::vector<double>& v, double x) {
    v.insert(std::upper_bound(v.begin(), v.end(), x), x);
}

}  // namespace

bool import_columns(const std::vector<std::string>& header, ImportColumns& c, std::string& error) {
    c.td1 = find_column(header, "td1");
    c.td2 = find_column(header, "td2");
    c.latitude = find_column(header, "latitude");
    c.longitude = find_column(header, "longitude");
    c.name = find_column(header, "name");
    c.comments = find_column(header, "comments");
    c.type = find_column(header, "type");
    c.flags = find_column(header, "flags");
    c.memory = find_column(header, "memory");
    c.triplet = find_column(header, "triplet");
    const bool tds = c.td1 >= 0 && c.td2 >= 0;
    const bool position = c.latitude >= 0 && c.longitude >= 0;
    if (!tds && !position) {
        error = "the header names neither td1 and td2 nor latitude and longitude";
        return false;
    }
    // Half a pair counts as none. With td1, latitude and longitude in the header but no td2, the
    // td1 column is dropped and its cells are ignored instead of making the rows fail.
    if (!tds) c.td1 = c.td2 = -1;
    if (!position) c.latitude = c.longitude = -1;
    return true;
}

// On false the target already has the new code but no triplet, so make_page() must not be called
// until a later set_up() succeeds.
bool ImportTarget::set_up(const BookControlRecord& control,
                          const std::vector<WaypointRecord>& pages) {
    code_ = book_triplet(control);
    magnetic_correction_ = control.magnetic_correction;
    triplet_ = Triplet::make(code_, magnetic_correction_);
    if (!triplet_) return false;
    // The cached triplets were built with the earlier magnetic correction and cannot be kept.
    others_.clear();
    chain_index_ = 0;
    // The index counts from 1, so the first table entry gives 1 and 0 means that the chain was not
    // found. Only the first four characters name the chain; the next two are passed separately to
    // the limit check.
    for (std::size_t i = 0; i < kChainTable.size(); ++i)
        if (kChainTable[i].code == code_.substr(0, 4)) chain_index_ = static_cast<int>(i + 1);
    latitudes_.clear();
    longitudes_.clear();
    for (const WaypointRecord& w : pages) added(w);
    return true;
}

// A code that cannot be made is cached too, as an empty entry, so a long file of such rows tries
// it only once. The pointer returned lies in the cache, which set_up() empties.
const Triplet* ImportTarget::other_triplet(const std::string& code) const {
    auto it = others_.find(code);
    if (it == others_.end())
        it = others_.emplace(code, Triplet::make(code, magnetic_correction_)).first;
    return it->second ? &*it->second : nullptr;
}

// Latitudes and longitudes are sorted apart, so the middle pair need not be any one page. Pages at
// (41, 70), (42, 72) and (43, 71) give 42 and 71.
void ImportTarget::added(const WaypointRecord& w) {
    if (!page_has_position(w)) return;
    insert_sorted(latitudes_, w.latitude_dms);
    insert_sorted(longitudes_, w.longitude_dms);
}

// The record is overwritten from the start and filled step by step, so after a false return it may
// be half filled and must be dropped.
bool ImportTarget::make_page(const std::vector<std::string_view>& f, const ImportColumns& c,
                             WaypointRecord& w, std::string& reason) const {
    // The Add dialog's cleared buffer: numbers 0, texts blank, the book's triplet.
    w = blank_waypoint();
    // The page gets the book's code even when the row names another triplet, because the TDs
    // stored are always for the book's.
    set_text(w.triplet_code, code_);
    if (!store_text(field_at(f, c.name), w.name, "name", reason)) return false;
    if (!store_text(field_at(f, c.comments), w.comments, "comments", reason)) return false;
    int number = 0;
    const std::string_view type = trim_blanks(field_at(f, c.type));
    // A blank cell keeps the type at 0 from the cleared record.
    if (!type.empty()) {
        // A number, or the name export writes for it.
        if (!parse_whole(type, 0, 9, number) && !structure_type_named(type, number)) {
            reason = "the type is neither a whole number from 0 to 9 nor a structure's name";
            return false;
        }
        w.structure_type = static_cast<int16_t>(number);
    }
    const std::string_view memory = trim_blanks(field_at(f, c.memory));
    if (!memory.empty()) {
        if (!parse_whole(memory, 0, 99, number)) {
            reason = "the memory is not a whole number from 0 to 99";
            return false;
        }
        w.loran_memory = static_cast<int16_t>(number);
    }
    std::string flags;
    const std::string_view flag_field = field_at(f, c.flags);
    // Only trailing blanks are removed, because the place of a flag matters: a blank followed by x
    // must set flag2, not flag1.
    std::string_view flag_text = unguarded_text(flag_field);
    while (!flag_text.empty() && flag_text.back() == ' ') flag_text.remove_suffix(1);
    // The length is tested after the conversion, so it counts PC characters and not UTF-8 bytes.
    if (!utf8_to_record_text(flag_text, flags) || flags.size() > 5) {
        reason = "the flags are more than five characters a book can keep";
        return false;
    }
    // The padding gives the loop below five characters to read, so a lone "a" sets flag1 to A and
    // the others to blanks.
    flags.resize(5, ' ');
    char* const slots[] = {&w.flag1, &w.flag2, &w.flag3, &w.flag4, &w.flag5};
    for (std::size_t i = 0; i < 5; ++i) *slots[i] = upper_ascii(flags[i]);

    // One filled cell is enough. A row of the book's own triplet with a single TD therefore goes
    // the TD way and is not quietly read as a position.
    bool tds = !trim_blanks(field_at(f, c.td1)).empty() || !trim_blanks(field_at(f, c.td2)).empty();
    const bool position = !trim_blanks(field_at(f, c.latitude)).empty() ||
                          !trim_blanks(field_at(f, c.longitude)).empty();
    // The position the row gives, when it gives a usable one.
    std::optional<Position> row_position;
    double row_lat = 0, row_lon = 0;
    // A position that fails here is no error yet, since the TDs may still carry the row. If they
    // do not, the position branch at the end parses the cells again and gives the reason.
    if (position && parse_decimal(field_at(f, c.latitude), row_lat) &&
        parse_decimal(field_at(f, c.longitude), row_lon) && valid_degrees(row_lat, row_lon) &&
        row_lat != 0.0)
        row_position = Position{latitude_dms_of(row_lat), longitude_dms_of(row_lon)};
    // TDs of 0 are how a book keeps a page without TDs (and how export
    // writes one): with a position beside them, the page is its position.
    double zero1 = 1, zero2 = 1;
    // Both must be exactly 0. A lone 0 beside a real TD leaves the row a TD row, and so do two
    // zeros without a position.
    if (tds && position && parse_decimal(field_at(f, c.td1), zero1) &&
        parse_decimal(field_at(f, c.td2), zero2) && zero1 == 0.0 && zero2 == 0.0)
        tds = false;
    // A row of another triplet (an export of another book): its TDs are
    // not the book's. Its position serves as it is; without one, its own
    // TDs give the position on its own triplet. The book's TDs are then
    // computed for that position.
    const std::string row_triplet = upper_ascii(trim_blanks(field_at(f, c.triplet)));
    if (!row_triplet.empty() && row_triplet != code_) {
        if (position) {
            // The row now goes on to the position branch, where its foreign TDs are never parsed.
            tds = false;
        } else if (tds) {
            const Triplet* own = other_triplet(row_triplet);
            if (own == nullptr) {
                reason = "the row's triplet " + row_triplet + " is not in the chain table";
                return false;
            }
            double td1 = 0, td2 = 0;
            if (!parse_decimal(field_at(f, c.td1), td1) ||
                !parse_decimal(field_at(f, c.td2), td2)) {
                reason = "a TD is not a number";
                return false;
            }
            std::optional<Position> reference;
            // For an even count the lower middle is taken: four pages give index 1. This branch
            // has no position in the row, so the book's pages are the only reference.
            if (!latitudes_.empty())
                reference = Position{latitudes_[(latitudes_.size() - 1) / 2],
                                     longitudes_[(longitudes_.size() - 1) / 2]};
            std::array<Crossing, 2> crossings{};
            const int n = own->crossings({td1, td2}, crossings);
            // Refused only when both crossings are within reach and nothing can choose between
            // them. In the other cases position() makes the choice.
            if (n == 2 && !reference && crossings[0].distance_from_master_nm <= kCrossingReachNm &&
                crossings[1].distance_from_master_nm <= kCrossingReachNm) {
                reason = "the TDs of " + row_triplet +
                         " fit two positions and the book has none to choose by; give the "
                         "latitude and longitude of this page";
                return false;
            }
            const std::optional<Position> p =
                n == 0 ? std::nullopt : own->position({td1, td2}, reference);
            if (!p) {
                reason = "the TDs give no position on the row's triplet " + row_triplet;
                return false;
            }
            w.latitude_dms = p->latitude_dms;
            w.longitude_dms = p->longitude_dms;
            // The DMS form is the source here and the minutes follow from it, so this must come
            // after both DMS fields are set.
            waypoint_dms_to_minutes(w);
            const TdPair t = triplet_->tds_at({w.latitude_dms, w.longitude_dms});
            w.td1 = t.td1;
            w.td2 = t.td2;
            // The limits are tested on the TDs just computed for the book's triplet, since those
            // are the ones the page will hold.
            const int16_t limits = td_limit_status(w.td1, w.td2, chain_index_, code_[4], code_[5]);
            if (limits != 0) {
                reason = "the position lies outside the chain's coverage: " + limits_reason(limits);
                return false;
            }
            return true;
        }
    }
    if (tds) {
        // Typed as TDs: the position comes from them, the crossing nearer
        // the book's pages: the exact position, or the closed form rounded to
        // whole seconds as Add stores it.
        if (!parse_decimal(field_at(f, c.td1), w.td1) ||
            !parse_decimal(field_at(f, c.td2), w.td2)) {
            reason = "a TD is not a number";
            return false;
        }
        // Tested before any crossing is sought, so that the reason can say which TD is at fault
        // and on which side.
        const int16_t limits = td_limit_status(w.td1, w.td2, chain_index_, code_[4], code_[5]);
        if (limits != 0) {
            reason = limits_reason(limits);
            return false;
        }
        // The crossing nearer the row's own position, else the book's pages.
        std::optional<Position> reference = row_position;
        if (!reference && !latitudes_.empty())
            reference = Position{latitudes_[(latitudes_.size() - 1) / 2],
                                 longitudes_[(longitudes_.size() - 1) / 2]};
        std::array<Crossing, 2> crossings{};
        // The crossings are computed here only to refuse rows with none or with an undecided pair.
        // The stored position comes from the solver chosen below.
        const int n = triplet_->crossings({w.td1, w.td2}, crossings);
        if (n == 0) {
            reason = "the time delay value is out of range (no position for these TDs)";
            return false;
        }
        if (!reference && n == 2 && crossings[0].distance_from_master_nm <= kCrossingReachNm &&
            crossings[1].distance_from_master_nm <= kCrossingReachNm) {
            reason =
                "the TDs fit two positions and the book has none to choose by; give the "
                "latitude and longitude of this page";
            return false;
        }
        std::optional<Position> p;
        double from_master_nm = 0;
        if (closed_form_) {
            p = triplet_->position({w.td1, w.td2}, reference);
            // The closed form returns a position alone, so the distance for the coverage check is
            // asked separately. The exact fix brings its own.
            if (p) from_master_nm = triplet_->coverage_at(*p).distance_from_master_nm;
        } else {
            const ExactFix e = triplet_->exact_position({w.td1, w.td2}, reference);
            // This failure has its own reason because the closed form may still give a figure.
            // Other failed statuses leave p empty and get the general reason below.
            if (e.status == ExactStatus::not_converged) {
                reason =
                    "no exact position fits these TDs (the search did not converge; "
                    "--closed-form takes the program's own figure)";
                return false;
            }
            if (e.converged()) {
                p = e.position;
                from_master_nm = e.distance_from_master_nm;
            }
        }
        if (!p) {
            reason = "the time delay value is out of range (no position for these TDs)";
            return false;
        }
        // A position can be found and still not be served, so the typed TDs and the distance from
        // the master are judged together before anything is stored.
        const Coverage served = triplet_->coverage_of({w.td1, w.td2}, from_master_nm);
        if (!served.served()) {
            reason = "the position of these TDs lies outside the chain's coverage: " +
                     coverage_text(served);
            return false;
        }
        w.latitude_dms = p->latitude_dms;
        w.longitude_dms = p->longitude_dms;
        waypoint_dms_to_minutes(w);
        return true;
    }
    // Reached with all four cells blank. A row with only one of latitude and longitude passes this
    // test and is left to the parsing below.
    if (!position) {
        reason = "the row holds neither td1 and td2 nor latitude and longitude";
        return false;
    }
    // Typed as a position: kept in the decimal-minute form the Add dialog
    // takes, its DMS form from that, and the TDs from the engine.
    double lat = 0, lon = 0;
    if (!parse_decimal(field_at(f, c.latitude), lat) ||
        !parse_decimal(field_at(f, c.longitude), lon)) {
        reason = "the latitude or the longitude is not a number";
        return false;
    }
    if (!valid_degrees(lat, lon)) {
        reason = "the position lies beyond 90 or 180 degrees";
        return false;
    }
    // Only the latitude is tested, so a longitude of 0 is accepted.
    if (lat == 0.0) {
        reason = "a latitude of 0 stands for no position in a book";
        return false;
    }
    w.latitude_ddmm = latitude_ddmm_of(lat);
    w.longitude_ddmm = longitude_ddmm_of(lon);
    // Must run before the coverage check, which reads the DMS fields and not the minutes.
    waypoint_minutes_to_dms(w);
    // Never made-up TDs: a position the triplet does not serve is refused.
    const Coverage served = triplet_->coverage_at({w.latitude_dms, w.longitude_dms});
    // For a TD limit the status tells which TD fails and how, so it is spelled out; other faults
    // use the general coverage text.
    if (!served.served()) {
        reason = "the position lies outside the chain's coverage: " +
                 (served.fault == CoverageFault::td_limits ? limits_reason(served.limit_status)
                                                           : coverage_text(served));
        return false;
    }
    // These are the TDs the coverage check was made on, so the page holds exactly what was
    // checked.
    w.td1 = served.tds.td1;
    w.td2 = served.tds.td2;
    return true;
}

}  // namespace wq::interchange
