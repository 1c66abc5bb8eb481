#pragma once

// Row operations that keep the weights of one vertex summing to at most (or exactly) a total.
//
// Each operation exists twice: over a plain row (float* row, count), the loop that does the
// work, and over one vertex of an InfluenceWeightsMap, which hands its row and column capacity
// to the plain version. Columns beyond the mapped influences hold 0, so running over the
// capacity changes nothing there. None of them allocates; they are called per vertex inside
// parallel loops.
//
// The unmasked operations are defined here rather than in the .cpp: a row is only a few dozen
// floats, and a call per row costs as much as the work, so they are inlined into the callers'
// vertex loops.

#include "core/InfluenceWeightsMap.h"
#include "core/simpleBuffer.h"

#include <cstddef>

namespace Normalization {

// Tolerance of every weight-sum comparison. Float sums are widened to double before they are
// compared with it.
constexpr double SMALL_NUMBER_LAMBDA = 1e-6;

// A weight sum up to this float (1.0000009536743164) still counts as normalized: rows that were
// scaled to 1 in float arithmetic land a few ulps around it.
constexpr float NORMALIZED_SUM_LIMIT = 1.000001f;

// Strict on both sides, in double.
inline bool isCloseTo(double a, double b) {
    return b - SMALL_NUMBER_LAMBDA < a && a < b + SMALL_NUMBER_LAMBDA;
}
inline bool isCloseToZero(double a) {
    return isCloseTo(a, 0.0);
}
inline bool isNormalized(float weightSum) {
    return weightSum <= NORMALIZED_SUM_LIMIT;
}

// Sum of a row, accumulated in eight independent partial sums so the loop vectorizes; the
// result may differ from a left-to-right sum in the last bits.
inline float rowSum(const float* row, size_t count) {
    constexpr size_t LANES = 8;
    float partial[LANES] = {};
    size_t i = 0;
    for (; i + LANES <= count; i += LANES) {
        for (size_t lane = 0; lane < LANES; ++lane) {
            partial[lane] += row[i + lane];
        }
    }
    float tail = 0.0f;
    for (; i < count; ++i) {
        tail += row[i];
    }
    return ((partial[0] + partial[4]) + (partial[1] + partial[5])) +
           ((partial[2] + partial[6]) + (partial[3] + partial[7])) + tail;
}

// One entry per column of a row; true marks a column the masked operations may change.
using Mask = SimpleBuffer<bool>;

// All columns adjustable.
Mask makeMask(size_t size);
// All columns adjustable except skippedElement.
Mask makeMask(size_t size, size_t skippedElement);

namespace detail {

inline bool isBelowLambda(float value) {
    return static_cast<double>(value) < SMALL_NUMBER_LAMBDA;
}

enum class Scaling { exact, capOnly };

inline void scaleWholeRow(float* row, unsigned int count, float totalSum, Scaling scaling) {
    if (isBelowLambda(totalSum)) {
        for (unsigned int i = 0; i < count; ++i) {
            row[i] = 0.0f;
        }
        return;
    }
    const float sum = rowSum(row, count);
    if (isCloseToZero(sum)) {
        return;
    }
    if (scaling == Scaling::capOnly && sum < totalSum) {
        return;
    }
    const float factor = totalSum / sum;
    for (unsigned int i = 0; i < count; ++i) {
        row[i] *= factor;
    }
}

} // namespace detail

// Scales the row so it sums to totalSum. A totalSum below SMALL_NUMBER_LAMBDA clears the row;
// a row summing to (almost) zero is left alone.
inline void normalizeToExactSum(float* row, unsigned int count, float totalSum) {
    detail::scaleWholeRow(row, count, totalSum, detail::Scaling::exact);
}
inline void normalizeToExactSum(InfluenceWeightsMap& map, unsigned int vertIndex, float totalSum) {
    normalizeToExactSum(map.getVertWeights(vertIndex), map.getNumInfluences(), totalSum);
}

// Like normalizeToExactSum, but only rows summing to at least totalSum are scaled (down).
inline void capWeightsToMaxValue(float* row, unsigned int count, float totalSum) {
    detail::scaleWholeRow(row, count, totalSum, detail::Scaling::capOnly);
}
inline void capWeightsToMaxValue(InfluenceWeightsMap& map, unsigned int vertIndex, float totalSum) {
    capWeightsToMaxValue(map.getVertWeights(vertIndex), map.getNumInfluences(), totalSum);
}

// False-mask columns stay fixed; true-mask columns are scaled so the whole row sums to
// totalSum. When the fixed columns already use up the total, the true-mask columns are cleared.
void normalizeToExactSum_masked(float* row, unsigned int count, float totalSum, const bool* mask);
void normalizeToExactSum_masked(InfluenceWeightsMap& map, unsigned int vertIndex, float totalSum,
                                const Mask& mask);

// Like normalizeToExactSum_masked, but true-mask columns are only ever scaled down.
void capWeightsToMaxValue_masked(float* row, unsigned int count, float totalSum, const bool* mask);
void capWeightsToMaxValue_masked(InfluenceWeightsMap& map, unsigned int vertIndex, float totalSum,
                                 const Mask& mask);

// True-mask columns are ignored entirely; false-mask columns are scaled down so that their own
// sum does not exceed totalSum.
void capWeightsToMaxValue_onlyMasked(float* row, unsigned int count, float totalSum,
                                     const bool* mask);
void capWeightsToMaxValue_onlyMasked(InfluenceWeightsMap& map, unsigned int vertIndex,
                                     float totalSum, const Mask& mask);

} // namespace Normalization
