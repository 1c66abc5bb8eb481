/*
 * Saves and puts back a scalar weight list's values over a vertex range, keeping the list's size
 * so that an absent list comes back as absent.
 */
#include "core/VertexWeightData.h"

#include "core/SkinLayerWeightList.h"
#include "core/copyRangeSorted.h"

namespace SkinLayerUndoRedo {

void snapshot(const SkinLayerWeightList& target, VertexWeightData& data, const VertexRange& range) {
    copyRangeSorted(range, data.range);
    data.weights.release();
    // An uninitialized list records size 0, which restore takes as the signal to release the
    // target.
    data.size = target.isInitialized() ? static_cast<int>(target.getSize()) : 0;
    if (data.size == 0)
        return;

    data.weights.resize(data.range.size());
    const float* source = target.getWeights();
    const unsigned int count = target.getSize();
    float* out = data.weights.get();
    data.range.forEachSorted([&](unsigned int v) {
        VRDL2_ASSERT(v < count);
        // Past the list's end reads as 0, as the restore's growth fills it.
        *out++ = v < count ? source[v] : 0.0f;
    });
}

void restore(const VertexWeightData& data, SkinLayerWeightList& target, const VertexRange& range) {
    if (data.size == 0) {
        target.release();
        return;
    }
    VRDL2_ASSERT(data.weights.size == range.size());
    // Sizing to the saved count first gives each vertex of range a slot before its saved value is
    // written.
    target.resize(static_cast<std::uint32_t>(data.size), 0.0f);
    const float* in = data.weights.get();
    range.forEachSorted([&](unsigned int v) { target.setWeight(v, *in++); });
}

} // namespace SkinLayerUndoRedo
