#pragma once

// Brush support over plain weight rows.

#include "core/simpleBuffer.h"

#include <cstddef>

namespace Influences {

// Zeroes the weights whose mask entry is false and scales the survivors so the row keeps the
// total it had before. When nothing survives the row stays all zero.
void removeUnusedWeightsKeepingOverallSum(float* weights, const bool* mask, size_t count);
void removeUnusedWeightsKeepingOverallSum(SimpleBuffer<float>& weights,
                                          const SimpleBuffer<bool>& mask);

} // namespace Influences
