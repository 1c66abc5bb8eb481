#include "core/SkinLayer.h"
#include "core/transfer/transfer.h"
#include "core/vertexrange.h"

#include <cstring>
#include <vector>

// The mirror computation itself (vertex association, seam blend, influence mapping) lands
// with the transfer passes. Until then a mirror effect maps every vertex and influence onto
// itself: the mirrored parts are copies of the layer's own, so the layer's effective data
// equals its own data whichever parts are switched on, and the flattener's path through the
// mirrored data is the one it will take.

namespace Transfer {

namespace {

void copyWeights(const InfluenceWeightsMap& source, InfluenceWeightsMap& destination,
                 const VertexRange& changed) {
    if (!source.isInitialized())
        return;
    if (destination.getNumVerts() == 0)
        destination.setNumVerts(source.getNumVerts());
    const unsigned int mapped = source.getNumMappedInfluences();
    destination.reserveInfluenceMappingMemory(mapped, true);
    std::vector<unsigned int> destinationColumn(mapped);
    for (unsigned int c = 0; c < mapped; ++c)
        destinationColumn[c] = destination.addInfluenceMapping(source.inflPhysicalToLogical[c]);

    const std::size_t destinationBytes = sizeof(float) * destination.getNumInfluences();
    changed.forEach([&](unsigned int vertex) {
        const float* from = source.getVertWeights(vertex);
        float* to = destination.getVertWeights(vertex);
        std::memset(to, 0, destinationBytes);
        for (unsigned int c = 0; c < mapped; ++c)
            to[destinationColumn[c]] = from[c];
    });
}

void copyList(const SkinLayerWeightList& source, SkinLayerWeightList& destination,
              const VertexRange& changed) {
    if (!source.isInitialized())
        return;
    destination.resize(source.getSize(), 0.0f);
    const float* from = source.getWeights();
    float* to = destination.getWeights();
    changed.forEach([&](unsigned int vertex) { to[vertex] = from[vertex]; });
}

} // namespace

void updateEffects(SkinLayer& layer, const VertexRange& changed, VertexRange& outRange) {
    const MirrorOptions& options = layer.getEffects().getMirrorOptions();
    if (!options.anyPartMirrored())
        return;
    LayerWeightData& mirrored = layer.getEffects().getMirroredData();
    if (options.mirrorWeights)
        copyWeights(layer.influenceWeightList, mirrored.influenceWeightList, changed);
    if (options.mirrorDq)
        copyList(layer.dqWeights, mirrored.dqWeights, changed);
    if (options.mirrorMask)
        copyList(layer.mask, mirrored.mask, changed);
    // Every vertex written is one of the changed ones, which the caller mixes anyway.
    outRange.extendWith(changed);
}

} // namespace Transfer
