#include "core/flattenerMixing.h"

#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/assertions.h"
#include "core/normalization.h"

#include <algorithm>
#include <cstring>

namespace FlattenerMixing {

namespace {

constexpr unsigned int WEIGHTS_OR_MASK = VertexRange::CHANGE_WEIGHTS | VertexRange::CHANGE_MASK;
// Below this a parent row counts as empty: the child's weights are set, not added.
constexpr float EMPTY_ROW_SUM = 1e-6f;

void resetWeights(InfluenceWeightsMap& weights, const VertexSubrange& slice) {
    const std::size_t rowBytes = sizeof(float) * weights.getNumInfluences();
    slice.forEach(
        [&](unsigned int vertex) { std::memset(weights.getVertWeights(vertex), 0, rowBytes); });
}

void capRows(InfluenceWeightsMap& weights, const VertexSubrange& slice) {
    slice.forEach(
        [&](unsigned int vertex) { Normalization::capWeightsToMaxValue(weights, vertex, 1.0f); });
}

void addChildWeights(const SkinLayer& child, const InfluenceWeightsMap& childWeights,
                     InfluenceWeightsMap& output, const VertexSubrange& slice) {
    VRDL2_ASSERT(childWeights.isParentMapValid());
    const float opacity = child.getOpacity();
    const SkinLayerWeightList& mask = child.getEffects().getEffectiveMask();
    if (!mask.isInitialized()) {
        slice.forEach([&](unsigned int vertex) {
            addLayerWeightsToParent(opacity, childWeights, output, vertex);
        });
        return;
    }
    const float* maskValues = mask.getWeights();
    slice.forEach([&](unsigned int vertex) {
        addLayerWeightsToParent(opacity * maskValues[vertex], childWeights, output, vertex);
    });
}

void addChildDqWeights(const SkinLayer& child, SkinLayerWeightList& rootDq,
                       const VertexSubrange& slice) {
    const float* childValues = child.dqWeights.getWeights();
    float* rootValues = rootDq.getWeights();
    slice.forEach([&](unsigned int vertex) {
        rootValues[vertex] += childValues[vertex] * child.getVertexOpacity(vertex);
    });
}

// The root's list was reset on every pending vertex, so leaves below a clean group have to add
// theirs again even though the group's weights are not re-mixed.
void addCleanGroupDqWeights(const SkinLayer& group, SkinLayerWeightList& rootDq,
                            const VertexSubrange& slice) {
    for (const SkinLayer* child : group.getChildren()) {
        if (!child->isEnabled())
            continue;
        if (!child->getChildren().empty())
            addCleanGroupDqWeights(*child, rootDq, slice);
        else if (child->dqWeights.isInitialized())
            addChildDqWeights(*child, rootDq, slice);
    }
}

} // namespace

void addLayerWeightsToParent(float opacity, const InfluenceWeightsMap& selfWeights,
                             InfluenceWeightsMap& parentWeights, unsigned int verticeID) {
    VRDL2_ASSERT(selfWeights.inflPhysicalToLogical.size() > 0);
    VRDL2_ASSERT(selfWeights.isParentMapValid());
    const unsigned int mapped = selfWeights.getNumMappedInfluences();
    const float* childRow = selfWeights.getVertWeights(verticeID);
    float* parentRow = parentWeights.getVertWeights(verticeID);
    const unsigned int parentColumns = parentWeights.getNumInfluences();

    // Columns past the mapped ones hold 0, so summing over the capacity is exact.
    const float weightSum = Normalization::rowSum(childRow, selfWeights.getNumInfluences());
    using Normalization::isNormalized;
    VRDL2_ASSERT(isNormalized(weightSum));
    const float parentWeightSum = Normalization::rowSum(parentRow, parentColumns);
    VRDL2_ASSERT(isNormalized(parentWeightSum));

    const bool parentEmpty = !(parentWeightSum > EMPTY_ROW_SUM);
    if (!parentEmpty) {
        // A row counts as normalized up to a sum a little above 1; the room it leaves below
        // must not turn negative, or the parent's weights would.
        const float scale = std::max(0.0f, 1.0f - weightSum * opacity) / parentWeightSum;
        if (scale < 1.0f) {
            for (unsigned int i = 0; i < parentColumns; ++i)
                parentRow[i] *= scale;
        }
    }

    for (unsigned int i = 0; i < mapped; ++i) {
        float* parentInfluence = selfWeights.getParentInfluence(i, verticeID);
        VRDL2_ASSERT(parentInfluence >= parentWeights.getVertWeights(verticeID));
        VRDL2_ASSERT(parentInfluence <
                     parentWeights.getVertWeights(verticeID) + parentWeights.getNumInfluences());
        const float contribution = childRow[i] * opacity;
        *parentInfluence = parentEmpty ? contribution : *parentInfluence + contribution;
    }
}

void mixDirtyHierarchy(ApplyChangesTask& task, SkinLayer& layer, const VertexSubrange& slice) {
    // A leaf's weights are its own and a clean group's mix is still valid.
    if (!layer.isDirty() || layer.getChildren().empty())
        return;
    InfluenceWeightsMap& selfWeights = layer.influenceWeightList;
    VRDL2_ASSERT(selfWeights.getNumVerts() != 0);
    const bool weightsOrMask = slice.isChangeType(WEIGHTS_OR_MASK);
    const bool dq = slice.isChangeType(VertexRange::CHANGE_DQ_WEIGHTS);

    if (weightsOrMask && selfWeights.isInitialized())
        resetWeights(selfWeights, slice);

    for (SkinLayer* child : layer.getChildren()) {
        if (!child->isEnabled())
            continue;
        mixDirtyHierarchy(task, *child, slice);
        const InfluenceWeightsMap& childWeights =
            child->getEffects().getEffectiveInfluenceWeights();
        if (weightsOrMask && childWeights.getNumMappedInfluences() > 0 &&
            childWeights.isInitialized())
            addChildWeights(*child, childWeights, selfWeights, slice);
        if (!dq)
            continue;
        if (child->getChildren().empty()) {
            if (child->dqWeights.isInitialized())
                addChildDqWeights(*child, task.root.dqWeights, slice);
        } else if (!child->isDirty()) {
            addCleanGroupDqWeights(*child, task.root.dqWeights, slice);
        }
    }

    if (selfWeights.isInitialized())
        capRows(selfWeights, slice);
}

void applyPreSkinClusterFilters(const SkinLayerManager& manager, InfluenceWeightsMap& rootWeights,
                                const VertexSubrange& slice, WeightsLimit::Limiter* limiter) {
    const unsigned int limit = manager.getInfluenceLimitPerVert();
    if (limit != 0) {
        VRDL2_ASSERT(limiter != nullptr);
        slice.forEach([&](unsigned int vertex) {
            limiter->applyLimit(rootWeights.getVertWeights(vertex), limit);
        });
    }
    const float threshold = manager.getPruneWeightsFilterThreshold();
    if (threshold > 0.0f) {
        slice.forEach([&](unsigned int vertex) { rootWeights.pruneWeights(vertex, threshold); });
    }
}

void applyChangesInRange_parallel(const VertexSubrange& slice, ApplyChangesTask& task) {
    mixDirtyHierarchy(task, task.root, slice);
    InfluenceWeightsMap& rootWeights = task.root.influenceWeightList;
    // Filters and the cap only concern weights, and need rows to work on.
    if (!slice.isChangeType(WEIGHTS_OR_MASK) || !rootWeights.isInitialized())
        return;
    WeightsLimit::Limiter* limiter = task.sliceLimiters == nullptr
                                         ? nullptr
                                         : task.sliceLimiters + slice.start / task.sliceVertexCount;
    applyPreSkinClusterFilters(task.manager, rootWeights, slice, limiter);
    capRows(rootWeights, slice);
}

} // namespace FlattenerMixing
