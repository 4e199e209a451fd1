#include "util/median.h"

#include <gtest/gtest.h>

#include <vector>

namespace wq {
namespace {

// Odd counts have one middle value whatever the rule; even counts give the
// lower middle value or the mean of the two, in any order of the input.
TEST(Median, OddCountsTheMiddleEvenCountsByTheRule) {
    struct Case {
        std::vector<double> values;
        double lower, mean;
    } cases[] = {
        {{7.5}, 7.5, 7.5},
        {{3, 1}, 1, 2},
        {{1, 3}, 1, 2},
        {{5, -1, 4}, 4, 4},
        {{29.25, 29.0, 29.5, 29.125}, 29.125, 29.1875},
        {{9, 9, 1, 1}, 1, 5},
        {{2, 2, 2, 2, 2, 2}, 2, 2},
        {{-4, 10, -8, 0, 6, 2}, 0, 1},
        {{1, 2, 3, 4, 5, 6, 7}, 4, 4},
        {{-0.5, -1.5}, -1.5, -1.0},
    };
    for (const Case& c : cases) {
        std::vector<double> a = c.values, b = c.values;
        EXPECT_EQ(median(a, EvenMedian::lower), c.lower) << "count " << c.values.size();
        EXPECT_EQ(median(b, EvenMedian::mean), c.mean) << "count " << c.values.size();
    }
}

}  // namespace
}  // namespace wq
