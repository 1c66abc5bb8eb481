/*
 * Checks WeightsLimit::kthLargestWeight and its scalar variant against std::nth_element on random
 * rows, and checks that negative weights rank below zero.
 */
#include "core/kthLargestWeight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// k counts from 1, and equal values count separately: in {0.5, 0.5, 0.1}, k = 2 gives 0.5. k must
// lie between 1 and row.size().
float reference(std::vector<float> row, size_t k) {
    std::nth_element(row.begin(), row.begin() + static_cast<long>(k - 1), row.end(),
                     std::greater<float>());
    return row[k - 1];
}

// Rows of every length around the four-lane width, with distinct weights, repeated weights and
// zeros, and k from 1 to the largest the selection takes.
TEST(KthLargestWeightTest, bothVersionsMatchASortOnRandomRows) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> level(0, 3);
    for (size_t count = 1; count <= 37; ++count) {
        for (int trial = 0; trial < 30; ++trial) {
            std::vector<float> row(count);
            const int shape = trial % 3;
            for (float& w : row) {
                // Shape 0 gives spread-out uniform values, shape 1 repeats values among 0, 0.25,
                // 0.5 and 0.75, and shape 2 is all zero.
                w = shape == 0 ? unit(rng) : shape == 1 ? 0.25f * level(rng) : 0.0f;
            }
            for (size_t k = 1; k <= std::min(count, WeightsLimit::MAX_SELECTION_K); ++k) {
                const float expected = reference(row, k);
                SCOPED_TRACE("count " + std::to_string(count) + ", k " + std::to_string(k));
                // Exact equality is required because the expected value is itself an element of
                // the row, and ASSERT ends the test at the first mismatch.
                ASSERT_EQ(expected, WeightsLimit::kthLargestWeight(row.data(), count, k));
                ASSERT_EQ(expected, WeightsLimit::kthLargestWeightScalar(row.data(), count, k));
            }
        }
    }
}

TEST(KthLargestWeightTest, negativeWeightsOrderBelowZero) {
    const std::vector<float> row = {-0.5f, 0.25f, -0.125f, 0.0f, -1.0f};
    // In descending order the row is 0.25, 0, -0.125, -0.5, -1, so k = 3 gives -0.125 and k = 5
    // gives the smallest, -1.
    EXPECT_EQ(-0.125f, WeightsLimit::kthLargestWeight(row.data(), row.size(), 3));
    EXPECT_EQ(-1.0f, WeightsLimit::kthLargestWeight(row.data(), row.size(), 5));
    EXPECT_EQ(-0.125f, WeightsLimit::kthLargestWeightScalar(row.data(), row.size(), 3));
}

} // namespace
