/*
 * Zeroes the masked-out weights of a row and rescales the survivors to the row's former total; the
 * buffer overload checks that the sizes match, then calls the raw-array version.
 */
#include "core/influences.h"

#include "core/assertions.h"
#include "core/normalization.h"

namespace Influences {

void removeUnusedWeightsKeepingOverallSum(float* weights, const bool* mask, size_t count) {
    const float total = Normalization::rowSum(weights, count);
    for (size_t i = 0; i < count; ++i) {
        weights[i] = mask[i] ? weights[i] : 0.0f;
    }
    const float keptSum = Normalization::rowSum(weights, count);
    // Returns early when nothing survived, leaving zeros and avoiding a division by zero, or when
    // the kept sum is already close to the total. Otherwise, for example, total 1 and kept 0.5
    // give scale 2.
    if (keptSum == 0.0f || Normalization::isCloseTo(keptSum, total)) {
        return;
    }
    // In double: a tiny kept sum must not overflow the factor to infinity.
    const double scale = static_cast<double>(total) / static_cast<double>(keptSum);
    for (size_t i = 0; i < count; ++i) {
        weights[i] = static_cast<float>(weights[i] * scale);
    }
}

void removeUnusedWeightsKeepingOverallSum(SimpleBuffer<float>& weights,
                                          const SimpleBuffer<bool>& mask) {
    VRDL2_ASSERT(weights.size == mask.size);
    removeUnusedWeightsKeepingOverallSum(weights.get(), mask.get(), weights.size);
}

} // namespace Influences
