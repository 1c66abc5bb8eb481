// What the reader library hands over is checked before the conversion reads it, and the
// conversion of small hand-made scenes: a mesh split in two on one node, shared and missing
// bones, point and line primitives, singular offsets.

#include "interchange/checkAssimpScene.h"
#include "interchange/convertAssimpScene.h"
#include "interchange/readAssimpAsset.h"

#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

using namespace host_interchange;

namespace {

aiMesh* triangleMesh(const char* name, const char* boneName) {
    auto* mesh = new aiMesh;
    mesh->mName = name;
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = 3;
    mesh->mVertices = new aiVector3D[3]{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->mNumFaces = 1;
    mesh->mFaces = new aiFace[1];
    mesh->mFaces[0].mNumIndices = 3;
    mesh->mFaces[0].mIndices = new unsigned int[3]{0, 1, 2};
    if (boneName) {
        mesh->mNumBones = 1;
        mesh->mBones = new aiBone*[1];
        aiBone* bone = mesh->mBones[0] = new aiBone;
        bone->mName = boneName;
        bone->mNumWeights = 3;
        bone->mWeights = new aiVertexWeight[3]{{0, 1.0f}, {1, 0.5f}, {2, 0.25f}};
    }
    return mesh;
}

aiNode* node(const char* name, std::initializer_list<aiNode*> children = {}) {
    auto* out = new aiNode(name);
    if (children.size() > 0) {
        std::vector<aiNode*> list(children);
        out->addChildren(static_cast<unsigned int>(list.size()), list.data());
    }
    return out;
}

void giveMeshes(aiNode* target, std::initializer_list<unsigned int> meshes) {
    target->mNumMeshes = static_cast<unsigned int>(meshes.size());
    target->mMeshes = new unsigned int[meshes.size()];
    std::copy(meshes.begin(), meshes.end(), target->mMeshes);
}

// A root with a node "body" holding a triangle skinned to node "bone" (offset: the inverse of
// a translation by 2 along y, where the bone node stands).
std::unique_ptr<aiScene> skinnedTriangle() {
    auto scene = std::make_unique<aiScene>();
    aiNode* body = node("body");
    giveMeshes(body, {0});
    aiNode* bone = node("bone");
    bone->mTransformation.b4 = 2;
    scene->mRootNode = node("root", {body, bone});
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh* [1] { triangleMesh("tri", "bone") };
    scene->mMeshes[0]->mBones[0]->mOffsetMatrix.b4 = -2;
    return scene;
}

aiMesh& firstMesh(aiScene& scene) {
    return *scene.mMeshes[0];
}

struct CheckCase {
    const char* name;
    std::function<void(aiScene&)> spoil;
    const char* reason; // part of the expected error
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

const CheckCase kCheckCases[] = {
    {"a face corner beyond the vertices",
     [](aiScene& s) { firstMesh(s).mFaces[0].mIndices[2] = 3; }, "names vertex 3 of 3"},
    {"a bone weight of a vertex beyond the mesh",
     [](aiScene& s) { firstMesh(s).mBones[0]->mWeights[1].mVertexId = 7; },
     "weights vertex 7 of 3"},
    {"a position that is not a number", [](aiScene& s) { firstMesh(s).mVertices[1].y = kNaN; },
     "position that is not finite"},
    {"an infinite weight",
     [](aiScene& s) { firstMesh(s).mBones[0]->mWeights[0].mWeight = kInfinity; },
     "weight that is not finite"},
    {"an offset matrix that is not finite",
     [](aiScene& s) { firstMesh(s).mBones[0]->mOffsetMatrix.c3 = kNaN; },
     "offset matrix that is not finite"},
    {"a node transform that is not finite",
     [](aiScene& s) { s.mRootNode->mChildren[1]->mTransformation.a4 = kInfinity; },
     "transform that is not finite"},
    {"a texture coordinate that is not finite",
     [](aiScene& s) {
         firstMesh(s).mTextureCoords[0] = new aiVector3D[3]{{0, 0, 0}, {kNaN, 0, 0}, {1, 1, 0}};
         firstMesh(s).mNumUVComponents[0] = 2;
     },
     "texture coordinate that is not finite"},
    {"a node naming a mesh the scene lacks",
     [](aiScene& s) { s.mRootNode->mChildren[0]->mMeshes[0] = 4; }, "names mesh 4 of 1"},
    {"a face without its corner list",
     [](aiScene& s) {
         delete[] firstMesh(s).mFaces[0].mIndices;
         firstMesh(s).mFaces[0].mIndices = nullptr;
     },
     "lacks the corners of face 0"},
    {"a bone without its weights",
     [](aiScene& s) {
         delete[] firstMesh(s).mBones[0]->mWeights;
         firstMesh(s).mBones[0]->mWeights = nullptr;
     },
     "lacks its weights"},
    {"a missing mesh",
     [](aiScene& s) {
         delete s.mMeshes[0];
         s.mMeshes[0] = nullptr;
     },
     "mesh 0 is missing"},
    {"nodes nested too deep",
     [](aiScene& s) {
         aiNode* below = s.mRootNode->mChildren[1];
         for (int i = 0; i < 1000; ++i) {
             aiNode* child = node("deep");
             below->addChildren(1, &child);
             below = child;
         }
     },
     "nest deeper than 1000"},
};

} // namespace

TEST(InterchangeAssimpChecks, RefusesWhatTheConversionCannotTrust) {
    {
        const auto scene = skinnedTriangle();
        EXPECT_EQ(checkAssimpScene(scene.get()), "");
    }
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(c.name);
        const auto scene = skinnedTriangle();
        c.spoil(*scene);
        const std::string error = checkAssimpScene(scene.get());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_EQ(checkAssimpScene(nullptr), "the file holds no scene");
}

TEST(InterchangeAssimpChecks, SkinnedTriangle) {
    const auto scene = skinnedTriangle();
    ImportedAsset asset;
    std::string error;
    ASSERT_TRUE(convertAssimpScene(*scene, asset, error)) << error;
    // The root holds nothing and is left out; the world matrices are the rest.
    ASSERT_EQ(asset.nodes.size(), 2u);
    EXPECT_EQ(asset.nodes[0].name, "body");
    EXPECT_FALSE(asset.nodes[0].isJoint);
    EXPECT_EQ(asset.nodes[1].name, "bone");
    EXPECT_TRUE(asset.nodes[1].isJoint);
    EXPECT_EQ(asset.nodes[1].worldMatrix[13], 2.0);
    ASSERT_EQ(asset.skins.size(), 1u);
    const ImportedSkin& skin = asset.skins[0];
    EXPECT_EQ(skin.joints, std::vector<int>{1});
    EXPECT_EQ(skin.bindPreMatrices[0][13], -2.0);
    EXPECT_EQ(skin.offsets, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(skin.weights, (std::vector<double>{1.0, 0.5, 0.25}));
    EXPECT_TRUE(asset.warnings.empty());
}

// One node holding a mesh split in two (by material) gives two meshes on that node; both
// skins share the joint; bones listed twice add up; a bone with no node becomes a top-level
// joint; point and line primitives are left out with a warning.
TEST(InterchangeAssimpChecks, SplitMeshesSharedAndMissingBones) {
    auto scene = skinnedTriangle();
    aiMesh* second = triangleMesh("tri2", "bone");
    {
        // A second bone entry of the same name and a bone without a node.
        aiBone** bones = new aiBone* [3] { second->mBones[0], new aiBone, new aiBone };
        delete[] second->mBones;
        second->mBones = bones;
        second->mNumBones = 3;
        bones[1]->mName = "bone";
        bones[1]->mNumWeights = 1;
        bones[1]->mWeights = new aiVertexWeight[1]{{0, 0.5f}};
        bones[2]->mName = "ghost";
        bones[2]->mNumWeights = 1;
        bones[2]->mWeights = new aiVertexWeight[1]{{2, 0.75f}};
        for (int b = 0; b < 3; ++b)
            bones[b]->mOffsetMatrix.b4 = -2;
        // A line primitive after the triangle.
        aiFace* faces = new aiFace[2];
        faces[0].mNumIndices = 3;
        faces[0].mIndices = new unsigned int[3]{0, 1, 2};
        faces[1].mNumIndices = 2;
        faces[1].mIndices = new unsigned int[2]{0, 1};
        delete[] second->mFaces;
        second->mFaces = faces;
        second->mNumFaces = 2;
    }
    aiMesh** meshes = new aiMesh* [2] { scene->mMeshes[0], second };
    delete[] scene->mMeshes;
    scene->mMeshes = meshes;
    scene->mNumMeshes = 2;
    aiNode* body = scene->mRootNode->mChildren[0];
    delete[] body->mMeshes;
    body->mMeshes = nullptr;
    giveMeshes(body, {0, 1});
    ASSERT_EQ(checkAssimpScene(scene.get()), "");

    ImportedAsset asset;
    std::string error;
    ASSERT_TRUE(convertAssimpScene(*scene, asset, error)) << error;
    ASSERT_EQ(asset.meshes.size(), 2u);
    EXPECT_EQ(asset.meshes[0].node, 0);
    EXPECT_EQ(asset.meshes[1].node, 0);
    EXPECT_EQ(asset.meshes[1].polygonCounts, std::vector<int>{3});
    ASSERT_EQ(asset.nodes.size(), 3u);
    EXPECT_EQ(asset.nodes[2].name, "ghost");
    EXPECT_TRUE(asset.nodes[2].isJoint);
    EXPECT_EQ(asset.nodes[2].parent, -1);
    EXPECT_EQ(asset.nodes[2].worldMatrix[13], 2.0);
    ASSERT_EQ(asset.skins.size(), 2u);
    EXPECT_EQ(asset.skins[0].joints, std::vector<int>{1});
    const ImportedSkin& skin = asset.skins[1];
    EXPECT_EQ(skin.joints, (std::vector<int>{1, 2}));
    EXPECT_EQ(skin.offsets, (std::vector<std::uint32_t>{0, 1, 2, 4}));
    EXPECT_EQ(skin.influences, (std::vector<std::uint32_t>{0, 0, 0, 1}));
    EXPECT_EQ(skin.weights, (std::vector<double>{1.5, 0.5, 0.25, 0.75}));
    ASSERT_EQ(asset.warnings.size(), 2u);
    EXPECT_EQ(asset.warnings[0].find("bone ghost of mesh tri2"), 0u);
    EXPECT_EQ(asset.warnings[1], "mesh tri2: 1 point and line primitives are left out");
}

TEST(InterchangeAssimpChecks, SingularOffsetIsAnError) {
    auto scene = skinnedTriangle();
    firstMesh(*scene).mBones[0]->mOffsetMatrix =
        aiMatrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    ImportedAsset asset;
    std::string error;
    EXPECT_FALSE(convertAssimpScene(*scene, asset, error));
    EXPECT_EQ(error, "bone bone of mesh tri has a singular offset matrix");
}

// Files that are empty, truncated or not what their extension says give the reader's reason.
TEST(InterchangeAssimpChecks, MalformedFilesGiveAReason) {
    const std::string models = "/usr/share/assimp/models/";
    // The reader library's own collection of bad files: empty ones of many formats, broken
    // faces, and one whose counts would have it allocate hundreds of gigabytes.
    std::vector<std::string> paths{models + "no such file.fbx"};
    for (const auto& entry : std::filesystem::directory_iterator(models + "invalid"))
        paths.push_back(entry.path().string());
    EXPECT_GE(paths.size(), 10u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ImportedAsset asset;
        std::string error;
        if (readAssimpAsset(path, asset, error)) {
            // The library reads some damaged files anyway: what comes of them holds together.
            EXPECT_EQ(checkImportedAsset(asset), "");
            continue;
        }
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
        if (path.find("OutOfMemory") != std::string::npos) {
            EXPECT_EQ(error.rfind("reading it needs more than ", 0), 0u) << error;
        }
    }
    const std::string garbage(4096, '\x7f');
    for (const char* hint : {"fbx", "x", "dae", "smd", "md5mesh"}) {
        SCOPED_TRACE(hint);
        ImportedAsset asset;
        std::string error;
        EXPECT_NE(readAssimpAssetFromMemory(garbage.data(), garbage.size(), hint, asset, error),
                  MS::kSuccess);
        EXPECT_FALSE(error.empty());
    }
}

// A zero weight weighs nothing and is left out: the corner welds with a corner that has no
// entry for that bone, and the vertex keeps no entry for it.
TEST(InterchangeAssimpChecks, ZeroWeightsAreLeftOut) {
    auto scene = skinnedTriangle();
    aiMesh& mesh = firstMesh(*scene);
    // Six corners: the triangle twice, the second time with zero weights of a second bone.
    aiVector3D* positions = new aiVector3D[6];
    for (int v = 0; v < 6; ++v)
        positions[v] = mesh.mVertices[v % 3];
    delete[] mesh.mVertices;
    mesh.mVertices = positions;
    mesh.mNumVertices = 6;
    aiFace* faces = new aiFace[2];
    for (unsigned int f = 0; f < 2; ++f) {
        faces[f].mNumIndices = 3;
        faces[f].mIndices = new unsigned int[3]{3 * f, 3 * f + 1, 3 * f + 2};
    }
    delete[] mesh.mFaces;
    mesh.mFaces = faces;
    mesh.mNumFaces = 2;
    aiBone* first = mesh.mBones[0];
    delete[] first->mWeights;
    first->mNumWeights = 6;
    first->mWeights =
        new aiVertexWeight[6]{{0, 1.0f}, {1, 0.5f}, {2, 0.25f}, {3, 1.0f}, {4, 0.5f}, {5, 0.25f}};
    aiBone* second = new aiBone;
    second->mName = "bone";
    second->mOffsetMatrix.b4 = -2;
    second->mNumWeights = 2;
    second->mWeights = new aiVertexWeight[2]{{3, 0.0f}, {5, -0.0f}};
    aiBone** bones = new aiBone* [2] { first, second };
    delete[] mesh.mBones;
    mesh.mBones = bones;
    mesh.mNumBones = 2;
    ASSERT_EQ(checkAssimpScene(scene.get()), "");

    ImportedAsset asset;
    std::string error;
    ASSERT_TRUE(convertAssimpScene(*scene, asset, error)) << error;
    ASSERT_EQ(asset.meshes.size(), 1u);
    EXPECT_EQ(asset.meshes[0].vertexCount(), 3u);
    EXPECT_EQ(asset.meshes[0].polygonVertices, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(asset.skins[0].offsets, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(asset.skins[0].weights, (std::vector<double>{1.0, 0.5, 0.25}));
}

// Two bones whose K = offset * world disagree (one bone's node was moved after binding): the
// mesh stays at its node's place, both joints go where their offsets put them, with a warning;
// when they agree, the mesh goes to K even if its node is elsewhere (formats that ignore it).
TEST(InterchangeAssimpChecks, BindPoseFromTheBones) {
    for (const bool posed : {false, true}) {
        SCOPED_TRACE(posed ? "posed" : "at bind");
        auto scene = skinnedTriangle();
        aiNode* body = scene->mRootNode->mChildren[0];
        body->mTransformation.a4 = 5; // the mesh's node, ignored when the bones agree
        aiNode* second = node("tip");
        second->mTransformation.b4 = posed ? 3.5 : 1; // below "bone": world y 3.5 or 3
        scene->mRootNode->mChildren[1]->addChildren(1, &second);
        aiMesh& mesh = firstMesh(*scene);
        aiBone** bones = new aiBone* [2] { mesh.mBones[0], new aiBone };
        delete[] mesh.mBones;
        mesh.mBones = bones;
        mesh.mNumBones = 2;
        bones[1]->mName = "tip";
        bones[1]->mOffsetMatrix.b4 = -3;
        bones[1]->mNumWeights = 1;
        bones[1]->mWeights = new aiVertexWeight[1]{{2, 0.75f}};
        ImportedAsset asset;
        std::string error;
        ASSERT_TRUE(convertAssimpScene(*scene, asset, error)) << error;
        ASSERT_EQ(asset.nodes.size(), 3u);
        EXPECT_EQ(asset.nodes[0].name, "body");
        EXPECT_EQ(asset.nodes[0].worldMatrix[12], posed ? 5.0 : 0.0);
        EXPECT_EQ(asset.nodes[2].name, "tip");
        EXPECT_EQ(asset.nodes[2].parent, 1);
        // Joints at inverse(offset) * G: y 2 and 3, moved by x 5 when G is the node's place.
        EXPECT_EQ(asset.nodes[1].worldMatrix[12], posed ? 5.0 : 0.0);
        EXPECT_EQ(asset.nodes[1].worldMatrix[13], 2.0);
        EXPECT_EQ(asset.nodes[2].worldMatrix[13], 3.0);
        // bindPreMatrix = inverse(G) * offset, the inverse of the joint's place.
        EXPECT_EQ(asset.skins[0].bindPreMatrices[1][12], posed ? -5.0 : 0.0);
        EXPECT_EQ(asset.skins[0].bindPreMatrices[1][13], -3.0);
        EXPECT_EQ(asset.warnings.size(), posed ? 1u : 0u);
    }
}
