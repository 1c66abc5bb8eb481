/*
 * Tests WeightsLimit::Limiter, which zeroes all but the `limit` largest weights of a row and
 * rescales the kept ones so the row keeps its sum. Each limiter is prepared for a row length and
 * then applied in place through a raw row pointer, and one prepared limiter may serve many rows of
 * that length. Fixed rows check exact results, while seeded random rows of several shapes are
 * compared against a plain double-precision reference. Where equal nonzero weights make the
 * surviving column open, only the sorted values are compared.
 */
#include "core/weightsLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using Row = std::vector<float>;

// Takes the row by value, so the caller's input stays intact and the limited copy is returned.
Row limited(Row row, size_t limit) {
    WeightsLimit::Limiter limiter;
    limiter.prepare(row.size());
    limiter.applyLimit(row.data(), limit);
    return row;
}

void expectRowsNear(const Row& expected, const Row& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // The tolerance is absolute for expected values up to 1 and relative above, so results
        // like 1.0 or 7.0 get a proportionally wider margin.
        EXPECT_NEAR(expected[i], actual[i], 2e-6f * std::max(1.0f, std::fabs(expected[i])))
            << "column " << i;
    }
}

std::string describe(const Row& row) {
    std::string text = "[";
    for (float w : row) {
        text += std::to_string(w) + " ";
    }
    return text + "]";
}

// Keeps the `limit` largest (earlier column first among equals), in double.
Row reference(const Row& row, size_t limit) {
    // A row no longer than the limit needs nothing dropped, so it is returned unchanged.
    if (row.size() <= limit) {
        return row;
    }
    std::vector<size_t> order(row.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort puts the earlier column first among equal weights, which makes the reference
    // deterministic on ties.
    std::stable_sort(order.begin(), order.end(),
                     [&row](size_t a, size_t b) { return row[a] > row[b]; });
    const double total = std::accumulate(row.begin(), row.end(), 0.0);
    double keptSum = 0.0;
    for (size_t i = 0; i < limit; ++i) {
        keptSum += row[order[i]];
    }
    Row result(row.size(), 0.0f);
    for (size_t i = 0; i < limit; ++i) {
        const size_t column = order[i];
        // Kept weights are scaled by total/keptSum, e.g. {0.1, 0.5, 0.3, 0.1} at limit 2 keeps 0.5
        // and 0.3 (sum 0.8 of 1.0) as 0.625 and 0.375. A zero keptSum returns the kept weights as
        // they are instead of dividing by zero.
        result[column] =
            keptSum == 0.0 ? row[column] : static_cast<float>(row[column] * total / keptSum);
    }
    return result;
}

struct LimitCase {
    Row input;
    size_t limit;
    Row expected;
};

TEST(WeightsLimitTest, documentedRows) {
    const std::vector<LimitCase> cases = {
        {{0.1f, 0.5f, 0.3f, 0.1f}, 2, {0.0f, 0.625f, 0.375f, 0.0f}},
        {{0.2f, 0.3f, 0.5f}, 4, {0.2f, 0.3f, 0.5f}},
        {{0.2f, 0.3f, 0.5f}, 3, {0.2f, 0.3f, 0.5f}},
        {{0.0f, 0.0f, 0.0f, 0.0f}, 2, {0.0f, 0.0f, 0.0f, 0.0f}},
        {{0.2f, 0.3f, 0.5f}, 0, {0.0f, 0.0f, 0.0f}},
        {{0.5f, 0.0f, 0.0f, 0.0f}, 2, {0.5f, 0.0f, 0.0f, 0.0f}},
        // The sum is kept, whatever it is.
        {{0.4f, 0.4f, 0.8f, 0.2f, 0.2f}, 3, {0.5f, 0.5f, 1.0f, 0.0f, 0.0f}},
        {{}, 0, {}},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + " on " + describe(c.input));
        expectRowsNear(c.expected, limited(c.input, c.limit));
    }
}

TEST(WeightsLimitTest, tiesAtTheBoundaryKeepExactlyLimitOfThem) {
    for (size_t limit : {1u, 2u, 3u, 10u}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        // Column 0 is clearly largest; the rest tie, so any of them may fill the other places.
        Row row(12, 0.05f);
        // The row sums to 0.45 + 11 * 0.05 = 1.0, so column 0 becomes 0.45 / keptSum; at limit 10
        // that is 0.45 / 0.9 = 0.5.
        row[0] = 0.45f;
        const Row result = limited(row, limit);
        EXPECT_NEAR(0.45 / (0.45 + 0.05 * (limit - 1)), result[0], 1e-6);
        const auto kept =
            std::count_if(result.begin(), result.end(), [](float w) { return w > 0; });
        // Exactly `limit` columns must stay nonzero, even though more than that many tie at the
        // boundary.
        EXPECT_EQ(static_cast<long>(limit), kept);
        EXPECT_NEAR(1.0, std::accumulate(result.begin(), result.end(), 0.0), 1e-6);
    }
}

TEST(WeightsLimitTest, oneLimiterServesManyRows) {
    WeightsLimit::Limiter limiter;
    limiter.prepare(4);
    Row first = {0.4f, 0.1f, 0.2f, 0.3f};
    Row second = {0.1f, 0.2f, 0.3f, 0.4f};
    limiter.applyLimit(first.data(), 1);
    limiter.applyLimit(second.data(), 3);
    expectRowsNear({1.0f, 0.0f, 0.0f, 0.0f}, first);
    // The second row keeps 0.2, 0.3 and 0.4 (sum 0.9 of 1.0), so each is divided by 0.9. This
    // shows that the earlier call left no state that changes the result.
    expectRowsNear({0.0f, 2.0f / 9, 3.0f / 9, 4.0f / 9}, second);
}

TEST(WeightsLimitTest, onlyThePreparedWeightsOfARowAreTouched) {
    // The row continues past the mapped influences (unused capacity): left alone.
    Row row = {0.1f, 0.6f, 0.3f, 7.0f, 7.0f};
    WeightsLimit::Limiter limiter;
    limiter.prepare(3);
    // With three prepared columns the sum is 1.0, so 0.6 alone is rescaled to 1.0. The two 7.0
    // entries past the prepared length must come back unchanged.
    limiter.applyLimit(row.data(), 1);
    expectRowsNear({0.0f, 1.0f, 0.0f, 7.0f, 7.0f}, row);
}

#ifdef VRDL2_ASSERTIONS
TEST(WeightsLimitDeathTest, sortingBufferMustMatchThePreparedRowLength) {
    WeightsLimit::Limiter limiter;
    limiter.prepare(4);
    limiter.sortingBuffer.resize(3);
    Row row = {0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_DEATH(limiter.applyLimit(row.data(), 2), "sortingBuffer.size\\(\\) == numWeights");
}
#endif

Row randomRow(std::mt19937& rng, size_t count) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> shape(0, 4);
    std::uniform_int_distribution<int> level(0, 3);
    Row row(count, 0.0f);
    // The shape is chosen once per row: uniform, mostly zero, tiny values near 1e-8, weights from
    // {0, 0.125, 0.25, 0.375} that often tie, or all zero.
    const int kind = shape(rng);
    for (float& w : row) {
        if (kind == 0) {
            w = unit(rng);
        } else if (kind == 1) {
            w = unit(rng) < 0.7f ? 0.0f : unit(rng);
        } else if (kind == 2) {
            w = unit(rng) * 1e-8f;
        } else if (kind == 3) {
            w = 0.125f * level(rng); // many equal weights, ties at the boundary
        }                            // else all zero
    }
    return row;
}

bool hasRepeatedWeight(const Row& row) {
    for (size_t i = 0; i < row.size(); ++i) {
        for (size_t j = i + 1; j < row.size(); ++j) {
            // Repeated zeros are ignored, because whichever zero survives the value is the same.
            if (row[i] != 0.0f && row[i] == row[j]) {
                return true;
            }
        }
    }
    return false;
}

Row sorted(Row row) {
    std::sort(row.begin(), row.end());
    return row;
}

TEST(WeightsLimitTest, matchesThePlainReferenceOnRandomRows) {
    // Limits up to and past the switch from the selection network to nth_element, rows shorter
    // and longer than the limit.
    std::mt19937 rng(7);
    for (size_t count : {1u, 3u, 4u, 5u, 8u, 9u, 16u, 17u, 40u}) {
        WeightsLimit::Limiter limiter;
        limiter.prepare(count);
        for (size_t limit : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 16u, 20u}) {
            for (int trial = 0; trial < 60; ++trial) {
                const Row input = randomRow(rng, count);
                Row row = input;
                // The same limiter is reused across every limit and trial for this row length.
                limiter.applyLimit(row.data(), limit);
                SCOPED_TRACE("limit " + std::to_string(limit) + " on " + describe(input));
                const Row expected = reference(input, limit);
                if (hasRepeatedWeight(input)) {
                    // Which of several equal weights at the boundary survives is open; the
                    // kept values are not.
                    expectRowsNear(sorted(expected), sorted(row));
                } else {
                    expectRowsNear(expected, row);
                }
                const auto kept =
                    std::count_if(row.begin(), row.end(), [](float w) { return w != 0.0f; });
                // Rows with zeros may keep fewer nonzero weights than the limit, so only an upper
                // bound is checked.
                EXPECT_LE(static_cast<size_t>(kept), limit);
                if (HasFailure()) {
                    // Stops at the first failure, so one wrong case does not produce thousands of
                    // messages.
                    return;
                }
            }
        }
    }
}

} // namespace
