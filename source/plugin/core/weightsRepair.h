#pragma once

// Weights that come from outside the layer stack (a skin cluster whose normalization was off,
// an imported character) can hold rows summing above 1, negative or non-finite values. The
// mixer and the transfer passes rely on every layer row summing to at most 1 with values in
// [0, 1]; these repairs establish that where such weights become layer data.

#include "core/InfluenceWeightsMap.h"
#include "core/SkinLayerWeightList.h"

namespace Normalization {

// Values that are negative or not finite become 0; rows then summing above 1 (beyond the
// normalized tolerance) are scaled to sum exactly 1. Returns the number of rows changed.
unsigned int repairRows(InfluenceWeightsMap& map);

// Values outside [0, 1] are clamped into it, NaN becomes 0. Returns the number changed.
unsigned int clampToUnitInterval(SkinLayerWeightList& list);

} // namespace Normalization
