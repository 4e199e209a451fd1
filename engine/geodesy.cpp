// The earth and signal model. Notation as in geodesy.h:
//   beta reduced latitude, L longitude (west positive), s length in
//   semi-major axes, alpha azimuth clockwise from north, t travel time (us).
#include "engine/geodesy.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace wq {

namespace {

// The DMS digits are read at this many decimals: far finer than any typed
// or stored coordinate (a millionth of a second of arc at 10 decimals), far
// coarser than the representation error of a double below 10^5.
constexpr double kDmsScale = 1e10;               // units of 10^-10 degree-digits
constexpr int64_t kDmsScaleInt = 10000000000LL;  // the same, as an integer
constexpr int64_t kMinuteDigits = 100000000LL;   // 10^8: the last eight of the ten decimals
constexpr double kSecondDigits = 1e6;            // seconds carry six decimals
// Beyond this magnitude the digit split would not fit in 64 bits; such
// numbers are no coordinates, and the plain arithmetic split is used.
constexpr double kDmsDigitLimit = 1e5;  // degrees

constexpr double kHalfSecond = 1.0 / 7200.0;  // degrees

// std::llround for 0 <= x < 2^52, without a library call. From 1 on,
// x + 0.5 is exact or, crossing a power of two, rounds to a neighbour with
// the same whole part, so cutting it rounds half up; below 1 (where the
// sum can round up to 1 from just below a half) the half is compared.
int64_t round_half_up(double x) {
    if (x < 1.0) return x >= 0.5 ? 1 : 0;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): exact from 1 on, as said above
    return static_cast<int64_t>(x + 0.5);
}

// Half a meridian (pole to pole) in semi-major axes: pi (a + b) / 2 (1 + n^2/4),
// the length between antipodal points.
constexpr double kThirdFlattening = kFlattening / (2.0 - kFlattening);  // n
constexpr double kHalfMeridian =
    kPi * (1.0 - kFlattening / 2.0) * (1.0 + kThirdFlattening * kThirdFlattening / 4.0);

// dms_to_degrees, inlined into the point conversions mode 3 makes for each
// new point.
[[gnu::always_inline]] inline double dms_degrees(double x) {
    const double sign = x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0);
    x = std::fabs(x);
    double deg = 0, min = 0, sec = 0;
    if (x < kDmsDigitLimit) {
        // Round once to ten decimals, then split the digits as integers: the
        // split can no longer fall on the wrong side of a whole minute.
        // The seconds' digits are the last eight of n (10^10 is a multiple
        // of 10^8), taken without waiting for the degrees.
        const int64_t n = round_half_up(x * kDmsScale);
        const int64_t whole_degrees = n / kDmsScaleInt;
        const int64_t whole_minutes = (n % kDmsScaleInt) / kMinuteDigits;
        deg = static_cast<double>(whole_degrees);
        min = static_cast<double>(whole_minutes);
        sec = static_cast<double>(n % kMinuteDigits) / kSecondDigits;
    } else {
        // Not a coordinate (huge, infinite or NaN): plain arithmetic, which
        // keeps infinities and NaN as they are.
        deg = std::floor(x);
        const double m = (x - deg) * 100.0;
        min = std::floor(m);
        sec = (m - min) * 100.0;
    }
    return ((sec / 60.0 + min) / 60.0 + deg) * sign;
}

}  // namespace

double dms_to_degrees(double x) {
    return dms_degrees(x);
}

double degrees_to_dms(double x) {
    const double sign = x < 0 ? -1.0 : 1.0;
    // The half second added first makes the floors below round to the
    // nearest second and carry: 29.9999999 becomes 30 deg 00 min 00 sec.
    const double y = std::fabs(x) + kHalfSecond;
    const double dg = std::floor(y);
    const double m = (y - dg) * 60.0;
    const double mn = std::floor(m);
    const double sc = std::floor((m - mn) * 60.0);
    return sign * (mn / 100.0 + dg + sc / 10000.0);
}

double degrees_to_fine_dms(double x) {
    if (!std::isfinite(x) || std::fabs(x) >= kDmsDigitLimit) return x;
    const double sign = x < 0 ? -1.0 : 1.0;
    // Whole millionths of a second, split as integers so the carry is exact.
    constexpr int64_t kPerSecond = 1000000;
    constexpr int64_t kPerMinute = 60 * kPerSecond;
    constexpr int64_t kPerDegree = 60 * kPerMinute;
    const int64_t n = round_half_up(std::fabs(x) * static_cast<double>(kPerDegree));
    const int64_t whole_degrees = n / kPerDegree;
    const int64_t whole_minutes = (n % kPerDegree) / kPerMinute;
    const auto dg = static_cast<double>(whole_degrees);
    const auto mn = static_cast<double>(whole_minutes);
    const double sc = static_cast<double>(n % kPerMinute) / static_cast<double>(kPerSecond);
    return sign * (dg + mn / 100.0 + sc / 10000.0);
}

double reduced_latitude(double latitude_dms) {
    const double phi = dms_degrees(latitude_dms) * kDegree;
    return std::atan((1.0 - kFlattening) * std::tan(phi));
}

double longitude_radians(double longitude_dms) {
    return dms_degrees(longitude_dms) * kDegree;
}

GeoPoint geo_point(double latitude_dms, double longitude_dms) {
    return {reduced_latitude(latitude_dms), longitude_radians(longitude_dms)};
}

double quadrant_angle(double p, double q) {
    const double qq = q == 0.0 ? kZeroGuard : q;
    return std::atan(p / qq) + (q < 0 ? kPi : 0.0);
}

double guarded_arcsin(double x) {
    const double c = std::sqrt(1.0 - x * x);
    return std::atan(x / (c == 0.0 ? kZeroGuard : c));
}

double guarded_arccos(double x) {
    const double xx = x == 0.0 ? kZeroGuard : x;
    return std::atan(std::sqrt(1.0 - x * x) / xx) + (x < 0 ? kPi : 0.0);
}

double wrap_angle(double x, double m) {
    return x - std::floor(x / m) * m;
}

namespace {

// The sines and cosines the inverse geodesic starts from: of half the
// difference and half the sum of the reduced latitudes, and of half the
// longitude difference.
struct InverseAngles {
    double sh = 0, ch = 1, sm = 0, cm = 1, sdl = 0;
};

// The inverse geodesic up to its azimuth: the length and the terms of the
// expansion the azimuth is made from. `special` is set for identical and
// antipodal points, whose azimuth is 0.
struct InverseLength {
    double s = 0;
    double T = 0, X = 0, Y = 0, A = 0, B = 0, E = 0;
    bool special = false;
};

// Inlined into each caller: a call and the copy of its result would cost
// the inverse a tenth of its time.
[[gnu::always_inline]] inline InverseLength inverse_length(const InverseAngles& a) {
    InverseLength out;
    const double f = kFlattening;
    const double sh = a.sh, ch = a.ch, sm = a.sm, cm = a.cm, sdl = a.sdl;
    const double H = ch * ch - sm * sm;
    double k = sh * sh + sdl * sdl * H;
    // k is sin^2 of half the central angle; rounding may step just outside.
    if (k < 0.0) k = 0.0;
    if (k > 1.0) k = 1.0;
    // Identical points: V below would divide by k = 0 and T be 0/0.
    // Antipodal points: U below would divide by 1 - k = 0.
    if (k == 0.0 || k == 1.0) {
        out.s = k == 0.0 ? 0.0 : kHalfMeridian;
        out.special = true;
        return out;
    }

    const double q = std::sqrt(k);
    const double delta = 2.0 * guarded_arcsin(q);  // central angle
    const double U = 2.0 * sm * sm * ch * ch / (1.0 - k);
    const double V = 2.0 * sh * sh * cm * cm / k;
    const double X = U + V;
    const double Y = U - V;
    // delta = 2 arcsin q, so sin delta and cos delta follow from q and k
    // without two more trigonometric calls.
    const double sin_delta = 2.0 * q * std::sqrt(1.0 - k);
    const double cos_delta = 1.0 - 2.0 * k;
    const double T = delta / sin_delta;
    const double D = 4.0 * T * T;
    const double E = 2.0 * cos_delta;
    const double A = D * E;
    const double C = T - (A - E) / 2.0;
    const double B = 2.0 * D;
    const double z1 = X * (A + C * X);
    const double z2 = Y * (B + E * Y);
    const double z3 = D * X * Y;
    const double delta2 = (z1 - z2 + z3) * f * f / 64.0;  // second-order term
    const double delta1 = (T * X - Y) * f / 4.0;          // first-order term
    double s = (T - delta1 + delta2) * sin_delta;

    // Next to the antipode the expansion breaks down (T grows without
    // bound) and can give any length, even a few thousand miles for points
    // half the world apart. A true geodesic lies between (1 - f) delta and
    // delta: the ellipsoid is the sphere of the reduced latitudes stretched
    // sideways by 1 / (1 - f). Well outside that band (half a flattening of
    // slack, far beyond the expansion's own error) the answer is replaced by
    // the spherical length scaled to the meridian, which is what the
    // shortest line there nearly is.
    const bool broken = s < delta * (1.0 - 1.5 * f) || s > delta * (1.0 + 0.5 * f);
    if (!std::isfinite(s) || broken || s > kHalfMeridian) s = delta / kPi * kHalfMeridian;
    out.s = s;
    out.T = T;
    out.X = X;
    out.Y = Y;
    out.A = A;
    out.B = B;
    out.E = E;
    return out;
}

// The longitude correction of the azimuth, times 4 / tan(dL).
[[gnu::always_inline]] inline double azimuth_term(const InverseLength& l) {
    const double f = kFlattening;
    const double Mz = 32.0 * l.T - (20.0 * l.T - l.A) * l.X - (l.B + 4.0) * l.Y;
    const double F = 2.0 * l.Y - (4.0 - l.X) * l.E;
    const double G = (l.T / 2.0 + f * Mz / 64.0) * f;
    return -F * G;
}

// A full turn, and the least angle whose quotient by it rounds to 1: below
// it (down to 0) wrap_angle's floor is 0, from it on 1.
constexpr double kFullTurn = 2.0 * kPi;
constexpr double least_of_second_turn() {
    double x = kFullTurn;
    for (;;) {
        const double below = std::bit_cast<double>(std::bit_cast<uint64_t>(x) - 1);
        if (below / kFullTurn < 1.0) return x;
        x = below;
    }
}
constexpr double kSecondTurn = least_of_second_turn();
// The negative angle nearest 0 whose quotient by a full turn is not a
// signed zero: from it down wrap_angle's floor is -1.
constexpr double greatest_of_last_turn() {
    double x = -0.0;
    for (;;) {
        x = std::bit_cast<double>(std::bit_cast<uint64_t>(x) + 1);  // one step further from 0
        if (x / kFullTurn != 0.0) return x;
    }
}
constexpr double kLastTurn = greatest_of_last_turn();

// wrap_full_turn, inlined into the inverse. Without wrap_angle's division
// and floor: within the range the floor can only be -1, 0 or 1, and
// comparisons tell which. The turn is added as wrap_angle subtracts floor
// times the turn, so every bit is the same: x + 0 for a floor of 0 (which
// turns -0 into +0, as x - 0 * (2 pi) does).
[[gnu::always_inline]] inline double full_turn_wrap(double x) {
    if (x >= -0.99 * kFullTurn && x < 1.99 * kFullTurn) [[likely]] {
        // No branch on the angle: headings fall either side of north at random.
        const int turns = static_cast<int>(x <= kLastTurn) - static_cast<int>(x >= kSecondTurn);
        return x + kFullTurn * static_cast<double>(turns);
    }
    return wrap_angle(x, kFullTurn);  // NaN, infinities, far angles
}

// (dL + Q) / 2, Q the longitude correction azimuth_term(l) tan(dL) / 4, as
// the inverse forms it, in fewer steps one after another: 4 T^2 and 8 T^2
// from T^2, and the powers of two (1/64, 1/4, 1/2) taken into constants and
// into dL and tan dL, which are known early. Scaling by a power of two is
// exact unless a number falls below the normal range or overflows, so where
// every factor lies well inside it the bits are those of the plain order;
// elsewhere (meridians, the antipode's neighbourhood, no coordinates) the
// plain order is kept.
[[gnu::always_inline]] inline double half_corrected_longitude(const InverseLength& l, double dL,
                                                              double tan_dl) {
    const double f = kFlattening;
    const double T = l.T;
    const double tt = T * T;
    const double A = tt * (4.0 * l.E);  // l.A
    const double Mz = 32.0 * T - (20.0 * T - A) * l.X - (tt * 8.0 + 4.0) * l.Y;
    const double F = 2.0 * l.Y - (4.0 - l.X) * l.E;
    const double G = (T / 2.0 + Mz * (f / 64.0)) * f;
    const auto inside = [](double x, double lo, double hi) {
        const double m = std::fabs(x);
        return x == 0.0 || (m >= lo && m <= hi);
    };
    const bool plain_bits = T >= 0.5 && T <= 1e20 && std::fabs(dL) <= 1e90 &&
                            std::fabs(tan_dl) >= 1e-90 && std::fabs(tan_dl) <= 1e90 &&
                            inside(Mz, 1e-200, 1e200) && inside(F, 1e-90, 1e90) &&
                            inside(G, 1e-90, 1e90);
    if (plain_bits) [[likely]]
        return dL / 2.0 + -F * G * (tan_dl / 8.0);
    return (dL + azimuth_term(l) * tan_dl / 4.0) / 2.0;
}

// The azimuth of the inverse geodesic from its angles, its expansion and
// the longitude difference dL with its tangent.
[[gnu::always_inline]] inline double inverse_azimuth(const InverseAngles& a, const InverseLength& l,
                                                     double dL, double tan_dl) {
    const double Lp = half_corrected_longitude(l, dL, tan_dl);
    const double cl = std::cos(Lp), sl = std::sin(Lp);
    const double u = quadrant_angle(a.sh * cl, a.cm * sl);
    const double v = quadrant_angle(-a.ch * cl, a.sm * sl);
    const double alpha = full_turn_wrap(u + v);
    return std::isfinite(alpha) ? alpha : 0.0;
}

}  // namespace

double wrap_full_turn(double x) {
    return full_turn_wrap(x);
}

GeodesicLine geodesic_inverse(const GeoPoint& p1, const GeoPoint& p2) {
    const double dL = p2.L - p1.L;
    const double h = (p2.beta - p1.beta) / 2.0;
    const double m = (p1.beta + p2.beta) / 2.0;
    const InverseAngles a{std::sin(h), std::cos(h), std::sin(m), std::cos(m), std::sin(dL / 2.0)};
    const InverseLength l = inverse_length(a);
    if (l.special) return {l.s, 0.0};
    return {l.s, inverse_azimuth(a, l, dL, std::tan(dL))};
}

GeodesicLine geodesic_inverse_turning(const GeoPoint& kept, double latitude_dms,
                                      double longitude_dms, bool kept_first, GeoPoint& turned) {
    // geo_point and geodesic_inverse, step for step, with the longitude's
    // trigonometry moved up beside the latitude's: it needs only the
    // longitudes, and runs while the reduced latitude is still being made.
    const double phi = dms_degrees(latitude_dms) * kDegree;
    const double L = dms_degrees(longitude_dms) * kDegree;
    const double tan_phi = std::tan(phi);
    const double dL = kept_first ? L - kept.L : kept.L - L;
    const double sin_half_dl = std::sin(dL / 2.0);
    const double tan_dl = std::tan(dL);
    const double beta = std::atan((1.0 - kFlattening) * tan_phi);
    turned = {beta, L};
    const double beta1 = kept_first ? kept.beta : beta, beta2 = kept_first ? beta : kept.beta;
    const double h = (beta2 - beta1) / 2.0;
    const double m = (beta1 + beta2) / 2.0;
    const InverseAngles a{std::sin(h), std::cos(h), std::sin(m), std::cos(m), sin_half_dl};
    const InverseLength l = inverse_length(a);
    if (l.special) return {l.s, 0.0};
    return {l.s, inverse_azimuth(a, l, dL, tan_dl)};
}

HalfAngles half_angles(const GeoPoint& p) {
    HalfAngles out;
    out.sin_beta = std::sin(p.beta / 2.0);
    out.cos_beta = std::cos(p.beta / 2.0);
    out.sin_L = std::sin(p.L / 2.0);
    out.cos_L = std::cos(p.L / 2.0);
    return out;
}

namespace {

// The sines and cosines of half sums and differences, by the addition
// theorems.
InverseAngles angles_between(const HalfAngles& p1, const HalfAngles& p2) {
    InverseAngles a;
    a.sh = p2.sin_beta * p1.cos_beta - p2.cos_beta * p1.sin_beta;
    a.ch = p2.cos_beta * p1.cos_beta + p2.sin_beta * p1.sin_beta;
    a.sm = p2.sin_beta * p1.cos_beta + p2.cos_beta * p1.sin_beta;
    a.cm = p2.cos_beta * p1.cos_beta - p2.sin_beta * p1.sin_beta;
    a.sdl = p2.sin_L * p1.cos_L - p2.cos_L * p1.sin_L;
    return a;
}

}  // namespace

double geodesic_length(const HalfAngles& p1, const HalfAngles& p2) {
    return inverse_length(angles_between(p1, p2)).s;
}

GeodesicBearing geodesic_bearing(const HalfAngles& p1, const HalfAngles& p2) {
    const InverseAngles a = angles_between(p1, p2);
    const double cdl = p2.cos_L * p1.cos_L + p2.sin_L * p1.sin_L;
    const InverseLength l = inverse_length(a);
    GeodesicBearing out;
    out.s = l.s;
    if (l.special) return out;
    // tan dL and the half angle (dL + Q) / 2 from those of dL / 2.
    const double sin_dl = 2.0 * a.sdl * cdl, cos_dl = cdl * cdl - a.sdl * a.sdl;
    const double half_q = 0.125 * azimuth_term(l) * sin_dl / cos_dl;
    double cq = 0, sq = 0;
    if (std::fabs(half_q) < 1e-2) {
        // The correction is of the order of the flattening: three terms of
        // each series leave an error below 2e-15, far below what slopes need.
        constexpr double kTwelfth = 1.0 / 12.0, kSixth = 1.0 / 6.0, kTwentieth = 1.0 / 20.0;
        const double q2 = half_q * half_q;
        cq = 1.0 - 0.5 * q2 * (1.0 - kTwelfth * q2);
        sq = half_q * (1.0 - kSixth * q2 * (1.0 - kTwentieth * q2));
    } else {
        cq = std::cos(half_q);
        sq = std::sin(half_q);
    }
    const double cl = cdl * cq - a.sdl * sq, sl = a.sdl * cq + cdl * sq;
    // The azimuth is the sum of the angles of (up, uq) and (vp, vq), each in
    // the half plane of its q (q = 0 counts as positive, as quadrant_angle's
    // guard makes it).
    const double up = a.sh * cl, vp = -a.ch * cl;
    double uq = a.cm * sl, vq = a.sm * sl;
    if (uq == 0.0) uq = kZeroGuard;
    if (vq == 0.0) vq = kZeroGuard;
    const double scale = 1.0 / std::sqrt((up * up + uq * uq) * (vp * vp + vq * vq));
    const double c = (uq * vq - up * vp) * scale, sn = (up * vq + uq * vp) * scale;
    if (std::isfinite(c) && std::isfinite(sn)) {
        out.cos_alpha = c;
        out.sin_alpha = sn;
    }
    return out;
}

GeoPoint geodesic_direct(const GeoPoint& start, double psi, double rho) {
    const double f = kFlattening;
    const double spsi = std::sin(psi), cpsi = std::cos(psi);
    const double sb = std::sin(start.beta), cb = std::cos(start.beta);
    const double M = -spsi * cb;
    const double C1 = f * M;
    const double C2 = (1.0 - M * M) * f / 4.0;
    const double D = (1.0 - C2) * (1.0 - C2 - C1 * M);
    const double P = (C1 * M / 2.0 + 1.0) * C2 / D;
    const double N = cb * cpsi;
    const double sigma1 = quadrant_angle(N, sb);
    const double d = rho / D;
    const double u = 2.0 * (sigma1 - d);
    const double W = 1.0 - 2.0 * P * std::cos(u);
    const double V = std::cos(u + d);
    // The cosine is of the whole product (2V^2 - 1) d.
    const double X = std::sin(d) * std::cos((2.0 * V * V - 1.0) * d) * C2 * C2;
    const double Y = 2.0 * P * V * W * std::sin(d);
    const double ds = X - Y + d;
    const double sds = std::sin(ds), cds = std::cos(ds);
    const double ncs = N * cds - sb * sds;
    const double beta2 = std::atan((sb * cds + N * sds) / std::sqrt(M * M + ncs * ncs));
    const double lambda = quadrant_angle(-sds * spsi, cb * cds - sb * sds * cpsi);
    const double H = C1 * ((1.0 - C2) * ds - C2 * sds * std::cos(2.0 * sigma1 - ds));
    return {beta2, lambda - H + start.L};
}

double secondary_phase(double t) {
    if (t <= 0.0) return 0.0;  // no path, no correction (the fit's 1/t term would divide by 0)
    if (t >= kPhaseThreshold) return kFarPhase[0] / t - kFarPhase[1] + kFarPhase[2] * t;
    return kNearPhase[0] / t - kNearPhase[1] + kNearPhase[2] * t;
}

double travel_time(double s) {
    const double t = s * kTimePerUnitLength;
    return t + secondary_phase(t);
}

}  // namespace wq
