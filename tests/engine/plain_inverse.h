/*
 * Converts a DMS position to a reduced latitude and a longitude in radians, then solves the length
 * and azimuth between two such points. Lengths are in units of the semi-major axis and azimuths in
 * radians. Callers compare results bit for bit, so even an algebraically neutral regrouping of a
 * formula can change the outcome.
 */
#pragma once
// The inverse geodesic as its formulas read, one step after another in the
// order they are written, with wrap_angle's division: the reference that
// the engine's inverse, whose steps are reordered, folded and wrapped by
// comparisons for speed, must match to the bit.
#include <cmath>

#include "engine/geodesy.h"

namespace wq::test {

inline GeoPoint plain_point(double latitude_dms, double longitude_dms) {
    const double phi = dms_to_degrees(latitude_dms) * kDegree;
    return {std::atan((1.0 - kFlattening) * std::tan(phi)),
            dms_to_degrees(longitude_dms) * kDegree};
}

inline GeodesicLine plain_inverse(const GeoPoint& p1, const GeoPoint& p2) {
    const double f = kFlattening;
    const double n = f / (2.0 - f);
    // Pi times the mean of the two semi-axes, with a small series correction; it is the cap on
    // every finite length returned.
    const double half_meridian = kPi * (1.0 - f / 2.0) * (1.0 + n * n / 4.0);
    const double dL = p2.L - p1.L;
    const double h = (p2.beta - p1.beta) / 2.0;
    const double m = (p1.beta + p2.beta) / 2.0;
    const double sh = std::sin(h), ch = std::cos(h), sm = std::sin(m), cm = std::cos(m);
    const double sdl = std::sin(dL / 2.0);
    const double H = ch * ch - sm * sm;
    // k is the squared sine of half the spherical arc: two equator points 90 degrees apart give k
    // = 0.5, so delta is pi/2.
    double k = sh * sh + sdl * sdl * H;
    if (k < 0.0) k = 0.0;
    if (k > 1.0) k = 1.0;
    // Both ends leave here because V divides by k and U by 1 - k.
    if (k == 0.0) return {0.0, 0.0};
    if (k == 1.0) return {half_meridian, 0.0};
    const double q = std::sqrt(k);
    const double delta = 2.0 * guarded_arcsin(q);
    const double U = 2.0 * sm * sm * ch * ch / (1.0 - k);
    const double V = 2.0 * sh * sh * cm * cm / k;
    const double X = U + V;
    const double Y = U - V;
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
    const double delta2 = (z1 - z2 + z3) * f * f / 64.0;
    const double delta1 = (T * X - Y) * f / 4.0;
    double s = (T - delta1 + delta2) * sin_delta;
    const bool broken = s < delta * (1.0 - 1.5 * f) || s > delta * (1.0 + 0.5 * f);
    // Near the antipode sin_delta nears zero and the series diverges, so the arc is scaled
    // instead: delta = pi gives exactly half_meridian.
    if (!std::isfinite(s) || broken || s > half_meridian) s = delta / kPi * half_meridian;
    const double Mz = 32.0 * T - (20.0 * T - A) * X - (B + 4.0) * Y;
    const double F = 2.0 * Y - (4.0 - X) * E;
    const double G = (T / 2.0 + f * Mz / 64.0) * f;
    const double Q = -F * G * std::tan(dL) / 4.0;
    const double Lp = (dL + Q) / 2.0;
    const double cl = std::cos(Lp), sl = std::sin(Lp);
    const double u = quadrant_angle(sh * cl, cm * sl);
    const double v = quadrant_angle(-ch * cl, sm * sl);
    // Due north, u is near pi/2 and v near -pi/2; a sum just below zero wraps to just under a full
    // turn.
    double alpha = wrap_angle(u + v, 2.0 * kPi);
    if (!std::isfinite(alpha)) alpha = 0.0;
    return {s, alpha};
}

}  // namespace wq::test
