#pragma once

// How weights turn into display colours: the ramps, the mask rule and the all-influences rule,
// each over a range of vertices of the colour buffer. Vertices beyond the colour buffer are
// skipped; vertices the data has no value for are drawn as unknown.

#include "core/paintcontext/LayersDisplay.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class InfluenceWeightsMap;
class SkinLayerWeightList;
class VertexRange;

namespace DisplayColorRules {

using rgba = LayersDisplay::rgba;

// One value per vertex: a scalar list, or one column of a weights map.
struct VertexValues {
    const float* base = nullptr;
    std::size_t stride = 1;
    unsigned int count = 0;

    // Nothing when the list is not initialized.
    static VertexValues of(const SkinLayerWeightList& list);
    // Nothing when the map has no column (or no array) for the influence.
    static VertexValues column(const InfluenceWeightsMap& weights, std::int32_t logical);

    bool exists() const { return base != nullptr; }
    bool has(unsigned int vertex) const { return vertex < count; }
    float at(unsigned int vertex) const { return base[static_cast<std::size_t>(vertex) * stride]; }
};

// a * (1 - f) + b * f in every channel.
rgba blendColor(const rgba& a, const rgba& b, float f);
// Black below 0.00001 and white above 0.99999; blue, green, yellow, orange, red in between.
rgba displayColorRamp(float w);
rgba greyRamp(float w);
// A yellowish grey, white at full mask, on a vertex with weights; red where there is nothing to
// mask.
rgba maskColor(float m, bool weighted);

void fillFlat(SimpleBuffer<rgba>& colors, const VertexRange& range, const rgba& color);
void displayGreyRamp(SimpleBuffer<rgba>& colors, const VertexRange& range,
                     const VertexValues& values);
void displayColorRampOver(SimpleBuffer<rgba>& colors, const VertexRange& range,
                          const VertexValues& values);
void displayMaskWeights(SimpleBuffer<rgba>& colors, const VertexRange& range,
                        const VertexValues& mask, const InfluenceWeightsMap& weights);

// Every influence in its column's colour, weighted, the current influence in white; runs in
// parallel slices, so an indexed range needs its sorted cache. columnColors is scratch space
// kept by the caller between runs.
void displayColorizedWeights(SimpleBuffer<rgba>& colors, const VertexRange& range,
                             const InfluenceWeightsMap& weights, std::int32_t currentInfluence,
                             std::vector<float>& columnColors);

} // namespace DisplayColorRules
