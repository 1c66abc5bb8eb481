/*
 * Tests Influences::removeUnusedWeightsKeepingOverallSum on fixed rows, and on random rows checked
 * against a reference computed in double. removed wraps a float row and a char mask in the buffers
 * the function takes, and returns the changed row. expectRowsNear compares within 2e-6, scaled by
 * the expected value once its magnitude exceeds 1. describe labels each failure with its input
 * row.
 */
#include "core/influences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Row = std::vector<float>;
using MaskRow = std::vector<char>;

Row removed(const Row& input, const MaskRow& mask) {
    SimpleBuffer<float> weights;
    weights.set(input.data(), input.size());
    SimpleBuffer<bool> bits(mask.size());
    for (size_t i = 0; i < mask.size(); ++i) {
        bits.set(i, mask[i] != 0);
    }
    Influences::removeUnusedWeightsKeepingOverallSum(weights, bits);
    return Row(weights.get(), weights.get() + weights.size);
}

// The documented rule, in double.
Row reference(const Row& input, const MaskRow& mask) {
    double total = 0.0, kept = 0.0;
    for (size_t i = 0; i < input.size(); ++i) {
        total += input[i];
        kept += mask[i] ? input[i] : 0.0;
    }
    // Survivors are rescaled only when some weight survives and the kept sum differs from the
    // total by at least 1e-6. For {0.2, 0.3, 0.5} with mask {1, 0, 1}, total 1 and kept 0.7 give
    // 0.2/0.7 ≈ 0.286, 0 and 0.5/0.7 ≈ 0.714.
    const bool scale = kept != 0.0 && !(total - 1e-6 < kept && kept < total + 1e-6);
    Row result(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        const double w = mask[i] ? input[i] : 0.0;
        result[i] = static_cast<float>(scale ? w * total / kept : w);
    }
    return result;
}

void expectRowsNear(const Row& expected, const Row& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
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

struct RemoveCase {
    Row input;
    MaskRow mask;
    Row expected;
};

TEST(InfluencesTest, removedWeightsGoToTheSurvivors) {
    const std::vector<RemoveCase> cases = {
        {{0.2f, 0.3f, 0.5f}, {1, 0, 1}, {0.2f / 0.7f, 0.0f, 0.5f / 0.7f}},
        {{0.2f, 0.3f, 0.5f}, {1, 1, 1}, {0.2f, 0.3f, 0.5f}},
        // Nothing survives: all zero, not NaN.
        {{0.2f, 0.3f, 0.5f}, {0, 0, 0}, {0.0f, 0.0f, 0.0f}},
        // A removed weight within the tolerance is dropped without rescaling.
        {{0.5f, 5e-7f, 0.5f}, {1, 0, 1}, {0.5f, 0.0f, 0.5f}},
        // A tiny survivor carries the whole total instead of overflowing.
        {{1e-30f, 1.0f}, {1, 0}, {1.0f, 0.0f}},
        {{}, {}, {}},
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(describe(c.input));
        expectRowsNear(c.expected, removed(c.input, c.mask));
    }
}

#ifdef VRDL2_ASSERTIONS
TEST(InfluencesDeathTest, weightsAndMaskMustHaveTheSameSize) {
    EXPECT_DEATH(removed({0.5f, 0.5f}, {1}), "weights.size == mask.size");
}
#endif

TEST(InfluencesTest, matchesThePlainReferenceOnRandomRows) {
    // A fixed seed makes a failing row reproducible.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::bernoulli_distribution bit(0.5);
    for (size_t count : {1u, 2u, 5u, 8u, 9u, 16u, 31u}) {
        for (int trial = 0; trial < 200; ++trial) {
            // With scale 1e-8, a row of 31 weights sums to at most 3.1e-7, which is under the 1e-6
            // tolerance, so the reference never rescales. Every fifth trial is all zero and goes
            // down the kept == 0 path.
            const float scale = trial % 4 == 0 ? 1e-8f : 1.0f; // totals below the tolerance too
            Row input(count);
            MaskRow mask(count);
            for (size_t i = 0; i < count; ++i) {
                input[i] = trial % 5 == 0 ? 0.0f : unit(rng) * scale;
                mask[i] = bit(rng) ? 1 : 0;
            }
            SCOPED_TRACE(describe(input));
            expectRowsNear(reference(input, mask), removed(input, mask));
            // Stops at the first failing row, so one fault does not print hundreds of failures.
            if (HasFailure()) {
                return;
            }
        }
    }
}

} // namespace
