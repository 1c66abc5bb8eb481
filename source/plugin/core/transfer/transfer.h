#pragma once

// Moving layer content along vertex associations and influence mappings: layer transfer between
// meshes and mirroring within one mesh.

#include "core/transfer/InfluencesMapping.h"
#include "core/transfer/LocalMirrorConfiguration.h"
#include "core/transfer/MirrorOptions.h"
#include "core/transfer/VertexMappingMode.h"

class LayerWeightsChange;
class SkinLayer;
class VertexRange;

namespace Transfer {

// Brings a layer's mirror effect up to date for the changed vertices and adds the vertices it
// wrote to outRange. The flattener calls it for every dirty layer before mixing.
void updateEffects(SkinLayer& layer, const VertexRange& changed, VertexRange& outRange);

// Mirrors the parts of the layer the options name over the range, recording what it changes
// in the undo record (bound to the layer by the caller).
void mirrorLayer(SkinLayer& layer, const VertexRange& range, LayerWeightsChange& undo,
                 const MirrorOptions& options);

} // namespace Transfer
