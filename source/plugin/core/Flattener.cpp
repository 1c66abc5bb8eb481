#include "core/Flattener.h"

#include "core/SkinClusterInfo.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/assertions.h"
#include "core/flattenerMixing.h"
#include "core/normalization.h"
#include "core/threading2.h"
#include "core/transfer/transfer.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr unsigned int WEIGHTS_OR_MASK = VertexRange::CHANGE_WEIGHTS | VertexRange::CHANGE_MASK;

// ---- mirror effects

bool dirtyTreeHasMirrorEffects(const SkinLayer& layer) {
    if (!layer.isDirty())
        return false;
    if (layer.getEffects().isMirrorEnabled())
        return true;
    for (const SkinLayer* child : layer.getChildren()) {
        if (dirtyTreeHasMirrorEffects(*child))
            return true;
    }
    return false;
}

// Children first: a parent's effect reads what its children's effects produced.
void updateEffects_recursive(SkinLayer& layer, const VertexRange& changed, VertexRange& pending) {
    if (!layer.isDirty())
        return;
    for (SkinLayer* child : layer.getChildren())
        updateEffects_recursive(*child, changed, pending);
    Transfer::updateEffects(layer, changed, pending);
}

bool isGroupWithMirrorEffect(const SkinLayer& layer) {
    return layer.getParent() != nullptr && !layer.getChildren().empty() &&
           layer.getEffects().isMirrorEnabled();
}

// A group's effect mirrors the group's mix, which is only up to date once the mix has run.
void updateGroupEffects_recursive(SkinLayer& layer, const VertexRange& changed,
                                  VertexRange& pending) {
    if (!layer.isDirty())
        return;
    for (SkinLayer* child : layer.getChildren())
        updateGroupEffects_recursive(*child, changed, pending);
    if (isGroupWithMirrorEffect(layer))
        Transfer::updateEffects(layer, changed, pending);
}

// The most dirty groups with mirror effects found on one path down the tree: each needs the
// mix below it done before it can mirror, so each takes one more round of mixing.
unsigned int nestedGroupEffects(const SkinLayer& layer) {
    if (!layer.isDirty())
        return 0;
    unsigned int deepest = 0;
    for (const SkinLayer* child : layer.getChildren())
        deepest = std::max(deepest, nestedGroupEffects(*child));
    return deepest + (isGroupWithMirrorEffect(layer) ? 1 : 0);
}

// ---- preparation (calling thread only: everything here may reallocate)

void ensureParentHasAllInfluences(InfluenceWeightsMap& map) {
    VRDL2_ASSERT(map.getParentMap() != nullptr);
    InfluenceWeightsMap& parent = *map.getParentMap();
    unsigned int missing = 0;
    for (const unsigned int logical : map.inflPhysicalToLogical)
        missing += parent.hasLogicalInfluence(logical) ? 0 : 1;
    if (missing == 0)
        return;
    // One reallocation for all new columns instead of one per influence.
    parent.reserveInfluenceMappingMemory(parent.getNumMappedInfluences() + missing, true);
    for (const unsigned int logical : map.inflPhysicalToLogical)
        parent.addInfluenceMapping(logical);
}

void initializeMemoryBeforeDirtyHierarchyMixing(SkinLayerManager& manager, SkinLayer& layer) {
    if (layer.getChildren().empty())
        return;
    VRDL2_ASSERT(layer.influenceWeightList.getNumVerts() == manager.getMeshVertCount());
    for (SkinLayer* child : layer.getChildren()) {
        initializeMemoryBeforeDirtyHierarchyMixing(manager, *child);
        ensureParentHasAllInfluences(child->getEffects().getEffectiveInfluenceWeights());
    }
    // Only now is this layer's array final for this mix, so the column pointers into it stay
    // valid while the slices run.
    for (SkinLayer* child : layer.getChildren()) {
        InfluenceWeightsMap& childWeights = child->getEffects().getEffectiveInfluenceWeights();
        if (!child->isEnabled() || !childWeights.isInitialized())
            continue;
        childWeights.initializeParentMapping();
        VRDL2_ASSERT(childWeights.isParentMapValid());
    }
}

// The mix skips disabled layers, so whatever changed below one was not mixed: it stays dirty,
// and enabling the layer again mixes it.
void cleanDirtyFlag(SkinLayer& layer) {
    if (!layer.isDirty())
        return;
    layer.clearDirty();
    for (SkinLayer* child : layer.getChildren()) {
        if (child->isEnabled())
            cleanDirtyFlag(*child);
    }
}

// Adds the logical influence of every root column that is at least SMALL_NUMBER_LAMBDA on some
// pending vertex. A column stops being tested once it was found, so the walk ends early when
// every column is in use.
void collectNonZeroInfluences(const InfluenceWeightsMap& rootWeights, const VertexRange& pending,
                              std::unordered_set<unsigned int>& influences) {
    const unsigned int mapped = rootWeights.getNumMappedInfluences();
    if (!rootWeights.isInitialized() || mapped == 0)
        return;
    std::vector<char> found(mapped, 0);
    unsigned int remaining = mapped;
    const float* weights = rootWeights.getVertWeights();
    const std::size_t stride = rootWeights.getNumInfluences();
    pending.forEach([&](unsigned int vertex) {
        if (remaining == 0)
            return;
        const float* row = weights + vertex * stride;
        for (unsigned int c = 0; c < mapped; ++c) {
            if (found[c] == 0 &&
                static_cast<double>(row[c]) >= Normalization::SMALL_NUMBER_LAMBDA) {
                found[c] = 1;
                --remaining;
            }
        }
    });
    for (unsigned int c = 0; c < mapped; ++c) {
        if (found[c] != 0)
            influences.insert(rootWeights.inflPhysicalToLogical[c]);
    }
}

// The existing elements of the skin cluster's "matrix" array: every influence it has.
void getAllSkinClusterInfluences(const SkinLayerManager& manager,
                                 std::unordered_set<unsigned int>& influences) {
    if (!manager.hasSkinCluster())
        return;
    MStatus status;
    const MPlug matrix = MFnDependencyNode(manager.getSkinCluster()).findPlug("matrix", &status);
    if (!status)
        return;
    MIntArray indices;
    matrix.getExistingArrayAttributeIndices(indices, &status);
    if (!status)
        return;
    for (unsigned int i = 0; i < indices.length(); ++i)
        influences.insert(static_cast<unsigned int>(indices[i]));
}

} // namespace

void Flattener::wholeLayerChanged(SkinLayer& layer, unsigned int changeType) {
    pendingChanges.setToAllVerts(manager.getMeshVertCount());
    pendingChanges.changeType |= changeType;
    setLayerDirty(&layer);
}

void Flattener::vertexRangeChanged(SkinLayer& layer, const VertexRange& range) {
    pendingChanges.extendWith(range);
    setLayerDirty(&layer);
}

// Up to the root even past dirty layers: a layer under a disabled one keeps its dirty flag
// across mixes while its ancestors are cleaned.
void Flattener::setLayerDirty(SkinLayer* layer) {
    for (; layer != nullptr; layer = layer->getParent())
        layer->markDirty();
}

void Flattener::detectWriteMode() {
    writeViaPlugs = true;
    if (!manager.hasSkinCluster())
        return;
    std::vector<SkinClusterInfo::Influence> influences;
    if (!SkinClusterInfo(manager.getSkinCluster()).listInfluences(influences))
        return;
    writeViaPlugs = false;
    for (const SkinClusterInfo::Influence& influence : influences)
        writeViaPlugs = writeViaPlugs || !influence.path.isValid();
}

void Flattener::applyChanges() {
    if (pendingChanges.empty())
        return;
    SkinLayer& root = *manager.getRootLayer();
    // A stack without layers defines no weights: the skin cluster keeps its own (a filter set
    // before the first layer, or a scene opened with no layers, must not clear it).
    if (!manager.hasLayers()) {
        cleanDirtyFlag(root);
        pendingChanges.reset();
        return;
    }

    if (dirtyTreeHasMirrorEffects(root)) {
        // The effects extend the pending vertices while they read the ones that changed.
        const VertexRange changed = pendingChanges;
        updateEffects_recursive(root, changed, pendingChanges);
    }
    pendingChanges.rebuildSortedCache();
    // A mask scales the layer's blend weights as much as its influence weights.
    if (pendingChanges.isChangeType(VertexRange::CHANGE_MASK))
        pendingChanges.changeType |= VertexRange::CHANGE_DQ_WEIGHTS;

    const bool rootInitialized = root.influenceWeightList.isInitialized();
    collectInfluencesBeforeMixing(rootInitialized);
    if (pendingChanges.isChangeType(VertexRange::CHANGE_DQ_WEIGHTS))
        resetRootDqWeights();
    initializeMemoryBeforeDirtyHierarchyMixing(manager, root);
    mix();
    remixGroupEffects(rootInitialized);
    cleanDirtyFlag(root);
    writeResults(rootInitialized);

    manager.getDisplay().markRange(pendingChanges);
    pendingChanges.reset();
}

void Flattener::rewriteSkinCluster() {
    writeAllInfluences = true;
    wholeLayerChanged(*manager.getRootLayer(), VertexRange::CHANGE_ALL);
}

void Flattener::collectInfluencesBeforeMixing(bool rootInitialized) {
    const InfluenceWeightsMap& rootWeights = manager.getRootLayer()->influenceWeightList;
    if (writeAllInfluences) {
        writeAllInfluences = false;
        influencesToWrite.clear();
        getAllSkinClusterInfluences(manager, influencesToWrite);
    } else if (!rootInitialized) {
        // No layer holds weights yet: every influence of the skin cluster is written, as 0.
        getAllSkinClusterInfluences(manager, influencesToWrite);
    } else if (pendingChanges.isChangeType(WEIGHTS_OR_MASK)) {
        // Influences about to drop to zero must be written too, so they are collected before
        // the mix changes the root.
        influencesToWrite.clear();
        collectNonZeroInfluences(rootWeights, pendingChanges, influencesToWrite);
    }
}

// The effects above ran before the mix, so a group's effect mirrored the group's previous mix.
// Each round mirrors the groups' fresh mixes and mixes again; the mix rebuilds every dirty row
// from the children, so running it again gives the same rows where nothing changed.
void Flattener::remixGroupEffects(bool rootInitialized) {
    SkinLayer& root = *manager.getRootLayer();
    for (unsigned int rounds = nestedGroupEffects(root); rounds > 0; --rounds) {
        const VertexRange changed = pendingChanges;
        updateGroupEffects_recursive(root, changed, pendingChanges);
        pendingChanges.rebuildSortedCache();
        // Vertices the effects added may have influences about to drop to zero; nothing is
        // removed from the set, so those collected before the first mix stay.
        if (rootInitialized && pendingChanges.isChangeType(WEIGHTS_OR_MASK))
            collectNonZeroInfluences(root.influenceWeightList, pendingChanges, influencesToWrite);
        if (pendingChanges.isChangeType(VertexRange::CHANGE_DQ_WEIGHTS))
            resetRootDqWeights();
        initializeMemoryBeforeDirtyHierarchyMixing(manager, root);
        mix();
    }
}

void Flattener::resetRootDqWeights() {
    SkinLayerWeightList& rootDq = manager.getRootLayer()->dqWeights;
    rootDq.resize(manager.getMeshVertCount(), 0.0f);
    float* values = rootDq.getWeights();
    pendingChanges.forEach([values](unsigned int vertex) { values[vertex] = 0.0f; });
}

void Flattener::mix() {
    SkinLayer& root = *manager.getRootLayer();
    // Limiters are sized here, on this thread: slices must not allocate.
    WeightsLimit::Limiter* limiters = nullptr;
    if (manager.getInfluenceLimitPerVert() != 0) {
        sliceLimiters.resize(ParallelVertexRange2::NUM_TASKS);
        for (WeightsLimit::Limiter& limiter : sliceLimiters)
            limiter.prepare(root.influenceWeightList.getNumMappedInfluences());
        limiters = sliceLimiters.data();
    }
    FlattenerMixing::ApplyChangesTask task{
        manager, root, ParallelVertexRange2::calcTaskVertexCount(pendingChanges), limiters};
    if (pendingChanges.size() > MAX_SERIAL_MIX_VERTICES)
        ParallelVertexRange2::run(FlattenerMixing::applyChangesInRange_parallel, pendingChanges,
                                  task);
    else
        ParallelVertexRange2::run_sync(FlattenerMixing::applyChangesInRange_parallel,
                                       pendingChanges, task);
}

void Flattener::writeResults(bool rootInitialized) {
    SkinLayer& root = *manager.getRootLayer();
    if (pendingChanges.isChangeType(WEIGHTS_OR_MASK)) {
        // Influences that became non-zero in this mix are written too.
        if (rootInitialized)
            collectNonZeroInfluences(root.influenceWeightList, pendingChanges, influencesToWrite);
        SkinClusterInfo::writeWeightsToSkinCluster(writeViaPlugs, influencesToWrite, weightsBuffer,
                                                   manager, pendingChanges,
                                                   root.influenceWeightList);
    }
    if (pendingChanges.isChangeType(VertexRange::CHANGE_DQ_WEIGHTS))
        SkinClusterInfo::writeDqWeightsToSkinCluster(manager, pendingChanges, root.dqWeights);
}
