/*
 * Turns a scene loaded by assimp into the plain asset form. Conversion::run drives a fixed
 * sequence over shared members: flatten nodes parents-first, plan meshes and bones, mark joints,
 * choose each mesh's bind world matrix G, place bones and then all nodes at bind, choose and emit
 * the kept nodes, and finally each mesh with its skin. Each step reads what earlier steps filled:
 * placeNodes needs boneWorld from placeBones, and emitMesh needs asset indices from emitNodes. A
 * failing step sets error and stops the run.
 */
#include "convertAssimpScene.h"

#include "CornerWeights.h"
#include "Matrix16Conversion.h"
#include "assimpMatrix.h"
#include "chooseBindPose.h"
#include "weldCorners.h"

#include <assimp/scene.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host_interchange {

namespace {

// The file's nodes in depth-first order (parents first), with their matrices.
struct FileNode {
    const aiNode* node = nullptr;
    int parent = -1;
    MMatrix local;
    MMatrix fileWorld;                // as the file is posed
    MMatrix bindWorld;                // at the bind pose
    bool isBone = false;              // some mesh's bone names it
    bool isJoint = false;             // a bone, or below one without a mesh
    bool keep = false;                // becomes a node of the asset
    int assetIndex = -1;              // its index among the asset's nodes
    int assetParent = -1;             // the asset index of its nearest kept ancestor
    std::vector<unsigned int> meshes; // the meshes it holds (the first node naming a mesh)
};

// One influence of a skinned mesh: a joint (a file node, or a bone without one), the offset of
// the first bone that names it.
struct Influence {
    std::string name;
    int fileNode = -1; // -1: a bone without a node
    MMatrix offset;
    bool weighted = false;
};

struct MeshPlan {
    const aiMesh* mesh = nullptr;
    int holder = -1;                   // file node, -1 when no node names the mesh
    std::vector<Influence> influences; // empty for a mesh without bones
    // Maps each of the mesh's bones, by bone index, to its influence, so bones that share a name
    // share one influence.
    std::vector<std::uint32_t> influenceOfBone;
    BindPoseChoice bind;
    int assetNode = -1;
};

std::string nameOf(const aiString& name) {
    return std::string(name.data, name.length);
}

// An iterative preorder walk: children are pushed last-to-first so they pop in file order, and
// each node's index is above its parent's, so the parent's fileWorld is ready. Example: a root
// with children A and B gives root 0, then A and A's subtree, then B.
std::vector<FileNode> flattenNodes(const aiNode& root) {
    std::vector<FileNode> nodes;
    std::vector<std::pair<const aiNode*, int>> stack{{&root, -1}};
    while (!stack.empty()) {
        const auto [node, parent] = stack.back();
        stack.pop_back();
        FileNode flat;
        flat.node = node;
        flat.parent = parent;
        flat.local = hostMatrix(node->mTransformation);
        // Row-vector order: the local matrix goes to the left of the parent's world matrix.
        flat.fileWorld = parent < 0 ? flat.local : flat.local * nodes[parent].fileWorld;
        const int index = static_cast<int>(nodes.size());
        nodes.push_back(std::move(flat));
        for (unsigned int c = node->mNumChildren; c-- > 0;)
            stack.emplace_back(node->mChildren[c], index);
    }
    return nodes;
}

class Conversion {
public:
    Conversion(const aiScene& scene, ImportedAsset& asset, std::string& error)
        : scene(scene), asset(asset), error(error) {}

    bool run() {
        nodes = flattenNodes(*scene.mRootNode);
        // emplace keeps the first node of each name, so later nodes with the same name are never
        // found as bones.
        for (int n = 0; n < static_cast<int>(nodes.size()); ++n)
            nodesByName.emplace(nameOf(nodes[n].node->mName), n);
        planMeshes();
        markJoints();
        if (!chooseBindPoses())
            return false;
        placeBones();
        placeNodes();
        keepNodes();
        emitNodes();
        for (MeshPlan& plan : plans) {
            if (!emitMesh(plan))
                return false;
        }
        // A conversion with nothing usable fails even though every step succeeded.
        if (asset.meshes.empty() && asset.nodes.empty()) {
            error = "the file holds no meshes and no skeleton";
            return false;
        }
        return true;
    }

private:
    void planMeshes() {
        plans.resize(scene.mNumMeshes);
        std::vector<unsigned int> users(scene.mNumMeshes, 0);
        for (int n = 0; n < static_cast<int>(nodes.size()); ++n) {
            const aiNode& node = *nodes[n].node;
            for (unsigned int i = 0; i < node.mNumMeshes; ++i) {
                const unsigned int m = node.mMeshes[i];
                // The first node in preorder that lists the mesh holds it; later holders only
                // count toward the sharing warning.
                if (users[m]++ == 0) {
                    plans[m].holder = n;
                    nodes[n].meshes.push_back(m);
                }
            }
        }
        for (unsigned int m = 0; m < scene.mNumMeshes; ++m) {
            MeshPlan& plan = plans[m];
            plan.mesh = scene.mMeshes[m];
            if (users[m] > 1)
                asset.warnings.push_back("mesh " + meshName(plan) + " is shared by " +
                                         std::to_string(users[m]) +
                                         " nodes: only the first one gets it");
            planInfluences(plan);
        }
    }

    // Bones become influences by name: two bones of one name are one joint.
    void planInfluences(MeshPlan& plan) {
        const aiMesh& mesh = *plan.mesh;
        std::unordered_map<std::string, std::uint32_t> byName;
        for (unsigned int b = 0; b < mesh.mNumBones; ++b) {
            const aiBone& bone = *mesh.mBones[b];
            const std::string name = nameOf(bone.mName);
            auto [found, added] =
                byName.emplace(name, static_cast<std::uint32_t>(plan.influences.size()));
            if (added) {
                Influence influence;
                influence.name = name;
                const auto node = nodesByName.find(name);
                influence.fileNode = node == nodesByName.end() ? -1 : node->second;
                influence.offset = hostMatrix(bone.mOffsetMatrix);
                plan.influences.push_back(influence);
                if (influence.fileNode >= 0)
                    nodes[influence.fileNode].isBone = true;
            }
            Influence& influence = plan.influences[found->second];
            // A name's influence becomes weighted once any bone of that name has a nonzero weight,
            // and the loop stops at the first such weight. The offset comes only from the first
            // bone of the name.
            for (unsigned int w = 0; w < bone.mNumWeights && !influence.weighted; ++w)
                influence.weighted = bone.mWeights[w].mWeight != 0;
            plan.influenceOfBone.push_back(found->second);
        }
    }

    void markJoints() {
        for (FileNode& node : nodes) {
            // Preorder makes the parent's isJoint final here. A node below a joint becomes a joint
            // unless it holds a mesh, and a node that holds a mesh breaks the chain for its
            // children unless they are bones.
            const bool belowJoint = node.parent >= 0 && nodes[node.parent].isJoint;
            node.isJoint = node.isBone || (belowJoint && node.meshes.empty());
        }
    }

    bool chooseBindPoses() {
        for (MeshPlan& plan : plans) {
            const MMatrix holderWorld =
                plan.holder >= 0 ? nodes[plan.holder].fileWorld : MMatrix::identity;
            std::vector<MMatrix> k;
            for (const Influence& influence : plan.influences) {
                // Offsets must be invertible because placeBones inverts them.
                if (influence.offset.isSingular()) {
                    error = "bone " + influence.name + " of mesh " + meshName(plan) +
                            " has a singular offset matrix";
                    return false;
                }
                // Only weighted bones that have a node vote on the bind pose. With none, the
                // holder's file world is taken, or identity when there is no holder.
                if (influence.weighted && influence.fileNode >= 0)
                    k.push_back(influence.offset * nodes[influence.fileNode].fileWorld);
            }
            plan.bind = chooseBindPose(k, holderWorld);
            // G must be invertible for a skinned mesh because skinOf inverts it.
            if (!plan.influences.empty() && plan.bind.meshWorld.isSingular()) {
                error = "mesh " + meshName(plan) + " has a singular bind matrix";
                return false;
            }
            if (plan.bind.posed)
                asset.warnings.push_back("mesh " + meshName(plan) +
                                         ": the file is not at its bind pose; the joints are "
                                         "placed where the bone offsets put them");
        }
        return true;
    }

    // A bone's joint at bind: inverse(offset) * G, from the first mesh that names it.
    void placeBones() {
        // The first mesh, in mesh order, that names a node decides that node's bind place; later
        // meshes leave it unchanged. A bone without a node becomes one top-level joint per name,
        // in first-met order.
        for (MeshPlan& plan : plans) {
            for (Influence& influence : plan.influences) {
                const MMatrix world = influence.offset.inverse() * plan.bind.meshWorld;
                if (influence.fileNode >= 0) {
                    // operator[] inserts an empty optional the first time a node is seen, and this
                    // test then fills it.
                    if (!boneWorld[influence.fileNode])
                        boneWorld[influence.fileNode] = world;
                } else if (!missingBoneWorld.count(influence.name)) {
                    missingBoneWorld.emplace(influence.name, world);
                    missingBoneOrder.push_back(influence.name);
                    asset.warnings.push_back("bone " + influence.name + " of mesh " +
                                             meshName(plan) +
                                             " has no node in the file: it becomes a "
                                             "top-level joint");
                }
            }
        }
    }

    // World matrices at bind, parents first: bones where their offsets put them, nodes that hold
    // only skinned meshes bound at one place at that place, the rest by their file transforms.
    void placeNodes() {
        // Preorder guarantees the parent's bindWorld is already set. A bone takes its offset place
        // first; next, a non-joint holding only agreeing skinned meshes takes their G; otherwise
        // the node takes its local matrix times the parent's bind world. So a plain node under a
        // bone follows the bone's bind place, not the file pose.
        for (int n = 0; n < static_cast<int>(nodes.size()); ++n) {
            FileNode& node = nodes[n];
            const MMatrix parentWorld =
                node.parent >= 0 ? nodes[node.parent].bindWorld : MMatrix::identity;
            if (const auto found = boneWorld.find(n); found != boneWorld.end() && found->second)
                node.bindWorld = *found->second;
            else if (const std::optional<MMatrix> place = skinnedMeshPlace(node))
                node.bindWorld = *place;
            else
                node.bindWorld = node.local * parentWorld;
        }
    }

    // Gives nothing if any held mesh is unskinned or its G differs from the first mesh's, so a
    // mixed holder is placed by its local transform.
    std::optional<MMatrix> skinnedMeshPlace(const FileNode& node) const {
        if (node.isJoint || node.meshes.empty())
            return std::nullopt;
        const MeshPlan& first = plans[node.meshes.front()];
        for (unsigned int m : node.meshes) {
            const MeshPlan& plan = plans[m];
            if (plan.influences.empty() ||
                !matricesAgree(first.bind.meshWorld, plan.bind.meshWorld, kBindPoseTolerance))
                return std::nullopt;
        }
        return first.bind.meshWorld;
    }

    // Joints, nodes holding meshes and their ancestors stay; so does the root when it holds a
    // mesh or is a bone.
    void keepNodes() {
        // Runs in reverse preorder, so every child is visited before its parent and keep spreads
        // up to all ancestors in one pass.
        for (int n = static_cast<int>(nodes.size()); n-- > 0;) {
            FileNode& node = nodes[n];
            node.keep = node.keep || node.isJoint || !node.meshes.empty();
            if (node.keep && node.parent >= 0)
                nodes[node.parent].keep = true;
        }
        // A root that is neither a joint nor a mesh holder is dropped even when descendants marked
        // it, and its kept children then become top-level.
        FileNode& root = nodes.front();
        if (!root.isJoint && root.meshes.empty())
            root.keep = false;
    }

    void emitNodes() {
        for (FileNode& node : nodes) {
            if (node.parent >= 0) {
                const FileNode& parent = nodes[node.parent];
                // assetParent is set for every node, kept or not, so a kept node below dropped
                // ones finds its nearest kept ancestor, or -1. World matrices are emitted, so the
                // transforms of dropped nodes still reach their kept descendants.
                node.assetParent = parent.keep ? parent.assetIndex : parent.assetParent;
            }
            if (!node.keep)
                continue;
            node.assetIndex = static_cast<int>(asset.nodes.size());
            ImportedNode out;
            out.name = nameOf(node.node->mName);
            out.parent = node.assetParent;
            out.worldMatrix = toMatrix16(node.bindWorld);
            out.isJoint = node.isJoint;
            asset.nodes.push_back(std::move(out));
        }
        // Nodeless bones follow the file's nodes as top-level joints, and missingBoneNode records
        // their indices for skinOf.
        for (const std::string& name : missingBoneOrder) {
            missingBoneNode.emplace(name, static_cast<int>(asset.nodes.size()));
            ImportedNode out;
            out.name = name;
            out.worldMatrix = toMatrix16(missingBoneWorld.at(name));
            out.isJoint = true;
            asset.nodes.push_back(std::move(out));
        }
    }

    // The asset node for the mesh: its holder when the holder is where the mesh belongs,
    // else a top-level node of its own at that place.
    int meshNode(const MeshPlan& plan) {
        // An unskinned mesh always stays on its holder; a skinned mesh stays only when the
        // holder's bind world agrees with G, and otherwise gets a node of its own at G. An
        // unskinned mesh with no holder is placed at identity.
        const bool skinned = !plan.influences.empty();
        if (plan.holder >= 0) {
            const FileNode& holder = nodes[plan.holder];
            if (!skinned ||
                matricesAgree(holder.bindWorld, plan.bind.meshWorld, kBindPoseTolerance))
                return holder.assetIndex;
        }
        ImportedNode out;
        out.name = plan.mesh->mName.length > 0 || plan.holder < 0
                       ? meshName(plan)
                       : nameOf(nodes[plan.holder].node->mName);
        out.worldMatrix = toMatrix16(skinned ? plan.bind.meshWorld : MMatrix::identity);
        asset.nodes.push_back(std::move(out));
        return static_cast<int>(asset.nodes.size()) - 1;
    }

    bool emitMesh(MeshPlan& plan) {
        const aiMesh& mesh = *plan.mesh;
        const bool skinned = !plan.influences.empty();
        CornerWeights weights;
        if (skinned)
            weights = gatherCornerWeights(mesh, plan.influenceOfBone);
        // The weld maps each assimp vertex to an output vertex: faces index assimp's vertices, and
        // the output uses the welded ones.
        const CornerWeld weld = weldMesh(mesh, skinned ? &weights : nullptr);

        ImportedMesh out;
        out.name = meshName(plan);
        unsigned int skippedFaces = 0;
        for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            // Points and lines have fewer than 3 indices; they are counted and skipped rather than
            // failing the conversion.
            if (face.mNumIndices < 3) {
                ++skippedFaces;
                continue;
            }
            out.polygonCounts.push_back(static_cast<int>(face.mNumIndices));
            for (unsigned int i = 0; i < face.mNumIndices; ++i) {
                const unsigned int corner = face.mIndices[i];
                out.polygonVertices.push_back(static_cast<int>(weld.vertexOfCorner[corner]));
                // Only the first UV channel is read, giving one UV per kept corner, which matches
                // the one-UV-per-corner rule of the asset check.
                if (const aiVector3D* uvs = mesh.mTextureCoords[0]) {
                    out.cornerU.push_back(static_cast<float>(uvs[corner].x));
                    out.cornerV.push_back(static_cast<float>(uvs[corner].y));
                }
            }
        }
        if (skippedFaces > 0)
            asset.warnings.push_back("mesh " + out.name + ": " + std::to_string(skippedFaces) +
                                     " point and line primitives are left out");
        // A mesh left without polygons adds no node, mesh or skin, and is not treated as an error.
        if (out.polygonCounts.empty()) {
            asset.warnings.push_back("mesh " + out.name + " has no polygons and is left out");
            return true;
        }
        out.points.reserve(3 * weld.vertexCount());
        // Each output vertex takes the position of its first corner.
        for (const std::uint32_t corner : weld.firstCorner) {
            const aiVector3D& p = mesh.mVertices[corner];
            out.points.insert(out.points.end(), {double(p.x), double(p.y), double(p.z)});
        }
        // The node is made only now, so meshes that were left out make none. meshIndex is taken
        // before the push and becomes the skin's mesh index.
        out.node = meshNode(plan);
        const int meshIndex = static_cast<int>(asset.meshes.size());
        asset.meshes.push_back(std::move(out));
        if (skinned)
            asset.skins.push_back(skinOf(plan, meshIndex, weights, weld));
        return true;
    }

    // Welds only meshes whose every vertex is one corner of one face: a reader that shares
    // vertices already gave the file's vertices.
    static CornerWeld weldMesh(const aiMesh& mesh, const CornerWeights* weights) {
        // Welding is tried only when every vertex is used by exactly one corner and the corner
        // count equals the vertex count. Two triangles on vertices 0 to 5 of 6 qualify; triangles
        // (0,1,2) and (2,1,3) share vertices, so each vertex maps to itself. Weights join the weld
        // key only for skinned meshes.
        std::vector<std::uint8_t> used(mesh.mNumVertices, 0);
        bool perCorner = true;
        unsigned long long corners = 0;
        for (unsigned int f = 0; f < mesh.mNumFaces && perCorner; ++f) {
            const aiFace& face = mesh.mFaces[f];
            corners += face.mNumIndices;
            for (unsigned int i = 0; i < face.mNumIndices && perCorner; ++i)
                perCorner = used[face.mIndices[i]]++ == 0;
        }
        perCorner = perCorner && corners == mesh.mNumVertices;
        CornerWeld weld;
        if (!perCorner) {
            weld.vertexOfCorner.resize(mesh.mNumVertices);
            for (unsigned int v = 0; v < mesh.mNumVertices; ++v)
                weld.vertexOfCorner[v] = v;
            weld.firstCorner = weld.vertexOfCorner;
            return weld;
        }
        std::vector<float> positions(3 * std::size_t(mesh.mNumVertices));
        for (unsigned int v = 0; v < mesh.mNumVertices; ++v) {
            positions[3 * v] = mesh.mVertices[v].x;
            positions[3 * v + 1] = mesh.mVertices[v].y;
            positions[3 * v + 2] = mesh.mVertices[v].z;
        }
        return weldCorners(cornerSetOf(positions, weights));
    }

    ImportedSkin skinOf(const MeshPlan& plan, int meshIndex, const CornerWeights& weights,
                        const CornerWeld& weld) const {
        ImportedSkin skin;
        skin.mesh = meshIndex;
        // Each bind pre-matrix is inverse(G) times the offset: in row-vector order it takes a
        // world point into the mesh at G, then into bone space. Joints are asset indices, taken
        // from missingBoneNode for bones without a node.
        const MMatrix inverseBind = plan.bind.meshWorld.inverse();
        for (const Influence& influence : plan.influences) {
            skin.joints.push_back(influence.fileNode >= 0 ? nodes[influence.fileNode].assetIndex
                                                          : missingBoneNode.at(influence.name));
            skin.bindPreMatrices.push_back(toMatrix16(inverseBind * influence.offset));
        }
        skin.offsets.reserve(weld.vertexCount() + 1);
        skin.offsets.push_back(0);
        // Each welded vertex copies the weight row of its first corner, rebuilding offsets row by
        // row from a leading 0.
        for (const std::uint32_t corner : weld.firstCorner) {
            for (std::uint32_t e = weights.offsets[corner]; e < weights.offsets[corner + 1]; ++e) {
                skin.influences.push_back(weights.influences[e]);
                skin.weights.push_back(weights.weights[e]);
            }
            skin.offsets.push_back(static_cast<std::uint32_t>(skin.influences.size()));
        }
        return skin;
    }

    std::string meshName(const MeshPlan& plan) const {
        if (plan.mesh->mName.length > 0)
            return nameOf(plan.mesh->mName);
        if (plan.holder >= 0)
            return nameOf(nodes[plan.holder].node->mName);
        return "mesh";
    }

    const aiScene& scene;
    ImportedAsset& asset;
    std::string& error;
    std::vector<FileNode> nodes;
    std::unordered_map<std::string, int> nodesByName; // the first node of each name
    std::vector<MeshPlan> plans;
    // Per file node, the bind world a bone took from the first mesh that named it.
    std::unordered_map<int, std::optional<MMatrix>> boneWorld;
    std::unordered_map<std::string, MMatrix> missingBoneWorld;
    std::vector<std::string> missingBoneOrder;
    std::unordered_map<std::string, int> missingBoneNode;
};

} // namespace

// asset is reset first, and error is written only when a step fails.
bool convertAssimpScene(const aiScene& scene, ImportedAsset& asset, std::string& error) {
    asset = ImportedAsset();
    return Conversion(scene, asset, error).run();
}

} // namespace host_interchange
