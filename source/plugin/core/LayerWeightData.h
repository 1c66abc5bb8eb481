#pragma once

// The weight content of a layer: influence weights, mask and dual-quaternion blend weights.

#include "core/SkinLayerWeightList.h"

class LayerWeightData {
public:
    LayerWeightData() = default;
    LayerWeightData(const LayerWeightData&) = delete;
    LayerWeightData& operator=(const LayerWeightData&) = delete;

    // Weights per vertex and influence.
    InfluenceWeightsMap influenceWeightList;
    // Per-vertex multiplier of the layer's opacity; uninitialized means no mask.
    SkinLayerWeightList mask;
    // Per-vertex dual-quaternion blend weight the layer contributes; uninitialized means none.
    SkinLayerWeightList dqWeights;
};
