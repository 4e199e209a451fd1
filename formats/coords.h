#pragma once
// Positions at the edge between the book and the interchange formats.
//
// The book and the engine keep latitudes and longitudes in the DMS form
// DD.MMSSss (degrees + minutes/100 + seconds/10000), north and WEST positive.
// GPX and CSV speak decimal degrees, north and EAST positive. Every crossing
// between the two goes through these functions, once.
#include <string>

namespace wq::interchange {

// Decimal degrees, north positive, of a DMS latitude.
double latitude_degrees(double latitude_dms);
// Decimal degrees, EAST positive, of a DMS longitude (west positive).
double east_longitude_degrees(double longitude_dms);

// The DMS form (west positive for longitudes) of decimal degrees, keeping
// fractions of a second: no rounding to whole seconds, so a known position
// keeps its full precision on its way into the engine.
double latitude_dms_of(double latitude_degrees);
double longitude_dms_of(double east_longitude_degrees);

// The decimal-minute form DDMM.mm of decimal degrees (the form a user types
// into the Add dialog): sign x (whole degrees x 100 + minutes).
double latitude_ddmm_of(double latitude_degrees);
double longitude_ddmm_of(double east_longitude_degrees);

// Degrees and decimal minutes with a hemisphere letter: "N29 30.0000",
// "W085 00.0000" (four decimals of a minute, about 20 cm).
std::string latitude_dm_text(double latitude_degrees);
std::string longitude_dm_text(double east_longitude_degrees);
// The same texts written at `out` (room for kDmChars), the end returned.
constexpr int kDmChars = 40;
char* write_latitude_dm(char* out, double latitude_degrees);
char* write_longitude_dm(char* out, double east_longitude_degrees);

// Decimal degrees with six decimals ("-85.000000"); a value that rounds to
// zero carries no minus sign.
std::string degrees_text(double degrees);

// True for a latitude and east longitude in decimal degrees that name a
// point on the earth (finite, |lat| <= 90, |lon| <= 180).
bool valid_degrees(double latitude, double longitude);

// Great-circle distance in metres between two points in decimal degrees
// (east positive), on the ellipsoid the engine uses.
double distance_metres(double lat1, double lon1, double lat2, double lon2);

}  // namespace wq::interchange
