// Scenes as the reader library could hand them over from a hostile file, built from the input
// bytes: nodes in a tree (names from a small set, so that bones find nodes, miss them or meet
// duplicates), meshes whose face corners, bone vertex ids, weights, positions and matrices come
// from the bytes (out of range, not finite, singular, zero). The checks must refuse what the
// conversion cannot trust, and whatever the conversion then makes must be a consistent asset.

#include "../host/src/interchange/ImportedAsset.h"
#include "../host/src/interchange/checkAssimpScene.h"
#include "../host/src/interchange/convertAssimpScene.h"

#include <assimp/scene.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace host_interchange;

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

class Bytes {
public:
    Bytes(const uint8_t* data, std::size_t size) : data(data), size(size) {}
    std::uint8_t next() { return at < size ? data[at++] : 0; }
    bool empty() const { return at >= size; }

    float number() {
        const std::uint8_t b = next();
        switch (b & 15) {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            return std::numeric_limits<float>::infinity();
        case 2:
            return -0.0f;
        default:
            return static_cast<float>(static_cast<int>(b >> 4) - 8) * 0.5f;
        }
    }

private:
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

const char* const kNames[6] = {"root", "hip", "knee", "body", "", "hip"};

aiMatrix4x4 matrix(Bytes& bytes) {
    aiMatrix4x4 m;
    const std::uint8_t kind = bytes.next();
    if ((kind & 3) == 1) {
        m.a4 = bytes.number();
        m.b4 = bytes.number();
        m.c4 = bytes.number();
    } else if ((kind & 3) == 2) {
        m.a1 = bytes.number(); // may be 0: singular
        m.b2 = bytes.number();
        m.c3 = 1;
    }
    return m;
}

aiMesh* mesh(Bytes& bytes) {
    auto* out = new aiMesh;
    out->mName = kNames[bytes.next() % 6];
    out->mNumVertices = bytes.next() % 9;
    out->mVertices = out->mNumVertices ? new aiVector3D[out->mNumVertices] : nullptr;
    for (unsigned int v = 0; v < out->mNumVertices; ++v)
        out->mVertices[v] = aiVector3D(bytes.number(), bytes.number(), bytes.number());
    if (bytes.next() & 1) {
        out->mTextureCoords[0] = new aiVector3D[std::max(1u, out->mNumVertices)];
        out->mNumUVComponents[0] = 2;
        for (unsigned int v = 0; v < out->mNumVertices; ++v)
            out->mTextureCoords[0][v] = aiVector3D(bytes.number(), bytes.number(), 0);
    }
    out->mNumFaces = bytes.next() % 5;
    out->mFaces = out->mNumFaces ? new aiFace[out->mNumFaces] : nullptr;
    for (unsigned int f = 0; f < out->mNumFaces; ++f) {
        aiFace& face = out->mFaces[f];
        face.mNumIndices = 1 + bytes.next() % 5;
        face.mIndices = new unsigned int[face.mNumIndices];
        for (unsigned int i = 0; i < face.mNumIndices; ++i)
            face.mIndices[i] = bytes.next() % 10; // now and then beyond the vertices
    }
    out->mNumBones = bytes.next() % 4;
    out->mBones = out->mNumBones ? new aiBone*[out->mNumBones] : nullptr;
    for (unsigned int b = 0; b < out->mNumBones; ++b) {
        aiBone* bone = out->mBones[b] = new aiBone;
        bone->mName = kNames[bytes.next() % 6];
        bone->mOffsetMatrix = matrix(bytes);
        bone->mNumWeights = bytes.next() % 6;
        bone->mWeights = bone->mNumWeights ? new aiVertexWeight[bone->mNumWeights] : nullptr;
        for (unsigned int w = 0; w < bone->mNumWeights; ++w)
            bone->mWeights[w] = aiVertexWeight(bytes.next() % 10, bytes.number());
    }
    return out;
}

std::unique_ptr<aiScene> scene(Bytes& bytes) {
    auto out = std::make_unique<aiScene>();
    out->mNumMeshes = bytes.next() % 4;
    out->mMeshes = out->mNumMeshes ? new aiMesh*[out->mNumMeshes] : nullptr;
    for (unsigned int m = 0; m < out->mNumMeshes; ++m)
        out->mMeshes[m] = mesh(bytes);
    std::vector<aiNode*> nodes{new aiNode(kNames[0])};
    out->mRootNode = nodes[0];
    while (!bytes.empty() && nodes.size() < 64) {
        aiNode* node = new aiNode(kNames[bytes.next() % 6]);
        node->mTransformation = matrix(bytes);
        const unsigned int meshes = bytes.next() % 3;
        if (meshes > 0) {
            node->mNumMeshes = meshes;
            node->mMeshes = new unsigned int[meshes];
            for (unsigned int i = 0; i < meshes; ++i)
                node->mMeshes[i] = bytes.next() % 5; // now and then beyond the meshes
        }
        aiNode* parent = nodes[bytes.next() % nodes.size()];
        parent->addChildren(1, &node);
        nodes.push_back(node);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    const std::unique_ptr<aiScene> made = scene(bytes);
    if (!checkAssimpScene(made.get()).empty())
        return 0;
    ImportedAsset asset;
    std::string error;
    if (!convertAssimpScene(*made, asset, error)) {
        check(!error.empty());
        return 0;
    }
    check(checkImportedAsset(asset).empty());
    return 0;
}
