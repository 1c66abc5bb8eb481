// `file -import` of Debian's test models through the reader library, in the scene: counts of
// the built meshes, the joints' parents, every vertex of every skinned mesh at bind where the
// file has it (object and world space), the skin clusters' weights exactly the file's, one
// undo removing it all; and files that cannot be read changing nothing.

#include "commands/CommandEngine.h"
#include "commands/UndoQueue.h"
#include "graph/Display.h"
#include "interchange/readAssimpAsset.h"

#include <maya/MDagPath.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnDagNode.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace host_interchange;

namespace {

const std::string kModels = "/usr/share/assimp/models/";
const char* const kGreedyX =
    "xof 0303txt 0032\nMesh m {\n 2000000000;\n 0;0;0;,\n 1;0;0;;\n 1;\n 3;0,1,2;;\n}\n";

class InterchangeAssimpImport : public ::testing::Test {
protected:
    void SetUp() override {
        previousSink = host_detail::setDisplaySink(
            [this](host_detail::DisplayKind kind, const std::string& text) {
                lines.push_back(host_detail::displayLine(kind, text));
            });
        ASSERT_TRUE(run("file -new -f; flushUndo"));
    }
    void TearDown() override {
        run("file -new -f; flushUndo");
        host_detail::setDisplaySink(previousSink);
    }

    static MStatus run(const std::string& text) {
        return host_commands::runScript(text, host_commands::RunOptions());
    }
    static std::vector<std::string> strings(const std::string& command) {
        MStringArray result;
        EXPECT_TRUE(MGlobal::executeCommand(command.c_str(), result)) << command;
        std::vector<std::string> out;
        for (unsigned int i = 0; i < result.length(); ++i)
            out.emplace_back(result[i].asChar());
        return out;
    }
    static std::vector<double> doubles(const std::string& command) {
        MDoubleArray result;
        EXPECT_TRUE(MGlobal::executeCommand(command.c_str(), result)) << command;
        return std::vector<double>(&result[0], &result[0] + result.length());
    }
    static int integer(const std::string& command) {
        int result = -1;
        EXPECT_TRUE(MGlobal::executeCommand(command.c_str(), result)) << command;
        return result;
    }
    static std::string parentOf(const std::string& name) {
        MSelectionList list;
        MDagPath path;
        if (!list.add(name.c_str()) || !list.getDagPath(0, path))
            return "?";
        MFnDagNode node(path);
        if (node.parentCount() == 0)
            return "";
        MFnDagNode parent(node.parent(0));
        return parent.name().asChar();
    }

    host_detail::DisplaySink previousSink;
    std::vector<std::string> lines;
};

double scaleOf(const double* p) {
    return std::max({1.0, std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])});
}

// The skinned meshes as built, in skin order: each skin cluster's output shape. Joints hold
// translate, rotate and scale only: where a file's bind has joints sheared (a posed file whose
// mesh node scales unevenly) the bind is as close as that allows, within tolerance relative to
// the vertex's distance from the origin.
void expectSkinnedMeshesAsInFile(const ImportedAsset& asset, double tolerance) {
    const std::vector<std::string> clusters = [] {
        MStringArray result;
        MGlobal::executeCommand("ls -type skinCluster", result);
        std::vector<std::string> out;
        for (unsigned int i = 0; i < result.length(); ++i)
            out.emplace_back(result[i].asChar());
        return out;
    }();
    ASSERT_EQ(clusters.size(), asset.skins.size());
    for (std::size_t s = 0; s < asset.skins.size(); ++s) {
        const ImportedSkin& skin = asset.skins[s];
        const ImportedMesh& mesh = asset.meshes[skin.mesh];
        SCOPED_TRACE(mesh.name);
        MStringArray shapes;
        ASSERT_TRUE(MGlobal::executeCommand(
            ("listConnections -s off -d on " + clusters[s] + ".outputGeometry[0]").c_str(),
            shapes));
        ASSERT_EQ(shapes.length(), 1u);
        const std::string shape = shapes[0].asChar();
        int count = -1;
        MGlobal::executeCommand(("polyEvaluate -v " + shape).c_str(), count);
        EXPECT_EQ(count, static_cast<int>(mesh.vertexCount()));
        MGlobal::executeCommand(("polyEvaluate -f " + shape).c_str(), count);
        EXPECT_EQ(count, static_cast<int>(mesh.polygonCounts.size()));
        const Matrix16& world = asset.nodes[mesh.node].worldMatrix;
        for (std::size_t v = 0; v < mesh.vertexCount(); ++v) {
            const std::string vertex = shape + ".vtx[" + std::to_string(v) + "]";
            const double* p = &mesh.points[3 * v];
            MDoubleArray local, placed, weights;
            ASSERT_TRUE(MGlobal::executeCommand(("pointPosition -l " + vertex).c_str(), local));
            ASSERT_TRUE(MGlobal::executeCommand(("pointPosition -w " + vertex).c_str(), placed));
            double sum = 0;
            for (std::uint32_t e = skin.offsets[v]; e < skin.offsets[v + 1]; ++e)
                sum += skin.weights[e];
            for (int c = 0; c < 3; ++c) {
                const double expected =
                    p[0] * world[c] + p[1] * world[4 + c] + p[2] * world[8 + c] + world[12 + c];
                ASSERT_NEAR(local[c], sum * p[c], tolerance * scaleOf(p)) << vertex;
                if (std::fabs(sum - 1) < 1e-6) {
                    ASSERT_NEAR(placed[c], expected, 1e-5 * scaleOf(&world[12]) * scaleOf(p))
                        << vertex;
                }
            }
            ASSERT_TRUE(MGlobal::executeCommand(
                ("skinPercent -q -v " + clusters[s] + " " + vertex).c_str(), weights));
            ASSERT_EQ(weights.length(), skin.joints.size());
            std::vector<double> expected(skin.joints.size(), 0.0);
            for (std::uint32_t e = skin.offsets[v]; e < skin.offsets[v + 1]; ++e)
                expected[skin.influences[e]] = skin.weights[e];
            for (unsigned int k = 0; k < weights.length(); ++k)
                ASSERT_EQ(weights[k], expected[k]) << vertex << " influence " << k;
        }
    }
}

} // namespace

TEST_F(InterchangeAssimpImport, ModelsInTheScene) {
    const char* files[] = {"FBX/huesitos.fbx",
                           "Collada/box_nested_animation.dae",
                           "MD5/SimpleCube.md5mesh",
                           "X/test_cube_binary.x",
                           "X/BCN_Epileptic.X",
                           "X/anim_test.x",
                           "SMD/triangle.smd",
                           "X/Testwuson.X",
                           "FBX/animation_with_skeleton.fbx"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::string path = kModels + file;
        ImportedAsset asset;
        std::string error;
        ASSERT_EQ(readAssimpAsset(path, asset, error), MS::kSuccess) << error;
        ASSERT_TRUE(run("file -new -f; flushUndo"));
        lines.clear();
        ASSERT_TRUE(run("file -import \"" + path + "\""));
        const bool sheared = std::string(file) == "FBX/animation_with_skeleton.fbx";
        expectSkinnedMeshesAsInFile(asset, sheared ? 1e-4 : 1e-5);
        // Joints keep the file's hierarchy (names as the file's where the host allows them).
        for (const ImportedNode& node : asset.nodes) {
            if (!node.isJoint || node.parent < 0 ||
                node.name.find_first_of(".<> ") != std::string::npos)
                continue;
            const std::string& parent = asset.nodes[node.parent].name;
            if (parent.find_first_of(".<> ") == std::string::npos) {
                EXPECT_EQ(parentOf(node.name), parent) << node.name;
            }
        }
        // One undo takes all of it away.
        const std::vector<std::string> before = strings("ls");
        EXPECT_FALSE(before.empty());
        ASSERT_TRUE(run("undo"));
        EXPECT_TRUE(strings("ls").empty());
        ASSERT_TRUE(run("redo"));
        EXPECT_EQ(strings("ls"), before);
    }
}

// The weights warning counts the vertices whose weights do not sum to 1.
TEST_F(InterchangeAssimpImport, WarnsOfWeightsThatDoNotSumToOne) {
    ASSERT_TRUE(run("file -import \"" + kModels + "FBX/huesitos.fbx\""));
    bool warned = false;
    for (const std::string& line : lines)
        warned = warned || line.find("61 of 62 vertices have weights that do not sum to 1") !=
                               std::string::npos;
    EXPECT_TRUE(warned);
}

// Files that cannot be read leave the scene as it was, with the reason after the path.
TEST_F(InterchangeAssimpImport, UnreadableFilesChangeNothing) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("assimpImport" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream((dir / name).string(), std::ios::binary) << bytes;
        return (dir / name).string();
    };
    std::string truncated;
    {
        std::ifstream in(kModels + "FBX/huesitos.fbx", std::ios::binary);
        truncated.assign(std::istreambuf_iterator<char>(in), {});
        truncated.resize(truncated.size() / 2);
    }
    const std::vector<std::string> paths = {
        kModels + "invalid/empty.x", kModels + "invalid/empty.smd",
        kModels + "invalid/empty.md5mesh", write("half.fbx", truncated),
        write("noise.dae", std::string(3000, '\x13')), (dir / "absent.x").string(),
        // Two billion vertices declared in a file of a
        // hundred bytes: the reader would take tens of
        // gigabytes; it is stopped at its memory budget.
        write("greedy.x", kGreedyX)};
    ASSERT_TRUE(run("polyCube -n box"));
    const std::vector<std::string> before = strings("ls");
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        lines.clear();
        EXPECT_FALSE(run("file -import \"" + path + "\""));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("// Error: file: " + path + ": ", 0), 0u) << lines.back();
        EXPECT_EQ(strings("ls"), before);
    }
    // The last undoable step is still the cube.
    ASSERT_TRUE(run("undo"));
    EXPECT_TRUE(strings("ls").empty());
    std::filesystem::remove_all(dir);
}
