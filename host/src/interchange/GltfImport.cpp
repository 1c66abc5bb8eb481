/*
 * Turns a tinygltf model into an ImportedAsset of nodes, meshes and skins. gltfModelToAsset resets
 * the asset, refuses required extensions that would change what accessors mean, then runs three
 * passes over one shared Conversion: inverse bind matrices per skin, nodes depth first from the
 * scene's roots with their bind-pose world matrices, then the meshes of imported nodes. A mesh
 * gathers its primitives' vertices, and primitives with identical vertex accessors share them.
 * Meanwhile polygons and skin weights are read on worker threads that write separate parts of the
 * build. Any failure stops with one message in error, while skipped primitives, morph targets and
 * animations only add warnings.
 */
#include "GltfImport.h"

#include "GltfAccessor.h"
#include "GltfFile.h"
#include "ImportFormats.h"
#include "Matrix16Conversion.h"
#include "ProgressReport.h"

#include <maya/MMatrix.h>
#include <maya/MString.h>

#include <array>
#include <cmath>
#include <map>
#include <thread>

namespace host_interchange {

namespace {

// Bounds the depth-first walk of convertNodes; depth counts from 0 at a root.
constexpr std::size_t kMaxDepth = 1000;
// Accepted component kinds, as bit flags: weights may be floats or normalized unsigned integers,
// and positions may also be normalized signed ones.
constexpr unsigned kWeightKinds = kFloat | kNormalizedUnsigned;
constexpr unsigned kPositionKinds = kFloat | kNormalizedUnsigned | kNormalizedSigned;

// True when all 16 entries are finite; applied to inverse bind matrices, their inverses and world
// matrices.
bool finite(const Matrix16& values) {
    for (double value : values) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// A node's local matrix for row vectors. glTF's column-major matrix of column vectors is,
// element by element, our row-major matrix of row vectors.
bool localMatrix(const tinygltf::Node& node, std::size_t index, Matrix16& out, std::string& error) {
    const std::string which = "node " + std::to_string(index);
    // An explicit matrix wins over translation, rotation and scale, which are then ignored.
    if (!node.matrix.empty()) {
        if (node.matrix.size() != 16) {
            error = which + ": a matrix needs 16 numbers";
            return false;
        }
        std::copy(node.matrix.begin(), node.matrix.end(), out.begin());
        return true;
    }
    if ((!node.translation.empty() && node.translation.size() != 3) ||
        (!node.rotation.empty() && node.rotation.size() != 4) ||
        (!node.scale.empty() && node.scale.size() != 3)) {
        error = which + ": translation, rotation or scale of the wrong size";
        return false;
    }
    double q[4] = {0, 0, 0, 1};
    // The quaternion is normalized first, so (0, 0, 0, 2) gives the identity rotation; a zero, NaN
    // or infinite length is refused.
    if (!node.rotation.empty()) {
        const double length =
            std::sqrt(node.rotation[0] * node.rotation[0] + node.rotation[1] * node.rotation[1] +
                      node.rotation[2] * node.rotation[2] + node.rotation[3] * node.rotation[3]);
        if (!(length > 0.0) || !std::isfinite(length)) {
            error = which + ": its rotation is not a usable quaternion";
            return false;
        }
        for (int i = 0; i < 4; ++i)
            q[i] = node.rotation[std::size_t(i)] / length;
    }
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    // The rotation of column vectors, transposed for row vectors.
    const double rotation[3][3] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
        {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
        {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)},
    };
    const double scale[3] = {node.scale.empty() ? 1.0 : node.scale[0],
                             node.scale.empty() ? 1.0 : node.scale[1],
                             node.scale.empty() ? 1.0 : node.scale[2]};
    // Row r of the upper 3×3 is row r of the rotation times the r-th scale, and the translation
    // fills the last row (entries 12 to 14), so with row vectors this scales, then rotates, then
    // translates; for example, scale (2, 1, 1) with no rotation gives out[0] = 2.
    out = kIdentity16;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out[std::size_t(r * 4 + c)] = scale[r] * rotation[r][c];
        out[std::size_t(12 + r)] =
            node.translation.empty() ? 0.0 : node.translation[std::size_t(r)];
    }
    return true;
}

// Parent of every node, checking that each has at most one.
bool parentsOf(const tinygltf::Model& model, std::vector<int>& parents, std::string& error) {
    // -1 marks a node that no other node lists as a child.
    parents.assign(model.nodes.size(), -1);
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
        for (int child : model.nodes[n].children) {
            if (child < 0 || std::size_t(child) >= model.nodes.size()) {
                error = "node " + std::to_string(n) + " has a child that does not exist";
                return false;
            }
            // A second listing of the same child, or a node listing itself, is refused. As a
            // result no node of a cycle can be reached from a root, since each node of the cycle
            // already has its one parent inside it.
            if (parents[std::size_t(child)] >= 0 || std::size_t(child) == n) {
                error = "node " + std::to_string(child) + " has more than one parent";
                return false;
            }
            parents[std::size_t(child)] = int(n);
        }
    }
    return true;
}

bool rootsOf(const tinygltf::Model& model, const std::vector<int>& parents, std::vector<int>& roots,
             std::string& error) {
    roots.clear();
    // Without scenes, every parentless node is a root, in index order.
    if (model.scenes.empty()) {
        for (std::size_t n = 0; n < parents.size(); ++n) {
            if (parents[n] < 0)
                roots.push_back(int(n));
        }
        return true;
    }
    // A missing default scene means scene 0.
    const int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (std::size_t(scene) >= model.scenes.size()) {
        error = "the default scene does not exist";
        return false;
    }
    for (int node : model.scenes[std::size_t(scene)].nodes) {
        if (node < 0 || std::size_t(node) >= model.nodes.size()) {
            error = "the scene lists a node that does not exist";
            return false;
        }
        // A scene root that is also some node's child would be reached twice, so it is refused.
        if (parents[std::size_t(node)] >= 0) {
            error = "the scene lists node " + std::to_string(node) + ", which has a parent";
            return false;
        }
        roots.push_back(node);
    }
    return true;
}

// State shared by the passes of one conversion. bindMatrix points into inverseBinds, whose vectors
// are not resized after readInverseBinds, and progress points at the report that lives in
// convertMeshes.
struct Conversion {
    const tinygltf::Model& model;
    ImportedAsset& asset;
    std::string& error;
    std::vector<int> assetIndex;                     // per glTF node, -1 when not imported
    std::vector<const Matrix16*> bindMatrix;         // per glTF node: its first inverse bind matrix
    std::vector<std::vector<Matrix16>> inverseBinds; // per skin
    ProgressReport* progress = nullptr;
    // Vertices counted for the progress report: those done so far and the total over all imported
    // meshes.
    std::uint64_t verticesDone = 0, verticesInAll = 0;
};

bool readInverseBinds(Conversion& c) {
    // All inner vectors exist before any pointer into them is taken, which keeps bindMatrix
    // entries valid.
    c.inverseBinds.resize(c.model.skins.size());
    c.bindMatrix.assign(c.model.nodes.size(), nullptr);
    for (std::size_t s = 0; s < c.model.skins.size(); ++s) {
        const tinygltf::Skin& skin = c.model.skins[s];
        const std::string which = "skin " + std::to_string(s);
        for (int joint : skin.joints) {
            if (joint < 0 || std::size_t(joint) >= c.model.nodes.size()) {
                c.error = which + " has a joint that does not exist";
                return false;
            }
        }
        std::vector<Matrix16>& matrices = c.inverseBinds[s];
        // Without an accessor, every joint's inverse bind matrix is the identity.
        matrices.assign(skin.joints.size(), kIdentity16);
        if (skin.inverseBindMatrices < 0)
            continue;
        std::vector<double> values;
        if (!readAccessor(c.model, skin.inverseBindMatrices, TINYGLTF_TYPE_MAT4, kFloat,
                          which + " inverse bind matrices", values, c.error))
            return false;
        // Matrices beyond the joint count are ignored.
        if (values.size() < 16 * skin.joints.size()) {
            c.error = which + " has fewer inverse bind matrices than joints";
            return false;
        }
        for (std::size_t k = 0; k < skin.joints.size(); ++k) {
            std::copy(values.begin() + long(16 * k), values.begin() + long(16 * k + 16),
                      matrices[k].begin());
            if (!finite(matrices[k])) {
                c.error = which + " has an inverse bind matrix that is not finite";
                return false;
            }
            // A node that is a joint of several skins keeps the matrix of the first skin that
            // lists it, in skin order.
            const Matrix16*& first = c.bindMatrix[std::size_t(skin.joints[k])];
            if (first == nullptr)
                first = &matrices[k];
        }
    }
    return true;
}

// The world matrix a node is given at the bind pose.
Matrix16 bindWorld(const Conversion& c, std::size_t n, const Matrix16& local,
                   const Matrix16* parentWorld) {
    const tinygltf::Node& node = c.model.nodes[n];
    // A skinned mesh's node sits at the identity, because its vertices are placed through the
    // joints.
    if (node.mesh >= 0 && node.skin >= 0)
        return kIdentity16;
    // A joint with an inverse bind matrix is placed at the inverse of that matrix; when the
    // inverse is not finite, the node falls back to its local transform below.
    if (c.bindMatrix[n] != nullptr) {
        const Matrix16 world = toMatrix16(toMatrix(*c.bindMatrix[n]).inverse());
        if (finite(world))
            return world;
    }
    if (parentWorld == nullptr)
        return local;
    // With row vectors, the world matrix is the local matrix times the parent's world matrix.
    return toMatrix16(toMatrix(local) * toMatrix(*parentWorld));
}

bool convertNodes(Conversion& c) {
    std::vector<int> parents, roots;
    if (!parentsOf(c.model, parents, c.error) || !rootsOf(c.model, parents, roots, c.error))
        return false;
    // Joint indices were already range-checked by readInverseBinds, which runs first.
    std::vector<char> isJoint(c.model.nodes.size(), 0);
    for (const tinygltf::Skin& skin : c.model.skins) {
        for (int joint : skin.joints)
            isJoint[std::size_t(joint)] = 1;
    }
    c.assetIndex.assign(c.model.nodes.size(), -1);
    // Depth first, parents before children, children in the file's order.
    std::vector<std::pair<int, std::size_t>> stack; // (glTF node, depth)
    // Roots are pushed in reverse so the first is popped first; children are pushed the same way
    // below.
    for (auto root = roots.rbegin(); root != roots.rend(); ++root)
        stack.emplace_back(*root, 0);
    while (!stack.empty()) {
        const auto [n, depth] = stack.back();
        stack.pop_back();
        if (depth >= kMaxDepth) {
            c.error = "nodes nest more than " + std::to_string(kMaxDepth) + " levels deep";
            return false;
        }
        const tinygltf::Node& node = c.model.nodes[std::size_t(n)];
        Matrix16 local;
        if (!localMatrix(node, std::size_t(n), local, c.error))
            return false;
        ImportedNode imported;
        imported.name = node.name;
        if (imported.name.empty() && node.mesh >= 0 &&
            std::size_t(node.mesh) < c.model.meshes.size())
            imported.name = c.model.meshes[std::size_t(node.mesh)].name;
        const int parent = parents[std::size_t(n)];
        // The parent was converted earlier in this walk, so its asset index is already set.
        imported.parent = parent < 0 ? -1 : c.assetIndex[std::size_t(parent)];
        // A skinned mesh is placed by its joints alone: below a node that moves it would move
        // twice, so it goes to the top level.
        if (node.mesh >= 0 && node.skin >= 0)
            imported.parent = -1;
        imported.isJoint = isJoint[std::size_t(n)] != 0;
        // The parent's world matrix is taken by address from asset.nodes; the pointer is used
        // before the push_back below can move that storage.
        const Matrix16* parentWorld =
            imported.parent < 0 ? nullptr
                                : &c.asset.nodes[std::size_t(imported.parent)].worldMatrix;
        imported.worldMatrix = bindWorld(c, std::size_t(n), local, parentWorld);
        if (!finite(imported.worldMatrix)) {
            c.error = "node " + std::to_string(n) + " has a transform that is not finite";
            return false;
        }
        // assetIndex stays -1 for nodes that no root reaches; their meshes are skipped later.
        c.assetIndex[std::size_t(n)] = int(c.asset.nodes.size());
        c.asset.nodes.push_back(std::move(imported));
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
            stack.emplace_back(*child, depth + 1);
    }
    return true;
}

// The vertex accessors of a primitive: primitives with the same ones share their vertices.
struct VertexSource {
    int position = -1;
    int uv = -1;
    std::vector<std::pair<int, int>> skinSets; // (JOINTS_n, WEIGHTS_n)
    // Orders sources so they can key a map; equal sources name the same accessors, and so the same
    // vertices.
    bool operator<(const VertexSource& other) const {
        return std::tie(position, uv, skinSets) <
               std::tie(other.position, other.uv, other.skinSets);
    }
};

int attribute(const tinygltf::Primitive& primitive, const std::string& name) {
    const auto found = primitive.attributes.find(name);
    return found == primitive.attributes.end() ? -1 : found->second;
}

// Skin sets are collected from set 0 upward until neither JOINTS_n nor WEIGHTS_n exists; a set
// with only one of the two is kept with -1 for the other and refused in appendWeights.
VertexSource sourceOf(const tinygltf::Primitive& primitive) {
    VertexSource source;
    source.position = attribute(primitive, "POSITION");
    source.uv = attribute(primitive, "TEXCOORD_0");
    for (int set = 0;; ++set) {
        const int joints = attribute(primitive, "JOINTS_" + std::to_string(set));
        const int weights = attribute(primitive, "WEIGHTS_" + std::to_string(set));
        if (joints < 0 && weights < 0)
            break;
        source.skinSets.emplace_back(joints, weights);
    }
    return source;
}

// What one node's mesh becomes, plus its weights when the node has a skin. hasUVs turns on once
// any primitive has TEXCOORD_0, and jointCount bounds the joint indices a vertex may name.
struct MeshBuild {
    ImportedMesh mesh;
    bool hasUVs = false;
    bool skinned = false;
    std::size_t jointCount = 0;
    ImportedSkin skin;
};

// One (joint, weight) pair of a vertex's row, a joint given twice summed.
void addInfluence(ImportedSkin& skin, std::uint32_t rowStart, std::uint32_t joint, double weight) {
    // Only the current vertex's entries, from rowStart on, are searched, so the same joint on an
    // earlier vertex is not merged; (joint 2, 0.5) followed by (joint 2, 0.5) leaves one entry for
    // joint 2 with weight 1.0.
    for (std::size_t e = rowStart; e < skin.influences.size(); ++e) {
        if (skin.influences[e] == joint) {
            skin.weights[e] += weight;
            return;
        }
    }
    skin.influences.push_back(joint);
    skin.weights.push_back(weight);
}

// Runs beside the reading of positions (on another thread): it touches only build.skin, the
// progress report and its own error.
bool appendWeights(Conversion& c, MeshBuild& build, const VertexSource& source,
                   std::size_t vertexCount, const std::string& which, std::string& error) {
    std::vector<AccessorReader> joints(source.skinSets.size());
    std::vector<AccessorReader> weights(source.skinSets.size());
    for (std::size_t set = 0; set < source.skinSets.size(); ++set) {
        const std::string name = std::to_string(set) + " of " + which;
        if (source.skinSets[set].first < 0 || source.skinSets[set].second < 0) {
            error = "JOINTS_" + name + " and WEIGHTS_" + name + " must come together";
            return false;
        }
        if (!joints[set].open(c.model, source.skinSets[set].first, TINYGLTF_TYPE_VEC4,
                              kUnsignedInteger, "JOINTS_" + name, error) ||
            !weights[set].open(c.model, source.skinSets[set].second, TINYGLTF_TYPE_VEC4,
                               kWeightKinds, "WEIGHTS_" + name, error))
            return false;
        // Every set must cover exactly the primitive's vertices.
        if (joints[set].count() != vertexCount || weights[set].count() != vertexCount) {
            error = "JOINTS_" + name + " or WEIGHTS_" + name + " does not match POSITION";
            return false;
        }
    }
    ImportedSkin& skin = build.skin;
    // Four influences per vertex are reserved as the usual case; additional sets grow the vectors
    // as needed.
    skin.offsets.reserve(skin.offsets.size() + vertexCount);
    skin.influences.reserve(skin.influences.size() + 4 * vertexCount);
    skin.weights.reserve(skin.weights.size() + 4 * vertexCount);
    // Blocks of vertices are converted in typed passes into small buffers, then taken apart.
    constexpr std::size_t kBlock = 4096;
    const std::size_t sets = joints.size();
    // Each set owns a slice of 4 × kBlock values in each buffer, so value i of vertex b in set s
    // sits at s × 4 × kBlock + 4 × b + i.
    std::vector<double> jointBlock(sets * 4 * kBlock), weightBlock(sets * 4 * kBlock);
    for (std::size_t first = 0; first < vertexCount; first += kBlock) {
        const std::size_t count = std::min(kBlock, vertexCount - first);
        for (std::size_t set = 0; set < sets; ++set) {
            joints[set].values(first, count, jointBlock.data() + set * 4 * kBlock);
            weights[set].values(first, count, weightBlock.data() + set * 4 * kBlock);
        }
        for (std::size_t b = 0; b < count; ++b) {
            const std::size_t v = first + b;
            // Progress advances here, once per vertex; the total was summed in convertMeshes.
            c.progress->update(++c.verticesDone, c.verticesInAll);
            const std::uint32_t rowStart = std::uint32_t(skin.influences.size());
            for (std::size_t set = 0; set < sets; ++set) {
                for (std::size_t i = 0; i < 4; ++i) {
                    const double weight = weightBlock[set * 4 * kBlock + 4 * b + i];
                    if (!std::isfinite(weight)) {
                        error =
                            "WEIGHTS_" + std::to_string(set) + " of " + which + " is not finite";
                        return false;
                    }
                    // Zero weights are dropped, so the joint they name is not range-checked.
                    if (weight == 0.0)
                        continue;
                    const double joint = jointBlock[set * 4 * kBlock + 4 * b + i];
                    // Joint values index the node's skin, so a value equal to or above its joint
                    // count is refused.
                    if (joint >= double(build.jointCount)) {
                        error = which + ": vertex " + std::to_string(v) + " names joint " +
                                std::to_string(std::uint64_t(joint)) + " of a skin of " +
                                std::to_string(build.jointCount);
                        return false;
                    }
                    addInfluence(skin, rowStart, std::uint32_t(joint), weight);
                }
            }
            // Offsets are 32-bit, so the running count of influences must fit in one.
            if (skin.influences.size() > UINT32_MAX) {
                error = which + ": too many weights";
                return false;
            }
            // Each vertex appends the end of its row; together with the leading 0 from startSkin,
            // vertex v's influences run from offsets[v] up to offsets[v + 1].
            skin.offsets.push_back(std::uint32_t(skin.influences.size()));
        }
    }
    return true;
}

bool appendPositionsAndUVs(Conversion& c, MeshBuild& build, const VertexSource& source,
                           const AccessorReader& positions, const std::string& which,
                           std::size_t base);

// The primitive's vertices appended to the mesh; base is where they start. The weights are
// read on a thread of their own meanwhile.
bool appendVertices(Conversion& c, MeshBuild& build, const VertexSource& source,
                    const std::string& which, std::size_t& base) {
    AccessorReader positions;
    if (!positions.open(c.model, source.position, TINYGLTF_TYPE_VEC3, kPositionKinds,
                        "POSITION of " + which, c.error))
        return false;
    const std::size_t vertexCount = positions.count();
    base = build.mesh.vertexCount();
    // Vertex indices are stored as int, so the mesh's vertex count after this primitive must fit.
    if (base + vertexCount > std::size_t(INT32_MAX)) {
        c.error = which + ": too many vertices";
        return false;
    }
    std::string weightError;
    bool weightsRead = true;
    std::thread weights;
    // The weights get a worker thread only for a skinned mesh; it writes its error into
    // weightError and never into c.error, so the two threads never write the same string.
    if (build.skinned)
        weights = std::thread([&] {
            weightsRead = appendWeights(c, build, source, vertexCount, which, weightError);
        });
    const bool read = appendPositionsAndUVs(c, build, source, positions, which, base);
    if (weights.joinable())
        weights.join();
    // A position or UV error set on this thread takes precedence; the weight error is copied only
    // when positions were read.
    if (read && !weightsRead)
        c.error = weightError;
    return read && weightsRead;
}

bool appendPositionsAndUVs(Conversion& c, MeshBuild& build, const VertexSource& source,
                           const AccessorReader& positions, const std::string& which,
                           std::size_t base) {
    const std::size_t vertexCount = positions.count();
    std::vector<double>& points = build.mesh.points;
    // points grows to hold this primitive's vertices from base on, and the check below scans only
    // those.
    points.resize(3 * (base + vertexCount));
    positions.values(0, vertexCount, points.data() + 3 * base);
    for (std::size_t i = 3 * base; i < points.size(); ++i) {
        if (!std::isfinite(points[i])) {
            c.error = "POSITION of " + which + " is not finite";
            return false;
        }
    }
    if (source.uv >= 0) {
        AccessorReader uvs;
        if (!uvs.open(c.model, source.uv, TINYGLTF_TYPE_VEC2, kFloat | kNormalizedUnsigned,
                      "TEXCOORD_0 of " + which, c.error))
            return false;
        if (uvs.count() != vertexCount) {
            c.error = "TEXCOORD_0 of " + which + " does not match POSITION";
            return false;
        }
        std::vector<float>& u = build.mesh.vertexU;
        std::vector<float>& flippedV = build.mesh.vertexV;
        // Resizing to base pads earlier vertices that had no TEXCOORD_0 with zeros, so UV i always
        // belongs to vertex i.
        u.resize(base);
        flippedV.resize(base);
        u.reserve(base + vertexCount);
        flippedV.reserve(base + vertexCount);
        for (std::size_t v = 0; v < vertexCount; ++v) {
            u.push_back(float(uvs.value(v, 0)));
            // v is flipped: a glTF v of 0.25 is stored as 0.75.
            flippedV.push_back(float(1.0 - uvs.value(v, 1)));
        }
        build.hasUVs = true;
    }
    return true;
}

// Triangles of the primitive as polygons of the mesh. Runs beside the reading of vertices (on
// another thread): it touches only the mesh's polygons and its own error.
bool appendPolygons(const tinygltf::Model& model, ImportedMesh& mesh,
                    const tinygltf::Primitive& primitive, std::size_t base, std::size_t vertexCount,
                    const std::string& which, std::string& error) {
    AccessorReader indices;
    // Without indices the primitive uses its vertices in order, with index i meaning vertex base +
    // i.
    std::size_t count = vertexCount;
    if (primitive.indices >= 0) {
        if (!indices.open(model, primitive.indices, TINYGLTF_TYPE_SCALAR, kUnsignedInteger,
                          "indices of " + which, error))
            return false;
        count = indices.count();
    }
    const bool indexed = primitive.indices >= 0;
    bool inRange = true;
    // Only the first out-of-range index sets the error; after that, inRange ends the loops below
    // and the function fails.
    const auto index = [&](std::size_t i) {
        if (!indexed)
            return int(base + i);
        const double value = indices.value(i, 0);
        if (value >= double(vertexCount)) {
            if (inRange)
                error = which + ": index " + std::to_string(std::uint64_t(value)) +
                        " is not one of its " + std::to_string(vertexCount) + " vertices";
            inRange = false;
            return int(base);
        }
        return int(base + std::size_t(value));
    };
    // A missing mode means triangles. isSurface has already kept out every mode except the three
    // triangle ones, so the last branch reads a fan.
    const int mode = primitive.mode < 0 ? TINYGLTF_MODE_TRIANGLES : primitive.mode;
    std::vector<int>& corners = mesh.polygonVertices;
    std::vector<int>& counts = mesh.polygonCounts;
    const auto triangle = [&](std::size_t a, std::size_t b, std::size_t d) {
        corners.push_back(index(a));
        corners.push_back(index(b));
        corners.push_back(index(d));
        counts.push_back(3);
    };
    if (mode == TINYGLTF_MODE_TRIANGLES) {
        if (count % 3 != 0) {
            error = which + ": the triangle list does not hold whole triangles";
            return false;
        }
        corners.reserve(corners.size() + count);
        counts.reserve(counts.size() + count / 3);
        for (std::size_t t = 0; t + 2 < count && inRange; t += 3)
            triangle(t, t + 1, t + 2);
    } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
        // Odd triangles of a strip swap their first two corners to keep one winding: 5 indices
        // give (0,1,2), (2,1,3) and (2,3,4).
        for (std::size_t t = 0; t + 2 < count && inRange; ++t) {
            if (t % 2 == 0)
                triangle(t, t + 1, t + 2);
            else
                triangle(t + 1, t, t + 2);
        }
    } else {
        // A fan shares corner 0: 4 indices give (0,1,2) and (0,2,3).
        for (std::size_t t = 1; t + 1 < count && inRange; ++t)
            triangle(0, t, t + 1);
    }
    if (!inRange)
        return false;
    // Corner lists are indexed with int, so their length must fit.
    if (corners.size() > std::size_t(INT32_MAX)) {
        error = which + ": too many triangles";
        return false;
    }
    return true;
}

bool isSurface(int mode) {
    return mode < 0 || mode == TINYGLTF_MODE_TRIANGLES || mode == TINYGLTF_MODE_TRIANGLE_STRIP ||
           mode == TINYGLTF_MODE_TRIANGLE_FAN;
}

bool convertMesh(Conversion& c, std::size_t gltfNode, MeshBuild& build, std::size_t& skipped) {
    const tinygltf::Node& node = c.model.nodes[gltfNode];
    const tinygltf::Mesh& mesh = c.model.meshes[std::size_t(node.mesh)];
    build.mesh.name = mesh.name;
    build.mesh.node = c.assetIndex[gltfNode];
    // Primitives with identical vertex accessors reuse the first one's vertices; the map keeps
    // where those vertices start and how many there are.
    std::map<VertexSource, std::pair<std::size_t, std::size_t>> shared; // base, count
    for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
        const tinygltf::Primitive& primitive = mesh.primitives[p];
        const std::string which =
            "primitive " + std::to_string(p) + " of mesh " + std::to_string(node.mesh);
        const VertexSource source = sourceOf(primitive);
        if (!isSurface(primitive.mode) || source.position < 0) {
            ++skipped;
            continue;
        }
        auto found = shared.find(source);
        // For shared vertices only polygons are added, against the first primitive's base and
        // count.
        if (found != shared.end()) {
            if (!appendPolygons(c.model, build.mesh, primitive, found->second.first,
                                found->second.second, which, c.error))
                return false;
            continue;
        }
        // New vertices: their polygons are read meanwhile, against the count of the POSITION
        // accessor (the polygons are dropped if the vertices turn out unreadable).
        // The count is the checked one: it sizes the polygons of a primitive without indices.
        AccessorReader checked;
        // POSITION is opened here as well as in appendVertices, so the count is known before the
        // polygon thread starts.
        if (!checked.open(c.model, source.position, TINYGLTF_TYPE_VEC3, kPositionKinds,
                          "POSITION of " + which, c.error))
            return false;
        const std::size_t base = build.mesh.vertexCount();
        const std::size_t count = checked.count();
        std::string polygonError;
        bool polygonsRead = false;
        // The polygon thread writes only polygonVertices, polygonCounts and polygonError, while
        // appendVertices writes points, UVs, the skin and c.error, so they do not overlap; the
        // thread is joined before either result is used.
        std::thread polygons([&] {
            polygonsRead =
                appendPolygons(c.model, build.mesh, primitive, base, count, which, polygonError);
        });
        std::size_t start = 0;
        const bool verticesRead = appendVertices(c, build, source, which, start);
        polygons.join();
        if (!verticesRead)
            return false;
        if (!polygonsRead) {
            c.error = polygonError;
            return false;
        }
        shared.emplace(source, std::make_pair(base, count));
    }
    // Primitives after the last one with UVs are padded, so both UV arrays match the vertex count.
    if (build.hasUVs) {
        build.mesh.vertexU.resize(build.mesh.vertexCount());
        build.mesh.vertexV.resize(build.mesh.vertexCount());
    }
    return true;
}

bool startSkin(Conversion& c, const tinygltf::Node& node, MeshBuild& build) {
    if (node.skin < 0)
        return true;
    if (std::size_t(node.skin) >= c.model.skins.size()) {
        c.error = "a node uses a skin that does not exist";
        return false;
    }
    const tinygltf::Skin& skin = c.model.skins[std::size_t(node.skin)];
    // Joints are mapped from glTF nodes to asset nodes; joint indices were range-checked in
    // readInverseBinds.
    for (int joint : skin.joints) {
        const int index = c.assetIndex[std::size_t(joint)];
        if (index < 0) {
            c.error = "skin " + std::to_string(node.skin) + " has a joint outside the scene";
            return false;
        }
        build.skin.joints.push_back(index);
    }
    if (build.skin.joints.empty()) {
        c.error = "skin " + std::to_string(node.skin) + " has no joints";
        return false;
    }
    // Each skinned mesh gets its own copy of the skin's inverse bind matrices, one per joint in
    // joint order.
    build.skin.bindPreMatrices = c.inverseBinds[std::size_t(node.skin)];
    build.skinned = true;
    build.jointCount = skin.joints.size();
    // The leading 0 opens the first vertex's row of influences.
    build.skin.offsets.push_back(0);
    return true;
}

bool convertMeshes(Conversion& c) {
    std::size_t skipped = 0, morphed = 0;
    ProgressReport progress("glTF import");
    c.progress = &progress;
    // First pass: the progress total, summed over the POSITION accessors of meshes on imported
    // nodes.
    for (std::size_t n = 0; n < c.model.nodes.size(); ++n) {
        const int mesh = c.model.nodes[n].mesh;
        if (mesh < 0 || c.assetIndex[n] < 0 || std::size_t(mesh) >= c.model.meshes.size())
            continue;
        for (const tinygltf::Primitive& primitive : c.model.meshes[std::size_t(mesh)].primitives)
            c.verticesInAll += accessorCount(c.model, attribute(primitive, "POSITION"));
    }
    for (std::size_t n = 0; n < c.model.nodes.size(); ++n) {
        const tinygltf::Node& node = c.model.nodes[n];
        // Nodes outside the scene are not imported, and neither are their meshes.
        if (node.mesh < 0 || c.assetIndex[n] < 0)
            continue;
        if (std::size_t(node.mesh) >= c.model.meshes.size()) {
            c.error = "node " + std::to_string(n) + " uses a mesh that does not exist";
            return false;
        }
        MeshBuild build;
        if (!startSkin(c, node, build) || !convertMesh(c, n, build, skipped))
            return false;
        for (const tinygltf::Primitive& primitive :
             c.model.meshes[std::size_t(node.mesh)].primitives)
            morphed += primitive.targets.empty() ? 0 : 1;
        // A mesh left without polygons, because all its primitives were skipped, is dropped
        // together with its skin.
        if (build.mesh.polygonCounts.empty())
            continue;
        if (build.skinned) {
            // The skin records the index that its mesh receives by the push_back below.
            build.skin.mesh = int(c.asset.meshes.size());
            c.asset.skins.push_back(std::move(build.skin));
        }
        c.asset.meshes.push_back(std::move(build.mesh));
    }
    if (skipped > 0)
        c.asset.warnings.push_back("primitives without triangles or positions are skipped (" +
                                   std::to_string(skipped) + ")");
    if (morphed > 0)
        c.asset.warnings.push_back("morph targets are not imported (on " + std::to_string(morphed) +
                                   " primitives)");
    if (!c.model.animations.empty())
        c.asset.warnings.push_back("animations are not imported (" +
                                   std::to_string(c.model.animations.size()) + " in the file)");
    return true;
}

} // namespace

// Extensions a file may require without changing what is read here: the rest (compressed
// geometry above all) would leave the accessors meaning something else.
bool requiredExtensionsRead(const tinygltf::Model& model, std::string& error) {
    for (const std::string& extension : model.extensionsRequired) {
        // Families are matched by prefix, using rfind at position 0.
        const bool harmless =
            extension == "KHR_mesh_quantization" || extension == "KHR_lights_punctual" ||
            extension.rfind("KHR_materials_", 0) == 0 || extension.rfind("KHR_texture_", 0) == 0 ||
            extension.rfind("EXT_texture_", 0) == 0;
        if (!harmless) {
            error = "the file requires the extension " + extension + ", which is not read";
            return false;
        }
    }
    return true;
}

bool gltfModelToAsset(const tinygltf::Model& model, ImportedAsset& asset, std::string& error) {
    // The asset is reset first, so on failure it holds only what this model had filled in.
    asset = ImportedAsset();
    // readInverseBinds must run before convertNodes, because bindWorld uses bindMatrix, and
    // convertNodes before convertMeshes, because meshes need assetIndex.
    Conversion c{model, asset, error, {}, {}, {}};
    // What is not checked here (consistency of the whole) the builder checks.
    return requiredExtensionsRead(model, error) && readInverseBinds(c) && convertNodes(c) &&
           convertMeshes(c);
}

MStatus readGltfAsset(const std::string& path, ImportedAsset& asset, std::string& error) {
    tinygltf::Model model;
    std::string warning;
    // A failure in either loading or conversion is reported as one failure status carrying the
    // text in error.
    if (!loadGltfFile(path, model, error, warning) || !gltfModelToAsset(model, asset, error))
        return MStatus(MS::kFailure, MString(error.c_str()));
    return MS::kSuccess;
}

namespace {
// Constructed during static initialization, this passes ImportFormats::Installer the format name,
// its two extensions and readGltfAsset.
ImportFormats::Installer installer({"glTF", {".gltf", ".glb"}, readGltfAsset});
} // namespace

} // namespace host_interchange
