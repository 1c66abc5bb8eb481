#include "GltfExport.h"

#include "ExportFormats.h"
#include "Matrix16Conversion.h"
#include "ProgressReport.h"
#include "WholeFiles.h"
#include "quantizeWeights.h"

#include <maya/MMatrix.h>
#include <maya/MString.h>
#include <maya/MVector.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <thread>

namespace host_interchange {

namespace {

constexpr std::size_t kInfluencesPerSet = 4;
constexpr double kWeightSumTolerance = 1e-4;
// A pose differs visibly when a vertex moves by more than this part of the mesh's size.
constexpr double kPoseTolerance = 1e-3;

// The buffer is planned first (every view's place and size), then allocated once and filled
// in place, the large sections side by side on threads of their own.
class BufferPlan {
public:
    explicit BufferPlan(tinygltf::Model& model) : model(model) {}

    int addAccessor(std::size_t elementSize, int componentType, int type, std::size_t count,
                    bool normalized, int target) {
        total = (total + 3) / 4 * 4;
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = total;
        view.byteLength = elementSize * count;
        view.target = target;
        total += view.byteLength;
        model.bufferViews.push_back(view);
        tinygltf::Accessor accessor;
        accessor.bufferView = int(model.bufferViews.size() - 1);
        accessor.byteOffset = 0;
        accessor.componentType = componentType;
        accessor.type = type;
        accessor.count = count;
        accessor.normalized = normalized;
        model.accessors.push_back(accessor);
        return int(model.accessors.size() - 1);
    }
    std::size_t offsetOf(int accessor) const {
        return model.bufferViews[std::size_t(model.accessors[std::size_t(accessor)].bufferView)]
            .byteOffset;
    }
    std::size_t size() const { return total; }

private:
    tinygltf::Model& model;
    std::size_t total = 0;
};

template <typename T>
void store(unsigned char* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// Where one skin's sections go and what they hold.
struct SkinSections {
    const ImportedMesh* mesh = nullptr;
    const ImportedSkin* skin = nullptr;
    // glTF places a skinned mesh by its joints alone, ignoring its node's transform, so the
    // points are written through the mesh node's world matrix (and the node is written at the
    // identity); a mirroring matrix turns the faces inside out, which the winding undoes.
    MMatrix meshWorld;
    bool mirrored = false;
    int inverseBinds = -1, positions = -1, uvs = -1, indices = -1;
    std::vector<int> joints, weights; // one accessor per set
    std::size_t sets = 0, triangles = 0;
    bool wideJoints = false, wideIndices = false;
};

std::size_t keptCount(std::uint32_t rowLength, const ExportOptions& options) {
    return options.maxInfluences > 0 ? std::min<std::size_t>(rowLength, options.maxInfluences)
                                     : rowLength;
}

std::size_t weightSize(WeightEncoding encoding) {
    return encoding == WeightEncoding::kFloat ? 4 : encoding == WeightEncoding::kUnorm16 ? 2 : 1;
}

int weightComponentType(WeightEncoding encoding) {
    return encoding == WeightEncoding::kFloat     ? TINYGLTF_COMPONENT_TYPE_FLOAT
           : encoding == WeightEncoding::kUnorm16 ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT
                                                  : TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
}

SkinSections planSkin(BufferPlan& plan, const ImportedAsset& asset, const ImportedSkin& skin,
                      const ExportOptions& options) {
    SkinSections sections;
    sections.skin = &skin;
    sections.mesh = &asset.meshes[std::size_t(skin.mesh)];
    const ImportedMesh& mesh = *sections.mesh;
    if (mesh.node >= 0)
        sections.meshWorld = toMatrix(asset.nodes[std::size_t(mesh.node)].worldMatrix);
    sections.mirrored = sections.meshWorld.det3x3() < 0.0;
    const std::size_t vertexCount = mesh.vertexCount();
    std::size_t most = 0;
    for (std::size_t v = 0; v < vertexCount; ++v)
        most = std::max(most, keptCount(skin.offsets[v + 1] - skin.offsets[v], options));
    sections.sets = std::max<std::size_t>(1, (most + kInfluencesPerSet - 1) / kInfluencesPerSet);
    for (int count : mesh.polygonCounts)
        sections.triangles += std::size_t(count - 2);
    sections.wideJoints = skin.joints.size() > 256;
    sections.wideIndices = vertexCount > std::numeric_limits<std::uint16_t>::max();

    const int vertexTarget = TINYGLTF_TARGET_ARRAY_BUFFER;
    sections.inverseBinds = plan.addAccessor(64, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4,
                                             skin.joints.size(), false, 0);
    sections.positions = plan.addAccessor(12, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                          vertexCount, false, vertexTarget);
    if (!mesh.vertexU.empty() || !mesh.cornerU.empty())
        sections.uvs = plan.addAccessor(8, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2,
                                        vertexCount, false, vertexTarget);
    for (std::size_t set = 0; set < sections.sets; ++set) {
        sections.joints.push_back(
            plan.addAccessor(sections.wideJoints ? 8 : 4,
                             sections.wideJoints ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT
                                                 : TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                             TINYGLTF_TYPE_VEC4, vertexCount, false, vertexTarget));
        sections.weights.push_back(
            plan.addAccessor(4 * weightSize(options.weights), weightComponentType(options.weights),
                             TINYGLTF_TYPE_VEC4, vertexCount,
                             options.weights != WeightEncoding::kFloat, vertexTarget));
    }
    sections.indices = plan.addAccessor(
        sections.wideIndices ? 4 : 2,
        sections.wideIndices ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT
                             : TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
        TINYGLTF_TYPE_SCALAR, 3 * sections.triangles, false, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    return sections;
}

void fillInverseBinds(const SkinSections& s, const BufferPlan& plan, unsigned char* bin) {
    unsigned char* at = bin + plan.offsetOf(s.inverseBinds);
    for (const Matrix16& matrix : s.skin->bindPreMatrices) {
        for (double value : matrix) {
            store(at, float(value));
            at += 4;
        }
    }
}

// The points in world space: p * W (row vectors), in double precision before the rounding.
void fillPositions(const SkinSections& s, const BufferPlan& plan, unsigned char* bin,
                   tinygltf::Accessor& accessor) {
    const std::vector<double>& points = s.mesh->points;
    const MMatrix& w = s.meshWorld;
    unsigned char* at = bin + plan.offsetOf(s.positions);
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    for (std::size_t i = 0; i + 2 < points.size(); i += 3) {
        const double x = points[i], y = points[i + 1], z = points[i + 2];
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const float value =
                float(x * w[0][axis] + y * w[1][axis] + z * w[2][axis] + w[3][axis]);
            store(at + 4 * (i + axis), value);
            if (i == 0 || value < low[axis])
                low[axis] = value;
            if (i == 0 || value > high[axis])
                high[axis] = value;
        }
    }
    accessor.minValues.assign(low, low + 3);
    accessor.maxValues.assign(high, high + 3);
}

// Per vertex: its UV (the first corner's when given per corner), v flipped back.
void fillUVs(const SkinSections& s, const BufferPlan& plan, unsigned char* bin) {
    const ImportedMesh& mesh = *s.mesh;
    unsigned char* at = bin + plan.offsetOf(s.uvs);
    const std::size_t vertexCount = mesh.vertexCount();
    if (!mesh.vertexU.empty()) {
        for (std::size_t v = 0; v < vertexCount; ++v) {
            store(at + 8 * v, mesh.vertexU[v]);
            store(at + 8 * v + 4, 1.0f - mesh.vertexV[v]);
        }
        return;
    }
    std::memset(at, 0, 8 * vertexCount);
    std::vector<char> seen(vertexCount, 0);
    for (std::size_t c = 0; c < mesh.polygonVertices.size(); ++c) {
        const std::size_t v = std::size_t(mesh.polygonVertices[c]);
        if (seen[v] == 0) {
            seen[v] = 1;
            store(at + 8 * v, mesh.cornerU[c]);
            store(at + 8 * v + 4, 1.0f - mesh.cornerV[c]);
        }
    }
}

// Polygons fanned from their first vertex, each triangle reversed when the points are mirrored.
void fillTriangles(const SkinSections& s, const BufferPlan& plan, unsigned char* bin) {
    const ImportedMesh& mesh = *s.mesh;
    unsigned char* at = bin + plan.offsetOf(s.indices);
    const std::size_t width = s.wideIndices ? 4 : 2;
    std::size_t corner = 0, written = 0;
    const auto put = [&](int vertex) {
        if (s.wideIndices)
            store(at + written * width, std::uint32_t(vertex));
        else
            store(at + written * width, std::uint16_t(vertex));
        ++written;
    };
    for (int count : mesh.polygonCounts) {
        const int* polygon = mesh.polygonVertices.data() + corner;
        for (int i = 1; i + 1 < count; ++i) {
            put(polygon[0]);
            put(polygon[s.mirrored ? i + 1 : i]);
            put(polygon[s.mirrored ? i : i + 1]);
        }
        corner += std::size_t(count);
    }
}

bool heavier(const std::pair<double, std::uint32_t>& a, const std::pair<double, std::uint32_t>& b) {
    return a.first > b.first || (a.first == b.first && a.second < b.second);
}

// Each vertex's influences heaviest first (equal weights: lower influence first), cut to
// maxInfluences and renormalized when it is given, quantized when asked, in sets of four.
void fillWeights(const SkinSections& s, const BufferPlan& plan, const ExportOptions& options,
                 unsigned char* bin, ProgressReport& progress) {
    const ImportedSkin& skin = *s.skin;
    const std::size_t vertexCount = skin.offsets.size() - 1;
    const std::size_t jointWidth = s.wideJoints ? 2 : 1;
    const std::size_t valueWidth = weightSize(options.weights);
    std::vector<unsigned char*> joints, weights;
    for (std::size_t set = 0; set < s.sets; ++set) {
        joints.push_back(bin + plan.offsetOf(s.joints[set]));
        weights.push_back(bin + plan.offsetOf(s.weights[set]));
        std::memset(joints.back(), 0, 4 * jointWidth * vertexCount);
        std::memset(weights.back(), 0, 4 * valueWidth * vertexCount);
    }
    const std::uint32_t total = options.weights == WeightEncoding::kUnorm16 ? 65535 : 255;
    std::vector<std::pair<double, std::uint32_t>> row;
    std::vector<double> values;
    std::vector<std::uint32_t> units;
    for (std::size_t v = 0; v < vertexCount; ++v) {
        progress.update(v, vertexCount);
        row.clear();
        for (std::uint32_t e = skin.offsets[v]; e < skin.offsets[v + 1]; ++e)
            row.emplace_back(skin.weights[e], skin.influences[e]);
        // Rows are short (a handful of influences): insertion sort beats a general sort here.
        for (std::size_t i = 1; i < row.size(); ++i) {
            const auto entry = row[i];
            std::size_t j = i;
            for (; j > 0 && heavier(entry, row[j - 1]); --j)
                row[j] = row[j - 1];
            row[j] = entry;
        }
        if (options.maxInfluences > 0) {
            if (row.size() > options.maxInfluences)
                row.resize(options.maxInfluences);
            double sum = 0.0;
            for (const auto& entry : row)
                sum += entry.first;
            if (sum != 0.0 && std::isfinite(sum)) {
                for (auto& entry : row)
                    entry.first /= sum;
            }
        }
        if (options.weights != WeightEncoding::kFloat) {
            values.resize(row.size());
            units.resize(row.size());
            for (std::size_t i = 0; i < row.size(); ++i)
                values[i] = row[i].first;
            quantizeWeights(values.data(), unsigned(row.size()), total, units.data());
        }
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::size_t set = i / kInfluencesPerSet, slot = 4 * v + i % kInfluencesPerSet;
            if (s.wideJoints)
                store(joints[set] + 2 * slot, std::uint16_t(row[i].second));
            else
                joints[set][slot] = std::uint8_t(row[i].second);
            if (options.weights == WeightEncoding::kFloat)
                store(weights[set] + 4 * slot, float(row[i].first));
            else if (options.weights == WeightEncoding::kUnorm16)
                store(weights[set] + 2 * slot, std::uint16_t(units[i]));
            else
                weights[set][slot] = std::uint8_t(units[i]);
        }
    }
}

// Nodes at their world matrices, but skinned mesh nodes at the identity (their points carry
// their transform): a node's local matrix is taken against its parent's world as written.
void addNodes(const ImportedAsset& asset, tinygltf::Model& model) {
    std::vector<char> skinnedMeshNode(asset.nodes.size(), 0);
    for (const ImportedSkin& skin : asset.skins) {
        const int node = asset.meshes[std::size_t(skin.mesh)].node;
        if (node >= 0)
            skinnedMeshNode[std::size_t(node)] = 1;
    }
    std::vector<MMatrix> written(asset.nodes.size());
    tinygltf::Scene scene;
    for (std::size_t n = 0; n < asset.nodes.size(); ++n) {
        const ImportedNode& node = asset.nodes[n];
        tinygltf::Node out;
        out.name = node.name;
        if (skinnedMeshNode[n] == 0)
            written[n] = toMatrix(node.worldMatrix);
        MMatrix local = written[n];
        if (node.parent >= 0) {
            local = local * written[std::size_t(node.parent)].inverse();
            model.nodes[std::size_t(node.parent)].children.push_back(int(n));
        } else {
            scene.nodes.push_back(int(n));
        }
        if (!local.isEquivalent(MMatrix(), 0.0)) {
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c)
                    out.matrix.push_back(local[r][c]);
            }
        }
        model.nodes.push_back(out);
    }
    model.scenes.push_back(scene);
    model.defaultScene = 0;
}

void addSkinObjects(const SkinSections& s, tinygltf::Model& model) {
    tinygltf::Skin skin;
    skin.joints = s.skin->joints;
    skin.inverseBindMatrices = s.inverseBinds;
    model.skins.push_back(skin);
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.attributes["POSITION"] = s.positions;
    if (s.uvs >= 0)
        primitive.attributes["TEXCOORD_0"] = s.uvs;
    for (std::size_t set = 0; set < s.sets; ++set) {
        primitive.attributes["JOINTS_" + std::to_string(set)] = s.joints[set];
        primitive.attributes["WEIGHTS_" + std::to_string(set)] = s.weights[set];
    }
    primitive.indices = s.indices;
    tinygltf::Mesh mesh;
    mesh.name = s.mesh->name;
    mesh.primitives.push_back(primitive);
    model.meshes.push_back(mesh);
    tinygltf::Node& node = model.nodes[std::size_t(s.mesh->node)];
    node.mesh = int(model.meshes.size() - 1);
    node.skin = int(model.skins.size() - 1);
}

// The corners of the box around a mesh's points (object space), and how large the box is
// in world space.
struct MeshBox {
    double corners[8][3];
    double worldSize = 0.0;
};

MeshBox boxOf(const std::vector<double>& points, const MMatrix& world) {
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::size_t axis = i % 3;
        low[axis] = i < 3 ? points[i] : std::min(low[axis], points[i]);
        high[axis] = i < 3 ? points[i] : std::max(high[axis], points[i]);
    }
    MeshBox box;
    for (int c = 0; c < 8; ++c) {
        for (int axis = 0; axis < 3; ++axis)
            box.corners[c][axis] = (c >> axis) & 1 ? high[axis] : low[axis];
    }
    const MVector diagonal = MVector(high[0] - low[0], high[1] - low[1], high[2] - low[2]) * world;
    box.worldSize = diagonal.length();
    return box;
}

// The farthest that an affine matrix D (row vectors) takes a corner of the box: since
// |(p, 1) * D| is convex in p, no point of the box goes farther.
double farthestCorner(const MeshBox& box, const MMatrix& d) {
    double farthest = 0.0;
    for (const auto& corner : box.corners) {
        double length = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            const double moved = corner[0] * d[0][axis] + corner[1] * d[1][axis] +
                                 corner[2] * d[2][axis] + d[3][axis];
            length += moved * moved;
        }
        farthest = std::max(farthest, std::sqrt(length));
    }
    return farthest;
}

// The host shows a skinned vertex v as (sum of w_k v * B_k * M_k) * W, with B_k the bind
// pre-matrix and M_k the joint's world matrix: the pose applies before the mesh's transform W.
// A glTF reader shows sum of w_k (v * W) * B_k * M_k: the same at the bind pose (every
// B_k * M_k the identity), and in any pose whose skinning matrices S_k commute with W (W the
// identity, as usual). Otherwise a vertex moves by v * (S_k * W - W * S_k) for its influence
// k at most: when that can exceed a thousandth of the mesh's size, the posed shape written
// differs visibly from the one shown, so say so.
void warnWhenThePoseMoves(const SkinSections& s, const ImportedAsset& asset,
                          std::vector<std::string>& warnings) {
    if (s.meshWorld.isEquivalent(MMatrix(), 0.0) || s.mesh->points.empty())
        return;
    const ImportedSkin& skin = *s.skin;
    std::vector<char> weighted(skin.joints.size(), 0);
    for (std::size_t e = 0; e < skin.influences.size(); ++e) {
        if (skin.weights[e] != 0.0)
            weighted[skin.influences[e]] = 1;
    }
    const MeshBox box = boxOf(s.mesh->points, s.meshWorld);
    const double limit = kPoseTolerance * box.worldSize;
    for (std::size_t k = 0; k < skin.joints.size(); ++k) {
        if (weighted[k] == 0)
            continue;
        const MMatrix skinning = toMatrix(skin.bindPreMatrices[k]) *
                                 toMatrix(asset.nodes[std::size_t(skin.joints[k])].worldMatrix);
        if (!(farthestCorner(box, skinning * s.meshWorld - s.meshWorld * skinning) <= limit)) {
            warnings.push_back(s.mesh->name +
                               ": the current pose is written as joint transforms, which glTF "
                               "applies after the mesh's own transform and this scene before "
                               "it: the posed shape differs, the bind pose is exact");
            return;
        }
    }
}

// Weights that do not sum to 1 leave the rest of a vertex at the origin of the space it is
// skinned in: the mesh's object space here, world space in glTF. With the mesh's transform
// moving that origin, such vertices move at bind, unless the export renormalizes them.
void warnWhenShortWeightsMove(const SkinSections& s, const ExportOptions& options,
                              std::vector<std::string>& warnings) {
    const MMatrix& w = s.meshWorld;
    if (options.maxInfluences > 0 || options.weights != WeightEncoding::kFloat ||
        (w[3][0] == 0.0 && w[3][1] == 0.0 && w[3][2] == 0.0))
        return;
    const ImportedSkin& skin = *s.skin;
    std::size_t off = 0;
    for (std::size_t v = 0; v + 1 < skin.offsets.size(); ++v) {
        double sum = 0.0;
        for (std::uint32_t e = skin.offsets[v]; e < skin.offsets[v + 1]; ++e)
            sum += skin.weights[e];
        if (std::fabs(sum - 1.0) > kWeightSumTolerance)
            ++off;
    }
    if (off > 0)
        warnings.push_back(s.mesh->name + ": " + std::to_string(off) +
                           " vertices have weights that do not sum to 1: glTF pulls what is "
                           "missing towards the world origin, this scene towards the mesh's "
                           "origin, so they move (normalized weights keep their place)");
}

// tinygltf's text of the model, with the one buffer described as it is written: by length
// only in a .glb, by length and file name in a .gltf.
bool modelJson(const tinygltf::Model& model, std::size_t binarySize, const std::string& binUri,
               std::string& text, std::string& error) {
    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToStream(&model, stream, false, false)) {
        error = "the glTF text could not be made";
        return false;
    }
    nlohmann::json json = nlohmann::json::parse(stream.str(), nullptr, false);
    if (json.is_discarded() || !json.contains("buffers") || json["buffers"].size() != 1) {
        error = "the glTF text could not be made";
        return false;
    }
    nlohmann::json buffer = {{"byteLength", binarySize}};
    if (!binUri.empty())
        buffer["uri"] = binUri;
    json["buffers"][0] = buffer;
    text = json.dump();
    return true;
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withoutExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash)
               ? path
               : path.substr(0, dot);
}

void appendWord(std::string& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char((value >> (8 * i)) & 0xff));
}

bool endsWith(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) !=
            tail[i])
            return false;
    }
    return true;
}

} // namespace

bool gltfModelOf(const ImportedAsset& asset, const ExportOptions& options, tinygltf::Model& model,
                 BinaryData& binary, std::vector<std::string>& warnings, std::string& error) {
    model = tinygltf::Model();
    model.asset.version = "2.0";
    model.asset.generator = "vrdl2host";
    addNodes(asset, model);
    BufferPlan plan(model);
    std::vector<SkinSections> sections;
    for (const ImportedSkin& skin : asset.skins) {
        if (skin.joints.size() > 65536) {
            error = asset.meshes[std::size_t(skin.mesh)].name +
                    ": more than 65536 influences cannot be written";
            return false;
        }
        sections.push_back(planSkin(plan, asset, skin, options));
        addSkinObjects(sections.back(), model);
        warnWhenThePoseMoves(sections.back(), asset, warnings);
        warnWhenShortWeightsMove(sections.back(), options, warnings);
    }
    if (plan.size() > std::numeric_limits<std::uint32_t>::max() - 1024) {
        error = "the data is too large for a glTF buffer";
        return false;
    }
    binary.size = plan.size();
    // Left uninitialized: every section is written whole, and the gaps that align them are
    // zeroed below.
    binary.bytes.reset(new unsigned char[std::max<std::size_t>(binary.size, 1)]);
    unsigned char* bin = binary.bytes.get();
    for (std::size_t v = 0; v + 1 < model.bufferViews.size(); ++v) {
        const std::size_t end = model.bufferViews[v].byteOffset + model.bufferViews[v].byteLength;
        std::memset(bin + end, 0, model.bufferViews[v + 1].byteOffset - end);
    }
    ProgressReport progress("glTF export");
    for (const SkinSections& s : sections) {
        fillInverseBinds(s, plan, bin);
        tinygltf::Accessor& positions = model.accessors[std::size_t(s.positions)];
        std::thread weights([&] { fillWeights(s, plan, options, bin, progress); });
        std::thread triangles([&] { fillTriangles(s, plan, bin); });
        std::thread uvs;
        if (s.uvs >= 0)
            uvs = std::thread([&] { fillUVs(s, plan, bin); });
        fillPositions(s, plan, bin, positions);
        if (uvs.joinable())
            uvs.join();
        triangles.join();
        weights.join();
    }
    model.buffers.emplace_back();
    return true;
}

bool writeGltf(const tinygltf::Model& model, const BinaryData& binaryData, const std::string& path,
               bool binary, std::string& error) {
    const std::string binPath = withoutExtension(path) + ".bin";
    std::string json;
    if (!modelJson(model, binaryData.size, binary ? std::string() : baseName(binPath), json, error))
        return false;
    if (!binary) {
        return writeWholeFiles({{binPath, {{binaryData.bytes.get(), binaryData.size}}},
                                {path, {{json.data(), json.size()}}}},
                               error);
    }
    // Chunks are padded to 4 bytes: the text with spaces, the binary data with zeros.
    while (json.size() % 4 != 0)
        json.push_back(' ');
    const std::size_t padding = (4 - binaryData.size % 4) % 4;
    const std::size_t binaryChunk = binaryData.size + padding;
    std::string header;
    appendWord(header, 0x46546c67);
    appendWord(header, 2);
    appendWord(header,
               std::uint32_t(12 + 8 + json.size() + (binaryChunk > 0 ? 8 + binaryChunk : 0)));
    appendWord(header, std::uint32_t(json.size()));
    appendWord(header, 0x4e4f534a);
    std::string binaryHeader;
    appendWord(binaryHeader, std::uint32_t(binaryChunk));
    appendWord(binaryHeader, 0x004e4942);
    static const char zeros[4] = {0, 0, 0, 0};
    WholeFile file{path, {{header.data(), header.size()}, {json.data(), json.size()}}};
    if (binaryChunk > 0) {
        file.parts.push_back({binaryHeader.data(), binaryHeader.size()});
        file.parts.push_back({binaryData.bytes.get(), binaryData.size});
        file.parts.push_back({zeros, padding});
    }
    return writeWholeFiles({file}, error);
}

MStatus writeGltfAsset(const ImportedAsset& asset, const ExportOptions& options,
                       const std::string& path, const std::string& type,
                       std::vector<std::string>& warnings, std::string& error) {
    const bool binary = endsWith(path, ".glb") || endsWith(type, "glb");
    tinygltf::Model model;
    BinaryData binaryData;
    if (!gltfModelOf(asset, options, model, binaryData, warnings, error) ||
        !writeGltf(model, binaryData, path, binary, error))
        return MStatus(MS::kFailure, MString(error.c_str()));
    return MS::kSuccess;
}

namespace {
ExportFormats::Installer installer({"glTF", {".gltf", ".glb"}, writeGltfAsset});
} // namespace

} // namespace host_interchange
