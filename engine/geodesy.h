#pragma once
// The earth and signal model under loran_calc: the DMS number form, reduced
// latitudes, the guarded trigonometric helpers, the inverse and direct
// geodesics on the WGS 72 ellipsoid and the signal travel time. Exposed for
// the tests and the benchmark; the program itself goes through loran_calc.
//
// Notation
//   f      flattening of the ellipsoid
//   beta   reduced (parametric) latitude, radians: tan beta = (1 - f) tan phi
//   phi    geodetic latitude
//   L      longitude, radians, WEST positive
//   s      geodesic length in units of the semi-major axis
//   alpha  azimuth, radians clockwise from true north, 0 <= alpha < 2 pi
//   t      signal travel time, microseconds
namespace wq {

// Ellipsoid (WGS 72) and signal constants.
constexpr double kFlattening = 1.0 / 298.26;        // dimensionless
constexpr double kSemiMajorAxisNm = 3443.9174;      // nautical miles (6378135 m)
constexpr double kSemiMajorAxisMetres = 6378135.0;  // metres
constexpr double kTimePerUnitLength = 21282.3593;   // microseconds per semi-major axis
constexpr double kPi = 3.14159265358979323846;      // 4 arctan(1)
constexpr double kDegree = kPi / 180.0;             // radians per degree
constexpr double kZeroGuard = 1e-9;                 // stands in for a divisor of exactly 0

// Secondary phase: a seawater path delays the signal beyond the free-space
// time; two fitted curves meet at the threshold.
constexpr double kPhaseThreshold = 537.0;                               // microseconds
constexpr double kFarPhase[3] = {129.04398, 0.40758, 0.00064576438};    // t >= 537
constexpr double kNearPhase[3] = {2.7412979, 0.011402, 0.00032774624};  // t < 537

struct GeoPoint {
    double beta = 0;  // reduced latitude, radians
    double L = 0;     // longitude, radians, west positive
};

struct GeodesicLine {
    double s = 0;      // length, units of the semi-major axis
    double alpha = 0;  // azimuth at the start toward the end, 0 <= alpha < 2 pi
};

// DMS form DD.MMSSss -> signed decimal degrees. The minutes and seconds are
// taken from the decimal digits of the number, so 40.30 (stored a little
// below 40.3) still reads 40 deg 30 min 0 sec.
double dms_to_degrees(double x);
// Decimal degrees -> DMS form rounded to the nearest whole second.
double degrees_to_dms(double x);
// Decimal degrees -> DMS form to the nearest millionth of a second, the
// finest digit dms_to_degrees reads (3 hundredths of a millimetre).
double degrees_to_fine_dms(double x);

double reduced_latitude(double latitude_dms);
double longitude_radians(double longitude_dms);
GeoPoint geo_point(double latitude_dms, double longitude_dms);

double quadrant_angle(double p, double q);  // -pi/2 < result < 3 pi/2
double guarded_arcsin(double x);
double guarded_arccos(double x);        // 0 .. pi
double wrap_angle(double x, double m);  // into 0 <= x < m
// wrap_angle(x, 2 pi) to the bit, by comparisons alone for -1.98 pi <= x <
// 3.98 pi (the sum of two quadrant angles), by wrap_angle beyond.
double wrap_full_turn(double x);

// Closed-form inverse geodesic (Andoyer-Lambert with second-order terms).
// Identical points give length 0 and azimuth 0; antipodal points give half
// a meridian and azimuth 0. Next to the antipode, where the closed form
// breaks down, the length is kept within a few dozen miles of the true one.
GeodesicLine geodesic_inverse(const GeoPoint& p1, const GeoPoint& p2);
// The same between a point already in this form and one given as DMS
// numbers, turned by geo_point into `turned` on the way: `kept` is the
// start when kept_first, else the end. Every bit as geo_point and
// geodesic_inverse give them, in one pass for a list or a route.
GeodesicLine geodesic_inverse_turning(const GeoPoint& kept, double latitude_dms,
                                      double longitude_dms, bool kept_first, GeoPoint& turned);
// For a search that measures from one moving point to a few fixed ones over
// and over: the sines and cosines of half a point's reduced latitude and
// half its longitude, from which the inverse geodesic needs no further
// trigonometric call but its arcsine.
struct HalfAngles {
    double sin_beta = 0, cos_beta = 1;  // of beta / 2
    double sin_L = 0, cos_L = 1;        // of L / 2
};
HalfAngles half_angles(const GeoPoint& p);
// The inverse geodesic from the half angles of its ends, with the azimuth
// as its cosine and sine (identical and antipodal points: cos 1, sin 0), for
// slopes: no angle is formed. Away from the poles and the antipode the
// length is geodesic_inverse's within 2e-16 (a nanometre), the azimuth's
// cosine and sine within 1e-14 for points miles apart (1e-10 for points a few
// metres apart, where the half differences lose their digits).
struct GeodesicBearing {
    double s = 0;
    double cos_alpha = 1, sin_alpha = 0;
};
GeodesicBearing geodesic_bearing(const HalfAngles& p1, const HalfAngles& p2);
// The length alone.
double geodesic_length(const HalfAngles& p1, const HalfAngles& p2);
// Closed-form direct geodesic from `start` along azimuth psi for length rho.
GeoPoint geodesic_direct(const GeoPoint& start, double psi, double rho);

// Secondary phase correction and travel time (microseconds). A zero length
// gives a travel time of 0: the correction is a fit for real paths, and its
// 1/t term has no meaning at the station itself.
double secondary_phase(double t);
double travel_time(double s);

}  // namespace wq
