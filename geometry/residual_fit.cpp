#include "geometry/residual_fit.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace wq::interchange {

namespace {

// Kilometres per degree of a great circle of the mean earth.
constexpr double kKmPerDegree = 6371.0088 * 3.14159265358979323846 / 180.0;

// The bounds of the search. A length below the closest spots leaves every
// spot on its own; above a few thousand kilometres the field is one plane
// over any chain's waters. Nor is a length searched beyond ten times the
// widest distance between the spots: spots that tell nothing of how the
// field changes over more than that would otherwise be fitted with a
// long, steep field whose slope across a few kilometres of readings is
// carried over hundreds (a bay's spots swinging the corrections out at
// sea by microseconds). The nugget ratio (nugget over spread, squared)
// runs from a field read almost without noise to noise alone.
constexpr double kShortestKm = 1.0, kLongestKm = 3000.0;
constexpr double kExtentLengths = 10.0;
constexpr int kLengthSteps = 36;
constexpr double kLeastRatio = 1e-5, kMostRatio = 1e4;
constexpr int kRatioSteps = 46;
constexpr int kGoldenSteps = 18;

// Golden-section search for the largest f on [a, b] (f unimodal there, or
// nearly: the grid around has already bracketed the best).
template <typename F>
double golden_max(double a, double b, F f) {
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = f(c), fd = f(d);
    for (int i = 0; i < kGoldenSteps; ++i) {
        if (fc > fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - g * (b - a);
            fc = f(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + g * (b - a);
            fd = f(d);
        }
    }
    return fc > fd ? c : d;
}

// The grid point of greatest f over log-spaced values from `lo` to `hi`,
// refined by a golden-section search between its neighbours; the value of
// the logarithm that is best.
template <typename F>
double best_log(double lo, double hi, int steps, F f) {
    const double a = std::log(lo), b = std::log(hi), h = (b - a) / (steps - 1);
    int best = 0;
    double best_f = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < steps; ++i) {
        const double v = f(a + h * i);
        if (v > best_f) {
            best_f = v;
            best = i;
        }
    }
    const double left = a + h * std::max(0, best - 1);
    const double right = a + h * std::min(steps - 1, best + 1);
    const double refined = golden_max(left, right, f);
    return f(refined) >= best_f ? refined : a + h * best;
}

// The spots' correlations projected on the eigenvectors of their
// correlation matrix, from which the restricted likelihood of any spread
// and nugget takes a few operations per spot.
struct Projected {
    Eigen::VectorXd lambda;              // eigenvalues, not below zero
    Eigen::VectorXd ones;                // Q' 1
    std::array<Eigen::VectorXd, 2> res;  // Q' y per TD
};

Eigen::MatrixXd correlations(const std::vector<PlanePoint>& p, double length_km) {
    const auto n = static_cast<Eigen::Index>(p.size());
    Eigen::MatrixXd r(n, n);
    for (Eigen::Index i = 0; i < n; ++i) {
        r(i, i) = 1.0;
        for (Eigen::Index j = 0; j < i; ++j) {
            const auto a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(j);
            const double dx = p[a].x - p[b].x, dy = p[a].y - p[b].y;
            const double d = std::sqrt(dx * dx + dy * dy);
            r(i, j) = r(j, i) = wendland_correlation(d, length_km);
        }
    }
    return r;
}

Projected project(const std::vector<PlanePoint>& p,
                  const std::vector<std::array<double, 2>>& residuals, double length_km) {
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(correlations(p, length_km));
    const auto n = static_cast<Eigen::Index>(p.size());
    Projected out;
    out.lambda = eig.eigenvalues().cwiseMax(0.0);
    out.ones = eig.eigenvectors().transpose() * Eigen::VectorXd::Ones(n);
    for (std::size_t k = 0; k < 2; ++k) {
        Eigen::VectorXd y(n);
        for (Eigen::Index i = 0; i < n; ++i) y(i) = residuals[static_cast<std::size_t>(i)][k];
        out.res[k] = eig.eigenvectors().transpose() * y;
    }
    return out;
}

// The restricted log-likelihood of TD k for the nugget ratio `ratio`, its
// spread that of greatest likelihood but never so small that the nugget
// falls below the reading resolution; the spread is set in `spread`.
double restricted_likelihood(const Projected& pr, std::size_t k, double ratio, double& spread) {
    const Eigen::ArrayXd s = 1.0 / (pr.lambda.array() + ratio);
    const Eigen::ArrayXd o = pr.ones.array(), y = pr.res[k].array();
    const double a = (o * o * s).sum(), b = (o * y * s).sum(), c = (y * y * s).sum();
    const double q = std::max(0.0, c - b * b / a);
    const double dof = static_cast<double>(pr.lambda.size() - 1);
    const double floor = kReadingResolution * kReadingResolution / ratio;
    const double var = std::max(q / dof, floor);
    spread = std::sqrt(var);
    const double log_det = (pr.lambda.array() + ratio).log().sum();
    return -0.5 * (dof * std::log(var) + log_det + std::log(a) + q / var);
}

// The best nugget ratio of TD k at one length; its likelihood returned, the
// spread and nugget set.
double best_of_td(const Projected& pr, std::size_t k, double& spread, double& nugget) {
    double unused = 0;
    const double log_ratio = best_log(kLeastRatio, kMostRatio, kRatioSteps, [&](double lr) {
        return restricted_likelihood(pr, k, std::exp(lr), unused);
    });
    const double ratio = std::exp(log_ratio);
    const double l = restricted_likelihood(pr, k, ratio, spread);
    nugget = spread * std::sqrt(ratio);
    return l;
}

}  // namespace

double widest_distance_km(const std::vector<PlanePoint>& points) {
    double widest = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            widest =
                std::max(widest, std::hypot(points[i].x - points[j].x, points[i].y - points[j].y));
    return widest;
}

double wendland_correlation(double d, double length_km) {
    const double r = d / length_km;
    if (r >= 1.0) return 0.0;
    const double t = 1.0 - r, t2 = t * t;
    return t2 * t2 * (4.0 * r + 1.0);
}

SpotPlane::SpotPlane(const std::vector<double>& latitudes, const std::vector<double>& longitudes) {
    if (latitudes.empty()) return;
    double lat = 0, sx = 0, sy = 0;
    for (std::size_t i = 0; i < latitudes.size(); ++i) {
        lat += latitudes[i];
        sx += std::cos(longitudes[i] * 3.14159265358979323846 / 180.0);
        sy += std::sin(longitudes[i] * 3.14159265358979323846 / 180.0);
    }
    latitude0_ = lat / static_cast<double>(latitudes.size());
    longitude0_ = std::atan2(sy, sx) * 180.0 / 3.14159265358979323846;
    east_scale_ = std::cos(latitude0_ * 3.14159265358979323846 / 180.0);
}

PlanePoint SpotPlane::at(double latitude, double east_longitude) const {
    // Within half a turn the remainder is the difference itself.
    double east = east_longitude - longitude0_;
    if (!(std::fabs(east) <= 180.0)) east = std::remainder(east, 360.0);
    return {east * east_scale_ * kKmPerDegree, (latitude - latitude0_) * kKmPerDegree};
}

FitParameters ResidualField::fit(const std::vector<PlanePoint>& all_points,
                                 const std::vector<std::array<double, 2>>& all_residuals) {
    // Of many spots, an even share of them in file order tells the
    // parameters as well, in a small part of the time (each likelihood
    // takes the cube of their number).
    std::vector<PlanePoint> points;
    std::vector<std::array<double, 2>> residuals;
    const std::size_t every = (all_points.size() + kFitSpots - 1) / kFitSpots;
    for (std::size_t i = 0; i < all_points.size(); i += std::max<std::size_t>(every, 1)) {
        points.push_back(all_points[i]);
        residuals.push_back(all_residuals[i]);
    }
    auto total = [&](double log_length) {
        const Projected pr = project(points, residuals, std::exp(log_length));
        double s = 0, t = 0;
        return best_of_td(pr, 0, s, t) + best_of_td(pr, 1, s, t);
    };
    const double longest =
        std::clamp(kExtentLengths * widest_distance_km(points), 2.0 * kShortestKm, kLongestKm);
    FitParameters f;
    f.length_km = std::exp(best_log(kShortestKm, longest, kLengthSteps, total));
    const Projected pr = project(points, residuals, f.length_km);
    for (std::size_t k = 0; k < 2; ++k) {
        best_of_td(pr, k, f.spread[k], f.nugget[k]);
        f.nugget[k] = std::max(f.nugget[k], kReadingResolution);
    }
    return f;
}

ResidualField::ResidualField(const std::vector<PlanePoint>& points,
                             const std::vector<std::array<double, 2>>& residuals,
                             const FitParameters& params)
    : params_(params) {
    const auto n = static_cast<Eigen::Index>(points.size());
    spots_ = points.size();
    // Padded to whole groups of lanes with spots far beyond any length.
    const Eigen::Index padded = (n + kLanes - 1) / kLanes * kLanes;
    x_ = Eigen::ArrayXd::Constant(padded, 1e12);
    y_ = Eigen::ArrayXd::Constant(padded, 1e12);
    for (Eigen::Index i = 0; i < n; ++i) {
        x_(i) = points[static_cast<std::size_t>(i)].x;
        y_(i) = points[static_cast<std::size_t>(i)].y;
    }
    const Eigen::MatrixXd r = correlations(points, params.length_km);
    if (points.size() <= kPairTableSpots) pairs_ = r;
    for (std::size_t k = 0; k < 2; ++k) {
        const double ratio = std::pow(params.nugget[k] / params.spread[k], 2);
        const Eigen::LLT<Eigen::MatrixXd> llt(r + ratio * Eigen::MatrixXd::Identity(n, n));
        Eigen::VectorXd y(n);
        for (Eigen::Index i = 0; i < n; ++i) y(i) = residuals[static_cast<std::size_t>(i)][k];
        const Eigen::VectorXd w1 = llt.solve(Eigen::VectorXd::Ones(n));
        const double mean = params.mean_known ? 0.0 : w1.dot(y) / w1.sum();
        params_.mean[k] = mean;
        weight_[k] = Eigen::ArrayXd::Zero(padded);
        weight_[k].head(n) = llt.solve(y - Eigen::VectorXd::Constant(n, mean)).array();
    }
}

void ResidualField::index_nearest() {
    const std::size_t n = spots_, k = std::min(n, kVarianceSpots);
    if (n == 0) return;
    double x_lo = x_(0), x_hi = x_(0), y_lo = y_(0), y_hi = y_(0);
    for (Eigen::Index i = 1; i < static_cast<Eigen::Index>(n); ++i) {
        x_lo = std::min(x_lo, x_(i));
        x_hi = std::max(x_hi, x_(i));
        y_lo = std::min(y_lo, y_(i));
        y_hi = std::max(y_hi, y_(i));
    }
    // The spots' box and a quarter of its size about it, in cells of
    // about a quarter of the spots' spacing (fewer spots to look at in each).
    const double span = std::max({x_hi - x_lo, y_hi - y_lo, 1.0});
    const double margin = 0.25 * span;
    const double side =
        std::clamp(12.0 * std::sqrt(static_cast<double>(n)), 8.0, 128.0);  // cells along the span
    NearGrid& g = grid_;
    g.cell = (span + 2 * margin) / side;
    g.x0 = x_lo - margin;
    g.y0 = y_lo - margin;
    g.cols = static_cast<long>(std::ceil((x_hi - x_lo + 2 * margin) / g.cell));
    g.rows = static_cast<long>(std::ceil((y_hi - y_lo + 2 * margin) / g.cell));
    g.first.assign(static_cast<std::size_t>(g.cols * g.rows) + 1, 0);
    g.spots.clear();
    std::vector<double> far(n);
    for (long r = 0; r < g.rows; ++r) {
        for (long c = 0; c < g.cols; ++c) {
            const double cx0 = g.x0 + static_cast<double>(c) * g.cell, cx1 = cx0 + g.cell;
            const double cy0 = g.y0 + static_cast<double>(r) * g.cell, cy1 = cy0 + g.cell;
            auto gap = [](double v, double lo, double hi) {
                return v < lo ? lo - v : (v > hi ? v - hi : 0.0);
            };
            auto reach = [](double v, double lo, double hi) {
                return std::max(std::fabs(v - lo), std::fabs(v - hi));
            };
            // A place in the cell has k spots within the k-th smallest of
            // the spots' farthest distances from the cell; a spot nearer
            // the cell than that (with room for rounding) may be nearest.
            for (std::size_t i = 0; i < n; ++i) {
                const double fx = reach(x_(static_cast<Eigen::Index>(i)), cx0, cx1);
                const double fy = reach(y_(static_cast<Eigen::Index>(i)), cy0, cy1);
                far[i] = fx * fx + fy * fy;
            }
            std::vector<double> order = far;
            std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(k - 1),
                             order.end());
            const double bound = order[k - 1] * (1.0 + 1e-9) + 1e-9;
            for (std::size_t i = 0; i < n; ++i) {
                const double gx = gap(x_(static_cast<Eigen::Index>(i)), cx0, cx1);
                const double gy = gap(y_(static_cast<Eigen::Index>(i)), cy0, cy1);
                if (gx * gx + gy * gy <= bound) g.spots.push_back(static_cast<std::uint32_t>(i));
            }
            g.first[static_cast<std::size_t>(r * g.cols + c) + 1] =
                static_cast<std::uint32_t>(g.spots.size());
        }
    }
}

bool ResidualField::NearGrid::of(const PlanePoint& p, const std::uint32_t*& begin,
                                 const std::uint32_t*& end) const {
    const double fx = (p.x - x0) / cell, fy = (p.y - y0) / cell;
    // Not within the cells (NaN included): no cell.
    if (!(fx >= 0 && fy >= 0 && fx < static_cast<double>(cols) && fy < static_cast<double>(rows)))
        return false;
    const auto at = static_cast<std::size_t>(static_cast<long>(fy) * cols + static_cast<long>(fx));
    begin = spots.data() + first[at];
    end = spots.data() + first[at + 1];
    return true;
}

double ResidualField::spot_correlation(std::size_t a, std::size_t b) const {
    // A place that is no place (NaN) has padding among its "nearest":
    // those are worked out, beyond the table.
    if (pairs_.size() > 0 && a < spots_ && b < spots_)
        return pairs_(static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(b));
    const double dx = x_(static_cast<Eigen::Index>(a)) - x_(static_cast<Eigen::Index>(b));
    const double dy = y_(static_cast<Eigen::Index>(a)) - y_(static_cast<Eigen::Index>(b));
    return wendland_correlation(std::sqrt(dx * dx + dy * dy), params_.length_km);
}

namespace {

// The variance of TD k's residual at a place whose correlations with the
// nearest spots are `to_p` and among them `corr`, given those spots.
template <typename Matrix, typename Vector>
double variance_given(const Matrix& corr, const Vector& to_p, const FitParameters& params,
                      std::size_t k) {
    const double spread2 = params.spread[k] * params.spread[k];
    const double nugget2 = params.nugget[k] * params.nugget[k];
    Matrix a = corr;
    a.diagonal().array() += nugget2 / spread2;
    const Eigen::LLT<Matrix> llt(a);
    const Vector z = llt.matrixL().solve(to_p);
    const Vector w = llt.matrixL().solve(Vector::Ones(to_p.size()));
    const double ones = w.squaredNorm();
    const double lack = 1.0 - z.dot(w);
    // The estimated mean's own uncertainty, unless the mean is known.
    const double of_mean = params.mean_known ? 0.0 : lack * lack / ones;
    return spread2 * std::max(0.0, 1.0 - z.squaredNorm() + of_mean) + nugget2;
}

// The same for four spots and both TDs at once, a TD to a lane, the
// factor and the two solves written out: the operations of the general
// form above in their order (so the same figures to the last bit), without
// its blocks of run-time size. A matrix that is not positive definite for
// either TD goes the general way. The factor and the solve of the ones
// depend on the four spots alone, the rest on the place too.
using Two = Eigen::Array2d;
using Lower4 = std::array<std::array<Two, 4>, 4>;

// The lower factor of the four spots' correlations plus each TD's nugget
// ratio, column by column; false where it is not positive definite.
bool factor4(const Eigen::Matrix4d& corr, const FitParameters& params, Lower4& l) {
    const Two spread(params.spread[0], params.spread[1]);
    const Two nugget(params.nugget[0], params.nugget[1]);
    const Two spread2 = spread * spread, nugget2 = nugget * nugget;
    const Two ratio = nugget2 / spread2;
    l = Lower4{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j <= i; ++j)
            l[i][j] =
                Two::Constant(corr(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)));
    for (std::size_t i = 0; i < 4; ++i) l[i][i] += ratio;
    for (std::size_t c = 0; c < 4; ++c) {
        Two x = l[c][c];
        if (c > 0) {
            Two sum = l[c][0] * l[c][0];
            for (std::size_t j = 1; j < c; ++j) sum += l[c][j] * l[c][j];
            x -= sum;
        }
        if (!(x > 0.0).all()) return false;
        x = x.sqrt();
        l[c][c] = x;
        for (std::size_t i = c + 1; i < 4 && c > 0; ++i) {
            Two sum = l[i][0] * l[c][0];
            for (std::size_t j = 1; j < c; ++j) sum += l[i][j] * l[c][j];
            l[i][c] -= sum;
        }
        for (std::size_t i = c + 1; i < 4; ++i) l[i][c] /= x;
    }
    return true;
}

// Forward substitution, each row's sum halved and halved again.
void forward4(const Lower4& l, std::array<Two, 4>& v) {
    v[0] /= l[0][0];
    v[1] -= l[1][0] * v[0];
    v[1] /= l[1][1];
    v[2] -= l[2][0] * v[0] + l[2][1] * v[1];
    v[2] /= l[2][2];
    v[3] -= l[3][0] * v[0] + (l[3][1] * v[1] + l[3][2] * v[2]);
    v[3] /= l[3][3];
}

// Sums of four products in the order a vector of two lanes takes them.
Two dot4(const std::array<Two, 4>& u, const std::array<Two, 4>& v) {
    return (u[0] * v[0] + u[2] * v[2]) + (u[1] * v[1] + u[3] * v[3]);
}

// The ones vector solved by the factor, and its squared norm.
void ones4(const Lower4& l, std::array<Two, 4>& w, Two& ones) {
    for (Two& v : w) v = Two::Ones();
    forward4(l, w);
    ones = dot4(w, w);
}

// The variances at a place of correlations `to_p` with the four spots
// whose factor is `l` and solved ones `w` (squared norm `ones`).
std::array<double, 2> variance_of4(const Lower4& l, const std::array<Two, 4>& w, const Two& ones,
                                   const Eigen::Vector4d& to_p, const FitParameters& params) {
    const Two spread(params.spread[0], params.spread[1]);
    const Two nugget(params.nugget[0], params.nugget[1]);
    const Two spread2 = spread * spread, nugget2 = nugget * nugget;
    std::array<Two, 4> z{};
    for (std::size_t i = 0; i < 4; ++i) z[i] = Two::Constant(to_p(static_cast<Eigen::Index>(i)));
    forward4(l, z);
    const Two lack = 1.0 - dot4(z, w);
    const Two of_mean = params.mean_known ? Two::Zero() : Two(lack * lack / ones);
    const Two q = 1.0 - dot4(z, z) + of_mean;
    return {spread2(0) * std::max(0.0, q(0)) + nugget2(0),
            spread2(1) * std::max(0.0, q(1)) + nugget2(1)};
}

std::array<double, 2> variance_given4(const Eigen::Matrix4d& corr, const Eigen::Vector4d& to_p,
                                      const FitParameters& params) {
    Lower4 l;
    if (!factor4(corr, params, l))
        return {variance_given(corr, to_p, params, 0), variance_given(corr, to_p, params, 1)};
    std::array<Two, 4> w{};
    Two ones;
    ones4(l, w, ones);
    return variance_of4(l, w, ones, to_p, params);
}

}  // namespace

namespace {

// The spots nearest a place kept in order as the spots are met: a spot
// goes in when it is nearer than the last kept.
template <std::size_t M>
struct NearestSpots {
    std::size_t m = M;  // how many are kept, at most M
    std::array<double, M> d2{};
    std::array<std::size_t, M> index{};
    void clear(std::size_t kept) {
        m = kept;
        d2.fill(std::numeric_limits<double>::infinity());
        index.fill(0);
    }
    double last() const { return d2[m - 1]; }
    void offer(double v, std::size_t i) {
        if (v >= d2[m - 1]) return;
        if constexpr (M == 4) {
            if (m == 4) {
                // The same, each place chosen without a branch: a spot
                // moves up one where it is farther than v.
                const bool a = d2[0] > v, b = d2[1] > v, c = d2[2] > v;
                d2[3] = c ? d2[2] : v;
                index[3] = c ? index[2] : i;
                d2[2] = b ? d2[1] : (c ? v : d2[2]);
                index[2] = b ? index[1] : (c ? i : index[2]);
                d2[1] = a ? d2[0] : (b ? v : d2[1]);
                index[1] = a ? index[0] : (b ? i : index[1]);
                d2[0] = a ? v : d2[0];
                index[0] = a ? i : index[0];
                return;
            }
        }
        std::size_t j = m - 1;
        for (; j > 0 && d2[j - 1] > v; --j) {
            d2[j] = d2[j - 1];
            index[j] = index[j - 1];
        }
        d2[j] = v;
        index[j] = i;
    }
};

// The correlations of `p` with the spots (x, y; `padded` of them, a whole
// number of groups of eight, the padding far beyond any length) times each
// TD's weights, summed in eight lanes: lane l takes the spots l, l + 8,
// and so on, and the lanes are added in pairs, the pairs' sums in turn.
// The nearest spots are kept in `near`. Both ways below take the same
// operations in the same order, so the same figures to the last bit.
template <std::size_t M>
void kernel_sums_portable(const double* xs, const double* ys, const double* w0, const double* w1,
                          std::size_t padded, PlanePoint p, double inverse, NearestSpots<M>& near,
                          double& sum0, double& sum1) {
    using Eight = Eigen::Array<double, 8, 1>;
    Eight sums0 = Eight::Zero(), sums1 = Eight::Zero();
    for (std::size_t c = 0; c < padded; c += 8) {
        const Eight dx = Eigen::Map<const Eight>(xs + c) - p.x;
        const Eight dy = Eigen::Map<const Eight>(ys + c) - p.y;
        const Eight d2 = dx * dx + dy * dy;
        const Eight r = (d2.sqrt() * inverse).min(1.0);
        const Eight t2 = (1.0 - r).square();
        const Eight phi = t2.square() * (4.0 * r + 1.0);
        sums0 += phi * Eigen::Map<const Eight>(w0 + c);
        sums1 += phi * Eigen::Map<const Eight>(w1 + c);
        if (d2.minCoeff() >= near.last()) continue;
        for (std::size_t l = 0; l < 8; ++l) near.offer(d2(static_cast<Eigen::Index>(l)), c + l);
    }
    auto lanes = [](const Eight& s) {
        return ((s(0) + s(2)) + (s(4) + s(6))) + ((s(1) + s(3)) + (s(5) + s(7)));
    };
    sum0 = lanes(sums0);
    sum1 = lanes(sums1);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define WQ_KERNEL_AVX 1
// The same with four lanes to an instruction, where the processor has them.
// The correlation of four squared distances, `inverse` the length's.
__attribute__((target("avx2"))) inline __m256d wendland_avx(__m256d d2, __m256d inverse,
                                                            __m256d one, __m256d four) {
    // The smaller of the two, and NaN for NaN, as the portable way's
    // minimum gives (the instruction gives its second operand for NaN).
    const __m256d r = _mm256_min_pd(one, _mm256_mul_pd(_mm256_sqrt_pd(d2), inverse));
    __m256d t2 = _mm256_sub_pd(one, r);
    t2 = _mm256_mul_pd(t2, t2);
    return _mm256_mul_pd(_mm256_mul_pd(t2, t2), _mm256_add_pd(_mm256_mul_pd(four, r), one));
}

// Eight lanes (a: 0-3, b: 4-7) added as the portable way adds them: lanes
// (0 + 2, 1 + 3) and (4 + 6, 5 + 7), those two added, then the halves.
__attribute__((target("avx2"))) inline double lanes_avx(__m256d a, __m256d b) {
    const __m128d lo = _mm_add_pd(_mm256_castpd256_pd128(a), _mm256_extractf128_pd(a, 1));
    const __m128d hi = _mm_add_pd(_mm256_castpd256_pd128(b), _mm256_extractf128_pd(b, 1));
    const __m128d s = _mm_add_pd(lo, hi);
    return _mm_cvtsd_f64(s) + _mm_cvtsd_f64(_mm_unpackhi_pd(s, s));
}

// The squared distances of `p` from the eight spots from c on.
__attribute__((target("avx2"))) inline void squared_distances_avx(const double* xs,
                                                                  const double* ys, std::size_t c,
                                                                  __m256d px, __m256d py,
                                                                  __m256d& a, __m256d& b) {
    const __m256d dxa = _mm256_sub_pd(_mm256_loadu_pd(xs + c), px);
    const __m256d dxb = _mm256_sub_pd(_mm256_loadu_pd(xs + c + 4), px);
    const __m256d dya = _mm256_sub_pd(_mm256_loadu_pd(ys + c), py);
    const __m256d dyb = _mm256_sub_pd(_mm256_loadu_pd(ys + c + 4), py);
    a = _mm256_add_pd(_mm256_mul_pd(dxa, dxa), _mm256_mul_pd(dya, dya));
    b = _mm256_add_pd(_mm256_mul_pd(dxb, dxb), _mm256_mul_pd(dyb, dyb));
}

// The correlations' sums alone, as the portable way takes them.
__attribute__((target("avx2"))) void sums_avx(const double* xs, const double* ys, const double* w0,
                                              const double* w1, std::size_t padded, PlanePoint p,
                                              double inverse, double& sum0, double& sum1) {
    const __m256d px = _mm256_set1_pd(p.x), py = _mm256_set1_pd(p.y);
    const __m256d inv = _mm256_set1_pd(inverse), one = _mm256_set1_pd(1.0);
    const __m256d four = _mm256_set1_pd(4.0);
    __m256d s0a = _mm256_setzero_pd(), s0b = s0a, s1a = s0a, s1b = s0a;
    for (std::size_t c = 0; c < padded; c += 8) {
        __m256d d2a, d2b;
        squared_distances_avx(xs, ys, c, px, py, d2a, d2b);
        const __m256d pa = wendland_avx(d2a, inv, one, four),
                      pb = wendland_avx(d2b, inv, one, four);
        s0a = _mm256_add_pd(s0a, _mm256_mul_pd(pa, _mm256_loadu_pd(w0 + c)));
        s0b = _mm256_add_pd(s0b, _mm256_mul_pd(pb, _mm256_loadu_pd(w0 + c + 4)));
        s1a = _mm256_add_pd(s1a, _mm256_mul_pd(pa, _mm256_loadu_pd(w1 + c)));
        s1b = _mm256_add_pd(s1b, _mm256_mul_pd(pb, _mm256_loadu_pd(w1 + c + 4)));
    }
    sum0 = lanes_avx(s0a, s0b);
    sum1 = lanes_avx(s1a, s1b);
}

// The nearest spots of a place beyond the cells, in two passes over the
// squared distances with no branch in the first: each lane's nearest spot
// is kept, and the m-th nearest of those eight (distinct) spots bounds
// the m-th nearest of all; then the spots within that bound, few, are
// offered in order, which keeps the very spots (ties to the earlier one)
// one pass offering every spot keeps. A lane not within the bound is never
// among them (NaN is offered, as one pass offers it).
template <std::size_t M>
__attribute__((target("avx2"))) void nearest_avx(const double* xs, const double* ys,
                                                 std::size_t padded, PlanePoint p,
                                                 NearestSpots<M>& near) {
    const __m256d px = _mm256_set1_pd(p.x), py = _mm256_set1_pd(p.y);
    __m256d least_a = _mm256_set1_pd(std::numeric_limits<double>::infinity()), least_b = least_a;
    for (std::size_t c = 0; c < padded; c += 8) {
        __m256d d2a, d2b;
        squared_distances_avx(xs, ys, c, px, py, d2a, d2b);
        least_a = _mm256_min_pd(d2a, least_a);
        least_b = _mm256_min_pd(d2b, least_b);
    }
    alignas(32) double d2s[8];
    _mm256_store_pd(d2s, least_a);
    _mm256_store_pd(d2s + 4, least_b);
    NearestSpots<M> bound = near;
    for (std::size_t l = 0; l < 8; ++l) bound.offer(d2s[l], l);
    const __m256d within = _mm256_set1_pd(bound.last());
    for (std::size_t c = 0; c < padded; c += 8) {
        __m256d d2a, d2b;
        squared_distances_avx(xs, ys, c, px, py, d2a, d2b);
        auto lanes = static_cast<unsigned>(
            _mm256_movemask_pd(_mm256_cmp_pd(d2a, within, _CMP_NGT_UQ)) |
            (_mm256_movemask_pd(_mm256_cmp_pd(d2b, within, _CMP_NGT_UQ)) << 4));
        if (lanes == 0) continue;
        _mm256_store_pd(d2s, d2a);
        _mm256_store_pd(d2s + 4, d2b);
        for (; lanes != 0; lanes &= lanes - 1) {
            const auto l = static_cast<std::size_t>(__builtin_ctz(lanes));
            near.offer(d2s[l], c + l);
        }
    }
}

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2") != 0;
    return yes;
}
#endif

}  // namespace

namespace {

// Where a set of four spots starts looking in the table of kept factors.
std::uint32_t slot_hash(const std::array<std::uint32_t, 4>& key) {
    std::uint32_t h = (key[0] * 0x9E3779B1U) ^ (key[1] * 0x85EBCA77U) ^ (key[2] * 0xC2B2AE3DU) ^
                      (key[3] * 0x27D4EB2FU);
    return h ^ (h >> 15);
}

}  // namespace

NearFactors::Entry& ResidualField::factor_entry(NearFactors& factors,
                                                const std::array<std::size_t, 4>& near) const {
    if (factors.field_ != this || factors.slots_.empty()) {
        factors.slots_.assign(NearFactors::kFirstSlots, 0U);
        factors.entries_.clear();
        factors.field_ = this;
    }
    std::array<std::uint32_t, 4> key{};
    for (std::size_t i = 0; i < 4; ++i) key[i] = static_cast<std::uint32_t>(near[i]);
    const std::uint32_t h = slot_hash(key);
    // Open addressing, one slot after another from the key's own.
    std::size_t mask = factors.slots_.size() - 1, at = h & mask;
    for (; factors.slots_[at] != 0; at = (at + 1) & mask) {
        NearFactors::Entry& e = factors.entries_[factors.slots_[at] - 1];
        if (e.key == key) return e;
    }
    // A new set of spots: the table at most half full, and beyond the
    // most kept it starts again.
    if (2 * (factors.entries_.size() + 1) > factors.slots_.size()) {
        if (factors.slots_.size() >= NearFactors::kMostSlots) {
            factors.entries_.clear();
            std::fill(factors.slots_.begin(), factors.slots_.end(), 0U);
        } else {
            factors.slots_.assign(2 * factors.slots_.size(), 0U);
            mask = factors.slots_.size() - 1;
            for (std::size_t k = 0; k < factors.entries_.size(); ++k) {
                const std::array<std::uint32_t, 4>& q = factors.entries_[k].key;
                std::size_t s = slot_hash(q) & mask;
                while (factors.slots_[s] != 0) s = (s + 1) & mask;
                factors.slots_[s] = static_cast<std::uint32_t>(k + 1);
            }
        }
        at = h & mask;
        while (factors.slots_[at] != 0) at = (at + 1) & mask;
    }
    factors.entries_.emplace_back();
    factors.slots_[at] = static_cast<std::uint32_t>(factors.entries_.size());
    NearFactors::Entry& e = factors.entries_.back();
    e.key = key;
    Eigen::Matrix4d corr;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto ii = static_cast<Eigen::Index>(i);
        corr(ii, ii) = 1.0;
        for (std::size_t j = 0; j < i; ++j)
            corr(ii, static_cast<Eigen::Index>(j)) = corr(static_cast<Eigen::Index>(j), ii) =
                spot_correlation(near[i], near[j]);
    }
    e.general = !factor4(corr, params_, e.l);
    if (!e.general) ones4(e.l, e.w, e.ones);
    return e;
}

ResidualPrediction ResidualField::predict(const PlanePoint& p, NearFactors* factors) const {
#ifdef WQ_KERNEL_AVX
    return predict_with(p, has_avx2(), factors);
#else
    return predict_with(p, false, factors);
#endif
}

ResidualPrediction ResidualField::predict_portable(const PlanePoint& p,
                                                   NearFactors* factors) const {
    return predict_with(p, false, factors);
}

ResidualPrediction ResidualField::predict_with(const PlanePoint& p, bool wide,
                                               NearFactors* factors) const {
    ResidualPrediction out;
    const double length = params_.length_km, inverse = 1.0 / length;
    const auto n = spots_;
    const double* xs = x_.data();
    const double* ys = y_.data();
    // The correlations with every spot into the expected residuals, and
    // the nearest spots kept in order.
    const std::size_t m = std::min(n, kVarianceSpots);
    NearestSpots<kVarianceSpots> nearest;
    nearest.clear(m);
    const auto padded = static_cast<std::size_t>(x_.size());
    double sum0 = 0, sum1 = 0;
#ifdef WQ_KERNEL_AVX
    if (wide) {
        sums_avx(xs, ys, weight_[0].data(), weight_[1].data(), padded, p, inverse, sum0, sum1);
        // The few spots of p's cell, their distances as the sums take them.
        const std::uint32_t *begin = nullptr, *end = nullptr;
        if (grid_.of(p, begin, end)) {
            for (; begin != end; ++begin) {
                const double dx = xs[*begin] - p.x, dy = ys[*begin] - p.y;
                nearest.offer(dx * dx + dy * dy, *begin);
            }
        } else {
            nearest_avx(xs, ys, padded, p, nearest);
        }
    } else
#else
    (void)wide;
#endif
        kernel_sums_portable(xs, ys, weight_[0].data(), weight_[1].data(), padded, p, inverse,
                             nearest, sum0, sum1);
    const std::array<double, kVarianceSpots>& near_d2 = nearest.d2;
    const std::array<std::size_t, kVarianceSpots>& near = nearest.index;
    // The field's mean at p, plus what the spots say of the rest.
    out.residual = {params_.mean[0] + sum0, params_.mean[1] + sum1};
    out.nearest_km = m > 0 ? std::sqrt(near_d2[0]) : std::numeric_limits<double>::infinity();

    auto fill = [&](auto& corr, auto& to_p) {
        for (std::size_t i = 0; i < m; ++i) {
            const auto a = near[i];
            const auto ii = static_cast<Eigen::Index>(i);
            to_p(ii) = wendland_correlation(std::sqrt(near_d2[i]), length);
            corr(ii, ii) = 1.0;
            for (std::size_t j = 0; j < i; ++j) {
                const auto b = near[j];
                corr(ii, static_cast<Eigen::Index>(j)) = corr(static_cast<Eigen::Index>(j), ii) =
                    spot_correlation(a, b);
            }
        }
    };
    if (m == kVarianceSpots) {
        using Fixed = Eigen::Matrix<double, kVarianceSpots, kVarianceSpots>;
        using FixedVector = Eigen::Matrix<double, kVarianceSpots, 1>;
        if (factors != nullptr) {
            NearFactors::Entry& e = factor_entry(*factors, near);
            if (!e.general) {
                FixedVector to_p;
                for (std::size_t i = 0; i < m; ++i)
                    to_p(static_cast<Eigen::Index>(i)) =
                        wendland_correlation(std::sqrt(near_d2[i]), length);
                out.variance = variance_of4(e.l, e.w, e.ones, to_p, params_);
                return out;
            }
        }
        Fixed corr;
        FixedVector to_p;
        fill(corr, to_p);
        out.variance = variance_given4(corr, to_p, params_);
        return out;
    }
    using Small =
        Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, kVarianceSpots, kVarianceSpots>;
    using SmallVector = Eigen::Matrix<double, Eigen::Dynamic, 1, 0, kVarianceSpots, 1>;
    Small corr(static_cast<Eigen::Index>(m), static_cast<Eigen::Index>(m));
    SmallVector to_p(static_cast<Eigen::Index>(m));
    fill(corr, to_p);
    for (std::size_t k = 0; k < 2; ++k) out.variance[k] = variance_given(corr, to_p, params_, k);
    return out;
}

}  // namespace wq::interchange
