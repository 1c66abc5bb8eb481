#pragma once

// Every edit of the layer model that a user can undo, packaged as a change object. A command
// builds one change, fills in the manager, runs execute once and keeps the change for as long
// as the host keeps the command in its undo queue; the host's undo and redo of the command call
// the change's undo and redo.
//
// Edits that move weights keep before-images (WeightsChange or LayerWeightsChange) and end
// inside an update scope, so the skin cluster is re-mixed once per call and waits while the
// manager's updates are suspended.

#include "core/LayerWeightsChange.h"
#include "core/VardelClipboard.h"
#include "core/WeightsChange.h"
#include "core/transfer/InfluencesMapping.h"
#include "core/transfer/MirrorOptions.h"

#include <maya/MDGModifier.h>
#include <maya/MDoubleArray.h>
#include <maya/MObject.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MPxCommand;
class SkinLayer;
class SkinLayerManager;

namespace SkinLayerChanges {

class SkinLayerChange {
public:
    SkinLayerChange() = default;
    SkinLayerChange(const SkinLayerChange&) = delete;
    SkinLayerChange& operator=(const SkinLayerChange&) = delete;

    virtual void execute() { redo(); }
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual ~SkinLayerChange() = default;

    // Set by the issuing command before execute.
    SkinLayerManager* manager = nullptr;
    // The issuing command; kept for diagnostics only.
    MPxCommand* command = nullptr;
    // Cleared by the command (-undoEnabled false) or by a change that alters nothing.
    bool undoable = true;
};

using ChangePtr = std::unique_ptr<SkinLayerChange>;

// A leaf that receives its first child becomes a group, whose weights the mixer overwrites with
// the mix of its children. Undoing the attachment has to give the leaf its own weights back.
class LeafWeightsKeeper {
public:
    // Call before attaching a child to the parent.
    void saveIfLeaf(SkinLayer& parent);
    // Call after detaching the child again.
    void restoreIfLeaf(SkinLayer& parent);

private:
    WeightsChange weights;
    bool saved = false;
};

// Sets the command result to the layer's JSON attributes.
void setResultToLayerJson(SkinLayerChange& change, const SkinLayer& layer);

// Whether the skin cluster has an input matrix at the logical influence index.
bool skinClusterHasLogicalInfluence(const MObject& skinCluster, unsigned int logicalIndex);

class AddLayer : public SkinLayerChange {
public:
    AddLayer(const std::string& name, SkinLayer* parent, bool forceEmpty)
        : forceEmpty(forceEmpty), parent(parent), name(name) {}
    void execute() override;
    void undo() override;
    void redo() override;

    SkinLayer* getCreatedLayer() const { return createdLayer; }

private:
    SkinLayer* createdLayer = nullptr;
    // The created layer while its addition is undone.
    std::unique_ptr<SkinLayer> undoneLayer;
    bool forceEmpty;
    // The first layer of a stack taken from the skin becomes the current layer.
    bool picksCurrentLayer = false;
    SkinLayer* parent;
    std::string name;
    LeafWeightsKeeper parentWeights;
};

class RemoveLayer : public SkinLayerChange {
public:
    RemoveLayer(SkinLayerManager& manager, std::int32_t layerId)
        : layerId(layerId), owner(manager) {}
    void undo() override;
    void redo() override;

private:
    SkinLayer* formerParent = nullptr;
    std::unique_ptr<SkinLayer> removedLayer;
    // A removed group takes its whole subtree out of the manager: layers left behind would
    // point at a parent that dies with this change.
    std::vector<std::unique_ptr<SkinLayer>> removedDescendants;
    int formerIndex = 0;
    std::int32_t layerId;
    SkinLayerManager& owner;
};

class ChangeLayerName : public SkinLayerChange {
public:
    ChangeLayerName(SkinLayer& layer, const std::string& newName)
        : layer(layer), newName(newName) {}
    void execute() override;
    void undo() override;
    void redo() override;

private:
    std::string previousName;
    SkinLayer& layer;
    std::string newName;
};

class ChangeOpacity : public SkinLayerChange {
public:
    ChangeOpacity(SkinLayer& layer, float newOpacity) : layer(layer), newOpacity(newOpacity) {}
    void execute() override;
    void undo() override;
    void redo() override;

private:
    float previousOpacity = 1.0f;
    SkinLayer& layer;
    float newOpacity;
};

class ChangeEnabled : public SkinLayerChange {
public:
    explicit ChangeEnabled(SkinLayer& layer, bool newEnabled = true)
        : layer(layer), newEnabled(newEnabled) {}
    void execute() override;
    void undo() override;
    void redo() override;

private:
    bool previousEnabled = true;
    SkinLayer& layer;
    bool newEnabled;
};

class ChangeCurrentInfluence : public SkinLayerChange {
public:
    ChangeCurrentInfluence(SkinLayer& layer, std::int32_t newTarget)
        : layer(layer), newTarget(newTarget) {}
    void execute() override;
    void undo() override;
    void redo() override;

private:
    std::int32_t previousTarget = -1;
    SkinLayer& layer;
    std::int32_t newTarget;
};

class ChangeCurrentLayer : public SkinLayerChange {
public:
    explicit ChangeCurrentLayer(SkinLayer* newLayer) : newLayer(newLayer) {}
    void execute() override;
    void undo() override;
    void redo() override;

private:
    SkinLayer* previousLayer = nullptr;
    SkinLayer* newLayer;
};

class ChangeLayerParent : public SkinLayerChange {
public:
    ChangeLayerParent(SkinLayer& layer, SkinLayer& newParent);
    void execute() override;
    void undo() override;
    void redo() override;

private:
    SkinLayer& newParent;
    SkinLayer& layer;
    SkinLayer* previousParent = nullptr;
    // A new parent shows its mask to the brush: its own weights are now computed.
    ChangeCurrentInfluence parentTarget;
    int previousIndex = -2;
    LeafWeightsKeeper parentWeights;
};

class ChangeLayerIndex : public SkinLayerChange {
public:
    ChangeLayerIndex(SkinLayer& layer, int newIndex) : layer(layer), newIndex(newIndex) {}
    void execute() override;
    void undo() override;
    void redo() override;

private:
    int previousIndex = -2;
    SkinLayer& layer;
    int newIndex;
};

class SetLayerWeights : public SkinLayerChange {
public:
    // Takes the weights over: a whole mesh's list is not copied again.
    SetLayerWeights(SkinLayer& layer, MDoubleArray weights, std::int32_t target)
        : layer(layer), weights(std::move(weights)), target(target) {}
    void execute() override;
    void undo() override;
    void redo() override;

private:
    void apply();

    WeightsChange before;
    SkinLayer& layer;
    MDoubleArray weights;
    std::int32_t target;
};

class TransparencyToMask : public SkinLayerChange {
public:
    explicit TransparencyToMask(SkinLayer& layer) : layer(layer) {}
    void undo() override;
    void redo() override;

private:
    WeightsChange maskBefore;
    WeightsChange weightsBefore;
    SkinLayer& layer;
};

class MaskToTransparency : public SkinLayerChange {
public:
    explicit MaskToTransparency(SkinLayer& layer) : layer(layer) {}
    void undo() override;
    void redo() override;

private:
    WeightsChange maskBefore;
    WeightsChange weightsBefore;
    SkinLayer& layer;
};

class MergeLayerChange : public SkinLayerChange {
public:
    explicit MergeLayerChange(SkinLayer& layer) : layer(layer) {}
    void undo() override;
    void redo() override;

private:
    SkinLayer* layerBelow() const;

    WeightsChange before;
    SkinLayer& layer;
};

class PruneWeightsChange : public SkinLayerChange {
public:
    PruneWeightsChange(SkinLayer& layer, float threshold, bool pruneWeights, bool pruneMask)
        : layer(layer), threshold(threshold), pruneWeights(pruneWeights), pruneMask(pruneMask) {}
    void undo() override;
    void redo() override;

private:
    WeightsChange weightsBefore;
    WeightsChange maskBefore;
    SkinLayer& layer;
    float threshold = 0.0f;
    bool pruneWeights = true;
    bool pruneMask = true;
};

class SetMaxInfluencesPerVert : public SkinLayerChange {
public:
    explicit SetMaxInfluencesPerVert(unsigned int limit) : newLimit(limit) {}
    void execute() override;
    void undo() override;
    void redo() override;

private:
    unsigned int previousLimit = 0;
    unsigned int newLimit;
};

class SetPruneFilterValue : public SkinLayerChange {
public:
    explicit SetPruneFilterValue(float threshold) : newThreshold(threshold) {}
    void execute() override;
    void undo() override;
    void redo() override;

private:
    float previousThreshold = 0.0f;
    float newThreshold;
};

class MirrorLayer : public SkinLayerChange {
public:
    MirrorLayer(SkinLayer& layer, const Transfer::MirrorOptions& options)
        : layer(layer), options(options) {}
    void execute() override;
    void undo() override;
    void redo() override;

private:
    SkinLayer& layer;
    Transfer::MirrorOptions options;
    LayerWeightsChange weightsChange;
};

class LayerMirrorEffectsChange : public SkinLayerChange {
public:
    LayerMirrorEffectsChange(SkinLayer& layer, const Transfer::MirrorOptions& options)
        : layer(layer), newOptions(options) {}
    void execute() override;
    void undo() override;
    void redo() override;

private:
    SkinLayer& layer;
    Transfer::MirrorOptions newOptions;
    Transfer::MirrorOptions previousOptions;
};

class CutCopyLayerWeights : public SkinLayerChange {
public:
    CutCopyLayerWeights(SkinLayer& layer, const std::vector<std::int32_t>& targets, bool cut)
        : layer(layer), targets(targets), cut(cut) {}
    void execute() override;
    void undo() override;
    void redo() override;

private:
    SkinLayer& layer;
    std::vector<std::int32_t> targets;
    bool cut;
    LayerWeightsChange weightsChange;
};

class PasteLayerWeights : public SkinLayerChange {
public:
    PasteLayerWeights(SkinLayer& layer, VardelClipboard::PasteOperation operation)
        : layer(layer), operation(operation) {}
    void execute() override;
    void undo() override;
    void redo() override;

private:
    SkinLayer& layer;
    LayerWeightsChange weightsChange;
    VardelClipboard::PasteOperation operation;
};

// A layer's weights, mask and blend weights at one moment.
class LayerWeightsSnapshot {
public:
    void populateFrom(SkinLayer& layer);
    void restore(SkinLayer& layer);
    bool isPopulated() const { return populated; }

private:
    WeightsChange weights;
    WeightsChange mask;
    WeightsChange dqWeights;
    bool populated = false;
};

// Marks the layer's weights for one undo step: the first execute records them and changes
// nothing; the edits that follow (painting) are undone together by undoing this change.
class CreateLayerWeightsSnapshot : public SkinLayerChange {
public:
    explicit CreateLayerWeightsSnapshot(SkinLayer& layer) : layer(layer) {}
    void undo() override;
    void redo() override;

private:
    LayerWeightsSnapshot before;
    LayerWeightsSnapshot after;
    SkinLayer& layer;
};

class AttachData : public SkinLayerChange {
public:
    explicit AttachData(const MObject& skinCluster) : skinCluster(skinCluster) {}
    // Warns when the skin cluster has layer data already, naming the node that counts.
    void execute() override;
    void undo() override;
    void redo() override;

private:
    MDGModifier modifier;
    MObject skinCluster;
    MObject createdNode;
    bool prepared = false;
};

// Kept for the transfer flag of the layers command; the list of layers is never filled, so it
// changes nothing. The working transfer is a weight tool.
class TransferWeightsChange : public SkinLayerChange {
public:
    TransferWeightsChange() = default;
    void execute() override {}
    void undo() override;
    void redo() override;

    SkinLayerManager* secondManager = nullptr;
    Transfer::InfluencesMapping influencesMapping;
    std::vector<SkinLayer*> layers;
    int vertexMappingMode = 0;
};

// Factories; each returns a change owned by the caller, not yet executed.
ChangePtr addLayer(const std::string& name, SkinLayer* parent, bool forceEmpty);
ChangePtr removeLayer(SkinLayer& layer);
ChangePtr changeLayerName(SkinLayer& layer, const std::string& name);
ChangePtr changeLayerOpacity(SkinLayer& layer, float opacity);
ChangePtr changeLayerEnabled(SkinLayer& layer, bool enabled);
ChangePtr attachData(const MObject& skinCluster);
ChangePtr mirrorLayer(SkinLayer& layer, const Transfer::MirrorOptions& options);
ChangePtr setLayerMirrorEffectOptions(SkinLayer& layer, const Transfer::MirrorOptions& options);
ChangePtr setLayerWeights(SkinLayer& layer, MDoubleArray weights, std::int32_t target);
ChangePtr cutCopyLayerWeights(SkinLayer& layer, const std::vector<std::int32_t>& targets, bool cut);
ChangePtr pasteLayerWeights(SkinLayer& layer, VardelClipboard::PasteOperation operation);
ChangePtr createLayerWeightsSnapshot(SkinLayer& layer);
ChangePtr changeLayerParent(SkinLayer& layer, SkinLayer& newParent);
ChangePtr changeLayerIndex(SkinLayer& layer, int index);
ChangePtr changeCurrentLayer(SkinLayer* layer);

} // namespace SkinLayerChanges
