/*
 * Converts positions between decimal degrees, east positive, and the book's DMS and decimal-minute
 * numbers, west positive, and writes them as text. The latitude and longitude functions share one
 * helper per form and differ in the sign they pass, or in hemisphere letters and degree width. The
 * distance function takes the same DMS route into the engine.
 */
#include "formats/coords.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/geodesy.h"
#include "util/number.h"

namespace wq::interchange {

namespace {

// Works on the magnitude and puts the sign back last, since floor on a negative value would step
// away from zero: -85.2625 gives 85, 15 and 45, so -85.1545.
double dms_of(double degrees) {
    const double sign = degrees < 0 ? -1.0 : 1.0;
    const double x = std::fabs(degrees);
    const double d = std::floor(x);
    const double minutes = (x - d) * 60.0;
    const double m = std::floor(minutes);
    const double seconds = (minutes - m) * 60.0;
    return sign * (d + m / 100.0 + seconds / 10000.0);
}

double ddmm_of(double degrees) {
    const double sign = degrees < 0 ? -1.0 : 1.0;
    const double x = std::fabs(degrees);
    const double d = std::floor(x);
    return sign * (d * 100.0 + (x - d) * 60.0);
}

// Writes no terminating zero; the caller takes the length from the returned end. The value must be
// finite, and zero gets the positive letter.
char* write_dm(char* out, double degrees, char positive, char negative, int degree_digits) {
    const char hemisphere = degrees < 0 ? negative : positive;
    // Ten-thousandths of a minute, rounded once, then split: 29.9999999
    // becomes 30 00.0000, never 29 60.0000.
    const long long n = std::llround(std::fabs(degrees) * 600000.0);
    // For -85.2625 n is 51157500, so d is 85 and rest 157500: 15 minutes and fraction 7500, "W085
    // 15.7500".
    const long long d = n / 600000;
    const long long rest = n % 600000;
    // Written digit by digit: convert writes two of these on every row.
    char* p = out;
    *p++ = hemisphere;
    char deg[24];
    int n_deg = 0;
    // Digits come out lowest first and are copied back reversed; the n_deg test gives zero degrees
    // its one digit.
    for (long long v = d; v > 0 || n_deg == 0; v /= 10)
        deg[n_deg++] = static_cast<char>('0' + v % 10);
    for (int i = n_deg; i < degree_digits; ++i) *p++ = '0';
    while (n_deg > 0) *p++ = deg[--n_deg];
    const long long minutes = rest / 10000, fraction = rest % 10000;
    *p++ = ' ';
    *p++ = static_cast<char>('0' + minutes / 10);
    *p++ = static_cast<char>('0' + minutes % 10);
    *p++ = '.';
    for (long long scale = 1000; scale > 0; scale /= 10)
        *p++ = static_cast<char>('0' + fraction / scale % 10);
    return p;
}

std::string dm_text(double degrees, char positive, char negative, int degree_digits) {
    char out[kDmChars];
    return std::string(out, write_dm(out, degrees, positive, negative, degree_digits));
}

}  // namespace

double latitude_degrees(double latitude_dms) {
    return dms_to_degrees(latitude_dms);
}

double east_longitude_degrees(double longitude_dms) {
    return -dms_to_degrees(longitude_dms);
}

double latitude_dms_of(double latitude) {
    return dms_of(latitude);
}

// The sign turns before the split: -85.5 east becomes 85.30.
double longitude_dms_of(double east_longitude) {
    return dms_of(-east_longitude);
}

double latitude_ddmm_of(double latitude) {
    return ddmm_of(latitude);
}

double longitude_ddmm_of(double east_longitude) {
    return ddmm_of(-east_longitude);
}

std::string latitude_dm_text(double latitude) {
    return dm_text(latitude, 'N', 'S', 2);
}

std::string longitude_dm_text(double east_longitude) {
    return dm_text(east_longitude, 'E', 'W', 3);
}

char* write_latitude_dm(char* out, double latitude) {
    return write_dm(out, latitude, 'N', 'S', 2);
}

char* write_longitude_dm(char* out, double east_longitude) {
    return write_dm(out, east_longitude, 'E', 'W', 3);
}

std::string degrees_text(double degrees) {
    return fixed_text(degrees, 6, Rounding::nearest_even);
}

bool valid_degrees(double latitude, double longitude) {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0;
}

// The engine's points are built from DMS with west positive, hence the conversion first; the
// geodesic's s is in units of the semi-major axis and is scaled to metres.
double distance_metres(double lat1, double lon1, double lat2, double lon2) {
    const GeoPoint a = geo_point(latitude_dms_of(lat1), longitude_dms_of(lon1));
    const GeoPoint b = geo_point(latitude_dms_of(lat2), longitude_dms_of(lon2));
    return geodesic_inverse(a, b).s * kSemiMajorAxisMetres;
}

}  // namespace wq::interchange
