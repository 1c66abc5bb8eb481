/*
 * Checks an assimp scene before it is converted, and returns the first problem as text or an empty
 * string if there is none. Every mesh is checked in order first. The face corners and bone weight
 * entries are summed across all meshes, so the kMaxImportCorners limits apply to the whole scene.
 * After that the node hierarchy is walked from the root, looking for null pointers behind nonzero
 * counts, values that are not finite, out-of-range mesh indices, excessive depth and any node
 * reached twice.
 */
#include "checkAssimpScene.h"

#include <assimp/scene.h>

#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

namespace host_interchange {

namespace {

bool finite(const aiVector3D& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finite(const aiMatrix4x4& m) {
    // Reads 16 consecutive values starting at a1, which relies on aiMatrix4x4 storing a1 to d4
    // contiguously.
    const ai_real* values = &m.a1;
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

std::string meshLabel(const aiMesh& mesh, unsigned int index) {
    const std::string label = "mesh " + std::to_string(index);
    return mesh.mName.length > 0 ? label + " (" + mesh.mName.C_Str() + ")" : label;
}

// weightEntries carries the running total from earlier meshes, so the limit covers the whole
// scene.
std::string checkBones(const aiMesh& mesh, const std::string& label,
                       unsigned long long& weightEntries) {
    if (mesh.mNumBones > 0 && !mesh.mBones)
        return label + " lacks its bones";
    for (unsigned int b = 0; b < mesh.mNumBones; ++b) {
        const aiBone* bone = mesh.mBones[b];
        if (!bone)
            return label + " lacks bone " + std::to_string(b);
        const std::string boneLabel = label + " bone " + bone->mName.C_Str();
        if (!finite(bone->mOffsetMatrix))
            return boneLabel + " has an offset matrix that is not finite";
        if (bone->mNumWeights > 0 && !bone->mWeights)
            return boneLabel + " lacks its weights";
        weightEntries += bone->mNumWeights;
        // The limit is checked before the weights are scanned, so an oversized count fails without
        // iterating.
        if (weightEntries > kMaxImportCorners)
            return "too many weights";
        for (unsigned int w = 0; w < bone->mNumWeights; ++w) {
            const aiVertexWeight& weight = bone->mWeights[w];
            if (weight.mVertexId >= mesh.mNumVertices)
                return boneLabel + " weights vertex " + std::to_string(weight.mVertexId) + " of " +
                       std::to_string(mesh.mNumVertices);
            if (!std::isfinite(weight.mWeight))
                return boneLabel + " has a weight that is not finite";
        }
    }
    return std::string();
}

std::string checkMesh(const aiMesh* mesh, unsigned int index, unsigned long long& corners,
                      unsigned long long& weightEntries) {
    if (!mesh)
        return "mesh " + std::to_string(index) + " is missing";
    const std::string label = meshLabel(*mesh, index);
    if (mesh->mNumVertices > 0 && !mesh->mVertices)
        return label + " lacks its positions";
    // Limiting the vertex count first also bounds the position and UV loops below.
    if (mesh->mNumVertices > kMaxImportCorners)
        return label + " has too many vertices";
    for (unsigned int v = 0; v < mesh->mNumVertices; ++v) {
        if (!finite(mesh->mVertices[v]))
            return label + " has a position that is not finite";
    }
    // Only the first texture coordinate channel is checked, over one entry per vertex.
    if (const aiVector3D* uvs = mesh->mTextureCoords[0]) {
        for (unsigned int v = 0; v < mesh->mNumVertices; ++v) {
            if (!finite(uvs[v]))
                return label + " has a texture coordinate that is not finite";
        }
    }
    if (mesh->mNumFaces > 0 && !mesh->mFaces)
        return label + " lacks its faces";
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace& face = mesh->mFaces[f];
        if (face.mNumIndices > 0 && !face.mIndices)
            return label + " lacks the corners of face " + std::to_string(f);
        // The corner total uses unsigned long long, so adding 32-bit counts across meshes cannot
        // overflow before the limit stops it.
        corners += face.mNumIndices;
        if (corners > kMaxImportCorners)
            return "too many face corners";
        for (unsigned int i = 0; i < face.mNumIndices; ++i) {
            if (face.mIndices[i] >= mesh->mNumVertices)
                return label + " face " + std::to_string(f) + " names vertex " +
                       std::to_string(face.mIndices[i]) + " of " +
                       std::to_string(mesh->mNumVertices);
        }
    }
    return checkBones(*mesh, label, weightEntries);
}

// Uses an explicit stack rather than recursion, so deep or damaged hierarchies do not consume the
// call stack. The root has depth 1.
std::string checkNodes(const aiScene& scene) {
    std::unordered_set<const aiNode*> seen;
    std::vector<std::pair<const aiNode*, unsigned int>> stack{{scene.mRootNode, 1}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > kMaxImportNodeDepth)
            return "nodes nest deeper than " + std::to_string(kMaxImportNodeDepth) + " levels";
        // A node reached a second time, whether through a cycle or a shared child, is rejected.
        // This also keeps the walk from looping forever.
        if (!seen.insert(node).second)
            return std::string("node ") + node->mName.C_Str() + " appears twice in the hierarchy";
        // The number of distinct nodes is capped by the same limit as corners.
        if (seen.size() > kMaxImportCorners)
            return "too many nodes";
        const std::string label = std::string("node ") + node->mName.C_Str();
        if (!finite(node->mTransformation))
            return label + " has a transform that is not finite";
        if (node->mNumMeshes > 0 && !node->mMeshes)
            return label + " lacks its meshes";
        for (unsigned int m = 0; m < node->mNumMeshes; ++m) {
            if (node->mMeshes[m] >= scene.mNumMeshes)
                return label + " names mesh " + std::to_string(node->mMeshes[m]) + " of " +
                       std::to_string(scene.mNumMeshes);
        }
        if (node->mNumChildren > 0 && !node->mChildren)
            return label + " lacks its children";
        for (unsigned int c = 0; c < node->mNumChildren; ++c) {
            if (!node->mChildren[c])
                return label + " lacks child " + std::to_string(c);
            // Children are popped last first, so the walk visits them in reverse order, depth
            // first.
            stack.emplace_back(node->mChildren[c], depth + 1);
        }
    }
    return std::string();
}

} // namespace

std::string checkAssimpScene(const aiScene* scene) {
    if (!scene || !scene->mRootNode)
        return "the file holds no scene";
    if (scene->mNumMeshes > 0 && !scene->mMeshes)
        return "the file's meshes are missing";
    unsigned long long corners = 0, weightEntries = 0;
    for (unsigned int m = 0; m < scene->mNumMeshes; ++m) {
        std::string error = checkMesh(scene->mMeshes[m], m, corners, weightEntries);
        if (!error.empty())
            return error;
    }
    // Runs only after every mesh has passed its checks.
    return checkNodes(*scene);
}

} // namespace host_interchange
