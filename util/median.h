#pragma once
// The median of a set of numbers. An even count has two middle values, and
// the program takes either rule by purpose: the crossing reference of a book
// is the lower of the two, so that it is always a latitude (or longitude)
// some page really has; a calibration correction is their mean, the usual
// statistic for residuals.
#include <algorithm>
#include <span>

namespace wq {

enum class EvenMedian {
    lower,  // the lower of the two middle values
    mean,   // the mean of the two middle values
};

// The median of `values` (not empty, no NaN), which are reordered.
inline double median(std::span<double> values, EvenMedian even) {
    const auto upper = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), upper, values.end());
    if (values.size() % 2 == 1) return *upper;
    const double lower = *std::max_element(values.begin(), upper);
    return even == EvenMedian::lower ? lower : (lower + *upper) / 2.0;
}

}  // namespace wq
