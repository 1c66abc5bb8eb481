/*
 * Implements one node of the layer tree. Reparenting is checked for cycles and depth before
 * anything changes; attachTo then repoints the layer's weight maps, including its mirrored copy,
 * at the new parent's map and inserts it among the siblings. Property setters and tree changes
 * tell the manager's flattener which layers need remixing. The undoable edits store before-images
 * in the WeightsChange records they are given, and the caller then reports the change.
 */
#include "core/SkinLayer.h"

#include "core/Callbacks.h"
#include "core/FlushUpdates.h"
#include "core/SkinClusterInfo.h"
#include "core/SkinLayerManager.h"
#include "core/WeightsChange.h"
#include "core/assertions.h"
#include "core/normalization.h"
#include "core/statusChecks.h"
#include "core/vertexrange.h"
#include "core/weightsRepair.h"

#include <maya/MGlobal.h>
#include <maya/MString.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <sstream>

namespace {

// A skin cluster whose normalization is off, or an imported one, may hold rows summing above 1
// or values outside [0, 1]; the mixer takes neither.
void repairWeightsFromSkin(InfluenceWeightsMap& influenceWeightList,
                           SkinLayerWeightList& dqWeights) {
    // The repair count drives the warning, so a clean read stays silent.
    const unsigned int rows = Normalization::repairRows(influenceWeightList);
    if (rows != 0)
        MGlobal::displayWarning(MString("Vardel: ") + rows +
                                " skin weight rows summed above 1 or held negative values; the "
                                "layer holds them normalized");
    // Blend weights are only clamped, not normalized, since each vertex holds a single value.
    const unsigned int blendWeights = Normalization::clampToUnitInterval(dqWeights);
    if (blendWeights != 0)
        MGlobal::displayWarning(MString("Vardel: ") + blendWeights +
                                " blend weights lay outside [0, 1]; the layer holds them clamped");
}

} // namespace

// The callback captures this; effects is a member, so the callback cannot outlive the layer.
SkinLayer::SkinLayer(std::int32_t id, SkinLayerManager& manager)
    : id(id), manager(manager), effects(*this) {
    // A changed mirror effect changes everything the layer contributes.
    effects.setChangedCallback([this] {
        FlushUpdates scope(this->manager);
        wholeLayerChanged(VertexRange::CHANGE_ALL);
    });
}

unsigned int SkinLayer::meshVertCount() const {
    return manager.getMeshVertCount();
}

// ---- tree

bool SkinLayer::hasParent(const SkinLayer* ancestor) const {
    // The walk starts at the parent, so a layer is never its own ancestor, and a detached layer
    // has none.
    for (const SkinLayer* layer = parent; layer != nullptr; layer = layer->parent) {
        if (layer == ancestor)
            return true;
    }
    return false;
}

int SkinLayer::getIndex() const {
    // The root and detached layers both give NO_INDEX.
    return parent == nullptr ? NO_INDEX : parent->getChildIndex(this);
}

int SkinLayer::getChildIndex(const SkinLayer* child) const {
    const auto pos = std::find(children.begin(), children.end(), child);
    return pos == children.end() ? NO_INDEX : static_cast<int>(pos - children.begin());
}

int SkinLayer::getDepth() const {
    int depth = 0;
    for (const SkinLayer* layer = parent; layer != nullptr; layer = layer->parent)
        ++depth;
    return depth;
}

// Recursive: a layer whose child has a child gets height 2.
int SkinLayer::getHeight() const {
    int height = 0;
    for (const SkinLayer* child : children)
        height = std::max(height, child->getHeight() + 1);
    return height;
}

void SkinLayer::setParent(SkinLayer* newParent, int index) {
    // Both checks run before any link is touched, so a throw leaves the tree exactly as it was.
    if (newParent != nullptr && (newParent == this || newParent->hasParent(this)))
        throwStatusException("Can't create circular dependency", MS::kInvalidParameter);
    // With the new parent at depth 127, a leaf layer lands at 128 and is allowed; a layer of
    // height 1 would reach 129 and is refused.
    if (newParent != nullptr && newParent->getDepth() + 1 + getHeight() > MAX_DEPTH)
        throwStatusException(MString("layers can't be nested more than ") + MAX_DEPTH +
                                 " levels deep",
                             MS::kInvalidParameter);

    // The old parent mixes one child fewer, so it is remixed; the assertion checks that the parent
    // link and the parent's child list agree.
    if (parent != nullptr) {
        std::vector<SkinLayer*>& siblings = parent->children;
        const auto pos = std::find(siblings.begin(), siblings.end(), this);
        VRDL2_ASSERT_TEXT(pos != siblings.end(), "pos != children.end()");
        siblings.erase(pos);
        parent->wholeLayerChanged(VertexRange::CHANGE_ALL);
    }

    attachTo(newParent, index);

    // The current layer is always in the tree: detaching it, or a group holding it, leaves none.
    const SkinLayer* current = manager.getCurrentLayer();
    // The current layer is cleared only on a detach, and only when it lies inside the detached
    // subtree.
    if (newParent == nullptr && current != nullptr && (current == this || current->hasParent(this)))
        manager.setCurrentLayer(nullptr);
}

// Moves the parent link and the weight-map links together; the checks and the unlinking from the
// old parent are setParent's job.
void SkinLayer::attachTo(SkinLayer* newParent, int index) {
    parent = newParent;
    // A detached layer keeps no pointer into a map it is no longer mixed into.
    InfluenceWeightsMap* parentWeights =
        newParent == nullptr ? nullptr : &newParent->influenceWeightList;
    influenceWeightList.setParentMap(parentWeights);
    effects.getMirroredData().influenceWeightList.setParentMap(parentWeights);
    if (newParent == nullptr)
        return;

    std::vector<SkinLayer*>& siblings = newParent->children;
    // Runs only when this insert gives the root its first child.
    if (siblings.empty() && newParent == manager.getRootLayer())
        manager.firstLayerAttached();
    // An index past the end appends: index 5 with two siblings puts the layer at position 2.
    if (index < 0 || static_cast<std::size_t>(index) >= siblings.size())
        siblings.push_back(this);
    else
        siblings.insert(siblings.begin() + index, this);
    newParent->wholeLayerChanged(VertexRange::CHANGE_ALL);
}

// ---- properties

void SkinLayer::setEnabled(bool flag) {
    // Enabling and opacity change how the whole layer is mixed, so the whole layer is reported
    // even when the value did not change.
    FlushUpdates scope(manager);
    enabled = flag;
    wholeLayerChanged(VertexRange::CHANGE_ALL);
}

void SkinLayer::setOpacity(float value) {
    FlushUpdates scope(manager);
    opacity = value;
    wholeLayerChanged(VertexRange::CHANGE_ALL);
}

void SkinLayer::setCurrPaintTarget(std::int32_t target) {
    // Returning early skips the callback and the redraw when nothing changed.
    if (target == currentPaintTarget)
        return;
    currentPaintTarget = target;
    // Only what is shown changes; the weights stay as they are.
    FlushUpdates scope(manager);
    Callbacks::currentPaintTargetChanged();
    // Only the display is marked; the flattener is not told, since no mix changes.
    manager.getDisplay().markAll();
}

float SkinLayer::getVertexOpacity(unsigned int vertex) const {
    // Without a mask the layer's opacity applies on its own; opacity 0.5 with mask value 0.4 gives
    // 0.2.
    const SkinLayerWeightList& effectiveMask = effects.getEffectiveMask();
    if (!effectiveMask.isInitialized())
        return opacity;
    return opacity * effectiveMask.getWeight(vertex);
}

// ---- change notification

void SkinLayer::wholeLayerChanged(unsigned int changeType) {
    manager.getFlattener().wholeLayerChanged(*this, changeType);
}

void SkinLayer::vertexRangeChanged(const VertexRange& range) {
    manager.getFlattener().vertexRangeChanged(*this, range);
}

// ---- size

void SkinLayer::setMeshVertCount(unsigned int count) {
    // Uninitialized masks and blend weights stay uninitialized; added vertices start at 0.
    if (dqWeights.isInitialized())
        dqWeights.resize(count, 0.0f);
    if (mask.isInitialized())
        mask.resize(count, 0.0f);
    influenceWeightList.setNumVerts(count);
}

void SkinLayer::initializeFromSkinCluster() {
    // Precondition: the weight rows already match the mesh.
    VRDL2_ASSERT(influenceWeightList.getNumVerts() == manager.getMeshVertCount());
    if (!manager.hasSkinCluster())
        return;
    // A temporary SkinClusterInfo suffices, since reading needs no cached influences.
    SkinClusterInfo(manager.getSkinCluster()).readSkinClusterWeights(*this);
    repairWeightsFromSkin(influenceWeightList, dqWeights);
    wholeLayerChanged(VertexRange::CHANGE_ALL);
}

// ---- undoable edits

void SkinLayer::initializeWeightsChanges(WeightsChange* weightsChange, WeightsChange* maskChange) {
    // With no vertices nothing is recorded; the range 0..count-1 would otherwise wrap around.
    const unsigned int count = meshVertCount();
    if (count == 0)
        return;
    if (weightsChange != nullptr)
        weightsChange->initializeMapRange(0, count - 1, influenceWeightList);
    if (maskChange != nullptr)
        maskChange->initializeListRange(0, count - 1, mask);
}

void SkinLayer::restoreWeights(WeightsChange* weightsChange, WeightsChange* maskChange) {
    const bool maskWasInitialized = mask.isInitialized();
    if (weightsChange != nullptr)
        weightsChange->restore();
    if (maskChange != nullptr)
        maskChange->restore();

    // A record without random-access indices covers a whole range, and gaining or losing a mask
    // changes how every vertex mixes; both cases remix the whole layer.
    const bool rangeRecord =
        weightsChange == nullptr || weightsChange->getRandomAccessIndices() == nullptr;
    if (mask.isInitialized() != maskWasInitialized || rangeRecord) {
        wholeLayerChanged(VertexRange::CHANGE_ALL);
        return;
    }

    // Only the recorded vertices changed: re-mix just those.
    VertexRange changed;
    // Each recorded vertex is added to the range that is remixed.
    changed.changeType = VertexRange::CHANGE_ALL;
    const unsigned int* indices = weightsChange->getRandomAccessIndices();
    const unsigned int length = weightsChange->getRandomAccessLength();
    for (unsigned int k = 0; k < length; ++k)
        changed.addVertex(indices[k]);
    vertexRangeChanged(changed);
}

void SkinLayer::transparencyToMask(WeightsChange* maskChange) {
    const unsigned int count = meshVertCount();
    if (count == 0)
        return;
    if (maskChange != nullptr)
        maskChange->initializeListRange(0, count - 1, mask);
    // The before-image is taken before the resize, so undo can also restore an absent mask.
    mask.resize(count, 0.0f);
    float* maskValues = mask.getWeights();
    const bool hasRows = influenceWeightList.isInitialized();
    for (unsigned int v = 0; v < count; ++v)
        maskValues[v] = hasRows ? influenceWeightList.vertexWeightSum(v) : 0.0f;
}

// Bakes the mask into the weights: row {0.6, 0.4} under mask value 0.5 becomes {0.3, 0.2}.
void SkinLayer::maskToTransparency(WeightsChange* weightsChange, WeightsChange* maskChange) {
    if (!mask.isInitialized())
        return;
    initializeWeightsChanges(weightsChange, maskChange);
    if (influenceWeightList.isInitialized()) {
        const unsigned int columns = influenceWeightList.getNumInfluences();
        const unsigned int rows = influenceWeightList.getNumVerts();
        const float* maskValues = mask.getWeights();
        float* row = influenceWeightList.getVertWeights();
        for (unsigned int v = 0; v < rows; ++v, row += columns) {
            const float factor = maskValues[v];
            for (unsigned int c = 0; c < columns; ++c)
                row[c] *= factor;
        }
    }
    // Once released, getVertexOpacity falls back to the layer's opacity alone.
    mask.release();
}

void SkinLayer::floodToTransparency(WeightsChange* weightsChange) {
    // The before-image is taken even when there are no weights to flood.
    initializeWeightsChanges(weightsChange, nullptr);
    if (influenceWeightList.isInitialized())
        influenceWeightList.floodToTransparency(manager.getNeighbourTable());
}

// Merges into the sibling directly below; the bottom child and a layer without weights do nothing.
void SkinLayer::mergeDown(WeightsChange* weightsChange) {
    const int index = getIndex();
    if (parent == nullptr || index <= 0 || !influenceWeightList.isInitialized())
        return;
    SkinLayer& target = *parent->children[static_cast<std::size_t>(index - 1)];
    InfluenceWeightsMap& targetWeights = target.influenceWeightList;
    InfluenceWeightsMap& ownWeights = influenceWeightList;
    const unsigned int count = ownWeights.getNumVerts();
    // Only the target's weights are recorded, since those are what the merge writes.
    if (weightsChange != nullptr)
        weightsChange->initializeMapRange(0, count - 1, targetWeights);

    // Give the target every influence of this layer first, in this layer's column order, with
    // one reallocation at most.
    const unsigned int ownMapped = ownWeights.getNumMappedInfluences();
    targetWeights.reserveInfluenceMappingMemory(targetWeights.getNumMappedInfluences() + ownMapped,
                                                true);
    std::vector<unsigned int> targetColumn(ownMapped);
    for (unsigned int c = 0; c < ownMapped; ++c)
        targetColumn[c] = targetWeights.addInfluenceMapping(ownWeights.inflPhysicalToLogical[c]);

    const unsigned int ownColumns = ownWeights.getNumInfluences();
    // Read after the mappings are added, so the count includes the new columns.
    const unsigned int targetColumns = targetWeights.getNumInfluences();
    for (unsigned int v = 0; v < count; ++v) {
        ownWeights.forceWeightCap(v);
        const float* ownRow = ownWeights.getVertWeights(v);
        float* targetRow = targetWeights.getVertWeights(v);
        const float s = Normalization::rowSum(ownRow, ownColumns);
        const float o = getVertexOpacity(v);
        const float t = Normalization::rowSum(targetRow, targetColumns);
        // The target keeps at most the share this layer leaves uncovered; it is never scaled up,
        // and an empty target row has nothing to scale.
        if (t != 0.0f) {
            // With s 0.8 and o 0.5 this layer covers 0.4; a target row summing to 1 gets c = 0.6
            // and, once the layer's share is added, sums to 1 again. A target summing to 0.3 would
            // get c = 2 and keeps its values.
            const float c = (1.0f - s * o) / t;
            if (c <= 1.0f) {
                for (unsigned int i = 0; i < targetColumns; ++i)
                    targetRow[i] *= c;
            }
        }
        for (unsigned int i = 0; i < ownMapped; ++i)
            targetRow[targetColumn[i]] += ownRow[i] * o;
    }
}

// ---- text form

std::ostream& operator<<(std::ostream& out, const SkinLayer* layer) {
    // A null pointer still prints, so logs never dereference it.
    if (layer == nullptr)
        return out << "{layer: NULL}";
    return out << "{Layer#" << layer->getId() << " '" << layer->getName() << "'}";
}

std::ostream& operator<<(std::ostream& out, const SkinLayer& layer) {
    // Delegates to the pointer form, so both forms print the same text.
    return out << &layer;
}

std::string toString(const SkinLayer* layer) {
    std::ostringstream text;
    text << layer;
    return text.str();
}
