/*
 * Reads one vertex's skin weights. It first checks that the node is a skin cluster and that the
 * vertex exists on the first input's mesh. It then walks the influence logical indices in the
 * order influenceLogicalIndices gives them, reading each weight from the node's weight storage and
 * naming the node connected to that "matrix" element.
 */
#include "skinPercent.h"

#include "../graph/Node.h"
#include "../mesh/MeshDataImpl.h"
#include "../nodes/GeometryFilterNode.h"
#include "../nodes/SkinClusterNode.h"
#include "../nodes/SkinWeightStorage.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MString.h>

namespace host_detail {

namespace {

// Gives the vertex count of the data on input[0].inputGeometry. It is 0 when that data is not a
// mesh this host reads, so every vertex then fails the range check in querySkinPercent.
unsigned int inputVertexCount(const MObject& skinCluster) {
    MPlug input(skinCluster, GeometryFilterAttributes::inputGeometry);
    input.selectAncestorLogicalIndex(0, GeometryFilterAttributes::input);
    const MeshDataImpl* mesh = meshDataOf(input.asMObject());
    return mesh != nullptr ? mesh->read().vertexCount() : 0;
}

} // namespace

MStatus querySkinPercent(const MObject& skinCluster, unsigned int vertex, SkinPercentQuery& out) {
    Node* node = nodeOf(skinCluster);
    if (node == nullptr || !skinCluster.hasFn(MFn::kSkinClusterFilter))
        return MStatus(MS::kInvalidParameter, "not a skin cluster");
    // For example, on an 8-vertex mesh, vertex 8 is refused and vertex 7 is read.
    if (vertex >= inputVertexCount(skinCluster))
        return MStatus(MS::kInvalidParameter,
                       MString("the skinned mesh has no vertex ") + std::to_string(vertex).c_str());
    std::vector<unsigned int> logical;
    influenceLogicalIndices(*node, logical);
    const SkinWeightStorage& storage = skinWeightStorage(*node);
    const MPlug matrix(skinCluster, SkinClusterAttributes::matrix);
    // Both lists are cleared before any push, so they stay the same length index for index even
    // when out is reused.
    out.weights.clear();
    out.influences.clear();
    for (unsigned int index : logical) {
        out.weights.push_back(storage.weight(vertex, index));
        const MPlug source = matrix.elementByLogicalIndex(index).source();
        // An element with no incoming connection still gets its weight slot, paired with an empty
        // name.
        out.influences.push_back(source.isNull() ? std::string()
                                                 : MFnDependencyNode(source.node()).name().str());
    }
    return MS::kSuccess;
}

} // namespace host_detail
