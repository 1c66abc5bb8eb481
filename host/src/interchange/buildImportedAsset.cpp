// The scene builder: nodes first (so that their final names are known), then mesh shapes,
// then the skins, all on one modifier. Everything large (points, polygons, weights) moves
// into the scene in single passes; plugs are only used per node and per influence.

#include "buildImportedAsset.h"

#include "../graph/Node.h"
#include "../mesh/MeshDataImpl.h"
#include "../nodes/MeshNode.h"
#include "../nodes/SkinWeightStorage.h"
#include "../nodes/TransformNode.h"
#include "../skinning/bindSkin.h"
#include "Matrix16Conversion.h"
#include "decomposeTransform.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MString.h>

#include <cmath>
#include <unordered_map>

namespace host_interchange {

using host_detail::MeshAttributes;
using host_detail::TransformAttributes;

namespace {

// A vertex is reported when |sum - 1| > 1e-4. For example, weights 0.6 and 0.3999 sum to 0.9999,
// which is within tolerance, while 0.6 and 0.39 is reported.
constexpr double kSumTolerance = 1e-4;

MStatus invalid(const std::string& text) {
    return MStatus(MS::kInvalidParameter, MString(text.c_str()));
}

// Undoes every edit this modifier has run, including earlier doIt calls, so the scene returns to
// its state before the build.
MStatus failed(MDagModifier& modifier, const MStatus& status) {
    modifier.undoIt();
    return status;
}

std::string nameOf(const MObject& node) {
    return MFnDependencyNode(node).name().str();
}

// Queues only the components that differ from their defaults (0 for translate and rotate, 1 for
// scale). For example, a pure move of (0, 2, 0) queues only translateY.
void queueTransformValues(MDagModifier& modifier, const MObject& node, const MMatrix& local) {
    const TransformParts parts = decomposeTransform(local);
    const MObject* attributes[3][3] = {
        {&TransformAttributes::translateX, &TransformAttributes::translateY,
         &TransformAttributes::translateZ},
        {&TransformAttributes::rotateX, &TransformAttributes::rotateY,
         &TransformAttributes::rotateZ},
        {&TransformAttributes::scaleX, &TransformAttributes::scaleY, &TransformAttributes::scaleZ},
    };
    const double* values[3] = {parts.translate, parts.rotateDegrees, parts.scale};
    const double defaults[3] = {0.0, 0.0, 1.0};
    for (int kind = 0; kind < 3; ++kind) {
        for (int axis = 0; axis < 3; ++axis) {
            if (values[kind][axis] != defaults[kind])
                modifier.newPlugValueDouble(MPlug(node, *attributes[kind][axis]),
                                            values[kind][axis]);
        }
    }
}

// Reads nodes[parent] as created earlier in this same loop, so every parent index must be lower
// than its child's index.
MStatus createNodes(MDagModifier& modifier, const ImportedAsset& asset,
                    std::vector<MObject>& nodes) {
    nodes.resize(asset.nodes.size());
    for (std::size_t n = 0; n < asset.nodes.size(); ++n) {
        const ImportedNode& node = asset.nodes[n];
        const MObject parent =
            node.parent < 0 ? MObject::kNullObj : nodes[std::size_t(node.parent)];
        MStatus status;
        nodes[n] = modifier.createNode(node.isJoint ? "joint" : "transform", parent, &status);
        if (!status)
            return status;
        // The rename is only a request, and the scene may change the name to keep it unique. That
        // is why final names are later read back through nameOf.
        modifier.renameNode(nodes[n],
                            validNodeName(node.name, node.isJoint ? "joint" : "transform").c_str());
        MMatrix local = toMatrix(node.worldMatrix);
        if (node.parent >= 0)
            local = local * toMatrix(asset.nodes[std::size_t(node.parent)].worldMatrix).inverse();
        queueTransformValues(modifier, nodes[n], local);
    }
    // One doIt creates all nodes, so they exist before shapes or transforms are placed below them.
    return modifier.doIt();
}

// UVs are given per corner; corners of one vertex that carry the same UV share one entry of
// the table (most files give UVs per vertex), others get entries of their own.
std::shared_ptr<host_detail::MeshUVs> uvsOf(const ImportedMesh& mesh) {
    auto uvs = std::make_shared<host_detail::MeshUVs>();
    const std::size_t corners = mesh.polygonVertices.size();
    uvs->faceVertexUVs.resize(corners);
    // Holds the UV index first given to each vertex. Only that entry is compared, so a vertex's
    // corners with UVs (0,0), (1,0), (1,0) get entries 0, 1 and 2, while a later (0,0) reuses 0.
    std::vector<int> firstOfVertex(mesh.vertexCount(), -1);
    for (std::size_t c = 0; c < corners; ++c) {
        const int vertex = mesh.polygonVertices[c];
        const int first = firstOfVertex[std::size_t(vertex)];
        // The comparison is exact on the float values.
        if (first >= 0 && uvs->u[std::size_t(first)] == mesh.cornerU[c] &&
            uvs->v[std::size_t(first)] == mesh.cornerV[c]) {
            uvs->faceVertexUVs[c] = first;
            continue;
        }
        const int index = static_cast<int>(uvs->u.size());
        uvs->u.push_back(mesh.cornerU[c]);
        uvs->v.push_back(mesh.cornerV[c]);
        if (first < 0)
            firstOfVertex[std::size_t(vertex)] = index;
        uvs->faceVertexUVs[c] = index;
    }
    return uvs;
}

MStatus meshDataOf(ImportedMesh& mesh, MObject& out) {
    // The vertex count is taken before any array is moved out of the mesh.
    const unsigned int vertexCount = static_cast<unsigned int>(mesh.vertexCount());
    std::shared_ptr<host_detail::MeshUVs> uvs;
    // Per-corner UVs take precedence. Per-vertex UVs are used only when there are no per-corner
    // ones.
    if (!mesh.cornerU.empty()) {
        uvs = uvsOf(mesh);
    } else if (!mesh.vertexU.empty()) {
        uvs = std::make_shared<host_detail::MeshUVs>();
        uvs->u = std::move(mesh.vertexU);
        uvs->v = std::move(mesh.vertexV);
        // A per-vertex table is indexed by vertex, so each corner's UV index is its vertex index.
        // This copy must happen before polygonVertices is moved away below.
        uvs->faceVertexUVs = mesh.polygonVertices;
    }
    std::shared_ptr<const host_detail::MeshTopology> topology;
    const MStatus status = host_detail::MeshTopology::build(
        vertexCount, std::move(mesh.polygonCounts), std::move(mesh.polygonVertices), topology);
    if (!status)
        return status;
    out = host_detail::makeMeshData(std::make_shared<host_detail::MeshGeometry>(
        std::move(mesh.points), std::move(topology), uvs));
    return MS::kSuccess;
}

// The transform that holds a mesh: its node's, unless that node is a joint or already holds
// a mesh; then one of its own below the node.
MStatus meshTransforms(MDagModifier& modifier, const ImportedAsset& asset,
                       const std::vector<MObject>& nodes, std::vector<MObject>& transforms) {
    // Marks nodes whose transform has already taken a mesh. For example, the second mesh on node 2
    // gets a new transform below node 2, named after that mesh.
    std::vector<char> holdsMesh(asset.nodes.size(), 0);
    transforms.resize(asset.meshes.size());
    bool created = false;
    for (std::size_t m = 0; m < asset.meshes.size(); ++m) {
        const std::size_t node = std::size_t(asset.meshes[m].node);
        if (!asset.nodes[node].isJoint && !holdsMesh[node]) {
            holdsMesh[node] = 1;
            transforms[m] = nodes[node];
            continue;
        }
        MStatus status;
        transforms[m] = modifier.createNode("transform", nodes[node], &status);
        if (!status)
            return status;
        modifier.renameNode(transforms[m], validNodeName(asset.meshes[m].name, "mesh").c_str());
        created = true;
    }
    // doIt runs only when a transform was actually queued.
    return created ? modifier.doIt() : MStatus(MS::kSuccess);
}

MStatus createShapes(MDagModifier& modifier, ImportedAsset& asset,
                     const std::vector<MObject>& nodes, std::vector<MObject>& shapes) {
    std::vector<MObject> transforms;
    MStatus status = meshTransforms(modifier, asset, nodes, transforms);
    if (!status)
        return status;
    shapes.resize(asset.meshes.size());
    for (std::size_t m = 0; m < asset.meshes.size(); ++m) {
        MObject data;
        status = meshDataOf(asset.meshes[m], data);
        if (!status)
            return status;
        shapes[m] = modifier.createNode("mesh", transforms[m], &status);
        if (!status)
            return status;
        // The transform's final name is read after the earlier doIt, so the shape name follows any
        // renaming the scene did.
        modifier.renameNode(shapes[m], MString((nameOf(transforms[m]) + "Shape").c_str()));
        // The geometry is queued as the inMesh value, and the final doIt applies it together with
        // the new shapes.
        modifier.newPlugValue(MPlug(shapes[m], MeshAttributes::inMesh), data);
    }
    return modifier.doIt();
}

void fillWeights(const ImportedSkin& skin, std::size_t vertexCount,
                 host_detail::SkinWeightStorage& storage) {
    // Maps joint k to its storage column once, so the inner loop only indexes.
    std::vector<unsigned int> columns(skin.joints.size());
    for (std::size_t k = 0; k < skin.joints.size(); ++k)
        columns[k] = storage.columnFor(static_cast<unsigned int>(k));
    storage.reserveRows(static_cast<unsigned int>(vertexCount));
    for (std::size_t v = 0; v < vertexCount; ++v) {
        const unsigned int vertex = static_cast<unsigned int>(v);
        storage.setRowExists(vertex);
        double* row = storage.rowValues(vertex);
        std::uint64_t* bits = storage.rowBits(vertex);
        // Vertex v's entries run from offsets[v] up to offsets[v + 1]. offsets therefore needs
        // vertexCount + 1 entries, and every influence must be below joints.size().
        for (std::uint32_t e = skin.offsets[v]; e < skin.offsets[v + 1]; ++e) {
            const unsigned int column = columns[skin.influences[e]];
            row[column] = skin.weights[e];
            // Marks the column as set in the row's bit words, 64 columns per word. Column 70 sets
            // bit 6 of word 1.
            bits[column / 64] |= std::uint64_t(1) << (column % 64);
        }
    }
}

// "N vertices ..." when some vertex's weights do not sum to 1.
std::string weightWarning(const ImportedSkin& skin, const std::string& meshName) {
    std::size_t off = 0;
    std::uint32_t most = 0;
    const std::size_t vertexCount = skin.offsets.size() - 1;
    for (std::size_t v = 0; v < vertexCount; ++v) {
        double sum = 0.0;
        // A vertex with no entries sums to 0 and is therefore counted as off.
        for (std::uint32_t e = skin.offsets[v]; e < skin.offsets[v + 1]; ++e)
            sum += skin.weights[e];
        if (std::fabs(sum - 1.0) > kSumTolerance)
            ++off;
        // most records the largest number of entries on any vertex and is reported only in the
        // warning text.
        most = std::max(most, skin.offsets[v + 1] - skin.offsets[v]);
    }
    if (off == 0)
        return std::string();
    return meshName + ": " + std::to_string(off) + " of " + std::to_string(vertexCount) +
           " vertices have weights that do not sum to 1 (at most " + std::to_string(most) +
           " influences per vertex)";
}

std::uint32_t largestInfluenceCount(const ImportedSkin& skin) {
    // Starts at 1, so a skin without weights still gets a maxInfluences of 1.
    std::uint32_t most = 1;
    for (std::size_t v = 0; v + 1 < skin.offsets.size(); ++v)
        most = std::max(most, skin.offsets[v + 1] - skin.offsets[v]);
    return most;
}

MStatus bindSkins(MDagModifier& modifier, const ImportedAsset& asset,
                  const std::vector<MObject>& nodes, const std::vector<MObject>& shapes,
                  std::vector<std::string>& warnings) {
    for (const ImportedSkin& skin : asset.skins) {
        host_detail::BindSkinOptions options;
        for (int joint : skin.joints)
            options.joints.push_back(nodes[std::size_t(joint)]);
        options.mesh = shapes[std::size_t(skin.mesh)];
        options.maxInfluences = static_cast<int>(largestInfluenceCount(skin));
        std::vector<MMatrix> bindPreMatrices;
        for (const Matrix16& matrix : skin.bindPreMatrices)
            bindPreMatrices.push_back(toMatrix(matrix));
        // offsets holds one more entry than there are vertices.
        const std::size_t vertexCount = skin.offsets.size() - 1;
        MObject skinCluster;
        const MStatus status = host_detail::bindSkinWith(
            modifier, options, bindPreMatrices,
            [&](host_detail::SkinWeightStorage& storage) {
                fillWeights(skin, vertexCount, storage);
            },
            skinCluster);
        if (!status)
            return status;
        // A warning is added only after the bind succeeds, and it uses the shape's final scene
        // name.
        std::string warning = weightWarning(skin, nameOf(shapes[std::size_t(skin.mesh)]));
        if (!warning.empty())
            warnings.push_back(std::move(warning));
    }
    return MS::kSuccess;
}

} // namespace

std::string validNodeName(const std::string& name, const std::string& fallback) {
    std::string valid;
    // The extra byte is room for a possible leading '_'.
    valid.reserve(name.size() + 1);
    for (char c : name) {
        // Each byte of a multi-byte UTF-8 character fails the test and becomes its own '_'.
        const unsigned char u = static_cast<unsigned char>(c);
        const bool allowed =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        valid.push_back(allowed ? c : '_');
    }
    if (valid.empty())
        return fallback;
    // For example, "3 arm" becomes "3_arm" after the loop and then "_3_arm" here.
    if (valid[0] >= '0' && valid[0] <= '9')
        valid.insert(valid.begin(), '_');
    return valid;
}

MStatus buildImportedAsset(MDagModifier& modifier, ImportedAsset&& asset, BuiltAsset& out) {
    // Any problem is reported before the modifier has been touched, so nothing needs undoing.
    const std::string problem = checkImportedAsset(asset);
    if (!problem.empty())
        return invalid(problem);
    std::vector<MObject> nodes;
    MStatus status = createNodes(modifier, asset, nodes);
    if (!status)
        return failed(modifier, status);
    std::vector<MObject> shapes;
    status = createShapes(modifier, asset, nodes, shapes);
    if (!status)
        return failed(modifier, status);
    // The asset's warnings are copied so the builder's own warnings are added after them.
    std::vector<std::string> warnings = asset.warnings;
    if (asset.nodes.empty())
        warnings.push_back("the file holds nothing to import");
    status = bindSkins(modifier, asset, nodes, shapes, warnings);
    if (!status)
        return failed(modifier, status);
    out.topLevelNodes.clear();
    // Only nodes without a parent are listed, in asset order, under their final scene names.
    for (std::size_t n = 0; n < asset.nodes.size(); ++n) {
        if (asset.nodes[n].parent < 0)
            out.topLevelNodes.push_back(nameOf(nodes[n]));
    }
    out.warnings = std::move(warnings);
    return MS::kSuccess;
}

MStatus buildImportedAsset(MDagModifier& modifier, const ImportedAsset& asset, BuiltAsset& out) {
    // Building from a copy keeps the caller's asset intact, since the other overload empties the
    // mesh arrays.
    ImportedAsset copy = asset;
    return buildImportedAsset(modifier, std::move(copy), out);
}

} // namespace host_interchange
