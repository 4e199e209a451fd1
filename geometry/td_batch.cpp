#include "geometry/td_batch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>

#include "book/records.h"
#include "engine/geodesy.h"
#include "formats/coords.h"
#include "formats/csv.h"
#include "formats/description.h"
#include "formats/record_text.h"
#include "formats/symbols.h"
#include "geometry/fix_uncertainty.h"
#include "util/ascii.h"
#include "util/number.h"

namespace wq::interchange {

const char* const kConvertedColumns =
    "latitude,longitude,lat_dm,lon_dm,datum,uncertainty_m,crossings,status";
const char* const kConvertedColumnsDms =
    "latitude,longitude,lat_dms,lon_dms,datum,uncertainty_m,crossings,status";

namespace {

// Output is gathered in a buffer and handed on in pieces of about this size.
constexpr std::size_t kFlushBytes = 1 << 20;
// Rows between two progress calls.
constexpr long kProgressRows = 1 << 14;

// A coordinate of a converted row with Decimals (at most 6) decimals, by
// integer arithmetic (positions are at most a few hundred, so the scaled
// value fits easily, and this runs once per number of every row); "nan"
// for a number that is none. Written at `out`, the end returned.
template <int Decimals>
char* write_coordinate(char* out, double v) {
    if (!std::isfinite(v) || std::fabs(v) >= 1e9) {
        *out++ = 'n';
        *out++ = 'a';
        *out++ = 'n';
        return out;
    }
    return write_scaled_fixed<Decimals>(out, v);
}

// The 90 % radius in whole metres (at least 1), nothing for none: an
// integer, so written by to_chars, once per row. At most 20 characters.
char* write_uncertainty(char* out, double metres) {
    if (!std::isfinite(metres) || metres >= 1e15) return out;
    const long long m = std::max(1LL, std::llround(metres));
    return std::to_chars(out, out + 24, m).ptr;
}

// Room for what write_position writes: two coordinates, two texts of
// degrees and minutes (or two more coordinates) and four commas.
constexpr std::size_t kPositionChars = 2 * 18 + 2 * kDmChars + 4;

// The triplets met so far; a file usually names one or two. A deque keeps
// every entry in place as more are added, so the pointers handed out stay
// good.
class TripletCache {
  public:
    explicit TripletCache(bool closed_form) : closed_form_(closed_form) {}
    const TripletFix* get(const std::string& code) {
        for (const auto& e : entries_)
            if (e.first == code) return e.second.code().empty() ? nullptr : &e.second;
        TripletFix fix;
        if (!fix.set_up(code)) fix = TripletFix{};
        fix.set_closed_form(closed_form_);
        entries_.emplace_back(code, fix);
        return entries_.back().second.code().empty() ? nullptr : &entries_.back().second;
    }

  private:
    bool closed_form_ = false;
    std::deque<std::pair<std::string, TripletFix>> entries_;
};

struct RowResult {
    const char* status = "ok";
    bool calibrated = false;  // the fix is corrected by the known spots
    TripletFix::Result fix;
    const TripletFix* triplet = nullptr;  // the row's triplet, once it is known
    double uncertainty_m = 0;             // the 90 % radius of an ok row
};

// The fields convert reads.
constexpr Field kTdFields[] = {Field::td1,      Field::td2,  Field::triplet, Field::name,
                               Field::comments, Field::type, Field::symbol,  Field::flags,
                               Field::memory,   Field::note};

// The variance of a TD read without calibration (microseconds squared).
constexpr double kUncalibratedVariance =
    kModelError * kModelError + kReadingResolution * kReadingResolution;

// Where the columns of a row are; -1 for one the file does not have.
struct TdColumns {
    int td1, td2, triplet, name, comments, type, symbol, flags, memory, note;
};

// The fix of each row on its triplet (the row's own or the default),
// corrected by the calibration when it is of the calibration's triplet;
// the counts and the range of the corrections go to the summary.
class RowFixer {
  public:
    RowFixer(const BatchSettings& settings, BatchSummary& summary)
        : settings_(settings),
          summary_(summary),
          cache_(settings.closed_form),
          default_fix_(settings.triplet.empty() ? nullptr
                                                : cache_.get(triplet_code_of(settings.triplet))),
          cal_(settings.calibration),
          cal_triplet_(default_fix_ && cal_ ? default_fix_->code() : "") {}

    RowResult fix_row(std::string_view td1_text, std::string_view td2_text,
                      std::string_view triplet_text, bool has_triplet_column, bool decimal_comma) {
        RowResult r;
        double td1 = 0, td2 = 0;
        const TripletFix* fix = default_fix_;
        std::string row_triplet;
        if (has_triplet_column) {
            row_triplet = triplet_code_of(triplet_text);
            if (!row_triplet.empty()) fix = cache_.get(row_triplet);
        }
        r.triplet = fix;
        if (!parse_decimal(decimal_point_field(trim(td1_text), decimal_comma, scratch1_), td1) ||
            !parse_decimal(decimal_point_field(trim(td2_text), decimal_comma, scratch2_), td2)) {
            r.status = "bad number";
            return r;
        }
        if (fix == nullptr) {
            r.status =
                row_triplet.empty() && settings_.triplet.empty() ? "no triplet" : "unknown triplet";
            return r;
        }
        // The triplet's code compared once for each fix met in a row (the
        // fixes stay where the cache put them).
        if (fix != calibrated_fix_) {
            calibrated_fix_ = fix;
            fix_calibrated_ = cal_ != nullptr && fix->code() == cal_triplet_;
        }
        const bool calibrate = fix_calibrated_;
        if (cal_ != nullptr && !calibrate) ++summary_.uncalibrated;
        double v1 = kUncalibratedVariance, v2 = kUncalibratedVariance;
        if (calibrate) {
            const SpotCorrection c = correct(*fix, td1, td2, r);
            v1 = c.v1;
            v2 = c.v2;
        } else {
            r.fix = fix->position(td1, td2, settings_.near);
        }
        if (r.fix.fault != FixFault::none) {
            r.status = fault_text(r.fix.fault);
        } else if (!fix->coverage_of(td1, td2, r.fix).served()) {
            // TDs outside the chain's limits, or a position beyond
            // loran reach: no position the receiver could have read.
            r.status = "out of coverage";
            ++summary_.out_of_coverage;
        } else {
            if (settings_.closed_form) {
                v1 += kClosedFormTdError * kClosedFormTdError;
                v2 += kClosedFormTdError * kClosedFormTdError;
            }
            r.uncertainty_m = radius90_metres(
                r.fix.has_slopes ? r.fix.slopes : fix->slopes_at(r.fix.position), v1, v2);
        }
        return r;
    }

  private:
    // The fix of the pair corrected as the calibration says at the place
    // the pair was read; the correction taken off, with its variances.
    SpotCorrection correct(const TripletFix& fix, double td1, double td2, RowResult& r) {
        SpotCorrection c;
        auto at = [&](double latitude, double west_longitude) {
            if (std::isfinite(latitude) && std::isfinite(west_longitude)) {
                c = cal_->correction_at(latitude, -west_longitude, &factors_);
            } else {
                // No place to ask: the median correction, with the
                // model's error.
                c = {cal_->median_residual1(), cal_->median_residual2(), kUncalibratedVariance,
                     kUncalibratedVariance};
            }
            return TdPair{c.c1, c.c2};
        };
        r.fix = fix.position_corrected(td1, td2, settings_.near, at);
        if (r.fix.fault != FixFault::none) return c;
        r.calibrated = true;
        if (first_correction_) {
            summary_.least1 = summary_.most1 = c.c1;
            summary_.least2 = summary_.most2 = c.c2;
            first_correction_ = false;
        }
        summary_.least1 = std::min(summary_.least1, c.c1);
        summary_.most1 = std::max(summary_.most1, c.c1);
        summary_.least2 = std::min(summary_.least2, c.c2);
        summary_.most2 = std::max(summary_.most2, c.c2);
        return c;
    }

    const BatchSettings& settings_;
    BatchSummary& summary_;
    TripletCache cache_;
    NearFactors factors_;  // the calibration's, kept over the rows
    const TripletFix* default_fix_;
    const Calibration* cal_;
    std::string cal_triplet_;
    const TripletFix* calibrated_fix_ = nullptr;  // the last fix met, and whether
    bool fix_calibrated_ = false;                 // it is of the calibration's triplet
    bool first_correction_ = true;
    std::string scratch1_, scratch2_;  // TDs written with a decimal comma
};

// The header again, with the columns of the conversion after it.
void append_header(std::string& buf, const std::vector<std::string>& header, bool dms_form) {
    for (const std::string& h : header) {
        append_csv_field(buf, h);
        buf.push_back(',');
    }
    buf += dms_form ? kConvertedColumnsDms : kConvertedColumns;
    buf.push_back('\n');
}

// The columns of a row converted: the degrees, the minutes (or DD.MMSS),
// the datum's name, the 90 % radius and the crossings in reach, then "ok".
// `lat` and `lon` are the position in the datum of the output; `datum` is
// its name between commas. Written into `buf` in place, without a piece
// of text made on the way.
void append_position(std::string& buf, const RowResult& r, double lat, double lon, bool moved,
                     const std::string& datum, bool dms_form) {
    const TripletFix::Result& fix = r.fix;
    std::size_t at = buf.size();
    buf.resize(at + kPositionChars);
    char* p = buf.data() + at;
    p = write_coordinate<6>(p, lat);
    *p++ = ',';
    p = write_coordinate<6>(p, lon);
    *p++ = ',';
    if (dms_form) {
        // To the whole second, carried (an exact 29 29 59.9997 is
        // 29.2960 cut at four decimals, which reads as 29 29 60).
        p = write_coordinate<4>(p, degrees_to_dms(lat));
        *p++ = ',';
        p = write_coordinate<4>(
            p, degrees_to_dms(moved ? -lon : dms_to_degrees(fix.position.longitude_dms)));
    } else {
        p = write_latitude_dm(p, lat);
        *p++ = ',';
        p = write_longitude_dm(p, lon);
    }
    buf.resize(static_cast<std::size_t>(p - buf.data()));
    buf += datum;
    at = buf.size();
    buf.resize(at + 32);
    p = buf.data() + at;
    p = write_uncertainty(p, r.uncertainty_m);
    *p++ = ',';
    *p++ = static_cast<char>('0' + fix.crossings_within_reach);
    for (const char c : {',', 'o', 'k', '\n'}) *p++ = c;
    buf.resize(static_cast<std::size_t>(p - buf.data()));
}

// The waypoint of a converted row for the GPX beside the output: its name
// (else "ROW n"), the description export writes, with the TDs as the row
// has them, and its type and symbol.
GpxWaypoint row_waypoint(const std::vector<std::string_view>& f, const TdColumns& c,
                         const RowResult& r, long row, bool decimal_comma, bool windows_1252,
                         const SymbolTable& symbols) {
    auto field = [&](int col) {
        return static_cast<std::size_t>(col) < f.size() ? f[static_cast<std::size_t>(col)]
                                                        : std::string_view();
    };
    auto text = [&](std::string_view t) { return xml_text(trim(t), windows_1252); };
    GpxWaypoint w;
    w.latitude = latitude_degrees(r.fix.position.latitude_dms);
    w.longitude = east_longitude_degrees(r.fix.position.longitude_dms);
    w.name = text(c.name >= 0 ? field(c.name) : std::string_view());
    if (w.name.empty()) w.name = "ROW " + std::to_string(row);
    // The description export writes, the TDs as the row has them.
    WaypointDescription d;
    if (c.comments >= 0) w.comment = d.comments = text(field(c.comments));
    d.triplet = r.triplet->code();
    std::string s1, s2;
    d.td1 = text(decimal_point_field(trim(field(c.td1)), decimal_comma, s1));
    d.td2 = text(decimal_point_field(trim(field(c.td2)), decimal_comma, s2));
    d.calibrated = r.calibrated;
    if (std::isfinite(r.uncertainty_m)) d.within_m = uncertainty_text(r.uncertainty_m);
    if (c.flags >= 0) {
        d.flags = xml_text(trim_right(field(c.flags), " "), windows_1252);
        if (trim(d.flags).empty()) d.flags.clear();
    }
    if (c.memory >= 0) {
        int memory = 0;
        if (parse_whole(field(c.memory), 1, 99, memory)) d.memory = std::to_string(memory);
    }
    if (c.note >= 0) d.note = text(field(c.note));
    w.description = description_text(d);
    // The type by its column, else by the symbol column's name;
    // a symbol of no structure type goes through as it is.
    int type = 0;
    const std::string_view symbol = c.symbol >= 0 ? trim(field(c.symbol)) : "";
    if (c.type >= 0 && !trim(field(c.type)).empty()) {
        if (!structure_type_of(field(c.type), type)) type = 0;
    } else if (const int by_symbol = type_of_symbol(symbols, symbol); by_symbol >= 0) {
        type = by_symbol;
    }
    if (type > 0) w.type = kStructureNames[static_cast<std::size_t>(type)];
    w.symbol =
        type == 0 && !symbol.empty() ? text(symbol) : symbols.names[static_cast<std::size_t>(type)];
    return w;
}

}  // namespace

std::string uncertainty_text(double metres) {
    char text[24];
    return std::string(text, write_uncertainty(text, metres));
}

bool td_columns(const std::vector<std::string>& header, const BatchSettings& settings,
                ColumnMap& columns, std::string& error) {
    if (!match_columns(header, settings.columns, kTdFields, columns, error)) return false;
    if (!columns.has(Field::td1) || !columns.has(Field::td2)) {
        error = settings.columns.header
                    ? "the header names no td1 and td2 columns (it has " +
                          header_names_text(header) +
                          "); --columns td1=NAME,td2=NAME says which columns they are"
                    : "--columns gives no td1 and td2 columns";
        return false;
    }
    if (!columns.has(Field::triplet) && settings.triplet.empty()) {
        error = "no triplet: give --triplet or a triplet column";
        return false;
    }
    return true;
}

bool convert_td_rows(std::string_view input, const BatchSettings& settings, std::ostream& out,
                     BatchSummary& summary, std::string& error) {
    std::size_t at = 0;
    CsvStream stream([&](char* buf, std::size_t cap, std::size_t& got, std::string&) {
        got = std::min(cap, input.size() - at);
        std::copy_n(input.data() + at, got, buf);
        at += got;
        return true;
    });
    stream.set_separator(separator_of_text(input));
    return convert_td_rows(stream, settings, out, summary, error);
}

// The header of the rows (read when --columns says there is one, else the
// names of the columns it numbers, for the output's header) and the
// columns of the fields; false with `error` when they cannot be read.
bool read_td_header(CsvStream& reader, const BatchSettings& settings,
                    std::vector<std::string>& header, TdColumns& c, std::string& error) {
    std::vector<std::string_view> f;
    if (settings.columns.header) {
        if (!reader.next(f)) {
            error = reader.failed() ? reader.error()
                                    : "the input is empty: it needs a header naming td1 and td2";
            return false;
        }
        header.assign(f.begin(), f.end());
    }
    // The names in the text's own encoding, as --columns names them.
    std::vector<std::string> names = header;
    if (settings.windows_1252)
        for (std::string& name : names) name = windows_1252_to_utf8(name);
    ColumnMap columns;
    if (!td_columns(names, settings, columns, error)) return false;
    if (!settings.columns.header) {
        // The output's header names the columns --columns numbered.
        for (const ColumnChoice::Numbered& n : settings.columns.numbered) {
            const auto at = static_cast<std::size_t>(n.column);
            if (header.size() <= at) header.resize(at + 1);
            header[at] = field_name(n.field);
        }
    }
    c = TdColumns{columns[Field::td1],    columns[Field::td2],      columns[Field::triplet],
                  columns[Field::name],   columns[Field::comments], columns[Field::type],
                  columns[Field::symbol], columns[Field::flags],    columns[Field::memory],
                  columns[Field::note]};
    return true;
}

bool convert_td_rows(CsvStream& reader, const BatchSettings& settings, std::ostream& out,
                     BatchSummary& summary, std::string& error) {
    summary = BatchSummary{};
    std::vector<std::string> header;
    TdColumns c{};
    if (!read_td_header(reader, settings, header, c, error)) return false;
    std::vector<std::string_view> f;
    const SymbolTable default_symbols;
    const SymbolTable& symbols = settings.symbols ? *settings.symbols : default_symbols;

    std::string buf;
    buf.reserve(kFlushBytes + 4096);
    append_header(buf, header, settings.dms_form);
    RowFixer fixer(settings, summary);
    const std::size_t width = header.size();
    const bool moved = settings.datum != nullptr && !settings.datum->is_wgs84();
    const std::string datum_name =
        "," + (settings.datum != nullptr ? settings.datum->name() : std::string("WGS84")) + ",";

    while (reader.next(f)) {
        auto field = [&](int col) {
            return static_cast<std::size_t>(col) < f.size() ? f[static_cast<std::size_t>(col)]
                                                            : std::string_view();
        };
        // A row of blank fields only (a spreadsheet saves the empty rows
        // of its sheet as ",,," or ";;;") is no row, as a blank line is none.
        if (trim(field(c.td1)).empty() &&
            std::all_of(f.begin(), f.end(), [](std::string_view v) { return trim(v).empty(); }))
            continue;
        ++summary.rows;
        const bool decimal_comma = reader.separator() != ',';
        RowResult r = fixer.fix_row(field(c.td1), field(c.td2),
                                    c.triplet >= 0 ? field(c.triplet) : std::string_view(),
                                    c.triplet >= 0, decimal_comma);

        // The input row as it was, padded to the header's width. A plain
        // record of a comma-separated file is its fields as they are
        // written out, none needing quotes.
        const std::size_t n = std::max(width, f.size());
        if (reader.plain() && reader.separator() == ',') {
            buf += reader.plain_record();
            buf.append(n - f.size() + 1, ',');
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                if (i < f.size()) append_csv_field(buf, f[i]);
                buf.push_back(',');
            }
        }
        bool ok = r.fix.fault == FixFault::none && r.status == std::string_view("ok");
        // The position in the output's datum: a row outside the datum's
        // area of use is refused, not shifted by a guess.
        double lat = 0, lon = 0;
        if (ok) {
            lat = latitude_degrees(r.fix.position.latitude_dms);
            lon = east_longitude_degrees(r.fix.position.longitude_dms);
            std::string why;
            if (moved && !settings.datum->from_wgs84(lat, lon, why)) {
                ok = false;
                r.status = "outside the datum";
                ++summary.outside_datum;
            }
        }
        if (ok) {
            ++summary.converted;
            if (!settings.near && r.fix.crossings_within_reach == 2) ++summary.two_within_reach;
            append_position(buf, r, lat, lon, moved, datum_name, settings.dms_form);
            if (settings.waypoint)
                settings.waypoint(row_waypoint(f, c, r, summary.rows, decimal_comma,
                                               settings.windows_1252, symbols));
        } else {
            buf += ",,,,,,,";
            append_csv_field(buf, r.status);
            buf.push_back('\n');
        }
        if (buf.size() >= kFlushBytes) {
            out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
            buf.clear();
        }
        if (settings.progress && summary.rows % kProgressRows == 0) settings.progress(summary.rows);
    }
    out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
    out.flush();
    if (reader.failed()) {
        error = reader.error();
        return false;
    }
    return true;
}

}  // namespace wq::interchange
