#pragma once

// Moving layer content along vertex associations and influence mappings: layer transfer between
// meshes and mirroring within one mesh.

#include "core/transfer/InfluencesMapping.h"
#include "core/transfer/LocalMirrorConfiguration.h"
#include "core/transfer/MirrorOptions.h"
#include "core/transfer/VertexMappingMode.h"
#include "core/transfer/VertexTransferAssociations.h"

#include <vector>

class LayerWeightData;
class LayerWeightsChange;
class SkinLayer;
class SkinLayerManager;
class VertexRange;

namespace Transfer {

// What one transfer needs.
struct WeightTransferAssociation {
    VertexTransferAssociations associations;
    InfluencesMapping mapping;
};

// Copies the whole layer tree of source under destination's root, one new layer per source
// layer, appending each created layer to created (parents before their children). The two
// managers must differ.
MStatus transferLayers(SkinLayerManager& source, SkinLayerManager& destination,
                       VertexMappingMode mode, const InfluencesMapping& mapping,
                       std::vector<SkinLayer*>& created);

// Transfers one layer's content (weights, dual-quaternion weights, mask) over range.
void transferLayer(const VertexRange& range, const LayerWeightData& source,
                   LayerWeightData& destination, const WeightTransferAssociation& association,
                   LayerWeightsChange* undo);

// Mirrors the parts of the layer the options name over the range and the range's mirror
// counterparts, recording what it changes in undo (bound to the layer by the caller; may be
// null), then tells the flattener what changed.
void mirrorLayer(SkinLayer& layer, const VertexRange& range, LayerWeightsChange* undo,
                 const MirrorOptions& options);

// The general mirror: source read, initial the values partly replaced vertices start from,
// destination written. outRange (empty on entry) receives the vertices written and the change
// type flags of the parts written.
void mirrorLayer(const LayerWeightData& source, const LayerWeightData& initial,
                 LayerWeightData& destination, LocalMirrorConfiguration& configuration,
                 const VertexRange& range, LayerWeightsChange* undo, const MirrorOptions& options,
                 VertexRange& outRange);

// Brings a layer's mirror effect up to date for the changed vertices and adds the vertices it
// wrote to outRange. The flattener calls it for every dirty layer before mixing.
void updateEffects(SkinLayer& layer, const VertexRange& changed, VertexRange& outRange);

// The seam blend weight of a destination vertex at axis position p.
float mirrorBlendWeight(bool flip, bool positiveIsSource, double width, double p);

} // namespace Transfer
