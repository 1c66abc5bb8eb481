#pragma once

#include <cstddef>
#include <vector>

namespace WeightsLimit {

// Keeps at most `limit` non-zero influences per row while preserving the row's sum.
//
// One limiter serves one parallel slice: `prepare` sizes the sorting buffer once for the number
// of mapped influences, then `applyLimit` runs for every vertex of the slice without
// allocating.
class Limiter {
public:
    // Number of weights of every row given to applyLimit (mapped influences, not the column
    // capacity).
    size_t numWeights = 0;
    // Column indices, partially ordered so the kept columns come first when a limit is too large
    // for the selection network.
    std::vector<unsigned int> sortingBuffer;

    void prepare(size_t numWeights);

    // Keeps the `limit` largest weights of the row (ties at the boundary may go either way),
    // zeroes the others and scales the kept ones so the row keeps its sum. Rows with no more
    // than `limit` weights, and rows whose kept weights sum to 0, are not scaled.
    void applyLimit(float* weights, size_t limit);

private:
    void limitWithThreshold(float* weights, size_t limit);
    void limitWithNthElement(float* weights, size_t limit);
};

} // namespace WeightsLimit
