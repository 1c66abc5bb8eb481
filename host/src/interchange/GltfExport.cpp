#include "GltfExport.h"

#include "ExportFormats.h"
#include "ProgressReport.h"
#include "WholeFiles.h"
#include "quantizeWeights.h"

#include <maya/MMatrix.h>
#include <maya/MString.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace host_interchange {

namespace {

constexpr std::size_t kInfluencesPerSet = 4;

MMatrix toMatrix(const Matrix16& values) {
    MMatrix matrix;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            matrix[r][c] = values[std::size_t(r * 4 + c)];
    }
    return matrix;
}

class BufferWriter {
public:
    BufferWriter(tinygltf::Model& model, std::vector<unsigned char>& bytes)
        : model(model), bytes(bytes) {}

    // A buffer view of the given bytes (4-byte aligned, as every accessor wants).
    int addView(const void* data, std::size_t size, int target) {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = bytes.size();
        view.byteLength = size;
        view.target = target;
        const unsigned char* at = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), at, at + size);
        model.bufferViews.push_back(view);
        return int(model.bufferViews.size() - 1);
    }

    template <typename T>
    int addAccessor(const std::vector<T>& values, int componentType, int type, std::size_t count,
                    bool normalized, int target) {
        tinygltf::Accessor accessor;
        accessor.bufferView = addView(values.data(), values.size() * sizeof(T), target);
        accessor.byteOffset = 0;
        accessor.componentType = componentType;
        accessor.type = type;
        accessor.count = count;
        accessor.normalized = normalized;
        model.accessors.push_back(accessor);
        return int(model.accessors.size() - 1);
    }

private:
    tinygltf::Model& model;
    std::vector<unsigned char>& bytes;
};

// The influences a vertex keeps, heaviest first (equal weights: lower influence first), with
// maxInfluences applied (then renormalized).
struct KeptWeights {
    std::vector<std::uint32_t> offsets{0};
    std::vector<std::uint32_t> influences;
    std::vector<double> weights;
    std::size_t mostPerVertex = 0;
};

void keepWeights(const ImportedSkin& skin, const ExportOptions& options, ProgressReport& progress,
                 KeptWeights& out) {
    const std::size_t vertexCount = skin.offsets.size() - 1;
    out.offsets.reserve(vertexCount + 1);
    out.influences.reserve(skin.influences.size());
    out.weights.reserve(skin.weights.size());
    std::vector<std::pair<double, std::uint32_t>> row;
    for (std::size_t v = 0; v < vertexCount; ++v) {
        progress.update(v, vertexCount);
        row.clear();
        for (std::uint32_t e = skin.offsets[v]; e < skin.offsets[v + 1]; ++e)
            row.emplace_back(skin.weights[e], skin.influences[e]);
        std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) {
            return a.first > b.first || (a.first == b.first && a.second < b.second);
        });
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
        for (const auto& entry : row) {
            out.influences.push_back(entry.second);
            out.weights.push_back(entry.first);
        }
        out.mostPerVertex = std::max(out.mostPerVertex, row.size());
        out.offsets.push_back(std::uint32_t(out.influences.size()));
    }
}

template <typename T>
void packJoints(const KeptWeights& kept, std::size_t set, std::vector<T>& out) {
    const std::size_t vertexCount = kept.offsets.size() - 1;
    out.assign(vertexCount * kInfluencesPerSet, T(0));
    for (std::size_t v = 0; v < vertexCount; ++v) {
        const std::size_t first = kept.offsets[v] + set * kInfluencesPerSet;
        for (std::size_t i = 0; i < kInfluencesPerSet && first + i < kept.offsets[v + 1]; ++i)
            out[v * kInfluencesPerSet + i] = T(kept.influences[first + i]);
    }
}

void packFloatWeights(const KeptWeights& kept, std::size_t set, std::vector<float>& out) {
    const std::size_t vertexCount = kept.offsets.size() - 1;
    out.assign(vertexCount * kInfluencesPerSet, 0.0f);
    for (std::size_t v = 0; v < vertexCount; ++v) {
        const std::size_t first = kept.offsets[v] + set * kInfluencesPerSet;
        for (std::size_t i = 0; i < kInfluencesPerSet && first + i < kept.offsets[v + 1]; ++i)
            out[v * kInfluencesPerSet + i] = float(kept.weights[first + i]);
    }
}

// All of a vertex's quantized weights, then split into sets.
template <typename T>
void packQuantizedWeights(const KeptWeights& kept, std::size_t sets, std::uint32_t total,
                          std::vector<std::vector<T>>& out) {
    const std::size_t vertexCount = kept.offsets.size() - 1;
    out.assign(sets, std::vector<T>(vertexCount * kInfluencesPerSet, T(0)));
    std::vector<std::uint32_t> units(kept.mostPerVertex);
    for (std::size_t v = 0; v < vertexCount; ++v) {
        const std::uint32_t first = kept.offsets[v];
        const unsigned int count = kept.offsets[v + 1] - first;
        quantizeWeights(kept.weights.data() + first, count, total, units.data());
        for (unsigned int i = 0; i < count; ++i)
            out[i / kInfluencesPerSet][v * kInfluencesPerSet + i % kInfluencesPerSet] = T(units[i]);
    }
}

void addWeightSets(BufferWriter& writer, const KeptWeights& kept, std::size_t jointCount,
                   const ExportOptions& options, tinygltf::Primitive& primitive) {
    const std::size_t vertexCount = kept.offsets.size() - 1;
    const std::size_t sets =
        std::max<std::size_t>(1, (kept.mostPerVertex + kInfluencesPerSet - 1) / kInfluencesPerSet);
    const int target = TINYGLTF_TARGET_ARRAY_BUFFER;
    for (std::size_t set = 0; set < sets; ++set) {
        int accessor;
        if (jointCount <= 256) {
            std::vector<std::uint8_t> joints;
            packJoints(kept, set, joints);
            accessor = writer.addAccessor(joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                          TINYGLTF_TYPE_VEC4, vertexCount, false, target);
        } else {
            std::vector<std::uint16_t> joints;
            packJoints(kept, set, joints);
            accessor = writer.addAccessor(joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                          TINYGLTF_TYPE_VEC4, vertexCount, false, target);
        }
        primitive.attributes["JOINTS_" + std::to_string(set)] = accessor;
    }
    std::vector<int> weightAccessors;
    if (options.weights == WeightEncoding::kFloat) {
        for (std::size_t set = 0; set < sets; ++set) {
            std::vector<float> weights;
            packFloatWeights(kept, set, weights);
            weightAccessors.push_back(writer.addAccessor(weights, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                         TINYGLTF_TYPE_VEC4, vertexCount, false,
                                                         target));
        }
    } else if (options.weights == WeightEncoding::kUnorm16) {
        std::vector<std::vector<std::uint16_t>> weights;
        packQuantizedWeights(kept, sets, 65535, weights);
        for (const auto& set : weights)
            weightAccessors.push_back(
                writer.addAccessor(set, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4,
                                   vertexCount, true, target));
    } else {
        std::vector<std::vector<std::uint8_t>> weights;
        packQuantizedWeights(kept, sets, 255, weights);
        for (const auto& set : weights)
            weightAccessors.push_back(writer.addAccessor(set, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                                         TINYGLTF_TYPE_VEC4, vertexCount, true,
                                                         target));
    }
    for (std::size_t set = 0; set < sets; ++set)
        primitive.attributes["WEIGHTS_" + std::to_string(set)] = weightAccessors[set];
}

int addPositions(BufferWriter& writer, tinygltf::Model& model, const ImportedMesh& mesh) {
    const std::size_t vertexCount = mesh.vertexCount();
    std::vector<float> points(mesh.points.size());
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = float(mesh.points[i]);
        const std::size_t axis = i % 3;
        if (i < 3 || points[i] < low[axis])
            low[axis] = points[i];
        if (i < 3 || points[i] > high[axis])
            high[axis] = points[i];
    }
    const int accessor =
        writer.addAccessor(points, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, vertexCount,
                           false, TINYGLTF_TARGET_ARRAY_BUFFER);
    model.accessors[std::size_t(accessor)].minValues.assign(low, low + 3);
    model.accessors[std::size_t(accessor)].maxValues.assign(high, high + 3);
    return accessor;
}

// Per vertex: the UV of its first corner. Returns how many vertices have corners with other UVs.
std::size_t addUVs(BufferWriter& writer, const ImportedMesh& mesh, int& accessor) {
    const std::size_t vertexCount = mesh.vertexCount();
    std::vector<float> uvs(2 * vertexCount, 0.0f);
    std::vector<char> seen(vertexCount, 0);
    std::size_t split = 0;
    for (std::size_t c = 0; c < mesh.polygonVertices.size(); ++c) {
        const std::size_t v = std::size_t(mesh.polygonVertices[c]);
        const float u = mesh.cornerU[c], flipped = 1.0f - mesh.cornerV[c];
        if (seen[v] == 0) {
            seen[v] = 1;
            uvs[2 * v] = u;
            uvs[2 * v + 1] = flipped;
        } else if (seen[v] == 1 && (uvs[2 * v] != u || uvs[2 * v + 1] != flipped)) {
            seen[v] = 2;
            ++split;
        }
    }
    accessor = writer.addAccessor(uvs, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2,
                                  vertexCount, false, TINYGLTF_TARGET_ARRAY_BUFFER);
    return split;
}

int addTriangles(BufferWriter& writer, const ImportedMesh& mesh) {
    std::vector<std::uint32_t> indices;
    indices.reserve(3 * (mesh.polygonVertices.size()));
    std::size_t at = 0;
    for (int count : mesh.polygonCounts) {
        for (int i = 1; i + 1 < count; ++i) {
            indices.push_back(std::uint32_t(mesh.polygonVertices[at]));
            indices.push_back(std::uint32_t(mesh.polygonVertices[at + std::size_t(i)]));
            indices.push_back(std::uint32_t(mesh.polygonVertices[at + std::size_t(i) + 1]));
        }
        at += std::size_t(count);
    }
    const int target = TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER;
    if (mesh.vertexCount() <= std::numeric_limits<std::uint16_t>::max()) {
        std::vector<std::uint16_t> small(indices.begin(), indices.end());
        return writer.addAccessor(small, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                  TINYGLTF_TYPE_SCALAR, small.size(), false, target);
    }
    return writer.addAccessor(indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                              indices.size(), false, target);
}

void addNodes(const ImportedAsset& asset, tinygltf::Model& model) {
    tinygltf::Scene scene;
    for (std::size_t n = 0; n < asset.nodes.size(); ++n) {
        const ImportedNode& node = asset.nodes[n];
        tinygltf::Node out;
        out.name = node.name;
        MMatrix local = toMatrix(node.worldMatrix);
        if (node.parent >= 0) {
            local = local * toMatrix(asset.nodes[std::size_t(node.parent)].worldMatrix).inverse();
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

bool addSkin(BufferWriter& writer, tinygltf::Model& model, const ImportedAsset& asset,
             const ImportedSkin& skin, const ExportOptions& options, ProgressReport& progress,
             std::vector<std::string>& warnings, std::string& error) {
    const ImportedMesh& mesh = asset.meshes[std::size_t(skin.mesh)];
    if (skin.joints.size() > 65536) {
        error = mesh.name + ": more than 65536 influences cannot be written";
        return false;
    }
    tinygltf::Skin gltfSkin;
    gltfSkin.joints = skin.joints;
    std::vector<float> inverseBinds;
    for (const Matrix16& matrix : skin.bindPreMatrices) {
        for (double value : matrix)
            inverseBinds.push_back(float(value));
    }
    gltfSkin.inverseBindMatrices =
        writer.addAccessor(inverseBinds, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4,
                           skin.joints.size(), false, 0);
    model.skins.push_back(gltfSkin);

    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.attributes["POSITION"] = addPositions(writer, model, mesh);
    if (!mesh.cornerU.empty()) {
        int accessor = -1;
        const std::size_t split = addUVs(writer, mesh, accessor);
        primitive.attributes["TEXCOORD_0"] = accessor;
        if (split > 0)
            warnings.push_back(mesh.name + ": " + std::to_string(split) +
                               " vertices have several UVs; each keeps the UV of its first "
                               "polygon corner");
    }
    KeptWeights kept;
    keepWeights(skin, options, progress, kept);
    addWeightSets(writer, kept, skin.joints.size(), options, primitive);
    primitive.indices = addTriangles(writer, mesh);
    tinygltf::Mesh gltfMesh;
    gltfMesh.name = mesh.name;
    gltfMesh.primitives.push_back(primitive);
    model.meshes.push_back(gltfMesh);
    tinygltf::Node& node = model.nodes[std::size_t(mesh.node)];
    node.mesh = int(model.meshes.size() - 1);
    node.skin = int(model.skins.size() - 1);
    return true;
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
                 std::vector<unsigned char>& binary, std::vector<std::string>& warnings,
                 std::string& error) {
    model = tinygltf::Model();
    model.asset.version = "2.0";
    model.asset.generator = "vrdl2host";
    binary.clear();
    BufferWriter writer(model, binary);
    addNodes(asset, model);
    ProgressReport progress("glTF export");
    for (std::size_t s = 0; s < asset.skins.size(); ++s) {
        if (!addSkin(writer, model, asset, asset.skins[s], options, progress, warnings, error))
            return false;
    }
    if (binary.size() > std::numeric_limits<std::uint32_t>::max() - 1024) {
        error = "the data is too large for a glTF buffer";
        return false;
    }
    model.buffers.emplace_back();
    return true;
}

bool writeGltf(const tinygltf::Model& model, const std::vector<unsigned char>& binaryData,
               const std::string& path, bool binary, std::string& error) {
    const std::string binPath = withoutExtension(path) + ".bin";
    std::string json;
    if (!modelJson(model, binaryData.size(), binary ? std::string() : baseName(binPath), json,
                   error))
        return false;
    if (!binary) {
        return writeWholeFiles({{binPath, {{binaryData.data(), binaryData.size()}}},
                                {path, {{json.data(), json.size()}}}},
                               error);
    }
    // Chunks are padded to 4 bytes: the text with spaces, the binary data with zeros.
    while (json.size() % 4 != 0)
        json.push_back(' ');
    const std::size_t padding = (4 - binaryData.size() % 4) % 4;
    const std::size_t binaryChunk = binaryData.size() + padding;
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
        file.parts.push_back({binaryData.data(), binaryData.size()});
        file.parts.push_back({zeros, padding});
    }
    return writeWholeFiles({file}, error);
}

MStatus writeGltfAsset(const ImportedAsset& asset, const ExportOptions& options,
                       const std::string& path, const std::string& type,
                       std::vector<std::string>& warnings, std::string& error) {
    const bool binary = endsWith(path, ".glb") || endsWith(type, "glb");
    tinygltf::Model model;
    std::vector<unsigned char> binaryData;
    if (!gltfModelOf(asset, options, model, binaryData, warnings, error) ||
        !writeGltf(model, binaryData, path, binary, error))
        return MStatus(MS::kFailure, MString(error.c_str()));
    return MS::kSuccess;
}

namespace {
ExportFormats::Installer installer({"glTF", {".gltf", ".glb"}, writeGltfAsset});
} // namespace

} // namespace host_interchange
