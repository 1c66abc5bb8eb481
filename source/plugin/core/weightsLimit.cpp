#include "core/weightsLimit.h"

#include "core/assertions.h"
#include "core/kthLargestWeight.h"
#include "core/normalization.h"

#include <algorithm>
#include <numeric>

namespace WeightsLimit {

namespace {

size_t countAtLeast(const float* weights, size_t count, float threshold) {
    size_t atLeast = 0;
    for (size_t i = 0; i < count; ++i) {
        atLeast += weights[i] >= threshold ? 1 : 0;
    }
    return atLeast;
}

// Like Normalization::rowSum, in independent partial sums so that it vectorizes.
float sumAtLeast(const float* weights, size_t count, float threshold) {
    constexpr size_t LANES = 8;
    float partial[LANES] = {};
    size_t i = 0;
    for (; i + LANES <= count; i += LANES) {
        for (size_t lane = 0; lane < LANES; ++lane) {
            const float w = weights[i + lane];
            partial[lane] += w >= threshold ? w : 0.0f;
        }
    }
    float tail = 0.0f;
    for (; i < count; ++i) {
        tail += weights[i] >= threshold ? weights[i] : 0.0f;
    }
    return ((partial[0] + partial[4]) + (partial[1] + partial[5])) +
           ((partial[2] + partial[6]) + (partial[3] + partial[7])) + tail;
}

// More weights equal the threshold than places are left for them: the later ones are dropped,
// which leaves exactly `limit` weights at or above the threshold (or, for a threshold of 0 or
// less, turns the dropped ones into zeros that are harmless to keep).
void dropSurplusTies(float* weights, size_t count, size_t limit, float threshold) {
    size_t placesForTies = limit;
    for (size_t i = 0; i < count; ++i) {
        placesForTies -= weights[i] > threshold ? 1 : 0;
    }
    for (size_t i = 0; i < count; ++i) {
        if (weights[i] == threshold) {
            if (placesForTies == 0) {
                weights[i] = 0.0f;
            } else {
                --placesForTies;
            }
        }
    }
}

// Kept weights are scaled to carry the whole row total; a kept sum of 0 cannot be scaled.
float keptScale(float total, float keptSum) {
    return keptSum == 0.0f ? 1.0f : total / keptSum;
}

} // namespace

void Limiter::prepare(size_t numWeights) {
    this->numWeights = numWeights;
    sortingBuffer.resize(numWeights);
}

void Limiter::applyLimit(float* weights, size_t limit) {
    VRDL2_ASSERT(sortingBuffer.size() == numWeights);
    // With exactly `limit` weights every column is kept and the scale is 1: nothing to do.
    if (numWeights <= limit) {
        return;
    }
    if (limit == 0) {
        std::fill(weights, weights + numWeights, 0.0f);
    } else if (limit <= MAX_SELECTION_K) {
        limitWithThreshold(weights, limit);
    } else {
        limitWithNthElement(weights, limit);
    }
}

void Limiter::limitWithThreshold(float* weights, size_t limit) {
    const float threshold = kthLargestWeight(weights, numWeights, limit);
    const float total = Normalization::rowSum(weights, numWeights);
    if (countAtLeast(weights, numWeights, threshold) > limit) {
        dropSurplusTies(weights, numWeights, limit, threshold);
    }
    const float scale = keptScale(total, sumAtLeast(weights, numWeights, threshold));
    // Select first, then scale: this shape compiles to vector compare-and-mask, not to a branch
    // per column.
    for (size_t i = 0; i < numWeights; ++i) {
        weights[i] = (weights[i] >= threshold ? weights[i] : 0.0f) * scale;
    }
}

void Limiter::limitWithNthElement(float* weights, size_t limit) {
    const auto kept = sortingBuffer.begin() + static_cast<std::ptrdiff_t>(limit);
    std::iota(sortingBuffer.begin(), sortingBuffer.end(), 0u);
    std::nth_element(sortingBuffer.begin(), kept - 1, sortingBuffer.end(),
                     [weights](unsigned int a, unsigned int b) { return weights[a] > weights[b]; });
    const float total = Normalization::rowSum(weights, numWeights);
    for (auto it = kept; it != sortingBuffer.end(); ++it) {
        weights[*it] = 0.0f;
    }
    float keptSum = 0.0f;
    for (auto it = sortingBuffer.begin(); it != kept; ++it) {
        keptSum += weights[*it];
    }
    const float scale = keptScale(total, keptSum);
    for (auto it = sortingBuffer.begin(); it != kept; ++it) {
        weights[*it] *= scale;
    }
}

} // namespace WeightsLimit
