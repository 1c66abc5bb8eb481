#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/transfer/transfer.h"
#include "core/vertexrange.h"

#include <cstring>
#include <vector>

namespace Transfer {

namespace {

// ---- stand-in when there is nothing to mirror with
//
// The mixer reads a layer with a mirror effect through the effect's mirrored data. When no
// mirror can run (no influence mapping configured yet, or no mesh to build the vertex
// association from), the mirrored parts take the layer's own values over the changed vertices:
// the layer then mixes as itself instead of dropping out of the mix or keeping values from an
// earlier configuration.

void copyWeights(const InfluenceWeightsMap& source, InfluenceWeightsMap& destination,
                 const VertexRange& changed) {
    if (!source.isInitialized())
        return;
    const unsigned int mapped = source.getNumMappedInfluences();
    destination.reserveInfluenceMappingMemory(mapped, true);
    std::vector<unsigned int> destinationColumn(mapped);
    for (unsigned int c = 0; c < mapped; ++c)
        destinationColumn[c] = destination.addInfluenceMapping(source.inflPhysicalToLogical[c]);
    if (!destination.isInitialized())
        return;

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
    const float* from = source.getWeights();
    float* to = destination.getWeights();
    changed.forEach([&](unsigned int vertex) { to[vertex] = from[vertex]; });
}

void copyMirroredParts(const SkinLayer& layer, LayerWeightData& mirrored,
                       const MirrorOptions& options, const VertexRange& changed) {
    if (options.mirrorWeights)
        copyWeights(layer.influenceWeightList, mirrored.influenceWeightList, changed);
    if (options.mirrorDq)
        copyList(layer.dqWeights, mirrored.dqWeights, changed);
    if (options.mirrorMask)
        copyList(layer.mask, mirrored.mask, changed);
}

bool canMirror(LocalMirrorConfiguration& configuration) {
    if (!configuration.influencesMapping.isInitialized())
        return false;
    configuration.ensureVertexMirrorCache();
    return configuration.vertexMapping.isInitialized();
}

// Empties a mirrored map, keeping the parent the mixer adds it into.
void releaseWeights(InfluenceWeightsMap& weights) {
    InfluenceWeightsMap* parent = weights.getParentMap();
    weights = InfluenceWeightsMap();
    weights.setParentMap(parent);
}

// The mirrored parts follow the layer's own; a part the layer does not have (any more: a mask
// released, weights undone to none) is absent from the mirrored data too, so the mixer sees no
// mask, blend weights or weights there either instead of an earlier mirror's.
void sizeMirroredData(const SkinLayer& layer, LayerWeightData& mirrored) {
    if (layer.mask.isInitialized())
        mirrored.mask.resize(layer.mask.getSize(), 0.0f);
    else if (mirrored.mask.isInitialized())
        mirrored.mask.release();
    if (layer.dqWeights.isInitialized())
        mirrored.dqWeights.resize(layer.dqWeights.getSize(), 0.0f);
    else if (mirrored.dqWeights.isInitialized())
        mirrored.dqWeights.release();
    if (!layer.influenceWeightList.isInitialized() && mirrored.influenceWeightList.isInitialized())
        releaseWeights(mirrored.influenceWeightList);
    if (mirrored.influenceWeightList.getNumVerts() == 0)
        mirrored.influenceWeightList.setNumVerts(layer.influenceWeightList.getNumVerts());
}

} // namespace

void updateEffects(SkinLayer& layer, const VertexRange& changed, VertexRange& outRange) {
    const MirrorOptions options = layer.getEffects().getMirrorOptions();
    if (!options.anyPartMirrored() || changed.empty())
        return;
    LayerWeightData& mirrored = layer.getEffects().getMirroredData();
    sizeMirroredData(layer, mirrored);

    LocalMirrorConfiguration& configuration = layer.getManager().getMirrorConfiguration();
    if (!canMirror(configuration)) {
        copyMirroredParts(layer, mirrored, options, changed);
        return;
    }
    VertexRange written;
    mirrorLayer(layer, layer, mirrored, configuration, changed, nullptr, options, written);
    outRange.extendWith(written);
}

} // namespace Transfer
