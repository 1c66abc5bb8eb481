// The query path of the layers command: the first flag of the list that is set is answered,
// as the command result; nothing is changed.

#include "core/vdSkinLayerCmd.h"

#include "core/JsonSerialization.h"
#include "core/SelectionWeight.h"
#include "core/SkinClusterInfo.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerCmdFlags.h"
#include "core/SkinLayerManager.h"
#include "core/VardelGlobal.h"
#include "core/statusChecks.h"
#include "core/transfer/VertexMappingMode.h"
#include "core/vdSkinLayerDataNode.h"

#include <maya/MDoubleArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>

#include <vector>

using namespace SkinLayerCmd;

// The else branch turns a call with no recognised query flag into a kInvalidParameter failure.
void vdSkinLayerCmd::handleQuery() {
    if (isFlagSet(FlagNames::LIST_LAYERS)) {
        setResult(
            JsonSerialization::listLayers(requireManager(), JsonSerialization::SERIALIZE_DEFAULT));
    } else if (isFlagSet(FlagNames::LAYER_ATTRIBUTES_JSON)) {
        // requireManager runs only for its requirement; its result is dropped before the layer is
        // looked up.
        requireManager();
        setResult(
            JsonSerialization::serialize(requireLayer(), JsonSerialization::SERIALIZE_DEFAULT));
    } else if (isFlagSet(FlagNames::INFLUENCE_INFO)) {
        queryInfluenceInfo();
    } else if (isFlagSet(FlagNames::SKIN_CLUSTER_WRITE_MODE)) {
        // The result is one of two fixed words, chosen by whether the manager's flattener writes
        // through plugs.
        setResult(requireManager().getFlattener().isWriteViaPlugs() ? "plug" : "skinClusterFn");
    } else if (isFlagSet(FlagNames::LAYER_DATA_ATTACH)) {
        // Unlike the other flags, this one does not require a manager; it reports whether one is
        // attached.
        setResult(layerManager != nullptr);
    } else if (isFlagSet(FlagNames::LAYER_DATA_NODE)) {
        queryLayerDataNode();
    } else if (isFlagSet(FlagNames::CURRENT_LAYER)) {
        const SkinLayer* current = requireManager().getCurrentLayer();
        // -1 stands for "no current layer"; any other answer is the current layer's id.
        setResult(current == nullptr ? -1 : static_cast<int>(current->getId()));
    } else if (isFlagSet(FlagNames::USED_INFLUENCES)) {
        queryUsedInfluences();
    } else if (isFlagSet(FlagNames::VERTEX_WEIGHTS) && isFlagSet(FlagNames::PAINT_TARGET) &&
               layerManager != nullptr) {
        // This branch is taken only when both flags are set and a manager exists. Otherwise the
        // chain goes on to the later flags and, if none of them is set, ends in the "no query flag
        // given" failure.
        queryVertexWeights();
    } else if (isFlagSet(FlagNames::HAS_PAINT_TARGET)) {
        queryHasPaintTarget();
    } else if (isFlagSet(FlagNames::LAYER_DATA_ATTACH_TARGET)) {
        queryLayerDataAttachTarget();
    } else if (isFlagSet(FlagNames::NUM_CHILDREN)) {
        requireManager();
        // The count is the size of requireLayer().getChildren().
        setResult(static_cast<int>(requireLayer().getChildren().size()));
    } else if (isFlagSet(FlagNames::VERTEX_COUNT)) {
        setResult(requireManager().getMeshVertCount());
    } else if (isFlagSet(FlagNames::INFLUENCE_LIMIT_PER_VERTEX)) {
        setResult(requireManager().getInfluenceLimitPerVert());
    } else if (isFlagSet(FlagNames::PRUNE_WEIGHTS_FILTER_THRESHOLD)) {
        // The threshold is widened to double for the result.
        setResult(static_cast<double>(requireManager().getPruneWeightsFilterThreshold()));
    } else if (isFlagSet(FlagNames::VERTEX_SELECTION_WEIGHTS)) {
        queryVertexSelectionWeights();
    } else if (isFlagSet(FlagNames::MIRROR_WIDTH)) {
        setResult(requireManager().getMirrorConfiguration().mirrorWidth);
    } else if (isFlagSet(FlagNames::MIRROR_AXIS)) {
        setResult(VardelGlobal::axisToString(requireManager().getMirrorConfiguration().axis));
    } else if (isFlagSet(FlagNames::VERTEX_TRANSFER_MODE)) {
        const int mode = requireManager().getMirrorConfiguration().vertexTransferMode;
        // The stored mode is an int; Transfer::str gives the text that is returned.
        setResult(MString(Transfer::str(mode)));
    } else {
        throwStatusException("no query flag given", MS::kInvalidParameter);
    }
}

void vdSkinLayerCmd::queryInfluenceInfo() const {
    // Only the first selected item is searched, since the count is 1.
    const MObject skinCluster = vdSkinLayerDataNode::findCandidateSkinCluster(selectedObjects, 1);
    if (skinCluster.isNull())
        throwStatusException("no skin cluster detected", MS::kInvalidParameter);
    std::vector<SkinClusterInfo::Influence> influences;
    // A failure to list the influences becomes a status exception through CHECK_STATUS.
    CHECK_STATUS("listing influences", SkinClusterInfo(skinCluster).listInfluences(influences));
    setResult(JsonSerialization::serialize(influences));
}

// The node is found through the first selected object: from it to its skin cluster, then along
// that skin cluster's "message" connection. The answer is the node's name.
void vdSkinLayerCmd::queryLayerDataNode() const {
    MObject object;
    vdSkinLayerDataNode* node = nullptr;
    if (selectedObjects.length() > 0 && selectedObjects.getDependNode(0, object))
        node = vdSkinLayerDataNode::getNodeFromObject(object);
    if (node == nullptr)
        throwStatusException("no layer data node detected", MS::kFailure);
    setResult(MFnDependencyNode(node->thisMObject()).name());
}

// Walks the layer's physical influence columns and reports the logical index of each used one.
// Example: three columns mapped to logical 5, 1 and 7, with columns 0 and 2 used, give [5, 7].
void vdSkinLayerCmd::queryUsedInfluences() const {
    const InfluenceWeightsMap& weights = requireLayer().influenceWeightList;
    MIntArray used;
    const unsigned int columns = weights.getNumMappedInfluences();
    for (unsigned int physical = 0; physical < columns; ++physical) {
        if (weights.isPhysicalInfluenceUsed(physical))
            used.append(static_cast<int>(weights.inflPhysicalToLogical[physical]));
    }
    setResult(used);
}

// The target is the mask, the DQ weights, or a logical influence index of 0 or more. Any other
// negative value leaves the array empty.
void vdSkinLayerCmd::queryVertexWeights() const {
    const SkinLayer& layer = requireLayer();
    const std::int32_t target = getPaintTarget();
    MDoubleArray values;
    if (target == PAINT_TARGET_MASK) {
        layer.mask.getWeights(values);
    } else if (target == PAINT_TARGET_DQ) {
        layer.dqWeights.getWeights(values);
    } else if (target >= 0) {
        const InfluenceWeightsMap& weights = layer.influenceWeightList;
        if (weights.hasLogicalInfluence(static_cast<unsigned int>(target)))
            weights.getLogicalInfluenceWeights(static_cast<unsigned int>(target), values);
    }
    // A target text that names nothing has no values: the answer is empty, as for an influence
    // the layer does not hold.
    setResult(values);
}

// Every target except DQ answers true. DQ answers true only for a layer with no children while the
// manager is in DQ blend mode.
void vdSkinLayerCmd::queryHasPaintTarget() const {
    const SkinLayerManager& manager = requireManager();
    const SkinLayer& layer = requireLayer();
    const std::int32_t target = getPaintTarget();
    // A group's blend weights are mixed from its children; painting them would be lost.
    const bool available =
        target != PAINT_TARGET_DQ || (layer.getChildren().empty() && manager.isDqBlendMode());
    setResult(available);
}

void vdSkinLayerCmd::queryLayerDataAttachTarget() const {
    // The result is cleared first, so an empty selection or an object without a skin cluster
    // answers with an empty result rather than a failure.
    clearResult();
    if (selectedObjects.length() == 0)
        return;
    MObject node;
    if (!selectedObjects.getDependNode(0, node) || node.isNull())
        return;
    const MObject skinCluster = vdSkinLayerDataNode::findCandidateSkinCluster(node);
    if (!skinCluster.isNull())
        setResult(MFnDependencyNode(skinCluster).name());
}

void vdSkinLayerCmd::queryVertexSelectionWeights() const {
    SkinLayerManager& manager = requireManager();
    SelectionWeight selection;
    selection.init(manager.getTargetMesh());
    MDoubleArray weights;
    selection.getWeights(weights);
    // When the mesh yields no selection weights, no result is set.
    if (weights.length() > 0)
        setResult(weights);
}
