#include "geometry/calibration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "formats/coords.h"
#include "formats/csv.h"
#include "formats/csv_columns.h"
#include "formats/position_text.h"
#include "util/ascii.h"
#include "util/median.h"

namespace wq::interchange {

bool Calibration::load(std::string_view csv, const TripletFix& fix,
                       std::vector<std::string>& refused, std::string& error, const Datum* datum) {
    spots_.clear();
    // Read as convert reads its rows: the separator from the first line,
    // the columns by any of their names.
    CsvReader reader(csv);
    reader.set_separator(separator_of_text(csv));
    const bool decimal_comma = reader.separator() != ',';
    std::vector<std::string_view> f;
    if (!reader.next(f)) {
        error = "the spots file is empty";
        return false;
    }
    const std::vector<std::string> header(f.begin(), f.end());
    static constexpr Field kSpotFields[] = {Field::td1, Field::td2, Field::latitude,
                                            Field::longitude, Field::triplet};
    ColumnChoice by_names;
    by_names.choosable = false;
    ColumnMap columns;
    if (!match_columns(header, by_names, kSpotFields, columns, error)) {
        error = "the spots file: " + error;
        return false;
    }
    const int c_td1 = columns[Field::td1], c_td2 = columns[Field::td2];
    const int c_lat = columns[Field::latitude], c_lon = columns[Field::longitude];
    const int c_triplet = columns[Field::triplet];
    if (c_td1 < 0 || c_td2 < 0 || c_lat < 0 || c_lon < 0) {
        error = "the spots file needs the columns td1, td2, latitude and longitude (it has " +
                header_names_text(header) + ")";
        return false;
    }
    auto field = [&](int c) {
        return c >= 0 && static_cast<std::size_t>(c) < f.size() ? f[static_cast<std::size_t>(c)]
                                                                : std::string_view();
    };
    // A number or position field, its decimal comma a point.
    std::array<std::string, 4> scratch;
    auto number = [&](int c, std::size_t k) {
        return decimal_point_field(trim(field(c)), decimal_comma, scratch[k]);
    };
    while (reader.next(f)) {
        const std::string where = "spot on line " + std::to_string(reader.line());
        const std::string triplet = triplet_code_of(field(c_triplet));
        if (!triplet.empty() && triplet != fix.code()) {
            std::string refusal = where;
            refusal.append(" is for triplet ").append(triplet).append(", not ");
            refusal.append(fix.code()).append(": refused");
            refused.push_back(std::move(refusal));
            continue;
        }
        KnownSpot s;
        s.line = reader.line();
        if (!parse_decimal(number(c_td1, 0), s.td1) || !parse_decimal(number(c_td2, 1), s.td2)) {
            error = where + ": a TD is missing or malformed";
            return false;
        }
        std::string why;
        if (!parse_coordinate(number(c_lat, 2), Axis::latitude, s.latitude, why) ||
            !parse_coordinate(number(c_lon, 3), Axis::longitude, s.longitude, why)) {
            error = where;
            error.append(": ").append(why);
            return false;
        }
        if (datum != nullptr && !datum->to_wgs84(s.latitude, s.longitude, why)) {
            error = where;
            error.append(": ").append(why);
            return false;
        }
        const DmsPosition p{latitude_dms_of(s.latitude), longitude_dms_of(s.longitude)};
        s.point = geo_point(p.latitude_dms, p.longitude_dms);
        double e1 = 0, e2 = 0;
        fix.tds_at(p, e1, e2);
        s.residual1 = s.td1 - e1;
        s.residual2 = s.td2 - e2;
        spots_.push_back(s);
    }
    if (spots_.empty()) {
        error = "the spots file holds no spot of triplet " + fix.code();
        return false;
    }
    std::vector<double> r1, r2;
    for (const KnownSpot& s : spots_) {
        r1.push_back(s.residual1);
        r2.push_back(s.residual2);
    }
    median1_ = median(r1, EvenMedian::mean);
    median2_ = median(r2, EvenMedian::mean);
    return true;
}

void Calibration::correction_at(const DmsPosition& fix, double& c1, double& c2) const {
    if (constant_) {
        c1 = median1_;
        c2 = median2_;
        return;
    }
    const GeoPoint here = geo_point(fix.latitude_dms, fix.longitude_dms);
    double sum_w = 0, sum1 = 0, sum2 = 0;
    for (const KnownSpot& s : spots_) {
        const double d =
            std::max(kWeightFloorMetres, geodesic_inverse(here, s.point).s * kSemiMajorAxisMetres);
        const double w = 1.0 / (d * d);
        sum_w += w;
        sum1 += w * s.residual1;
        sum2 += w * s.residual2;
    }
    c1 = sum1 / sum_w;
    c2 = sum2 / sum_w;
}

}  // namespace wq::interchange
