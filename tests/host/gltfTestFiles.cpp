/*
 * Builds a small skinned glTF model in memory with tinygltf's own types and writes it out.
 * gridModel lays out the grid's positions, UVs and triangle indices, and gives each vertex
 * consecutive joints with normalized weights. It packs every array into the single buffer through
 * addAccessor, then adds a chain of joint nodes with inverse bind matrices. When given a
 * GridValues, it also records the weights as the chosen storage quantizes them, summed per joint,
 * so a reader's output can be compared with what the file really holds. addGridNodeCopy needs a
 * model from gridModel, since it copies node 0 into scene 0.
 */
#include "gltfTestFiles.h"

#include <cmath>
#include <cstring>

namespace gltf_test {

namespace {

// Appends data as a new buffer view at the end of buffer 0, adds an accessor over it and returns
// the accessor's index. model.buffers must already hold a buffer. count is in elements, not bytes:
// 27 floats with TINYGLTF_TYPE_VEC3 give count 9. No byteStride is set, so the data must be
// tightly packed.
template <typename T>
int addAccessor(tinygltf::Model& model, const std::vector<T>& data, int componentType, int type,
                std::size_t count, bool normalized = false) {
    tinygltf::Buffer& buffer = model.buffers[0];
    // Pads with zero bytes so every view starts on a 4-byte boundary, which float and uint32
    // components need when the view follows data whose length is not a multiple of four.
    while (buffer.data.size() % 4 != 0)
        buffer.data.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.data.size();
    view.byteLength = data.size() * sizeof(T);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // Copies the raw bytes in the host's byte order.
    buffer.data.insert(buffer.data.end(), bytes, bytes + view.byteLength);
    model.bufferViews.push_back(view);
    tinygltf::Accessor accessor;
    accessor.bufferView = int(model.bufferViews.size() - 1);
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    accessor.normalized = normalized;
    model.accessors.push_back(accessor);
    return int(model.accessors.size() - 1);
}

// The weights of a vertex's influences: 1, 2, 3, ... normalized, for joints v, v+1, ...
std::vector<double> shares(unsigned int count) {
    // Example: count 2 sums 1 + 2 = 3 and gives {1/3, 2/3}; count 0 gives an empty vector.
    std::vector<double> out(count);
    double sum = 0.0;
    for (unsigned int i = 0; i < count; ++i)
        sum += double(i + 1);
    for (unsigned int i = 0; i < count; ++i)
        out[i] = double(i + 1) / sum;
    return out;
}

} // namespace

tinygltf::Model gridModel(const GridLayout& layout, GridValues* values) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.buffers.emplace_back();
    const std::size_t vertexCount = std::size_t(layout.columns) * layout.rows;

    std::vector<float> positions, uvs;
    for (unsigned int r = 0; r < layout.rows; ++r) {
        for (unsigned int c = 0; c < layout.columns; ++c) {
            // x steps by 0.5 per column and z alternates 0 / 0.25 between columns. y spreads the
            // rows over the joint chain: with 3 rows and 3 joints, y is 0, 1, 2.
            positions.insert(positions.end(),
                             {float(c) * 0.5f, float(r) * float(layout.joints) / float(layout.rows),
                              0.25f * float(c % 2)});
            // u is c / columns, so the last column stays below 1.
            uvs.insert(uvs.end(),
                       {float(c) / float(layout.columns), float(r) / float(layout.rows)});
        }
    }
    std::vector<std::uint32_t> indices;
    // Each cell gives two triangles. With 3 columns, cell (0,0) has a = 0, b = 1 and d = 3, which
    // gives (0,1,4) and (0,4,3). A single row or column gives no indices.
    for (unsigned int r = 0; r + 1 < layout.rows; ++r) {
        for (unsigned int c = 0; c + 1 < layout.columns; ++c) {
            const std::uint32_t a = r * layout.columns + c, b = a + 1, d = a + layout.columns;
            indices.insert(indices.end(), {a, b, d + 1, a, d + 1, d});
        }
    }

    // Four influences per JOINTS_n/WEIGHTS_n set, rounded up: 2 influences give 1 set and 5 give
    // 2. Slots past the last influence keep joint 0 and weight 0.
    const unsigned int sets = (layout.influences + 3) / 4;
    std::vector<std::vector<std::uint16_t>> joints(sets,
                                                   std::vector<std::uint16_t>(4 * vertexCount));
    std::vector<std::vector<double>> weights(sets, std::vector<double>(4 * vertexCount, 0.0));
    const std::vector<double> weightShares = shares(layout.influences);
    for (std::size_t v = 0; v < vertexCount; ++v) {
        for (unsigned int i = 0; i < layout.influences; ++i) {
            // Influence i of vertex v uses joint (v + i) % joints. With 3 joints, vertex 4 with 2
            // influences gets joints 1 and 2.
            joints[i / 4][4 * v + i % 4] = std::uint16_t((v + i) % layout.joints);
            weights[i / 4][4 * v + i % 4] = weightShares[i] * (layout.weightsSumToOne ? 1.0 : 0.5);
        }
    }

    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.attributes["POSITION"] = addAccessor(model, positions, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                   TINYGLTF_TYPE_VEC3, vertexCount);
    // The UVs are always computed, but they are written only when asked for.
    if (layout.withUVs)
        primitive.attributes["TEXCOORD_0"] =
            addAccessor(model, uvs, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, vertexCount);
    if (values != nullptr) {
        values->positions = positions;
        values->indices = indices;
        // Starts every vertex with a zero for every joint. The loop below adds the decoded stored
        // weights into these.
        values->weights.assign(vertexCount, std::vector<double>(layout.joints, 0.0));
    }
    for (unsigned int s = 0; s < sets; ++s) {
        primitive.attributes["JOINTS_" + std::to_string(s)] =
            addAccessor(model, joints[s], TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                        TINYGLTF_TYPE_VEC4, vertexCount);
        // stored holds what a reader decodes from this set: the float values, or the integers
        // divided by 255 or 65535.
        std::vector<double> stored(weights[s].size());
        int accessor = -1;
        if (layout.weights == WeightStorage::kFloat) {
            std::vector<float> data(weights[s].begin(), weights[s].end());
            for (std::size_t i = 0; i < data.size(); ++i)
                stored[i] = double(data[i]);
            accessor = addAccessor(model, data, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4,
                                   vertexCount);
        } else if (layout.weights == WeightStorage::kUnorm8) {
            std::vector<std::uint8_t> data(weights[s].size());
            for (std::size_t i = 0; i < data.size(); ++i) {
                // Example: 1/3 * 255 rounds to 85, which reads back as 0.33333; 2/3 gives 170.
                data[i] = std::uint8_t(std::lround(weights[s][i] * 255.0));
                stored[i] = double(data[i]) / 255.0;
            }
            accessor = addAccessor(model, data, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                   TINYGLTF_TYPE_VEC4, vertexCount, true);
        } else {
            std::vector<std::uint16_t> data(weights[s].size());
            for (std::size_t i = 0; i < data.size(); ++i) {
                // Example: 1/3 * 65535 is 21845 exactly, which reads back as 1/3 to within float
                // precision.
                data[i] = std::uint16_t(std::lround(weights[s][i] * 65535.0));
                stored[i] = double(data[i]) / 65535.0;
            }
            accessor = addAccessor(model, data, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                   TINYGLTF_TYPE_VEC4, vertexCount, true);
        }
        primitive.attributes["WEIGHTS_" + std::to_string(s)] = accessor;
        if (values != nullptr) {
            for (std::size_t v = 0; v < vertexCount; ++v) {
                for (unsigned int i = 0; i < 4; ++i)
                    values->weights[v][joints[s][4 * v + i]] += stored[4 * v + i];
            }
        }
    }
    primitive.indices = addAccessor(model, indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                    TINYGLTF_TYPE_SCALAR, indices.size());
    tinygltf::Mesh mesh;
    mesh.name = "gridMesh";
    mesh.primitives.push_back(primitive);
    model.meshes.push_back(mesh);

    // Joint j at y = j below the previous one; the mesh node first (its own transform, which
    // glTF ignores for skinned meshes, is a translation that would show if it were applied).
    tinygltf::Node meshNode;
    meshNode.name = layout.meshNodeName;
    meshNode.mesh = 0;
    meshNode.skin = 0;
    meshNode.translation = {10.0, 0.0, 0.0};
    model.nodes.push_back(meshNode);
    tinygltf::Skin skin;
    std::vector<float> inverseBinds;
    for (unsigned int j = 0; j < layout.joints; ++j) {
        tinygltf::Node joint;
        joint.name = "bone" + std::to_string(j);
        // The root joint sits at the origin and each child is 1 up y from its parent, so joint j
        // ends at global y = j.
        joint.translation = {0.0, j == 0 ? 0.0 : 1.0, 0.0};
        model.nodes.push_back(joint);
        const int index = int(model.nodes.size() - 1);
        // Node 0 is the mesh node, so joint j is node j + 1 and its parent is the node just before
        // it.
        if (j > 0)
            model.nodes[std::size_t(index - 1)].children.push_back(index);
        skin.joints.push_back(index);
        // The matrices are column-major, so elements 12 to 14 are the translation; this one moves
        // by -j in y.
        const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -float(j), 0, 1};
        inverseBinds.insert(inverseBinds.end(), matrix, matrix + 16);
    }
    skin.inverseBindMatrices = addAccessor(model, inverseBinds, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                           TINYGLTF_TYPE_MAT4, layout.joints);
    model.skins.push_back(skin);
    tinygltf::Scene scene;
    // The scene roots are the mesh node and the root joint (node 1). The other joints are reached
    // through the root's children.
    scene.nodes = {0, 1};
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    return model;
}

void addGridNodeCopy(tinygltf::Model& model, const std::string& name) {
    // The copy keeps node 0's mesh, skin and translation; only the name changes.
    tinygltf::Node copy = model.nodes[0];
    copy.name = name;
    model.nodes.push_back(copy);
    model.scenes[0].nodes.push_back(int(model.nodes.size() - 1));
}

bool saveModel(const tinygltf::Model& model, const std::string& path, bool binary) {
    // Writes from a copy, so setting the buffer's uri leaves the caller's model unchanged.
    tinygltf::Model copy = model;
    if (!binary) {
        const std::size_t slash = path.find_last_of('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // Example: "/tmp/d/grid.gltf" gives "grid.bin". A name with no dot keeps its whole name,
        // with ".bin" appended.
        name = name.substr(0, name.find_last_of('.')) + ".bin";
        copy.buffers[0].uri = name;
    }
    tinygltf::TinyGLTF writer;
    // The arguments after the path are: embed images (false), embed buffers (only for .glb),
    // pretty print (true) and write binary. Text glTF therefore gets its buffer written to the uri
    // set above.
    return writer.WriteGltfSceneToFile(&copy, path, false, binary, true, binary);
}

} // namespace gltf_test
