/*
 * Mirrors a layer's weights, dual-quaternion weights and mask across the mesh's mirror plane. The
 * general mirrorLayer first narrows the requested range to the vertices the mirror association
 * knows. It then widens that range with their counterparts, picks the source side and runs the
 * transfer passes with a seam blend from mirrorBlendWeight. ensureVertexMirrorCache must run
 * before the association is read. The SkinLayer overload passes one layer as source, initial and
 * destination, then reports the written range to the layer.
 */
#include "core/FlushUpdates.h"
#include "core/LayerWeightsChange.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/transfer/transfer.h"
#include "core/transfer/transferPasses.h"
#include "core/vertexrange.h"

#include <algorithm>
#include <cmath>

namespace Transfer {

namespace {

// The range's vertices that the association knows, as an indexed range (or the whole range
// when it covers every vertex, which needs no counterparts added).
VertexRange knownVertices(const VertexRange& range, unsigned int vertexCount) {
    VertexRange result;
    // With vertexCount 100, an indexed range {3, 150} comes back as {3}; only a plain range
    // starting at 0 and reaching past the last vertex is taken whole.
    if (!range.isIndexed() && range.changedFrom == 0 && range.changedTo >= vertexCount) {
        result.setToAllVerts(vertexCount);
        return result;
    }
    range.forEach([&](unsigned int v) {
        if (v < vertexCount)
            result.addVertex(v);
    });
    return result;
}

// The given vertices and their mirror counterparts, ready for slicing.
VertexRange workingRange(const VertexRange& known, const VertexTransferAssociations& associations) {
    VertexRange working = known;
    // Counterparts are added only for an indexed range; the whole-mesh range already holds every
    // vertex.
    if (working.isIndexed())
        associations.collectDestinations(known, working);
    // Rebuilt after the counterparts were appended, and the change flags are cleared; mirrorLayer
    // sets flags on outRange only for the parts it actually writes.
    working.rebuildSortedCache();
    working.changeType = 0;
    return working;
}

} // namespace

float mirrorBlendWeight(bool flip, bool positiveIsSource, double width, double p) {
    if (flip)
        return 1.0f;
    double e = 0.0;
    // A width that is not a number (from a damaged scene, say) seams like width 0 instead of
    // handing NaN to the passes.
    if (width != 0.0 && !std::isnan(width))
        e = std::clamp(0.5 + 2.0 * p / width, 0.0, 1.0);
    else
        e = p > 0.0 ? 1.0 : 0.0;
    // A NaN axis position gets through std::clamp unchanged, so it is set to halfway here.
    if (std::isnan(e))
        e = 0.5;
    return static_cast<float>(positiveIsSource ? 1.0 - e : e);
}

void mirrorLayer(const LayerWeightData& source, const LayerWeightData& initial,
                 LayerWeightData& destination, LocalMirrorConfiguration& configuration,
                 const VertexRange& range, LayerWeightsChange* undo, const MirrorOptions& options,
                 VertexRange& outRange) {
    // On any early return, outRange is left as it was.
    if (!configuration.influencesMapping.isInitialized() || range.empty())
        return;
    configuration.ensureVertexMirrorCache();
    const VertexTransferAssociations& associations = configuration.vertexMapping;
    // A manager without a mesh builds no association: nothing to mirror.
    if (!associations.isInitialized())
        return;

    const VertexRange known = knownVertices(range, associations.size());
    if (known.empty())
        return;
    const bool flip = options.direction == MirrorDirection::flip;
    // For guess, the majority side of the known vertices becomes the source.
    const bool positiveIsSource = options.direction == guess
                                      ? isRangeOnPositiveSide(known, associations)
                                      : options.direction == positiveToNegative;
    const VertexRange working = workingRange(known, associations);
    const double width = configuration.mirrorWidth;
    const BlendWeightFunc blend = [flip, positiveIsSource, width](const VertexTransferInfo& info) {
        return mirrorBlendWeight(flip, positiveIsSource, width, info.axisPosition);
    };
    const InfluencesMapping& mapping = configuration.influencesMapping;

    unsigned int written = 0;
    if (options.mirrorWeights && source.influenceWeightList.isInitialized()) {
        // Each part is mirrored only when the options ask for it and the source holds it. The
        // initial arrays supply the values that partly blended vertices start from.
        transferInfluenceWeights(source.influenceWeightList, destination.influenceWeightList,
                                 initial.influenceWeightList, associations, mapping, working, blend,
                                 undo != nullptr ? &undo->weights : nullptr);
        written |= VertexRange::CHANGE_WEIGHTS;
    }
    if (options.mirrorDq && source.dqWeights.isInitialized()) {
        transferWeightList(source.dqWeights, initial.dqWeights, destination.dqWeights, associations,
                           mapping, working, blend, undo != nullptr ? &undo->dqWeights : nullptr);
        written |= VertexRange::CHANGE_DQ_WEIGHTS;
    }
    if (options.mirrorMask && source.mask.isInitialized()) {
        transferWeightList(source.mask, initial.mask, destination.mask, associations, mapping,
                           working, blend, undo != nullptr ? &undo->mask : nullptr);
        written |= VertexRange::CHANGE_MASK;
    }
    if (written == 0)
        return;
    outRange.extendWith(working);
    outRange.changeType |= written;
}

void mirrorLayer(SkinLayer& layer, const VertexRange& range, LayerWeightsChange* undo,
                 const MirrorOptions& options) {
    SkinLayerManager& manager = layer.getManager();
    // One mix for all parts, when the scope closes.
    FlushUpdates scope(manager);
    // The same layer is read and written.
    VertexRange changed;
    mirrorLayer(layer, layer, layer, manager.getMirrorConfiguration(), range, undo, options,
                changed);
    if (!changed.empty())
        layer.vertexRangeChanged(changed);
}

} // namespace Transfer
