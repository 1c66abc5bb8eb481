/*
 * Finds, adds and removes influences of a skin cluster. An influence is recognised as the node
 * feeding matrix[i]. addInfluence takes the lowest free logical index, clears weights left there,
 * connects worldMatrix[0] and stores the inverse world matrix as bindPreMatrix; removeInfluence
 * clears the column, redistributing when normalizeWeights is nonzero, then disconnects and removes
 * the matrix and bindPreMatrix elements. Both run their queued edits at once and undo them on
 * failure.
 */
#include "skinClusterInfluences.h"

#include "../graph/BaseTypes.h"
#include "../graph/Node.h"
#include "../nodes/SkinClusterNode.h"
#include "SkinWeightColumnOperation.h"

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MPlug.h>
#include <maya/MString.h>

#include <memory>
#include <vector>

namespace host_detail {

namespace {

MStatus checkArguments(const MObject& skinCluster, const MObject& influence) {
    if (!skinCluster.hasFn(MFn::kSkinClusterFilter))
        return MStatus(MS::kInvalidParameter, "not a skin cluster");
    if (!influence.hasFn(MFn::kTransform))
        return MStatus(MS::kInvalidParameter, "influences are joints or transforms");
    return MS::kSuccess;
}

MPlug matrixElement(const MObject& skinCluster, unsigned int index) {
    return MPlug(skinCluster, SkinClusterAttributes::matrix).elementByLogicalIndex(index);
}

MPlug influenceSource(const MObject& influence) {
    return MPlug(influence, BaseAttributes::worldMatrix).elementByLogicalIndex(0);
}

MString nameOf(const MObject& node) {
    return MFnDependencyNode(node).name();
}

MStatus finish(MDagModifier& modifier) {
    const MStatus status = modifier.doIt();
    if (!status)
        modifier.undoIt();
    return status;
}

} // namespace

// Returns -1 for an unknown node, a null influence or no match; otherwise the first logical index
// whose matrix element is fed by the influence.
long influenceLogicalIndex(const MObject& skinCluster, const MObject& influence) {
    Node* node = nodeOf(skinCluster);
    if (node == nullptr || influence.isNull())
        return -1;
    std::vector<unsigned int> indices;
    influenceLogicalIndices(*node, indices);
    for (unsigned int index : indices) {
        // Elements with no incoming connection have a null source and are skipped.
        const MPlug source = matrixElement(skinCluster, index).source();
        if (!source.isNull() && source.node() == influence)
            return index;
    }
    return -1;
}

MStatus addInfluence(MDagModifier& modifier, const MObject& skinCluster, const MObject& influence,
                     unsigned int* logicalIndex) {
    const MStatus checked = checkArguments(skinCluster, influence);
    if (!checked)
        return checked;
    if (influenceLogicalIndex(skinCluster, influence) >= 0)
        return MStatus(MS::kInvalidParameter,
                       nameOf(influence) + " is already an influence of " + nameOf(skinCluster));
    std::vector<unsigned int> used;
    influenceLogicalIndices(*nodeOf(skinCluster), used);
    unsigned int index = 0;
    // The loop stops at the first position whose value differs from the position: used = {0, 1, 3}
    // gives index 2.
    while (index < used.size() && used[index] == index)
        ++index;
    if (logicalIndex != nullptr)
        *logicalIndex = index;

    // Weights left at that index (set by hand without an influence) would come back to life.
    modifier.queueOperation(std::make_unique<SkinWeightColumnOperation>(skinCluster, index, false));
    modifier.connect(influenceSource(influence), matrixElement(skinCluster, index));
    MDagPath path;
    MDagPath::getAPathTo(influence, path);
    MFnMatrixData matrixData;
    modifier.newPlugValue(
        MPlug(skinCluster, SkinClusterAttributes::bindPreMatrix).elementByLogicalIndex(index),
        matrixData.create(path.inclusiveMatrixInverse()));
    return finish(modifier);
}

MStatus removeInfluence(MDagModifier& modifier, const MObject& skinCluster,
                        const MObject& influence) {
    const MStatus checked = checkArguments(skinCluster, influence);
    if (!checked)
        return checked;
    const long index = influenceLogicalIndex(skinCluster, influence);
    if (index < 0)
        return MStatus(MS::kInvalidParameter,
                       nameOf(influence) + " is not an influence of " + nameOf(skinCluster));
    const unsigned int logical = static_cast<unsigned int>(index);
    // With normalization on, a vertex's weight for the removed influence goes to its other
    // influences in proportion, keeping its sum.
    const bool redistribute =
        MPlug(skinCluster, SkinClusterAttributes::normalizeWeights).asInt() != 0;
    modifier.queueOperation(
        std::make_unique<SkinWeightColumnOperation>(skinCluster, logical, redistribute));
    modifier.disconnect(influenceSource(influence), matrixElement(skinCluster, logical));
    // Passing true lets the element go even while connected, so matrix[logical] leaves the array
    // and the index becomes free for addInfluence.
    modifier.removeMultiInstance(matrixElement(skinCluster, logical), true);
    const MPlug bindPre =
        MPlug(skinCluster, SkinClusterAttributes::bindPreMatrix).elementByLogicalIndex(logical);
    modifier.removeMultiInstance(bindPre, true);
    return finish(modifier);
}

} // namespace host_detail
