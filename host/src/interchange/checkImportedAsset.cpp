// Consistency of an imported asset: the builder sizes arrays and indexes tables from it, so
// every count and index is checked here first, whatever reader made it.

#include "ImportedAsset.h"

#include <cmath>
#include <limits>

namespace host_interchange {

namespace {

// Vertex and corner counts are held in ints by the mesh.
constexpr std::size_t kMaxCount = std::size_t(std::numeric_limits<int>::max());

// True when count is zero; any NaN or infinity among the count doubles gives false.
bool allFinite(const double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

// A parent of -1 marks a top-level node, and any other parent must have a smaller index. So node 0
// is always top-level, and following parents from any node ends at -1 with no cycle.
std::string nodeProblem(const ImportedAsset& asset, std::size_t n) {
    const ImportedNode& node = asset.nodes[n];
    if (node.parent < -1 || node.parent >= static_cast<long>(n))
        return "node " + std::to_string(n) + " has a parent that does not come before it";
    if (!allFinite(node.worldMatrix.data(), 16))
        return "node " + std::to_string(n) + " has a matrix that is not finite";
    return std::string();
}

// The mesh's node index is only range-checked here, which is why the node checks run first.
// Returns the first problem found, or an empty string.
std::string meshProblem(const ImportedAsset& asset, std::size_t m) {
    const ImportedMesh& mesh = asset.meshes[m];
    const std::string which = "mesh " + std::to_string(m);
    if (mesh.node < 0 || std::size_t(mesh.node) >= asset.nodes.size())
        return which + " belongs to no node";
    if (mesh.points.size() % 3 != 0 || mesh.vertexCount() > kMaxCount)
        return which + " has a bad number of position values";
    if (!allFinite(mesh.points.data(), mesh.points.size()))
        return which + " has positions that are not finite";
    if (mesh.polygonVertices.size() > kMaxCount)
        return which + " has too many polygon corners";
    // Sums the polygon sizes and stops once the sum passes the corner count; for example, sizes 3
    // and 4 need exactly 7 polygon vertices.
    std::size_t corners = 0;
    for (int count : mesh.polygonCounts) {
        if (count < 3)
            return which + " has a polygon of fewer than 3 vertices";
        corners += std::size_t(count);
        if (corners > mesh.polygonVertices.size())
            break;
    }
    if (corners != mesh.polygonVertices.size())
        return which + ": the polygon sizes do not add up to the polygon vertices";
    const long vertexCount = static_cast<long>(mesh.vertexCount());
    for (int vertex : mesh.polygonVertices) {
        if (vertex < 0 || vertex >= vertexCount)
            return which + " has a polygon vertex out of range";
    }
    // Per-corner UVs are optional, but when either array is present both must hold exactly one
    // value per corner.
    const bool hasUVs = !mesh.cornerU.empty() || !mesh.cornerV.empty();
    if (hasUVs && (mesh.cornerU.size() != corners || mesh.cornerV.size() != corners))
        return which + " needs one UV per polygon corner";
    for (std::size_t i = 0; hasUVs && i < corners; ++i) {
        if (!std::isfinite(mesh.cornerU[i]) || !std::isfinite(mesh.cornerV[i]))
            return which + " has UVs that are not finite";
    }
    // Per-vertex UVs follow the same all-or-nothing rule, counted per vertex, and may not appear
    // together with per-corner UVs.
    const bool hasVertexUVs = !mesh.vertexU.empty() || !mesh.vertexV.empty();
    if (hasVertexUVs && hasUVs)
        return which + " has UVs per corner and per vertex";
    if (hasVertexUVs &&
        (mesh.vertexU.size() != mesh.vertexCount() || mesh.vertexV.size() != mesh.vertexCount()))
        return which + " needs one UV per vertex";
    for (std::size_t i = 0; hasVertexUVs && i < mesh.vertexU.size(); ++i) {
        if (!std::isfinite(mesh.vertexU[i]) || !std::isfinite(mesh.vertexV[i]))
            return which + " has UVs that are not finite";
    }
    return std::string();
}

// Weights are stored as compressed rows: offsets[v] to offsets[v + 1] index the influences and
// weights of vertex v. So offsets has one more entry than there are vertices, starts at 0 and ends
// at the number of entries.
std::string skinWeightProblem(const ImportedSkin& skin, std::size_t vertexCount,
                              const std::string& which) {
    // The size test runs first, so front() is never read from an empty vector.
    if (skin.offsets.size() != vertexCount + 1 || skin.offsets.front() != 0)
        return which + " needs one weight row per vertex";
    if (skin.influences.size() != skin.weights.size() ||
        skin.offsets.back() != skin.influences.size())
        return which + ": the weight rows do not match the weights";
    // A stamp per influence finds an influence given twice in one row without clearing.
    std::vector<std::uint32_t> seenAt(skin.joints.size(), std::uint32_t(-1));
    for (std::size_t v = 0; v < vertexCount; ++v) {
        if (skin.offsets[v + 1] < skin.offsets[v])
            return which + ": the weight rows are not in order";
        for (std::uint32_t e = skin.offsets[v]; e < skin.offsets[v + 1]; ++e) {
            const std::uint32_t influence = skin.influences[e];
            if (influence >= skin.joints.size())
                return which + " has a weight for an influence it does not have";
            // A stamp equal to v means this row already named the influence; a stamp from an
            // earlier row, or the initial all-ones value, does not match. For example, a row of
            // vertex 5 that names influence 2 twice stops at the second entry.
            if (seenAt[influence] == std::uint32_t(v))
                return which + " gives one influence twice to vertex " + std::to_string(v);
            seenAt[influence] = std::uint32_t(v);
            if (!std::isfinite(skin.weights[e]))
                return which + " has weights that are not finite";
        }
    }
    return std::string();
}

// meshSkinned is shared across all skin checks and marks each mesh that a skin has already
// claimed, so a second skin on the same mesh is refused.
std::string skinProblem(const ImportedAsset& asset, std::size_t s, std::vector<char>& meshSkinned) {
    const ImportedSkin& skin = asset.skins[s];
    const std::string which = "skin " + std::to_string(s);
    if (skin.mesh < 0 || std::size_t(skin.mesh) >= asset.meshes.size())
        return which + " belongs to no mesh";
    if (meshSkinned[std::size_t(skin.mesh)])
        return which + ": its mesh has another skin";
    meshSkinned[std::size_t(skin.mesh)] = 1;
    if (skin.joints.empty())
        return which + " has no joints";
    // Joints must be distinct existing nodes; used marks each node already listed.
    std::vector<char> used(asset.nodes.size(), 0);
    for (int joint : skin.joints) {
        if (joint < 0 || std::size_t(joint) >= asset.nodes.size())
            return which + " has a joint that is not a node";
        if (used[std::size_t(joint)])
            return which + " lists a joint twice";
        used[std::size_t(joint)] = 1;
    }
    if (skin.bindPreMatrices.size() != skin.joints.size())
        return which + " needs one bind matrix per joint";
    for (const Matrix16& matrix : skin.bindPreMatrices) {
        if (!allFinite(matrix.data(), 16))
            return which + " has a bind matrix that is not finite";
    }
    const ImportedMesh& mesh = asset.meshes[std::size_t(skin.mesh)];
    // The weight check needs at least one vertex row.
    if (mesh.vertexCount() == 0)
        return which + ": its mesh has no vertices";
    return skinWeightProblem(skin, mesh.vertexCount(), which);
}

} // namespace

// Checks run nodes, then meshes, then skins, because meshes index nodes and skins read their
// mesh's vertex count. The first problem met is returned, and an empty string means the asset
// passed.
std::string checkImportedAsset(const ImportedAsset& asset) {
    for (std::size_t n = 0; n < asset.nodes.size(); ++n) {
        std::string problem = nodeProblem(asset, n);
        if (!problem.empty())
            return problem;
    }
    for (std::size_t m = 0; m < asset.meshes.size(); ++m) {
        std::string problem = meshProblem(asset, m);
        if (!problem.empty())
            return problem;
    }
    std::vector<char> meshSkinned(asset.meshes.size(), 0);
    for (std::size_t s = 0; s < asset.skins.size(); ++s) {
        std::string problem = skinProblem(asset, s, meshSkinned);
        if (!problem.empty())
            return problem;
    }
    return std::string();
}

} // namespace host_interchange
