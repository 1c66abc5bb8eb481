// Debian's test models of the asset reader library, read into imported assets: counts after the
// weld, joints, bind matrices (each skinned mesh at bind is exactly its file positions), and
// positions, UVs and weights corner by corner against the library's own values.

#include "interchange/Matrix16Conversion.h"
#include "interchange/readAssimpAsset.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <maya/MMatrix.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace host_interchange;

namespace {

const std::string kModels = "/usr/share/assimp/models/";

struct ModelCase {
    const char* file;
    std::vector<std::pair<std::size_t, std::size_t>> meshes; // vertices after the weld, faces
    std::size_t joints;
    std::vector<std::size_t> influences; // per skin
    bool posed;
};

const ModelCase kModelCases[] = {
    {"FBX/huesitos.fbx", {{62, 68}}, 11, {9}, false},
    {"FBX/animation_with_skeleton.fbx", {{1058, 1056}}, 16, {14}, true},
    {"Collada/box_nested_animation.dae", {{8, 12}}, 1, {1}, false},
    {"MD5/SimpleCube.md5mesh", {{8, 12}}, 2, {2}, false},
    {"X/test_cube_binary.x", {{8, 12}}, 1, {1}, false},
    {"X/test_cube_text.x", {{8, 12}}, 1, {1}, false},
    {"X/Testwuson.X", {{2124, 3732}}, 37, {37}, false},
    {"X/BCN_Epileptic.X", {{1004, 1966}, {1056, 2036}, {573, 1124}}, 0, {24, 20, 10}, false},
    {"X/anim_test.x", {{422, 840}}, 4, {4}, true},
    {"SMD/triangle.smd", {{3, 1}}, 1, {1}, false},
    {"SMD/holy_grailref.smd", {{450, 896}}, 1, {1}, false},
    {"SMD/WusonSMD.smd", {{2117, 3732}}, 1, {1}, false},
};

// The library's own reading of a file, with the reader's settings, to compare against.
const aiScene* readAsLibrary(Assimp::Importer& importer, const std::string& path) {
    importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    return importer.ReadFile(path, 0);
}

// The library's weights of each vertex of a mesh, by bone name, added up as the reader does.
std::vector<std::map<std::string, double>> libraryWeights(const aiMesh& mesh) {
    std::vector<std::map<std::string, double>> out(mesh.mNumVertices);
    for (unsigned int b = 0; b < mesh.mNumBones; ++b) {
        const aiBone& bone = *mesh.mBones[b];
        for (unsigned int w = 0; w < bone.mNumWeights; ++w)
            out[bone.mWeights[w].mVertexId][bone.mName.C_Str()] += bone.mWeights[w].mWeight;
    }
    for (auto& weights : out) {
        for (auto it = weights.begin(); it != weights.end();)
            it = it->second == 0 ? weights.erase(it) : std::next(it);
    }
    return out;
}

std::map<std::string, double> assetWeights(const ImportedAsset& asset, const ImportedSkin& skin,
                                           int vertex) {
    std::map<std::string, double> out;
    for (std::uint32_t e = skin.offsets[vertex]; e < skin.offsets[vertex + 1]; ++e)
        out[asset.nodes[skin.joints[skin.influences[e]]].name] += skin.weights[e];
    return out;
}

// Corner by corner: the asset's vertex has the library vertex's position and weights, the
// corner its UV.
void expectCornersMatch(const ImportedAsset& asset, const ImportedMesh& mesh,
                        const ImportedSkin* skin, const aiMesh& source) {
    const auto weights = libraryWeights(source);
    std::size_t at = 0;
    for (unsigned int f = 0; f < source.mNumFaces; ++f) {
        const aiFace& face = source.mFaces[f];
        if (face.mNumIndices < 3)
            continue;
        for (unsigned int i = 0; i < face.mNumIndices; ++i, ++at) {
            const unsigned int corner = face.mIndices[i];
            const int vertex = mesh.polygonVertices[at];
            const aiVector3D& p = source.mVertices[corner];
            ASSERT_EQ(mesh.points[3 * vertex], double(p.x));
            ASSERT_EQ(mesh.points[3 * vertex + 1], double(p.y));
            ASSERT_EQ(mesh.points[3 * vertex + 2], double(p.z));
            if (source.mTextureCoords[0]) {
                ASSERT_EQ(mesh.cornerU[at], source.mTextureCoords[0][corner].x);
                ASSERT_EQ(mesh.cornerV[at], source.mTextureCoords[0][corner].y);
            }
            if (skin) {
                ASSERT_EQ(assetWeights(asset, *skin, vertex), weights[corner]);
            }
        }
    }
    EXPECT_EQ(at, mesh.polygonVertices.size());
}

// Linear blend skinning at bind gives each vertex its position times its weight sum.
void expectBindIsFilePositions(const ImportedAsset& asset, const ImportedMesh& mesh,
                               const ImportedSkin& skin) {
    std::vector<MMatrix> skinning;
    for (std::size_t k = 0; k < skin.joints.size(); ++k)
        skinning.push_back(toMatrix(skin.bindPreMatrices[k]) *
                           toMatrix(asset.nodes[skin.joints[k]].worldMatrix));
    for (const MMatrix& m : skinning)
        EXPECT_TRUE(m.isEquivalent(MMatrix::identity, 1e-6));
    for (std::size_t v = 0; v < mesh.vertexCount(); ++v) {
        double deformed[3] = {0, 0, 0}, sum = 0;
        const double* p = &mesh.points[3 * v];
        for (std::uint32_t e = skin.offsets[v]; e < skin.offsets[v + 1]; ++e) {
            const MMatrix& m = skinning[skin.influences[e]];
            const double w = skin.weights[e];
            sum += w;
            for (int c = 0; c < 3; ++c)
                deformed[c] += w * (p[0] * m(0, c) + p[1] * m(1, c) + p[2] * m(2, c) + m(3, c));
        }
        const double scale = std::max({1.0, std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])});
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(deformed[c], sum * p[c], 1e-6 * scale) << "vertex " << v;
    }
}

aiMatrix4x4 libraryWorld(const aiNode* node) {
    aiMatrix4x4 m;
    for (; node; node = node->mParent)
        m = node->mTransformation * m;
    return m;
}

MMatrix hostOf(const aiMatrix4x4& m) {
    MMatrix out;
    for (unsigned int r = 0; r < 4; ++r) {
        for (unsigned int c = 0; c < 4; ++c)
            out(r, c) = m[c][r];
    }
    return out;
}

// At the bind pose the joints stand where the file's nodes are, and their parents are the
// file's.
void expectJointsAsInFile(const ImportedAsset& asset, const aiScene& scene, bool posed) {
    for (const ImportedNode& node : asset.nodes) {
        if (!node.isJoint)
            continue;
        const aiNode* source = scene.mRootNode->FindNode(node.name.c_str());
        if (!source)
            continue; // a bone without a node
        if (node.parent >= 0) {
            EXPECT_STREQ(source->mParent->mName.C_Str(), asset.nodes[node.parent].name.c_str());
        }
        if (!posed) {
            const MMatrix world = hostOf(libraryWorld(source));
            double scale = 1;
            for (unsigned int i = 0; i < 16; ++i)
                scale = std::max(scale, std::fabs(world(i / 4, i % 4)));
            EXPECT_TRUE(toMatrix(node.worldMatrix).isEquivalent(world, 1e-3 * scale)) << node.name;
        }
    }
}

} // namespace

TEST(InterchangeAssimpModels, ReadAsTheFileHoldsThem) {
    for (const ModelCase& c : kModelCases) {
        SCOPED_TRACE(c.file);
        const std::string path = kModels + c.file;
        ImportedAsset asset;
        std::string error;
        ASSERT_EQ(readAssimpAsset(path, asset, error), MS::kSuccess) << error;

        Assimp::Importer importer;
        const aiScene* scene = readAsLibrary(importer, path);
        ASSERT_TRUE(scene);

        ASSERT_EQ(asset.meshes.size(), c.meshes.size());
        ASSERT_EQ(asset.skins.size(), c.influences.size());
        if (c.joints > 0) {
            EXPECT_EQ(std::count_if(asset.nodes.begin(), asset.nodes.end(),
                                    [](const ImportedNode& n) { return n.isJoint; }),
                      static_cast<long>(c.joints));
        }
        for (std::size_t m = 0; m < asset.meshes.size(); ++m) {
            const ImportedMesh& mesh = asset.meshes[m];
            EXPECT_EQ(mesh.vertexCount(), c.meshes[m].first);
            EXPECT_EQ(mesh.polygonCounts.size(), c.meshes[m].second);
            const ImportedSkin& skin = asset.skins[m];
            ASSERT_EQ(skin.mesh, static_cast<int>(m));
            EXPECT_EQ(skin.joints.size(), c.influences[m]);
            expectCornersMatch(asset, mesh, &skin, *scene->mMeshes[m]);
            expectBindIsFilePositions(asset, mesh, skin);
        }
        expectJointsAsInFile(asset, *scene, c.posed);
        const bool warnedPosed =
            std::any_of(asset.warnings.begin(), asset.warnings.end(), [](const std::string& w) {
                return w.find("not at its bind pose") != std::string::npos;
            });
        EXPECT_EQ(warnedPosed, c.posed);
    }
}

// Meshes of one skeleton share its joints: the three skins of one character name the same
// joint nodes for the same bones.
TEST(InterchangeAssimpModels, MeshesOfOneSkeletonShareItsJoints) {
    ImportedAsset asset;
    std::string error;
    ASSERT_EQ(readAssimpAsset(kModels + "X/BCN_Epileptic.X", asset, error), MS::kSuccess);
    std::map<std::string, int> jointOfName;
    for (const ImportedSkin& skin : asset.skins) {
        for (int joint : skin.joints) {
            const auto [it, added] = jointOfName.emplace(asset.nodes[joint].name, joint);
            EXPECT_EQ(it->second, joint);
        }
    }
    std::map<std::string, int> names;
    for (const ImportedNode& node : asset.nodes) {
        EXPECT_EQ(names[node.name]++, 0) << node.name;
    }
}

// A bone without a node of its name becomes a top-level joint, with a warning.
TEST(InterchangeAssimpModels, BonesWithoutNodesBecomeTopLevelJoints) {
    ImportedAsset asset;
    std::string error;
    ASSERT_EQ(readAssimpAsset(kModels + "X/anim_test.x", asset, error), MS::kSuccess);
    for (const char* name : {"joint3", "joint4"}) {
        const auto node = std::find_if(asset.nodes.begin(), asset.nodes.end(),
                                       [&](const ImportedNode& n) { return n.name == name; });
        ASSERT_NE(node, asset.nodes.end());
        EXPECT_TRUE(node->isJoint);
        EXPECT_EQ(node->parent, -1);
        EXPECT_TRUE(
            std::any_of(asset.warnings.begin(), asset.warnings.end(), [&](const std::string& w) {
                return w.find(std::string("bone ") + name) == 0;
            }));
    }
}

// Meshes without skins come in the same way: welded by position when the reader gave one
// vertex per corner, the file's vertices when it shares them (PLY), no skin clusters.
TEST(InterchangeAssimpModels, MeshesWithoutSkins) {
    const struct {
        const char* file;
        std::size_t meshes, vertices, faces; // of the first mesh
    } cases[] = {
        {"OBJ/WusonOBJ.obj", 1, 2117, 3732}, {"PLY/Wuson.ply", 1, 11184, 3732},
        {"STL/Wuson.stl", 1, 2117, 3732},    {"MS3D/Wuson.ms3d", 1, 2117, 3732},
        {"3DS/test1.3ds", 9, 8, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = kModels + c.file;
        ImportedAsset asset;
        std::string error;
        ASSERT_EQ(readAssimpAsset(path, asset, error), MS::kSuccess) << error;
        Assimp::Importer importer;
        const aiScene* scene = readAsLibrary(importer, path);
        ASSERT_TRUE(scene);
        ASSERT_EQ(asset.meshes.size(), c.meshes);
        EXPECT_TRUE(asset.skins.empty());
        EXPECT_EQ(asset.meshes[0].vertexCount(), c.vertices);
        EXPECT_EQ(asset.meshes[0].polygonCounts.size(), c.faces);
        for (std::size_t m = 0; m < asset.meshes.size(); ++m)
            expectCornersMatch(asset, asset.meshes[m], nullptr, *scene->mMeshes[m]);
    }
}
