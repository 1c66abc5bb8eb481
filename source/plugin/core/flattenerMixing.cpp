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
// Vertices taken through the whole tree at a time: with a few layers of a few dozen influences
// their rows fit the first-level cache together.
constexpr unsigned int MIX_BLOCK_VERTICES = 64;

void resetWeights(InfluenceWeightsMap& weights, const VertexSubrange& slice) {
    const std::size_t rowBytes = sizeof(float) * weights.getNumInfluences();
    const unsigned int count = slice.size();
    if (!slice.range->isIndexed() && count != 0) {
        // Consecutive vertices own consecutive rows: one call clears them all.
        const unsigned int first = slice.range->changedFrom + slice.start;
        std::memset(weights.getVertWeights(first), 0, rowBytes * count);
        return;
    }
    slice.forEach(
        [&](unsigned int vertex) { std::memset(weights.getVertWeights(vertex), 0, rowBytes); });
}

void capRows(InfluenceWeightsMap& weights, const VertexSubrange& slice) {
    slice.forEach(
        [&](unsigned int vertex) { Normalization::capWeightsToMaxValue(weights, vertex, 1.0f); });
}

// The "over" blend of one child row into its parent row; addContributions(parentEmpty) then
// sets (parent empty) or adds the child's weights times the opacity in the parent's columns.
template <typename AddContributions>
inline void blendIntoParentRow(float opacity, const float* childRow, unsigned int childColumns,
                               float* parentRow, unsigned int parentColumns,
                               AddContributions&& addContributions) {
    // Columns past the mapped ones hold 0, so summing over the capacity is exact.
    const float weightSum = Normalization::rowSum(childRow, childColumns);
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
    addContributions(parentEmpty);
}

constexpr unsigned int NOT_CONSECUTIVE = ~0u;

// The parent column of the child's first column when the child's columns land in consecutive
// parent columns (as when the parent got its influences from this child), else
// NOT_CONSECUTIVE. Then the child's row is added to a plain span of the parent's row, a loop
// that vectorizes, instead of through one column pointer per weight.
unsigned int consecutiveParentColumn(const InfluenceWeightsMap& child,
                                     const InfluenceWeightsMap& parent) {
    if (child.getParentMap() != &parent)
        return NOT_CONSECUTIVE;
    const float* first = child.getParentInfluence(0, 0);
    const unsigned int mapped = child.getNumMappedInfluences();
    for (unsigned int i = 1; i < mapped; ++i) {
        if (child.getParentInfluence(i, 0) != first + i)
            return NOT_CONSECUTIVE;
    }
    const auto column = static_cast<unsigned int>(first - parent.getVertWeights());
    VRDL2_ASSERT(column + mapped <= parent.getNumInfluences());
    return column;
}

void addRowToConsecutiveColumns(float opacity, const float* childRow, unsigned int childColumns,
                                unsigned int mapped, float* parentRow, unsigned int parentColumns,
                                unsigned int firstColumn) {
    blendIntoParentRow(opacity, childRow, childColumns, parentRow, parentColumns,
                       [&](bool parentEmpty) {
                           float* target = parentRow + firstColumn;
                           if (parentEmpty) {
                               for (unsigned int i = 0; i < mapped; ++i)
                                   target[i] = childRow[i] * opacity;
                           } else {
                               for (unsigned int i = 0; i < mapped; ++i)
                                   target[i] += childRow[i] * opacity;
                           }
                       });
}

void setRowInClearedColumns(float opacity, const float* childRow, unsigned int childColumns,
                            unsigned int mapped, float* parentRow, unsigned int parentColumns,
                            unsigned int firstColumn) {
    VRDL2_ASSERT(Normalization::isNormalized(Normalization::rowSum(childRow, childColumns)));
    VRDL2_ASSERT(Normalization::rowSum(parentRow, parentColumns) == 0.0f);
    static_cast<void>(childColumns);
    static_cast<void>(parentColumns);
    float* target = parentRow + firstColumn;
    for (unsigned int i = 0; i < mapped; ++i)
        target[i] = childRow[i] * opacity;
}

// Asks for the row of the vertex PREFETCH_ROWS ahead, so that it arrives while the rows
// before it are mixed. Ahead in vertex numbers: right for intervals, a harmless guess for
// scattered vertices.
constexpr unsigned int PREFETCH_ROWS = 8;
constexpr std::size_t CACHE_LINE_FLOATS = 64 / sizeof(float);

inline void prefetchRowAhead(const InfluenceWeightsMap& weights, unsigned int vertex) {
    const unsigned int ahead = vertex + PREFETCH_ROWS;
    if (ahead >= weights.getNumVerts())
        return;
    const std::size_t columns = weights.getNumInfluences();
    const float* row = weights.getVertWeights() + static_cast<std::size_t>(ahead) * columns;
    for (std::size_t i = 0; i < columns; i += CACHE_LINE_FLOATS)
        __builtin_prefetch(row + i);
}

// parentCleared: the output rows were reset and no child has been added to them yet.
void addChildWeights(const SkinLayer& child, const InfluenceWeightsMap& childWeights,
                     InfluenceWeightsMap& output, const VertexSubrange& slice, bool parentCleared) {
    VRDL2_ASSERT(childWeights.isParentMapValid());
    const float opacity = child.getOpacity();
    const SkinLayerWeightList& mask = child.getEffects().getEffectiveMask();
    const float* maskValues = mask.isInitialized() ? mask.getWeights() : nullptr;
    const auto vertexOpacity = [&](unsigned int vertex) {
        return maskValues == nullptr ? opacity : opacity * maskValues[vertex];
    };
    const unsigned int firstColumn = consecutiveParentColumn(childWeights, output);
    if (firstColumn == NOT_CONSECUTIVE) {
        slice.forEach([&](unsigned int vertex) {
            prefetchRowAhead(childWeights, vertex);
            addLayerWeightsToParent(vertexOpacity(vertex), childWeights, output, vertex);
        });
        return;
    }
    const float* childArray = childWeights.getVertWeights();
    const unsigned int childColumns = childWeights.getNumInfluences();
    const unsigned int mapped = childWeights.getNumMappedInfluences();
    float* parentArray = output.getVertWeights();
    const unsigned int parentColumns = output.getNumInfluences();
    VRDL2_ASSERT(childWeights.getNumVerts() == output.getNumVerts());
    if (parentCleared) {
        // An empty parent row takes the child's weights times the opacity, whatever the sums,
        // so neither row needs summing.
        slice.forEach([&](unsigned int vertex) {
            prefetchRowAhead(childWeights, vertex);
            setRowInClearedColumns(vertexOpacity(vertex),
                                   childArray + static_cast<std::size_t>(vertex) * childColumns,
                                   childColumns, mapped,
                                   parentArray + static_cast<std::size_t>(vertex) * parentColumns,
                                   parentColumns, firstColumn);
        });
        return;
    }
    slice.forEach([&](unsigned int vertex) {
        prefetchRowAhead(childWeights, vertex);
        addRowToConsecutiveColumns(
            vertexOpacity(vertex), childArray + static_cast<std::size_t>(vertex) * childColumns,
            childColumns, mapped, parentArray + static_cast<std::size_t>(vertex) * parentColumns,
            parentColumns, firstColumn);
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
    blendIntoParentRow(
        opacity, childRow, selfWeights.getNumInfluences(), parentRow,
        parentWeights.getNumInfluences(), [&](bool parentEmpty) {
            for (unsigned int i = 0; i < mapped; ++i) {
                float* parentInfluence = selfWeights.getParentInfluence(i, verticeID);
                VRDL2_ASSERT(parentInfluence >= parentRow);
                VRDL2_ASSERT(parentInfluence < parentRow + parentWeights.getNumInfluences());
                const float contribution = childRow[i] * opacity;
                *parentInfluence = parentEmpty ? contribution : *parentInfluence + contribution;
            }
        });
}

void mixDirtyHierarchy(ApplyChangesTask& task, SkinLayer& layer, const VertexSubrange& slice) {
    // A leaf's weights are its own and a clean group's mix is still valid.
    if (!layer.isDirty() || layer.getChildren().empty())
        return;
    InfluenceWeightsMap& selfWeights = layer.influenceWeightList;
    VRDL2_ASSERT(selfWeights.getNumVerts() != 0);
    const bool weightsOrMask = slice.isChangeType(WEIGHTS_OR_MASK);
    const bool dq = slice.isChangeType(VertexRange::CHANGE_DQ_WEIGHTS);

    bool rowsCleared = false;
    if (weightsOrMask && selfWeights.isInitialized()) {
        resetWeights(selfWeights, slice);
        rowsCleared = true;
    }

    for (SkinLayer* child : layer.getChildren()) {
        if (!child->isEnabled())
            continue;
        mixDirtyHierarchy(task, *child, slice);
        const InfluenceWeightsMap& childWeights =
            child->getEffects().getEffectiveInfluenceWeights();
        if (weightsOrMask && childWeights.getNumMappedInfluences() > 0 &&
            childWeights.isInitialized()) {
            addChildWeights(*child, childWeights, selfWeights, slice, rowsCleared);
            rowsCleared = false;
        }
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

namespace {

// The mix of one block of a slice, then the root's filters and cap.
void mixBlock(const VertexSubrange& block, ApplyChangesTask& task, WeightsLimit::Limiter* limiter) {
    mixDirtyHierarchy(task, task.root, block);
    InfluenceWeightsMap& rootWeights = task.root.influenceWeightList;
    // Filters and the cap only concern weights, and need rows to work on.
    if (!block.isChangeType(WEIGHTS_OR_MASK) || !rootWeights.isInitialized())
        return;
    applyPreSkinClusterFilters(task.manager, rootWeights, block, limiter);
    capRows(rootWeights, block);
}

} // namespace

void applyChangesInRange_parallel(const VertexSubrange& slice, ApplyChangesTask& task) {
    WeightsLimit::Limiter* limiter = task.sliceLimiters == nullptr
                                         ? nullptr
                                         : task.sliceLimiters + slice.start / task.sliceVertexCount;
    // Every step works on each vertex on its own, so the order of vertices between steps is
    // free: a block goes through the whole tree while its rows of every layer are still in the
    // first-level cache, instead of each step streaming the whole slice's rows from memory.
    const unsigned int size = slice.size();
    for (unsigned int done = 0; done < size; done += MIX_BLOCK_VERTICES) {
        const VertexSubrange block(*slice.range, slice.start + done,
                                   std::min(MIX_BLOCK_VERTICES, size - done));
        mixBlock(block, task, limiter);
    }
}

} // namespace FlattenerMixing
