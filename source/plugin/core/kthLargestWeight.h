#pragma once

// The k-th largest weight of a row, the threshold of the influence limit: a linear, branch-free
// selection for small k. Both versions are here so the tests can hold them against each other;
// use kthLargestWeight.

#include <cstddef>

namespace WeightsLimit {

// Largest k the selection handles; larger limits select with nth_element instead.
constexpr size_t MAX_SELECTION_K = 8;

// k-th largest of weights[0 .. count - 1], counting equal weights separately.
// Needs 1 <= k <= MAX_SELECTION_K and k <= count.
float kthLargestWeight(const float* weights, size_t count, size_t k);

// Plain scalar version, used where no SIMD version exists.
float kthLargestWeightScalar(const float* weights, size_t count, size_t k);

} // namespace WeightsLimit
