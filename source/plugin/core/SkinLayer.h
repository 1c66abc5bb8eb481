#pragma once

// One node of a skin cluster's layer tree. Leaf layers hold weights that users paint; a layer
// with children holds the mix of its children, computed by the flattener; the tree's root holds
// the final weights. Every edit ends by telling the flattener what changed, which marks the
// layer and its ancestors dirty so the next mix only redoes what is affected.
//
// Layers are owned by the manager's layer list, not by their parents.

#include "core/LayerEffects.h"
#include "core/LayerWeightData.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class SkinLayerManager;
class VertexRange;
class WeightsChange;

// What the brush edits on a layer: a logical influence index (0 or more), or one of these.
constexpr std::int32_t PAINT_TARGET_UNDEFINED = -1;
constexpr std::int32_t PAINT_TARGET_MASK = -2;
constexpr std::int32_t PAINT_TARGET_DQ = -3;

namespace PaintTargetNames {
constexpr const char* MASK = "mask";
constexpr const char* DQ = "dq";
} // namespace PaintTargetNames

class SkinLayer : public LayerWeightData {
public:
    // Requested id of a layer that simply takes the manager's next id.
    static constexpr std::int32_t UNDEFINED_LAYER_ID = -1;
    // Position of a layer that has no parent, and child index of a layer that is no child.
    static constexpr int NO_INDEX = -2;
    // How many levels a tree may nest below its root. Mixing, listing and storing walk the
    // tree recursively, so its depth is bounded; stored data deeper than this is refused.
    static constexpr int MAX_DEPTH = 128;

    SkinLayer(std::int32_t id, SkinLayerManager& manager);
    SkinLayer(const SkinLayer&) = delete;
    SkinLayer& operator=(const SkinLayer&) = delete;

    static bool isValidTarget(std::int32_t target) { return target != PAINT_TARGET_UNDEFINED; }

    // Tree.
    SkinLayer* getParent() const { return parent; }
    // True when ancestor is the parent, the parent's parent, and so on.
    bool hasParent(const SkinLayer* ancestor) const;
    // Children in mixing order: the first is mixed first (the bottom), the last on top.
    const std::vector<SkinLayer*>& getChildren() const { return children; }
    int getIndex() const;
    int getChildIndex(const SkinLayer* child) const;
    // Attaches this layer under parent at index (0 = bottom; -1, -2 or past the end append), or
    // detaches it with a null parent. A parent that is this layer or one of its descendants,
    // or one that would nest the tree deeper than MAX_DEPTH, is refused with a
    // StatusException, leaving the tree as it was.
    void setParent(SkinLayer* parent, int index);
    // Ancestors above this layer: 0 for the root (and a detached layer), 1 for its children.
    int getDepth() const;
    // Levels of descendants below this layer: 0 for a layer without children.
    int getHeight() const;

    // Properties.
    std::int32_t getId() const { return id; }
    const std::string& getName() const { return name; }
    void setName(const std::string& newName) { name = newName; }
    bool isEnabled() const { return enabled; }
    void setEnabled(bool flag);
    float getOpacity() const { return opacity; }
    void setOpacity(float value);
    std::int32_t getCurrPaintTarget() const { return currentPaintTarget; }
    void setCurrPaintTarget(std::int32_t target);
    bool currTargetIsDefined() const { return isValidTarget(currentPaintTarget); }
    bool currTargetIsInfluence() const { return currentPaintTarget >= 0; }
    SkinLayerManager& getManager() const { return manager; }
    // Mirror effect; the mixer and the display read the layer through its effective getters.
    LayerEffects& getEffects() { return effects; }
    const LayerEffects& getEffects() const { return effects; }

    // The layer's opacity times its effective mask at the vertex, when it has a mask.
    float getVertexOpacity(unsigned int vertex) const;

    // Change notification; every edit ends with one of these.
    void wholeLayerChanged(unsigned int changeType);
    void vertexRangeChanged(const VertexRange& range);
    bool isDirty() const { return dirty; }
    void markDirty() { dirty = true; }
    void clearDirty() { dirty = false; }

    // Grows initialized masks and blend weights to the count and sets the weights' row count.
    void setMeshVertCount(unsigned int count);
    // Replaces this layer's weights with what the skin cluster holds now.
    void initializeFromSkinCluster();

    // Undoable edits. They take their before-images into the records given (either may be
    // null), and leave telling the flattener to the caller.
    void initializeWeightsChanges(WeightsChange* weightsChange, WeightsChange* maskChange);
    void restoreWeights(WeightsChange* weightsChange, WeightsChange* maskChange);
    void transparencyToMask(WeightsChange* maskChange);
    void maskToTransparency(WeightsChange* weightsChange, WeightsChange* maskChange);
    void floodToTransparency(WeightsChange* weightsChange);
    void mergeDown(WeightsChange* weightsChange);

private:
    void attachTo(SkinLayer* newParent, int index);
    unsigned int meshVertCount() const;

    SkinLayer* parent = nullptr;
    std::int32_t currentPaintTarget = PAINT_TARGET_UNDEFINED;
    float opacity = 1.0f;
    bool enabled = true;
    std::int32_t id;
    std::string name = "<untitled>";
    SkinLayerManager& manager;
    LayerEffects effects;
    bool dirty = false;
    std::vector<SkinLayer*> children;
};

// "{Layer#3 'Arms'}", or "{layer: NULL}".
std::ostream& operator<<(std::ostream& out, const SkinLayer* layer);
std::ostream& operator<<(std::ostream& out, const SkinLayer& layer);
std::string toString(const SkinLayer* layer);
