#include "core/weightsLimit.h"

#include "core/assertions.h"
#include "core/normalization.h"

#include <algorithm>
#include <numeric>

namespace WeightsLimit {

namespace {

// Up to this limit the kept weights are found by insertion into a small sorted list held on the
// stack: one pass over the row, and most weights are rejected by a single comparison with the
// smallest kept one. Larger limits use nth_element over the sorting buffer.
constexpr size_t INSERTION_LIMIT = 8;

// Top `limit` weights of a row in descending order, with their columns.
struct TopWeights {
    float values[INSERTION_LIMIT];
    unsigned int columns[INSERTION_LIMIT];
    size_t count = 0;

    // Earlier columns win ties: a weight moves up only past strictly smaller ones.
    void insert(float value, unsigned int column, size_t capacity) {
        size_t pos;
        if (count < capacity) {
            pos = count++;
        } else if (value > values[capacity - 1]) {
            pos = capacity - 1;
        } else {
            return;
        }
        for (; pos > 0 && values[pos - 1] < value; --pos) {
            values[pos] = values[pos - 1];
            columns[pos] = columns[pos - 1];
        }
        values[pos] = value;
        columns[pos] = column;
    }

    float sum() const {
        float total = 0.0f;
        for (size_t i = 0; i < count; ++i) {
            total += values[i];
        }
        return total;
    }
};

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
    if (limit <= INSERTION_LIMIT) {
        limitWithInsertion(weights, limit);
    } else {
        limitWithNthElement(weights, limit);
    }
}

void Limiter::limitWithInsertion(float* weights, size_t limit) {
    TopWeights top;
    if (limit > 0) {
        for (size_t column = 0; column < numWeights; ++column) {
            top.insert(weights[column], static_cast<unsigned int>(column), limit);
        }
    }
    const float total = Normalization::rowSum(weights, numWeights);
    const float scale = keptScale(total, top.sum());
    std::fill(weights, weights + numWeights, 0.0f);
    for (size_t i = 0; i < top.count; ++i) {
        weights[top.columns[i]] = top.values[i] * scale;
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
