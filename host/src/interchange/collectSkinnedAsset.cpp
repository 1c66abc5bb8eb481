/*
 * Copies skin clusters out of the scene into the plain asset form that the readers also produce.
 * collectSkinnedAsset first resolves each cluster's driven mesh shape and its connected
 * influences, and gathers each influence with its transform ancestors into a shared Collection. It
 * then sorts those nodes parents-first and emits them, recording asset indices so children find
 * their parents. Last, each cluster adds a mesh node, a mesh and a skin, with the weights and the
 * mesh copied on threads that write disjoint outputs.
 */
#include "collectSkinnedAsset.h"

#include "../graph/BaseTypes.h"
#include "../graph/Node.h"
#include "../graph/Scene.h"
#include "../mesh/MeshDataImpl.h"
#include "../nodes/GeometryFilterNode.h"
#include "../nodes/SkinClusterNode.h"
#include "../nodes/SkinWeightStorage.h"
#include "Matrix16Conversion.h"

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>
#include <maya/MString.h>

#include <algorithm>
#include <thread>
#include <unordered_map>

namespace host_interchange {

using host_detail::GeometryFilterAttributes;
using host_detail::Node;
using host_detail::SkinClusterAttributes;

namespace {

MStatus invalid(const std::string& text) {
    return MStatus(MS::kInvalidParameter, MString(text.c_str()));
}

std::string nameOf(const MObject& node) {
    return MFnDependencyNode(node).name().str();
}

// The mesh shape that a skin cluster's first output drives, or null.
MObject outputShape(const MObject& skinCluster) {
    // Destinations whose node is not a mesh are passed over; when there are several mesh
    // destinations, the first one listed is taken.
    MPlugArray destinations;
    MPlug(skinCluster, GeometryFilterAttributes::outputGeometry)
        .elementByLogicalIndex(0)
        .destinations(destinations);
    for (unsigned int i = 0; i < destinations.length(); ++i) {
        const MObject node = destinations[i].node();
        if (node.hasFn(MFn::kMesh))
            return node;
    }
    return MObject();
}

MObject inputGeometry(const MObject& skinCluster) {
    // Reads inputGeometry under element 0 of the input array: the geometry entering the cluster,
    // not its output.
    MPlug plug(skinCluster, GeometryFilterAttributes::inputGeometry);
    plug.selectAncestorLogicalIndex(0, GeometryFilterAttributes::input);
    return plug.asMObject();
}

bool isTransform(const MObject& node) {
    return !node.isNull() && node.hasFn(MFn::kTransform);
}

// Only the first parent is followed. A failed query, or a parent that is not a transform, gives
// null, which ends every upward walk.
MObject parentOf(const MObject& node) {
    MStatus status;
    const MObject parent = MFnDagNode(node).parent(0, &status);
    return status && isTransform(parent) ? parent : MObject();
}

// Counts transform ancestors, so a top-level transform has depth 0. The sort in
// collectSkinnedAsset relies on a parent's depth being one less than its child's.
std::size_t depthOf(const MObject& node) {
    std::size_t depth = 0;
    for (MObject up = parentOf(node); !up.isNull(); up = parentOf(up))
        ++depth;
    return depth;
}

struct Collection {
    ImportedAsset& asset;
    std::vector<MObject> dagNodes;                    // collected, in asset order at the end
    std::unordered_map<const Node*, int> indexOfNode; // filled once ordered
};

// Adds the node, then its ancestors, until one is already in seen; that node's ancestors were
// added with it. For example, hip then a knee below it: hip and its ancestors are added, then only
// knee.
void collectWithAncestors(Collection& c, const MObject& node,
                          std::unordered_map<const Node*, std::size_t>& seen) {
    for (MObject at = node; !at.isNull(); at = parentOf(at)) {
        if (seen.count(host_detail::nodeOf(at)) != 0)
            return;
        seen.emplace(host_detail::nodeOf(at), c.dagNodes.size());
        c.dagNodes.push_back(at);
    }
}

// The influences of a skin cluster in physical order (existing "matrix" elements).
MStatus influencesOf(const MObject& skinCluster, std::vector<unsigned int>& logicals,
                     std::vector<MObject>& joints) {
    // Every logical index must be fed from a transform. An unconnected or non-transform source
    // fails the whole export rather than being skipped, and joints stays parallel to logicals.
    host_detail::influenceLogicalIndices(*host_detail::nodeOf(skinCluster), logicals);
    joints.clear();
    for (unsigned int logical : logicals) {
        const MPlug source = MPlug(skinCluster, SkinClusterAttributes::matrix)
                                 .elementByLogicalIndex(logical)
                                 .source();
        if (source.isNull() || !isTransform(source.node()))
            return invalid(nameOf(skinCluster) + ": influence " + std::to_string(logical) +
                           " is not connected from a joint or transform");
        joints.push_back(source.node());
    }
    if (joints.empty())
        return invalid(nameOf(skinCluster) + " has no influences");
    return MS::kSuccess;
}

// Builds skin.offsets, influences and weights as compressed rows, one row per vertex of the input
// mesh, and maps storage columns back to the influence positions k from influencesOf.
void collectWeights(const MObject& skinCluster, const std::vector<unsigned int>& logicals,
                    std::size_t vertexCount, ImportedSkin& skin) {
    const host_detail::SkinWeightStorage& storage =
        host_detail::skinWeightStorage(*host_detail::nodeOf(skinCluster));
    // Influence of each storage column (-1: a column without a "matrix" element).
    std::vector<int> influenceOfColumn(storage.columnCount(), -1);
    for (std::size_t k = 0; k < logicals.size(); ++k) {
        const int column = storage.columnOf(logicals[k]);
        if (column >= 0)
            influenceOfColumn[std::size_t(column)] = int(k);
    }
    // offsets starts with a single 0, and each vertex then appends the running entry count, so a
    // vertex without a stored row gets an empty row.
    skin.offsets.assign(1, 0);
    skin.offsets.reserve(vertexCount + 1);
    const unsigned int words = storage.wordsPerRow();
    for (std::size_t v = 0; v < vertexCount; ++v) {
        const unsigned int vertex = static_cast<unsigned int>(v);
        if (storage.rowExists(vertex)) {
            const double* row = storage.rowValues(vertex);
            const std::uint64_t* bits = storage.rowBits(vertex);
            for (unsigned int w = 0; w < words; ++w) {
                // Visits each set bit, lowest first, by clearing the lowest set bit on each pass;
                // for example, word 0b1010 at w = 1 gives columns 65 and 67.
                for (std::uint64_t word = bits[w]; word != 0; word &= word - 1) {
                    const unsigned int column = w * 64 + unsigned(__builtin_ctzll(word));
                    // Columns past the map, columns with no matrix element and zero weights are
                    // all left out of the row.
                    if (column >= influenceOfColumn.size() || influenceOfColumn[column] < 0 ||
                        row[column] == 0.0)
                        continue;
                    skin.influences.push_back(std::uint32_t(influenceOfColumn[column]));
                    skin.weights.push_back(row[column]);
                }
            }
        }
        skin.offsets.push_back(std::uint32_t(skin.influences.size()));
    }
}

// Per vertex, the UV of its first corner (glTF keeps one per vertex); returns how many
// vertices have corners with other UVs as well (seams).
std::size_t vertexUVsOf(const host_detail::MeshUVs& uvs, const host_detail::MeshTopology& topology,
                        ImportedMesh& mesh) {
    const std::size_t vertexCount = topology.vertexCount();
    const std::vector<int>& corners = topology.polygonConnects();
    mesh.vertexU.assign(vertexCount, 0.0f);
    mesh.vertexV.assign(vertexCount, 0.0f);
    // seen per vertex: 0 means no corner yet, 1 means it holds its first corner's UV, 2 means
    // already counted as a seam. So each vertex adds at most one to split.
    std::vector<char> seen(vertexCount, 0);
    std::size_t split = 0;
    // Stops at the shorter of the corner list and the per-corner UV indices. A UV index outside
    // the UV arrays reads as (0, 0), and a vertex with no corner keeps (0, 0).
    for (std::size_t c = 0; c < corners.size() && c < uvs.faceVertexUVs.size(); ++c) {
        const std::size_t v = std::size_t(corners[c]);
        const int uv = uvs.faceVertexUVs[c];
        const bool valid = uv >= 0 && std::size_t(uv) < uvs.u.size();
        const float u = valid ? uvs.u[std::size_t(uv)] : 0.0f;
        const float w = valid ? uvs.v[std::size_t(uv)] : 0.0f;
        if (seen[v] == 0) {
            seen[v] = 1;
            mesh.vertexU[v] = u;
            mesh.vertexV[v] = w;
        } else if (seen[v] == 1 && (mesh.vertexU[v] != u || mesh.vertexV[v] != w)) {
            seen[v] = 2;
            ++split;
        }
    }
    return split;
}

// The bind-pose mesh copied out of the scene: positions here, polygons and UVs on threads of
// their own (each reads the shared geometry and writes its own arrays).
void collectMesh(const host_detail::MeshGeometry& read, const MObject& shape, ImportedMesh& mesh,
                 std::vector<std::string>& warnings) {
    // The caller has already refused input geometry without topology, so this pointer is
    // dereferenced directly.
    const host_detail::MeshTopology& topology = *read.topologyOrNull();
    mesh.name = nameOf(shape);
    // This thread, the UV thread and the calling thread each write separate fields of mesh; split
    // and the warning are read only after both joins.
    std::thread polygons([&] {
        mesh.polygonCounts = topology.polygonCounts();
        mesh.polygonVertices = topology.polygonConnects();
    });
    std::size_t split = 0;
    std::thread uvs;
    const host_detail::MeshUVs* uvSet = read.uvsOrNull();
    if (uvSet != nullptr && uvSet->assigned())
        uvs = std::thread([&] { split = vertexUVsOf(*uvSet, topology, mesh); });
    mesh.points = read.points();
    polygons.join();
    if (uvs.joinable())
        uvs.join();
    if (split > 0)
        warnings.push_back(mesh.name + ": " + std::to_string(split) +
                           " vertices have several UVs; each keeps the UV of its first polygon "
                           "corner");
}

} // namespace

// Clusters are listed in the scene's node order. With selectedOnly, a cluster is kept when it, its
// driven shape or that shape's transform parent is in the active selection, compared by underlying
// node.
std::vector<MObject> sceneSkinClusters(bool selectedOnly) {
    std::vector<MObject> all;
    for (const auto& node : host_detail::Scene::instance().nodes()) {
        const MObject object = host_detail::ObjectAccess::wrap(node.get());
        if (object.hasFn(MFn::kSkinClusterFilter))
            all.push_back(object);
    }
    if (!selectedOnly)
        return all;
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    std::vector<const Node*> selected;
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject node;
        if (selection.getDependNode(i, node))
            selected.push_back(host_detail::nodeOf(node));
    }
    const auto isSelected = [&](const MObject& node) {
        return !node.isNull() && std::find(selected.begin(), selected.end(),
                                           host_detail::nodeOf(node)) != selected.end();
    };
    std::vector<MObject> chosen;
    for (const MObject& skinCluster : all) {
        const MObject shape = outputShape(skinCluster);
        if (isSelected(skinCluster) || isSelected(shape) ||
            (!shape.isNull() && isSelected(parentOf(shape))))
            chosen.push_back(skinCluster);
    }
    return chosen;
}

MStatus collectSkinnedAsset(const std::vector<MObject>& skinClusters, ImportedAsset& out) {
    // out is reset first, so after a failure it holds only what was built before the error.
    out = ImportedAsset();
    Collection c{out, {}, {}};
    std::unordered_map<const Node*, std::size_t> seen;
    std::vector<std::vector<MObject>> jointsOf(skinClusters.size());
    std::vector<std::vector<unsigned int>> logicalsOf(skinClusters.size());
    std::vector<MObject> shapes(skinClusters.size());
    for (std::size_t s = 0; s < skinClusters.size(); ++s) {
        shapes[s] = outputShape(skinClusters[s]);
        if (shapes[s].isNull())
            return invalid(nameOf(skinClusters[s]) + " drives no mesh");
        MStatus status = influencesOf(skinClusters[s], logicalsOf[s], jointsOf[s]);
        if (!status)
            return status;
        for (const MObject& joint : jointsOf[s])
            collectWithAncestors(c, joint, seen);
    }
    // Parents first: by depth, ties in the order met.
    std::vector<std::pair<std::size_t, std::size_t>> order; // (depth, position)
    // Sorting by (depth, position) puts each parent before its children, because a parent's depth
    // is smaller, and keeps first-met order among equals.
    for (std::size_t i = 0; i < c.dagNodes.size(); ++i)
        order.emplace_back(depthOf(c.dagNodes[i]), i);
    std::sort(order.begin(), order.end());
    // isInfluence is indexed by dagNodes position through seen, and an influence counts as a joint
    // even when its node is a plain transform.
    std::vector<char> isInfluence(c.dagNodes.size(), 0);
    for (const auto& joints : jointsOf) {
        for (const MObject& joint : joints)
            isInfluence[seen[host_detail::nodeOf(joint)]] = 1;
    }
    for (const auto& entry : order) {
        const MObject& node = c.dagNodes[entry.second];
        ImportedNode imported;
        imported.name = nameOf(node);
        const MObject parent = parentOf(node);
        // at() cannot miss: the parent was collected along with its child and, being shallower,
        // was emitted earlier.
        imported.parent = parent.isNull() ? -1 : c.indexOfNode.at(host_detail::nodeOf(parent));
        MDagPath path;
        MDagPath::getAPathTo(node, path);
        imported.worldMatrix = toMatrix16(path.inclusiveMatrix());
        imported.isJoint = isInfluence[entry.second] != 0 || node.hasFn(MFn::kJoint);
        c.indexOfNode.emplace(host_detail::nodeOf(node), int(out.nodes.size()));
        out.nodes.push_back(std::move(imported));
    }
    for (std::size_t s = 0; s < skinClusters.size(); ++s) {
        ImportedNode meshNode;
        const MObject transform = MFnDagNode(shapes[s]).parent(0);
        meshNode.name = nameOf(isTransform(transform) ? transform : shapes[s]);
        // The skin cluster deforms in the shape's object space and the shape's transform
        // places the result, so the mesh node carries the shape's current world matrix.
        MDagPath shapePath;
        MDagPath::getAPathTo(shapes[s], shapePath);
        meshNode.worldMatrix = toMatrix16(shapePath.inclusiveMatrix());
        out.nodes.push_back(meshNode);
        ImportedSkin skin;
        skin.mesh = int(out.meshes.size());
        // joints and bindPreMatrices follow the order from influencesOf, and each bind pre-matrix
        // is read from the same logical index as its matrix element.
        for (std::size_t k = 0; k < jointsOf[s].size(); ++k) {
            skin.joints.push_back(c.indexOfNode.at(host_detail::nodeOf(jointsOf[s][k])));
            const MObject value = MPlug(skinClusters[s], SkinClusterAttributes::bindPreMatrix)
                                      .elementByLogicalIndex(logicalsOf[s][k])
                                      .asMObject();
            skin.bindPreMatrices.push_back(toMatrix16(MFnMatrixData(value).matrix()));
        }
        // The weights are gathered beside the copy of the mesh; both only read the scene.
        const MObject geometry = inputGeometry(skinClusters[s]);
        const host_detail::MeshDataImpl* data = host_detail::meshDataOf(geometry);
        if (data == nullptr || data->read().topologyOrNull() == nullptr)
            return invalid(nameOf(skinClusters[s]) + " has no input mesh");
        const std::size_t vertexCount = data->read().vertexCount();
        // The weights thread writes only skin, while collectMesh writes mesh and out.warnings;
        // skin is used again only after the join.
        std::thread weights(
            [&] { collectWeights(skinClusters[s], logicalsOf[s], vertexCount, skin); });
        ImportedMesh mesh;
        collectMesh(data->read(), shapes[s], mesh, out.warnings);
        weights.join();
        // The mesh node was pushed last, so it is this mesh's node; skin.mesh was set to the
        // mesh's index before this push.
        mesh.node = int(out.nodes.size() - 1);
        out.meshes.push_back(std::move(mesh));
        out.skins.push_back(std::move(skin));
    }
    return MS::kSuccess;
}

} // namespace host_interchange
