#include "geometry/residual_fit.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <limits>

namespace wq::interchange {

namespace {

// Kilometres per degree of a great circle of the mean earth.
constexpr double kKmPerDegree = 6371.0088 * 3.14159265358979323846 / 180.0;

// The bounds of the search. A length below the closest spots leaves every
// spot on its own; above a few thousand kilometres the field is one plane
// over any chain's waters. Nor is a length searched beyond twice the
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
    return {std::remainder(east_longitude - longitude0_, 360.0) * east_scale_ * kKmPerDegree,
            (latitude - latitude0_) * kKmPerDegree};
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
    double widest = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            widest =
                std::max(widest, std::hypot(points[i].x - points[j].x, points[i].y - points[j].y));
    const double longest = std::clamp(kExtentLengths * widest, 2.0 * kShortestKm, kLongestKm);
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

// The same for four spots, the factor and the two solves written out: the
// operations of the general form above in their order (so the same
// figures to the last bit), without its blocks of run-time size. A matrix
// that is not positive definite goes the general way.
double variance_given4(const Eigen::Matrix4d& corr, const Eigen::Vector4d& to_p,
                       const FitParameters& params, std::size_t k) {
    const double spread2 = params.spread[k] * params.spread[k];
    const double nugget2 = params.nugget[k] * params.nugget[k];
    const double ratio = nugget2 / spread2;
    // The lower factor, column by column.
    double l[4][4] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j <= i; ++j) l[i][j] = corr(i, j);
    for (int i = 0; i < 4; ++i) l[i][i] += ratio;
    for (int c = 0; c < 4; ++c) {
        double x = l[c][c];
        if (c > 0) {
            double s = l[c][0] * l[c][0];
            for (int j = 1; j < c; ++j) s += l[c][j] * l[c][j];
            x -= s;
        }
        if (!(x > 0)) return variance_given(corr, to_p, params, k);
        x = std::sqrt(x);
        l[c][c] = x;
        for (int i = c + 1; i < 4 && c > 0; ++i) {
            double s = l[i][0] * l[c][0];
            for (int j = 1; j < c; ++j) s += l[i][j] * l[c][j];
            l[i][c] -= s;
        }
        for (int i = c + 1; i < 4; ++i) l[i][c] /= x;
    }
    // Forward substitution, each row's sum halved and halved again.
    auto solve = [&](Eigen::Vector4d& v) {
        v(0) /= l[0][0];
        v(1) -= l[1][0] * v(0);
        v(1) /= l[1][1];
        v(2) -= l[2][0] * v(0) + l[2][1] * v(1);
        v(2) /= l[2][2];
        v(3) -= l[3][0] * v(0) + (l[3][1] * v(1) + l[3][2] * v(2));
        v(3) /= l[3][3];
    };
    Eigen::Vector4d z = to_p, w = Eigen::Vector4d::Ones();
    solve(z);
    solve(w);
    const double ones = w.squaredNorm();
    const double lack = 1.0 - z.dot(w);
    const double of_mean = params.mean_known ? 0.0 : lack * lack / ones;
    return spread2 * std::max(0.0, 1.0 - z.squaredNorm() + of_mean) + nugget2;
}

}  // namespace

ResidualPrediction ResidualField::predict(const PlanePoint& p) const {
    ResidualPrediction out;
    const double length = params_.length_km, inverse = 1.0 / length;
    const auto n = spots_;
    const double* xs = x_.data();
    const double* ys = y_.data();
    // Eight spots at a time (the arrays are padded with spots far off,
    // weighing nothing): the correlations with every spot into the expected
    // residuals, and the nearest spots kept in order.
    const std::size_t m = std::min(n, kVarianceSpots);
    std::array<double, kVarianceSpots> near_d2{};
    std::array<std::size_t, kVarianceSpots> near{};
    near_d2.fill(std::numeric_limits<double>::infinity());
    using Eight = Eigen::Array<double, kLanes, 1>;
    Eight sums0 = Eight::Zero(), sums1 = Eight::Zero();
    for (Eigen::Index c = 0; c < x_.size(); c += kLanes) {
        const Eight dx = x_.segment<kLanes>(c) - p.x, dy = y_.segment<kLanes>(c) - p.y;
        const Eight d2 = dx * dx + dy * dy;
        const Eight r = (d2.sqrt() * inverse).min(1.0);
        const Eight t2 = (1.0 - r).square();
        const Eight phi = t2.square() * (4.0 * r + 1.0);
        sums0 += phi * weight_[0].segment<kLanes>(c);
        sums1 += phi * weight_[1].segment<kLanes>(c);
        if (d2.minCoeff() >= near_d2[m - 1]) continue;
        for (Eigen::Index l = 0; l < kLanes; ++l) {
            const double v = d2(l);
            if (v >= near_d2[m - 1]) continue;
            std::size_t j = m - 1;
            for (; j > 0 && near_d2[j - 1] > v; --j) {
                near_d2[j] = near_d2[j - 1];
                near[j] = near[j - 1];
            }
            near_d2[j] = v;
            near[j] = static_cast<std::size_t>(c + l);
        }
    }
    const double sum0 = sums0.sum(), sum1 = sums1.sum();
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
                const double dx = xs[a] - xs[b], dy = ys[a] - ys[b];
                corr(ii, static_cast<Eigen::Index>(j)) = corr(static_cast<Eigen::Index>(j), ii) =
                    wendland_correlation(std::sqrt(dx * dx + dy * dy), length);
            }
        }
    };
    if (m == kVarianceSpots) {
        using Fixed = Eigen::Matrix<double, kVarianceSpots, kVarianceSpots>;
        using FixedVector = Eigen::Matrix<double, kVarianceSpots, 1>;
        Fixed corr;
        FixedVector to_p;
        fill(corr, to_p);
        for (std::size_t k = 0; k < 2; ++k)
            out.variance[k] = variance_given4(corr, to_p, params_, k);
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
