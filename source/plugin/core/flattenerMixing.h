#pragma once

// The per-slice work of the flattener's mix. Everything here runs on pool threads, once per
// slice of the pending vertices: it reads the tree and the cached parent column pointers and
// writes only the rows of the slice's vertices (in every dirty layer's map, the root's
// dual-quaternion list). It never allocates; the flattener prepared all memory before.

#include "core/vertexrange.h"
#include "core/weightsLimit.h"

class InfluenceWeightsMap;
class SkinLayer;
class SkinLayerManager;

namespace FlattenerMixing {

struct ApplyChangesTask {
    SkinLayerManager& manager;
    SkinLayer& root;
    // Slice k starts at position k * sliceVertexCount of the pending range, which picks its
    // limiter.
    unsigned int sliceVertexCount;
    // One per slice, prepared for the root's mapped influences; null without an influence
    // limit.
    WeightsLimit::Limiter* sliceLimiters;
};

void applyChangesInRange_parallel(const VertexSubrange& slice, ApplyChangesTask& task);

// Mixes the children of every dirty layer below and including this one into it, bottom child
// first, for the slice's vertices.
void mixDirtyHierarchy(ApplyChangesTask& task, SkinLayer& layer, const VertexSubrange& slice);

// "Over" blend of one child row into its parent's row: the child takes its row sum times the
// opacity, and the parent row is scaled down into what is left (never up).
void addLayerWeightsToParent(float opacity, const InfluenceWeightsMap& selfWeights,
                             InfluenceWeightsMap& parentWeights, unsigned int verticeID);

// Influence limit, then prune, on the root rows of the slice. The limiter is only used (and
// may only be null) when the manager has no influence limit.
void applyPreSkinClusterFilters(const SkinLayerManager& manager, InfluenceWeightsMap& rootWeights,
                                const VertexSubrange& slice, WeightsLimit::Limiter* limiter);

} // namespace FlattenerMixing
