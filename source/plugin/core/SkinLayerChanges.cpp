/*
 * Packages each user edit of the layer tree, layer properties, weights, manager settings,
 * clipboard and layer data node as a change object with execute, undo and redo. Execute records
 * the earlier state (a value, a position or a weights before-image) and then applies the edit,
 * most often by calling redo. Undo and redo replay the stored values. Weight and tree edits run
 * inside a FlushUpdates scope on the layer's manager. Adding and removing layers moves ownership
 * of SkinLayer objects between the manager and the change through unique_ptr. The factories at the
 * end build changes that are not yet executed.
 */
#include "core/SkinLayerChanges.h"

#include "core/FlushUpdates.h"
#include "core/JsonSerialization.h"
#include "core/MayaCompatibility.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/assertions.h"
#include "core/normalization.h"
#include "core/statusChecks.h"
#include "core/transfer/transfer.h"
#include "core/vdSkinLayerDataNode.h"
#include "core/vertexrange.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MPxCommand.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace SkinLayerChanges {

namespace {

// Changes that work on the manager rather than on one layer reach it here; the assert holds only
// if the issuing command filled in manager before execute.
SkinLayerManager& managerOf(const SkinLayerChange& change) {
    VRDL2_ASSERT(change.manager != nullptr);
    return *change.manager;
}

// Pre-order walk that leaves out the layer's own id. For children B (with child D) and C, the ids
// come out as B, D, C.
void collectDescendantIds(const SkinLayer& layer, std::vector<std::int32_t>& ids) {
    for (const SkinLayer* child : layer.getChildren()) {
        ids.push_back(child->getId());
        collectDescendantIds(*child, ids);
    }
}

} // namespace

// The change argument is unused. The result goes through the static MPxCommand::setResult, so the
// change's command field plays no part.
void setResultToLayerJson(SkinLayerChange& change, const SkinLayer& layer) {
    static_cast<void>(change);
    MPxCommand::setResult(JsonSerialization::serialize(layer, 0));
}

// Walks the logical indices that exist on the skin cluster's "matrix" array plug and skips
// negative ones. For indices {0, 2, 5}, asking for 2 gives true and asking for 3 gives false.
bool skinClusterHasLogicalInfluence(const MObject& skinCluster, unsigned int logicalIndex) {
    MStatus status;
    const MFnDependencyNode node(skinCluster, &status);
    CHECK_STATUS("Failed to initialize skincluster data while checking logical influence index",
                 status);
    const MPlug matrix = MayaCompatibility::findPlug(node, "matrix", &status);
    CHECK_STATUS("gettting cluster input matrix", status);
    MIntArray indices;
    matrix.getExistingArrayAttributeIndices(indices, &status);
    CHECK_STATUS("gettting cluster input matrix", status);
    for (unsigned int i = 0; i < indices.length(); ++i)
        if (indices[i] >= 0 && static_cast<unsigned int>(indices[i]) == logicalIndex)
            return true;
    return false;
}

void LeafWeightsKeeper::saveIfLeaf(SkinLayer& parent) {
    // The root's weights are always the mix; a group has no weights of its own left to keep.
    if (parent.getParent() == nullptr || !parent.getChildren().empty())
        return;
    // Only the influence weights are recorded; the mask slot is passed as nullptr.
    parent.initializeWeightsChanges(&weights, nullptr);
    saved = true;
}

// Nothing comes back unless saveIfLeaf recorded something and the parent has no children again. If
// another child is still attached, the parent stays a group and keeps its mixed weights.
void LeafWeightsKeeper::restoreIfLeaf(SkinLayer& parent) {
    if (saved && parent.getChildren().empty())
        parent.restoreWeights(&weights, nullptr);
}

// ---- layers

void AddLayer::execute() {
    SkinLayerManager& layers = managerOf(*this);
    {
        // One scope covers creating, filling, attaching and picking, so all of this work ends in a
        // single update.
        FlushUpdates scope(layers);
        createdLayer = layers.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
        // This is read before redo attaches the new layer, so it tells whether the root had any
        // children beforehand.
        const bool firstLayer = layers.getRootLayer()->getChildren().empty();
        try {
            // Only the first layer of a stack starts from the skin cluster's weights, and only
            // when forceEmpty is not set.
            if (!forceEmpty && firstLayer)
                createdLayer->initializeFromSkinCluster();
            createdLayer->setName(name);
            // The parent's own weights are saved before the attach turns it into a group.
            if (parent != nullptr)
                parentWeights.saveIfLeaf(*parent);
            // Execute attaches through redo, so the first attach and every later one take the same
            // path.
            redo();
        } catch (...) {
            // A refused parent (one nested too deeply) leaves no layer behind.
            layers.removeLayer(createdLayer->getId());
            // After a failure, getCreatedLayer returns null instead of pointing at a removed
            // layer.
            createdLayer = nullptr;
            throw;
        }
        // Picked once the layer is in the tree: before, there is nothing to pick.
        picksCurrentLayer = !forceEmpty && firstLayer;
        if (picksCurrentLayer)
            layers.findDefaultCurrentLayer();
    }
    // The command result is the new layer's id.
    MPxCommand::setResult(static_cast<int>(createdLayer->getId()));
}

void AddLayer::undo() {
    SkinLayerManager& layers = createdLayer->getManager();
    FlushUpdates scope(layers);
    // The layer is detached before removeLayer hands its ownership back to this change. The
    // createdLayer pointer stays valid because undoneLayer keeps the object alive.
    createdLayer->setParent(nullptr, SkinLayer::NO_INDEX);
    // Out of the manager until redo: no lookup, save or command may meet it meanwhile.
    undoneLayer = layers.removeLayer(createdLayer->getId());
    // Restored only after the detach, since restoreIfLeaf needs the parent to be childless again.
    if (parent != nullptr)
        parentWeights.restoreIfLeaf(*parent);
}

void AddLayer::redo() {
    SkinLayerManager& layers = createdLayer->getManager();
    FlushUpdates scope(layers);
    // On the redo called from execute this is empty, because createLayer already registered the
    // layer. Later redos give ownership back to the manager.
    if (undoneLayer != nullptr)
        layers.addLayer(std::move(undoneLayer));
    createdLayer->setParent(parent, -1);
    if (picksCurrentLayer)
        layers.findDefaultCurrentLayer();
}

void RemoveLayer::redo() {
    FlushUpdates scope(owner);
    // The layer is found by id on every redo. A missing id or the root turns the change into a
    // no-op, and removedLayer stays empty so undo does nothing either.
    SkinLayer* layer = owner.getLayerByID(layerId);
    // The root belongs to the manager for as long as the manager lives.
    if (layer == nullptr || layer == owner.getRootLayer())
        return;
    formerParent = layer->getParent();
    // With no parent, formerIndex keeps its earlier value (0 at first).
    if (formerParent != nullptr)
        formerIndex = layer->getIndex();
    layer->setParent(nullptr, formerIndex);
    // The current layer is chosen again from the tree as it stands after the detach.
    owner.findDefaultCurrentLayer();

    // A removal that cannot be undone leaves the layers to the manager, out of the tree:
    // earlier changes in the undo queue may still name them, and their undo must not reach
    // freed layers. Out of the tree, nothing finds, mixes or saves them.
    if (!undoable)
        return;
    // Ids are gathered while the subtree is still linked and before anything leaves the manager.
    std::vector<std::int32_t> descendants;
    collectDescendantIds(*layer, descendants);
    // Only the top layer was detached, so the descendants still point at their own parents.
    // Reattaching the top on undo brings back the whole subtree.
    removedLayer = owner.removeLayer(layerId);
    for (const std::int32_t id : descendants)
        removedDescendants.push_back(owner.removeLayer(id));
}

void RemoveLayer::undo() {
    // Empty when redo skipped (missing id or root) or the removal was not undoable.
    if (removedLayer == nullptr)
        return;
    FlushUpdates scope(owner);
    // The raw pointer is taken before the move, because moving empties removedLayer.
    SkinLayer* layer = removedLayer.get();
    owner.addLayer(std::move(removedLayer));
    for (std::unique_ptr<SkinLayer>& descendant : removedDescendants)
        owner.addLayer(std::move(descendant));
    // Clears the moved-from pointers so the next redo's push_back starts from an empty list.
    removedDescendants.clear();
    // The layer is reattached only once it and all its descendants are back in the manager.
    layer->setParent(formerParent, formerIndex);
    owner.findDefaultCurrentLayer();
}

// ---- layer properties

void ChangeLayerName::execute() {
    // The property changes in this section share one pattern. Execute records the old value once
    // and calls redo, and undo and redo only set stored values, so repeating either gives the same
    // state.
    previousName = layer.getName();
    redo();
    // The JSON result already shows the new value.
    setResultToLayerJson(*this, layer);
}

void ChangeLayerName::undo() {
    layer.setName(previousName);
}

void ChangeLayerName::redo() {
    layer.setName(newName);
}

void ChangeOpacity::execute() {
    previousOpacity = layer.getOpacity();
    redo();
    setResultToLayerJson(*this, layer);
}

void ChangeOpacity::undo() {
    layer.setOpacity(previousOpacity);
}

void ChangeOpacity::redo() {
    layer.setOpacity(newOpacity);
}

void ChangeEnabled::execute() {
    previousEnabled = layer.isEnabled();
    redo();
    setResultToLayerJson(*this, layer);
}

void ChangeEnabled::undo() {
    // Unlike name, opacity and paint target, the enabled flag is changed inside an update scope.
    FlushUpdates scope(layer.getManager());
    layer.setEnabled(previousEnabled);
}

void ChangeEnabled::redo() {
    FlushUpdates scope(layer.getManager());
    layer.setEnabled(newEnabled);
}

void ChangeCurrentInfluence::execute() {
    previousTarget = layer.getCurrPaintTarget();
    redo();
    setResultToLayerJson(*this, layer);
}

void ChangeCurrentInfluence::undo() {
    layer.setCurrPaintTarget(previousTarget);
}

void ChangeCurrentInfluence::redo() {
    layer.setCurrPaintTarget(newTarget);
}

void ChangeCurrentLayer::execute() {
    // The previous current layer may be null; setCurrentLayer gets it back as is on undo.
    previousLayer = managerOf(*this).getCurrentLayer();
    redo();
}

void ChangeCurrentLayer::undo() {
    managerOf(*this).setCurrentLayer(previousLayer);
}

void ChangeCurrentLayer::redo() {
    managerOf(*this).setCurrentLayer(newLayer);
}

// ---- tree

ChangeLayerParent::ChangeLayerParent(SkinLayer& layer, SkinLayer& newParent)
    : newParent(newParent), layer(layer), parentTarget(newParent, PAINT_TARGET_MASK) {}

void ChangeLayerParent::execute() {
    FlushUpdates scope(layer.getManager());
    // The position is captured before anything moves, so undo can put the layer back at the same
    // index.
    previousParent = layer.getParent();
    previousIndex = layer.getIndex();
    // The nested change gets the same manager as this one, since no command fills it in.
    parentTarget.manager = manager;
    // Saved before the attach, as the keeper requires.
    parentWeights.saveIfLeaf(newParent);
    // Execute sets the new parent's paint target before the move. Redo then sets it again, which
    // gives the same value.
    parentTarget.execute();
    try {
        redo();
    } catch (...) {
        // A refused parent (a descendant of the layer) leaves everything as it was.
        parentTarget.undo();
        throw;
    }
    // The result is the JSON of the moved layer, not of its parent.
    setResultToLayerJson(*this, layer);
}

void ChangeLayerParent::undo() {
    FlushUpdates scope(layer.getManager());
    // Undo runs in reverse order: the paint target first, then the move back, then the leaf
    // weights once the new parent may be childless again.
    parentTarget.undo();
    layer.setParent(previousParent, previousIndex);
    parentWeights.restoreIfLeaf(newParent);
}

void ChangeLayerParent::redo() {
    FlushUpdates scope(layer.getManager());
    layer.setParent(&newParent, -1);
    parentTarget.redo();
}

void ChangeLayerIndex::execute() {
    SkinLayer* parent = layer.getParent();
    // A layer without a parent has no siblings to reorder among. Execute returns without
    // recording, so previousIndex stays -2.
    if (parent == nullptr)
        return;
    previousIndex = layer.getIndex();
    // Compared unsigned: a negative request is past the end and lands last.
    const auto last = static_cast<std::uint32_t>(parent->getChildren().size() - 1);
    if (static_cast<std::uint32_t>(newIndex) > last)
        newIndex = static_cast<int>(last);
    redo();
    setResultToLayerJson(*this, layer);
}

void ChangeLayerIndex::undo() {
    FlushUpdates scope(layer.getManager());
    // Reorders within whatever parent the layer has at undo time.
    layer.setParent(layer.getParent(), previousIndex);
}

void ChangeLayerIndex::redo() {
    FlushUpdates scope(layer.getManager());
    layer.setParent(layer.getParent(), newIndex);
}

// ---- weights

void SetLayerWeights::execute() {
    VRDL2_ASSERT(this->manager != NULL);
    VRDL2_ASSERT(target != PAINT_TARGET_UNDEFINED);
    // A target of 0 or above is a logical influence index; the mask and blend-weight targets are
    // matched by name in apply.
    const bool influenceTarget = target >= 0;
    // An empty array is accepted only for the mask and blend-weight targets.
    if (weights.length() == 0 && influenceTarget)
        throwStatusException("Cannot unset weights for an influence", MS::kInvalidParameter);
    // On a 500-vertex mesh, the array needs exactly 500 values or none.
    if (weights.length() != 0 && weights.length() != manager->getMeshVertCount())
        throwStatusException("Invalid vertex count", MS::kInvalidParameter);
    // The influence is checked only when the manager has a skin cluster.
    if (influenceTarget && manager->hasSkinCluster() &&
        !skinClusterHasLogicalInfluence(manager->getSkinCluster(),
                                        static_cast<unsigned int>(target)))
        throwStatusException("Skin cluster does not have provided logical influence",
                             MS::kInvalidParameter);

    // Weights live in [0, 1]; anything else (NaN included) would break the mixer's sums.
    for (unsigned int i = 0; i < weights.length(); ++i) {
        const double value = weights[i];
        // For example 1.3 becomes 1.0, -0.2 becomes 0.0, 0.4 stays 0.4, and NaN fails both
        // comparisons and becomes 0.0.
        weights[i] = value >= 1.0 ? 1.0 : (value > 0.0 ? value : 0.0);
    }

    // A before-image is taken only for undoable changes, and only of what the target touches: the
    // mask, the blend weights, or the influence weights.
    if (undoable) {
        const unsigned int count = manager->getMeshVertCount();
        if (target == PAINT_TARGET_MASK)
            layer.initializeWeightsChanges(nullptr, &before);
        else if (target == PAINT_TARGET_DQ) {
            // A mesh with no vertices is skipped, because count - 1 would wrap around to the
            // largest unsigned value.
            if (count > 0)
                before.initializeListRange(0, count - 1, layer.dqWeights);
        } else
            layer.initializeWeightsChanges(&before, nullptr);
    }
    // Redo calls the same apply, so the clamped array is reused and not clamped again.
    apply();
}

void SetLayerWeights::apply() {
    FlushUpdates scope(layer.getManager());
    if (target == PAINT_TARGET_MASK) {
        layer.mask.setWeights(weights);
        layer.wholeLayerChanged(VertexRange::CHANGE_MASK);
        return;
    }
    if (target == PAINT_TARGET_DQ) {
        layer.dqWeights.setWeights(weights);
        layer.wholeLayerChanged(VertexRange::CHANGE_DQ_WEIGHTS);
        return;
    }
    InfluenceWeightsMap& map = layer.influenceWeightList;
    const auto logical = static_cast<unsigned int>(target);
    // Only this influence's column is overwritten; the other columns are rescaled below.
    map.setLogicalInfluenceWeights(logical, weights);
    // The given influence keeps its values; the others of each vertex make room for it, so no
    // row sums above 1.
    const auto column = static_cast<unsigned int>(map.getPhysicalIndex(logical));
    const Normalization::Mask keepColumn = Normalization::makeMask(map.getNumInfluences(), column);
    const unsigned int columns = map.getNumInfluences();
    for (unsigned int v = 0; v < map.getNumVerts(); ++v) {
        // Most rows have room already; only those over 1 pay for the masked scaling.
        float* row = map.getVertWeights(v);
        if (Normalization::rowSum(row, columns) > 1.0f)
            Normalization::capWeightsToMaxValue_masked(row, columns, 1.0f, keepColumn.get());
    }
    layer.wholeLayerChanged(VertexRange::CHANGE_WEIGHTS);
}

void SetLayerWeights::undo() {
    // There is no before-image to restore unless execute ran with undoable set.
    VRDL2_ASSERT(undoable);
    FlushUpdates scope(layer.getManager());
    if (target == PAINT_TARGET_MASK)
        layer.restoreWeights(nullptr, &before);
    else if (target == PAINT_TARGET_DQ) {
        before.restore();
        layer.wholeLayerChanged(VertexRange::CHANGE_DQ_WEIGHTS);
    } else
        layer.restoreWeights(&before, nullptr);
}

void SetLayerWeights::redo() {
    VRDL2_ASSERT(undoable);
    apply();
}

void TransparencyToMask::redo() {
    FlushUpdates scope(layer.getManager());
    // The mask is taken from the current transparency first, and only then is the layer flooded.
    // Each call records its own before-image.
    layer.transparencyToMask(&maskBefore);
    layer.floodToTransparency(&weightsBefore);
    layer.wholeLayerChanged(VertexRange::CHANGE_WEIGHTS | VertexRange::CHANGE_MASK);
}

void TransparencyToMask::undo() {
    FlushUpdates scope(layer.getManager());
    layer.restoreWeights(&maskBefore, nullptr);
    layer.restoreWeights(&weightsBefore, nullptr);
}

void MaskToTransparency::redo() {
    FlushUpdates scope(layer.getManager());
    // One call records both the weights and the mask before-images.
    layer.maskToTransparency(&weightsBefore, &maskBefore);
    layer.wholeLayerChanged(VertexRange::CHANGE_WEIGHTS | VertexRange::CHANGE_MASK);
}

void MaskToTransparency::undo() {
    FlushUpdates scope(layer.getManager());
    layer.restoreWeights(&maskBefore, nullptr);
    layer.restoreWeights(&weightsBefore, nullptr);
}

// Returns the sibling just before the layer in its parent's children. For index 2 that is
// children[1]; index 0 or no parent gives null.
SkinLayer* MergeLayerChange::layerBelow() const {
    const SkinLayer* parent = layer.getParent();
    const int index = layer.getIndex();
    if (parent == nullptr || index <= 0)
        return nullptr;
    return parent->getChildren()[static_cast<std::size_t>(index - 1)];
}

void MergeLayerChange::redo() {
    FlushUpdates scope(layer.getManager());
    // mergeDown records the before-image that undo restores.
    layer.mergeDown(&before);
    // The layer below holds the merged weights; its parent re-mixes from all children.
    if (SkinLayer* below = layerBelow())
        below->wholeLayerChanged(VertexRange::CHANGE_ALL);
}

void MergeLayerChange::undo() {
    FlushUpdates scope(layer.getManager());
    layer.restoreWeights(&before, nullptr);
    // The layer below is looked up again from the layer's index at undo time.
    if (SkinLayer* below = layerBelow())
        below->wholeLayerChanged(VertexRange::CHANGE_ALL);
}

void PruneWeightsChange::redo() {
    FlushUpdates scope(layer.getManager());
    // Both before-images are recorded even when a flag leaves that part alone, so undo restores
    // both.
    layer.initializeWeightsChanges(&weightsBefore, &maskBefore);
    if (pruneWeights)
        layer.influenceWeightList.pruneWeights(threshold);
    // An uninitialized mask is neither pruned nor flagged as changed.
    const bool maskPruned = pruneMask && layer.mask.isInitialized();
    if (maskPruned)
        layer.mask.pruneWeights(threshold);
    layer.wholeLayerChanged(VertexRange::CHANGE_WEIGHTS |
                            (maskPruned ? VertexRange::CHANGE_MASK : 0u));
}

void PruneWeightsChange::undo() {
    FlushUpdates scope(layer.getManager());
    layer.restoreWeights(&weightsBefore, &maskBefore);
}

// ---- manager settings

void SetMaxInfluencesPerVert::execute() {
    // The old limit is read once; undo and redo reapply it inside an update scope.
    previousLimit = managerOf(*this).getInfluenceLimitPerVert();
    redo();
}

void SetMaxInfluencesPerVert::undo() {
    FlushUpdates scope(managerOf(*this));
    manager->setInfluenceLimitPerVert(previousLimit);
}

void SetMaxInfluencesPerVert::redo() {
    FlushUpdates scope(managerOf(*this));
    manager->setInfluenceLimitPerVert(newLimit);
}

void SetPruneFilterValue::execute() {
    previousThreshold = managerOf(*this).getPruneWeightsFilterThreshold();
    redo();
}

void SetPruneFilterValue::undo() {
    FlushUpdates scope(managerOf(*this));
    manager->setPruneWeightsFilterThreshold(previousThreshold);
}

void SetPruneFilterValue::redo() {
    FlushUpdates scope(managerOf(*this));
    manager->setPruneWeightsFilterThreshold(newThreshold);
}

// ---- mirror

void MirrorLayer::execute() {
    FlushUpdates scope(layer.getManager());
    // The range covers every vertex of the mesh.
    VertexRange range;
    range.setToAllVerts(layer.getManager().getMeshVertCount());
    // The layer is set before the mirror runs, so the transfer records its edits into
    // weightsChange. Undo and redo replay those edits without mirroring again.
    weightsChange.setLayer(layer);
    Transfer::mirrorLayer(layer, range, &weightsChange, options);
}

void MirrorLayer::undo() {
    weightsChange.undo();
}

void MirrorLayer::redo() {
    weightsChange.redo();
}

void LayerMirrorEffectsChange::execute() {
    // Only the stored mirror options change here; no weights are touched.
    previousOptions = layer.getEffects().getMirrorOptions();
    redo();
    setResultToLayerJson(*this, layer);
}

void LayerMirrorEffectsChange::undo() {
    FlushUpdates scope(layer.getManager());
    layer.getEffects().setMirrorOptions(previousOptions);
}

void LayerMirrorEffectsChange::redo() {
    FlushUpdates scope(layer.getManager());
    layer.getEffects().setMirrorOptions(newOptions);
}

// ---- clipboard

void CutCopyLayerWeights::execute() {
    FlushUpdates scope(layer.getManager());
    VRDL2_ASSERT(targets.size() > 0);
    // A copy alters no weights, so it is never undoable.
    if (!cut)
        undoable = false;
    if (undoable)
        weightsChange.setLayer(layer);
    VardelClipboard::Clipboard& clipboard = layer.getManager().getClipboard();
    // The clipboard is emptied first and then filled from each target in turn.
    clipboard.clear();
    for (const std::int32_t target : targets)
        clipboard.cutCopyFrom(layer, cut, target, undoable ? &weightsChange : nullptr);
}

void CutCopyLayerWeights::undo() {
    weightsChange.undo();
}

void CutCopyLayerWeights::redo() {
    weightsChange.redo();
}

void PasteLayerWeights::execute() {
    // restoreTo records the pasted edits into weightsChange, which undo and redo then replay.
    layer.getManager().getClipboard().restoreTo(layer, operation, weightsChange);
}

void PasteLayerWeights::undo() {
    weightsChange.undo();
}

void PasteLayerWeights::redo() {
    weightsChange.redo();
}

// ---- snapshots

void LayerWeightsSnapshot::populateFrom(SkinLayer& layer) {
    // Only the first call records anything, so the image stays the state from that first call.
    if (populated)
        return;
    layer.initializeWeightsChanges(&weights, &mask);
    const unsigned int count = layer.getManager().getMeshVertCount();
    // An empty mesh gets no blend-weight image; count - 1 would wrap around.
    if (count > 0)
        dqWeights.initializeListRange(0, count - 1, layer.dqWeights);
    populated = true;
}

void LayerWeightsSnapshot::restore(SkinLayer& layer) {
    // An unpopulated snapshot restores nothing.
    if (!populated)
        return;
    layer.restoreWeights(&weights, &mask);
    layer.restoreWeights(&dqWeights, nullptr);
}

void CreateLayerWeightsSnapshot::redo() {
    FlushUpdates scope(layer.getManager());
    // On the first redo (from execute), before records the weights and after is still empty, so
    // nothing changes. After an undo has filled after, this line does nothing and after brings
    // back the painted state.
    before.populateFrom(layer);
    after.restore(layer);
}

void CreateLayerWeightsSnapshot::undo() {
    FlushUpdates scope(layer.getManager());
    // The first undo records the painted state into after before going back to before.
    after.populateFrom(layer);
    before.restore(layer);
}

// ---- layer data

void AttachData::execute() {
    // The skin cluster's layers stay with the node it already has; the new node is made as
    // asked, but nothing will use it.
    const vdSkinLayerDataNode* existing = vdSkinLayerDataNode::getNodeForSkinCluster(skinCluster);
    // The existing node's name is read before redo adds another node.
    const MString existingName =
        existing != nullptr ? MFnDependencyNode(existing->thisMObject()).name() : MString();
    redo();
    if (existing == nullptr)
        return;
    MGlobal::displayWarning(MString("Vardel: ") + MFnDependencyNode(skinCluster).name() +
                            " already has layer data in " + existingName +
                            ", which stays the one in use; " +
                            MFnDependencyNode(createdNode).name() + " is not used");
}

void AttachData::redo() {
    // The modifier is filled only once. Later redos call doIt again, which replays the operations
    // it recorded.
    if (!prepared) {
        MStatus status;
        const MObject node = modifier.createNode(vdSkinLayerDataNode::NODEID, &status);
        CHECK_STATUS("", status);
        createdNode = node;
        const MFnDependencyNode skinClusterNode(skinCluster);
        modifier.renameNode(node, MString("VardelData_") + skinClusterNode.name());
        const MFnDependencyNode dataNode(node);
        // Connects the skin cluster's message plug to the data node's skin cluster attribute.
        modifier.connect(
            MayaCompatibility::findPlug(skinClusterNode, "message"),
            MayaCompatibility::findPlug(dataNode, vdSkinLayerDataNode::attrSkinCluster));
        // Sets the skin cluster's normalizeWeights to 0 through the same modifier, so undo puts it
        // back with the rest.
        modifier.newPlugValueInt(MayaCompatibility::findPlug(skinClusterNode, "normalizeWeights"),
                                 0);
        prepared = true;
    }
    CHECK_STATUS("", modifier.doIt());
}

void AttachData::undo() {
    // Undoes the node creation, rename, connection and plug value together.
    modifier.undoIt();
}

// ---- transfer

void TransferWeightsChange::undo() {
    if (secondManager == nullptr)
        return;
    SkinLayer* root = secondManager->getRootLayer();
    // Only layers that sit directly under the second manager's root are detached.
    for (SkinLayer* layer : layers)
        if (layer->getParent() == root)
            layer->setParent(nullptr, SkinLayer::NO_INDEX);
}

void TransferWeightsChange::redo() {
    if (secondManager == nullptr)
        return;
    SkinLayer* root = secondManager->getRootLayer();
    for (SkinLayer* layer : layers)
        if (layer->getParent() == nullptr)
            layer->setParent(root, -1);
}

// ---- factories

ChangePtr addLayer(const std::string& name, SkinLayer* parent, bool forceEmpty) {
    return std::make_unique<AddLayer>(name, parent, forceEmpty);
}

ChangePtr removeLayer(SkinLayer& layer) {
    // The change keeps the manager and the id rather than the pointer, and looks the layer up
    // again on each redo.
    return std::make_unique<RemoveLayer>(layer.getManager(), layer.getId());
}

ChangePtr changeLayerName(SkinLayer& layer, const std::string& name) {
    return std::make_unique<ChangeLayerName>(layer, name);
}

ChangePtr changeLayerOpacity(SkinLayer& layer, float opacity) {
    return std::make_unique<ChangeOpacity>(layer, opacity);
}

ChangePtr changeLayerEnabled(SkinLayer& layer, bool enabled) {
    return std::make_unique<ChangeEnabled>(layer, enabled);
}

ChangePtr attachData(const MObject& skinCluster) {
    return std::make_unique<AttachData>(skinCluster);
}

ChangePtr mirrorLayer(SkinLayer& layer, const Transfer::MirrorOptions& options) {
    return std::make_unique<MirrorLayer>(layer, options);
}

ChangePtr setLayerMirrorEffectOptions(SkinLayer& layer, const Transfer::MirrorOptions& options) {
    return std::make_unique<LayerMirrorEffectsChange>(layer, options);
}

ChangePtr setLayerWeights(SkinLayer& layer, MDoubleArray weights, std::int32_t target) {
    // The weights array is moved into the change instead of copied.
    return std::make_unique<SetLayerWeights>(layer, std::move(weights), target);
}

ChangePtr cutCopyLayerWeights(SkinLayer& layer, const std::vector<std::int32_t>& targets,
                              bool cut) {
    return std::make_unique<CutCopyLayerWeights>(layer, targets, cut);
}

ChangePtr pasteLayerWeights(SkinLayer& layer, VardelClipboard::PasteOperation operation) {
    return std::make_unique<PasteLayerWeights>(layer, operation);
}

ChangePtr createLayerWeightsSnapshot(SkinLayer& layer) {
    return std::make_unique<CreateLayerWeightsSnapshot>(layer);
}

ChangePtr changeLayerParent(SkinLayer& layer, SkinLayer& newParent) {
    return std::make_unique<ChangeLayerParent>(layer, newParent);
}

ChangePtr changeLayerIndex(SkinLayer& layer, int index) {
    return std::make_unique<ChangeLayerIndex>(layer, index);
}

ChangePtr changeCurrentLayer(SkinLayer* layer) {
    // A null layer is passed through to setCurrentLayer unchanged.
    return std::make_unique<ChangeCurrentLayer>(layer);
}

} // namespace SkinLayerChanges
