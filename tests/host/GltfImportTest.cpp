// glTF import through `file -import`: what the file holds arrives exactly (vertex order and
// count, hierarchy, bind matrices, weights in every encoding and set), the bind pose deforms
// to the file's positions, names are made valid, the import is one undo step, and malformed
// files change nothing.

#include "gltfTestFiles.h"
#include "gltfTestScene.h"

#include "interchange/GltfImport.h"
#include "interchange/ImportFormats.h"
#include "interchange/buildImportedAsset.h"

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnMesh.h>
#include <maya/MPlug.h>

#include "commands/UndoQueue.h"
#include "graph/Scene.h"
#include "nodes/SkinClusterNode.h"

#include <cmath>
#include <fstream>

namespace gltf_test {

namespace {

// Fixture for the import tests: save writes a generated grid into the test directory and hands
// back the generator's positions and weights, and import runs file -import on a path and returns
// the command's status for the test to assert.
class GltfImport : public InterchangeTest {
protected:
    std::string save(const GridLayout& layout, const std::string& name,
                     GridValues* values = nullptr) {
        const std::string path = file(name);
        // The size guard keeps substr in range; for example, "a.glb" yields ".glb" and is written
        // as binary, and every other name is written as text.
        const bool binary = name.size() > 4 && name.substr(name.size() - 4) == ".glb";
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and
        // work only in void functions; a failed save still returns the path, and the import that
        // follows then fails.
        EXPECT_TRUE(saveModel(gridModel(layout, values), path, binary));
        return path;
    }
    MStatus import(const std::string& path) { return run("file -import \"" + path + "\""); }
};

// Layouts give columns, rows, joints, influences per vertex and weight storage; the cases cover
// text and binary files, all three encodings, and 6 or 9 influences, which need two or three sets
// of four.
TEST_F(GltfImport, GridArrivesWithItsVerticesHierarchyBindAndWeights) {
    struct Case {
        const char* file;
        GridLayout layout;
    } cases[] = {
        {"float.gltf", {4, 3, 3, 2, WeightStorage::kFloat}},
        {"float.glb", {4, 3, 3, 2, WeightStorage::kFloat}},
        {"unorm8.glb", {3, 5, 4, 3, WeightStorage::kUnorm8}},
        {"unorm16.gltf", {3, 3, 4, 4, WeightStorage::kUnorm16}},
        {"sixInfluences.glb", {3, 4, 7, 6, WeightStorage::kFloat}},
        {"nineInfluences.gltf", {3, 3, 9, 9, WeightStorage::kUnorm16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        host_detail::Scene::instance().clear();
        GridValues values;
        const std::string path = save(c.layout, c.file, &values);
        ASSERT_TRUE(import(path));
        // Results: the two top-level nodes (the mesh node and the joint chain's root).
        EXPECT_TRUE(shown("// Result: grid bone0 //"));

        // For example, 3 columns by 5 rows give 15 vertices, in file order.
        const std::size_t vertexCount = std::size_t(c.layout.columns) * c.layout.rows;
        // The file's positions in the file's order; at the bind pose every influence's
        // bindPreMatrix * matrix is the identity, so a vertex deforms to its position times
        // its weight sum (1 but for the rounding of quantized weights).
        const std::vector<MPoint> original = points("gridShapeOrig");
        const std::vector<MPoint> deformed = points("gridShape");
        ASSERT_EQ(original.size(), vertexCount);
        ASSERT_EQ(deformed.size(), vertexCount);
        // The sum comes from the generator's own values, so a quantized file whose weights reach 1
        // only within a step still matches within 1e-6.
        for (std::size_t v = 0; v < vertexCount; ++v) {
            double sum = 0.0;
            for (double w : values.weights[v])
                sum += w;
            for (int axis = 0; axis < 3; ++axis) {
                const double stored = double(values.positions[3 * v + std::size_t(axis)]);
                // Exact comparison: float positions convert to double without loss, so any
                // reordering or rescaling fails here.
                EXPECT_EQ(original[v][axis], stored);
                EXPECT_NEAR(deformed[v][axis], stored * sum, 1e-6);
            }
        }
        // The skinned mesh's own node translation is ignored.
        MDagPath gridPath;
        MDagPath::getAPathTo(node("grid"), gridPath);
        // A tolerance of 0 means the matrix must be exactly the identity.
        EXPECT_TRUE(gridPath.inclusiveMatrix().isEquivalent(MMatrix(), 0.0));

        // Joints: a chain, joint j at y = j, its bind pre-matrix the file's.
        for (unsigned int j = 0; j < c.layout.joints; ++j) {
            const std::string name = "bone" + std::to_string(j);
            const MObject joint = node(name);
            ASSERT_TRUE(joint.hasFn(MFn::kJoint)) << name;
            // The parent of bone0 is the world node, so its name is compared with "world".
            const MObject parent = MFnDagNode(joint).parent(0);
            EXPECT_EQ(MFnDependencyNode(parent).name().str(),
                      j == 0 ? std::string("world") : "bone" + std::to_string(j - 1))
                << name;
            MDagPath path;
            MDagPath::getAPathTo(joint, path);
            EXPECT_NEAR(path.inclusiveMatrix()[3][1], double(j), 1e-12);
            // bindPreMatrix is a multi attribute, indexed by the logical joint index j.
            const MObject pre =
                MPlug(node("skinCluster1"), host_detail::SkinClusterAttributes::bindPreMatrix)
                    .elementByLogicalIndex(j)
                    .asMObject();
            // Row 3 holds the translation in this matrix layout, hence [3][1] for y.
            EXPECT_EQ(MFnMatrixData(pre).matrix()[3][1], -double(j));
        }
        // Weights as stored (normalized integers divided by their maximum).
        for (std::size_t v = 0; v < vertexCount; ++v) {
            // Exact equality: the importer must divide each stored integer by its maximum the same
            // way the generator did, so unorm values match bit for bit.
            for (unsigned int j = 0; j < c.layout.joints; ++j)
                EXPECT_EQ(weight("skinCluster1", unsigned(v), j), values.weights[v][j])
                    << "vertex " << v << " joint " << j;
        }
        // Two triangles per grid cell; for example, a 4 by 3 grid has 3 by 2 cells and 12 faces.
        EXPECT_EQ(results("polyEvaluate -f grid")[0],
                  std::to_string(2 * (c.layout.columns - 1) * (c.layout.rows - 1)));
        // One UV per vertex (column / columns, row / rows in the file), v flipped.
        MFnMesh mesh(node("gridShape"));
        ASSERT_EQ(mesh.numUVs(), int(vertexCount));
        // The UV index equals the vertex index: uv 5 of a 4-column grid is column 1, row 1, so u =
        // 0.25 and v = 1 - 1/3.
        for (int uv = 0; uv < mesh.numUVs(); ++uv) {
            float u = 0, v = 0;
            ASSERT_TRUE(mesh.getUV(uv, u, v));
            EXPECT_EQ(u, float(unsigned(uv) % c.layout.columns) / float(c.layout.columns)) << uv;
            EXPECT_EQ(v, 1.0f - float(unsigned(uv) / c.layout.columns) / float(c.layout.rows))
                << uv;
        }
        float u = 0, v = 0;
        // Corner 2 is the vertex at column 1, row 1, so face-vertex UVs follow the same mapping as
        // the per-vertex UVs.
        ASSERT_TRUE(mesh.getPolygonUV(0, 2, u, v)); // the first triangle's third corner
        EXPECT_EQ(u, float(1) / float(c.layout.columns));
        EXPECT_EQ(v, 1.0f - float(1) / float(c.layout.rows));
    }
}

TEST_F(GltfImport, WeightsThatDoNotSumToOneAreKeptAndCounted) {
    // With the last layout field false, the generator's weights sum to 0.5 per vertex, as checked
    // below; the import keeps them unscaled and warns once per mesh, counting all 6 vertices of
    // the 3 by 2 grid.
    GridLayout layout{3, 2, 3, 3, WeightStorage::kFloat, false};
    GridValues values;
    const std::string path = save(layout, "half.gltf", &values);
    ASSERT_TRUE(import(path));
    EXPECT_TRUE(shown("// Warning: file: " + path +
                      ": gridShape: 6 of 6 vertices have weights that do not sum to 1 (at most 3 "
                      "influences per vertex) //"))
        << ::testing::PrintToString(lines());
    // The weight is kept as stored, not rescaled to 1.
    EXPECT_EQ(weight("skinCluster1", 0, 0), values.weights[0][0]);
    EXPECT_NEAR(values.weights[0][0] + values.weights[0][1] + values.weights[0][2], 0.5, 1e-6);

    messages.clear();
    // A layout with default fields writes weights that sum to 1, so this import must print no
    // warning at all.
    ASSERT_TRUE(import(save({3, 2, 3, 3}, "whole.gltf")));
    for (const std::string& line : lines())
        EXPECT_EQ(line.find("Warning"), std::string::npos) << line;
}

// The copy is named grid too and uses the same skin; it arrives as grid1, and both skin clusters
// drive the one chain of two joints instead of a duplicate chain.
TEST_F(GltfImport, MeshesSharingASkinShareItsJoints) {
    tinygltf::Model model = gridModel({3, 3, 2, 2});
    addGridNodeCopy(model, "grid");
    ASSERT_TRUE(saveModel(model, file("two.glb"), true));
    ASSERT_TRUE(import(file("two.glb")));
    EXPECT_TRUE(shown("// Result: grid bone0 grid1 //")) << ::testing::PrintToString(lines());
    EXPECT_EQ(results("ls -type joint"), (std::vector<std::string>{"bone0", "bone1"}));
    EXPECT_EQ(results("listConnections skinCluster2.matrix[1]"), std::vector<std::string>{"bone1"});
    EXPECT_EQ(results("listConnections skinCluster1.matrix[1]"), std::vector<std::string>{"bone1"});
}

TEST_F(GltfImport, ASkinnedMeshBelowAJointGoesToTheTopLevel) {
    tinygltf::Model model = gridModel({3, 3, 3, 2});
    // The scene lists only node 1, the chain's root, so the mesh node 0 is reachable only as a
    // child of node 2, bone1.
    model.scenes[0].nodes = {1};
    model.nodes[2].children.push_back(0); // the mesh node below bone1
    ASSERT_TRUE(saveModel(model, file("below.glb"), true));
    ASSERT_TRUE(import(file("below.glb")));
    EXPECT_TRUE(shown("// Result: bone0 grid //")) << ::testing::PrintToString(lines());
    EXPECT_EQ(MFnDependencyNode(MFnDagNode(node("grid")).parent(0)).name().str(), "world");
    // Moving the root moves every skinned point once (the weights sum to 1), not twice.
    const std::vector<MPoint> before = points("gridShape");
    // If grid stayed under bone1, it would move once with the joint and again through the skin: 4
    // instead of 2.
    ASSERT_TRUE(run("setAttr bone0.translateX 2"));
    const std::vector<MPoint> after = points("gridShape");
    for (std::size_t v = 0; v < before.size(); ++v)
        EXPECT_NEAR(after[v].x - before[v].x, 2.0, 1e-6) << v;
}

// The scene is not cleared between cases, so d repeats a's name and gets the next free suffix, 2.
// Spaces and colons become underscores, a leading digit gets an underscore prefix, an empty name
// falls back to gridMesh, and each of the two escaped bytes becomes an underscore.
TEST_F(GltfImport, NamesAreMadeValidAndUnique) {
    struct Case {
        const char* file;
        const char* name;
        const char* expected;
    } cases[] = {
        {"a.gltf", "my mesh:1", "my_mesh_1"}, {"b.gltf", "3d", "_3d"},
        {"c.gltf", "", "gridMesh"},           {"d.gltf", "my mesh:1", "my_mesh_2"},
        {"e.gltf", "b\xc3\xa9ton", "b__ton"},
    };
    for (const Case& c : cases) {
        GridLayout layout{2, 2, 2, 1};
        layout.meshNodeName = c.name;
        ASSERT_TRUE(import(save(layout, c.file))) << c.file;
        EXPECT_TRUE(node(c.expected).hasFn(MFn::kTransform)) << c.file << " " << c.expected;
    }
}

// A plane made beforehand must survive the undo, so undo removes exactly the import's nodes; redo
// must rebuild the same names and a working skin, as the point count and the weight check.
TEST_F(GltfImport, IsOneUndoStep) {
    ASSERT_TRUE(run("polyPlane -n keep"));
    const std::vector<std::string> before = sceneNodes();
    ASSERT_TRUE(import(save({3, 3, 3, 2}, "undo.glb")));
    const std::vector<std::string> after = sceneNodes();
    EXPECT_GT(after.size(), before.size());
    ASSERT_TRUE(run("undo"));
    EXPECT_EQ(sceneNodes(), before);
    ASSERT_TRUE(run("redo"));
    EXPECT_EQ(sceneNodes(), after);
    EXPECT_EQ(points("gridShape").size(), 9u);
    EXPECT_NEAR(weight("skinCluster1", 4, 1), 1.0 / 3.0, 1e-7);
}

// Malformed files: each fails naming the file and leaves the scene as it was.
TEST_F(GltfImport, MalformedFilesChangeNothing) {
    // Generates a 3 by 3 grid with 3 joints, applies one edit and saves it, as binary if the name
    // ends in .glb; the lambdas capture nothing, so they convert to the function pointer.
    const auto withModel = [&](const std::string& name, void (*edit)(tinygltf::Model&)) {
        tinygltf::Model model = gridModel({3, 3, 3, 2});
        edit(model);
        EXPECT_TRUE(saveModel(model, file(name), name.substr(name.size() - 4) == ".glb"));
        return file(name);
    };
    // An empty reason checks only that the error names the file.
    std::vector<std::pair<std::string, std::string>> cases; // path, expected reason start
    // 9 positions cannot hold a million elements of 12 bytes each.
    cases.emplace_back(
        withModel("count.glb", [](tinygltf::Model& m) { m.accessors[0].count = 1000000; }),
        "POSITION of primitive 0 of mesh 0: the accessor's 1000000 elements do "
        "not fit its buffer");
    // 2^62 elements of 12 bytes each come to 3 × 2^64 bytes, which wraps to 0 in 64-bit
    // arithmetic; the import must still reject the accessor.
    cases.emplace_back(
        withModel("hugeCount.gltf",
                  [](tinygltf::Model& m) { m.accessors[0].count = size_t(1) << 62; }),
        "POSITION of primitive 0 of mesh 0: the accessor's");
    // Without indices, the vertex count comes from POSITION alone, so a count of 2^40 must be
    // rejected.
    cases.emplace_back(withModel("unindexed.glb",
                                 [](tinygltf::Model& m) {
                                     m.meshes[0].primitives[0].indices = -1;
                                     m.accessors[0].count = size_t(1) << 40;
                                 }),
                       "POSITION of primitive 0 of mesh 0: the accessor's");
    // Without a bufferView the accessor has no data and reads as zeros, so no buffer bound
    // applies; a count of 2^40 is rejected on the count alone, here for a triangle fan.
    cases.emplace_back(withModel("unindexedNoData.glb",
                                 [](tinygltf::Model& m) {
                                     m.meshes[0].primitives[0].indices = -1;
                                     m.meshes[0].primitives[0].mode = TINYGLTF_MODE_TRIANGLE_FAN;
                                     m.accessors[0].bufferView = -1;
                                     m.accessors[0].count = size_t(1) << 40;
                                 }),
                       "POSITION of primitive 0 of mesh 0: too many elements in an accessor "
                       "without data");
    cases.emplace_back(
        withModel(
            "index.glb",
            [](tinygltf::Model& m) {
                std::uint32_t bad = 99;
                const auto& view = m.bufferViews[std::size_t(m.accessors.back().bufferView)];
                // The index accessor is the last one made; indices follow
                // the inverse bind matrices in the buffer.
                (void)view;
                // Overwrites the first index as a 32-bit value; 99 lies outside the 9 vertices.
                const auto& indices = m.accessors[std::size_t(m.meshes[0].primitives[0].indices)];
                auto& buffer = m.buffers[0].data;
                std::memcpy(&buffer[m.bufferViews[std::size_t(indices.bufferView)].byteOffset],
                            &bad, 4);
            }),
        "primitive 0 of mesh 0: index 99 is not one of its 9 vertices");
    cases.emplace_back(
        withModel(
            "joint.glb",
            [](tinygltf::Model& m) {
                const auto& joints =
                    m.accessors[std::size_t(m.meshes[0].primitives[0].attributes["JOINTS_0"])];
                // The first JOINTS_0 component of vertex 0 becomes 7, beyond the 3 joints of the
                // skin.
                std::uint16_t bad = 7;
                std::memcpy(
                    &m.buffers[0].data[m.bufferViews[std::size_t(joints.bufferView)].byteOffset],
                    &bad, 2);
            }),
        "primitive 0 of mesh 0: vertex 0 names joint 7 of a skin of 3");
    cases.emplace_back(
        withModel(
            "nan.glb",
            [](tinygltf::Model& m) {
                const auto& positions =
                    m.accessors[std::size_t(m.meshes[0].primitives[0].attributes["POSITION"])];
                // Byte offset 4 is the y coordinate of vertex 0.
                const float bad = std::nanf("");
                std::memcpy(
                    &m.buffers[0]
                         .data[m.bufferViews[std::size_t(positions.bufferView)].byteOffset + 4],
                    &bad, 4);
            }),
        "POSITION of primitive 0 of mesh 0 is not finite");
    cases.emplace_back(
        withModel(
            "nanWeight.gltf",
            [](tinygltf::Model& m) {
                const auto& weights =
                    m.accessors[std::size_t(m.meshes[0].primitives[0].attributes["WEIGHTS_0"])];
                // The first weight of vertex 0 becomes infinite, in a text file this time.
                const float bad = INFINITY;
                std::memcpy(
                    &m.buffers[0].data[m.bufferViews[std::size_t(weights.bufferView)].byteOffset],
                    &bad, 4);
            }),
        "WEIGHTS_0 of primitive 0 of mesh 0 is not finite");
    // The view becomes longer than the whole buffer; any reason is accepted.
    cases.emplace_back(
        withModel("view.glb", [](tinygltf::Model& m) { m.bufferViews[0].byteLength = 1u << 30; }),
        "");
    // bone1 gets bone0 as a child, so the node that the scene lists now has a parent, and the
    // chain loops.
    cases.emplace_back(
        withModel("cycle.gltf", [](tinygltf::Model& m) { m.nodes[2].children.push_back(1); }),
        "the scene lists node 1, which has a parent");
    // Joint index 40 names no node of the file.
    cases.emplace_back(
        withModel("skinJoint.gltf", [](tinygltf::Model& m) { m.skins[0].joints[1] = 40; }),
        "skin 0 has a joint that does not exist");
    cases.emplace_back(
        withModel("ibm.glb",
                  [](tinygltf::Model& m) {
                      // One matrix remains for a skin of 3 joints.
                      m.accessors[std::size_t(m.skins[0].inverseBindMatrices)].count = 1;
                  }),
        "skin 0 has fewer inverse bind matrices than joints");
    cases.emplace_back(
        withModel(
            "wrongType.glb",
            [](tinygltf::Model& m) {
                m.accessors[std::size_t(m.meshes[0].primitives[0].attributes["POSITION"])].type =
                    TINYGLTF_TYPE_VEC2;
            }),
        "POSITION of primitive 0 of mesh 0: the accessor has the wrong type");
    // A truncated binary file and text that is not glTF.
    {
        // A valid binary file is cut at four lengths: one byte short, half, 30 bytes and 7 bytes.
        // Below 20 bytes, the 12-byte header plus the first 8-byte chunk header are not complete,
        // so any reason is accepted there; from 20 bytes on, the error must say the file is
        // truncated.
        const std::string whole = withModel("whole.glb", [](tinygltf::Model&) {});
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t keep :
             {bytes.size() - 1, bytes.size() / 2, std::size_t(30), std::size_t(7)}) {
            const std::string name = file("cut" + std::to_string(keep) + ".glb");
            std::ofstream(name, std::ios::binary) << bytes.substr(0, keep);
            cases.emplace_back(name, keep < 20 ? "" : "truncated binary glTF");
        }
        // JSON that stops inside the nodes array.
        std::ofstream(file("text.gltf")) << "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [";
        cases.emplace_back(file("text.gltf"), "");
        // A zero-byte .glb.
        std::ofstream(file("empty.glb")) << "";
        cases.emplace_back(file("empty.glb"), "");
    }
    // This file is never written, so opening it fails.
    cases.emplace_back(file("missing.gltf"), "cannot open");

    // A plane is made first; every failure must leave the node list exactly as it is at this
    // point.
    ASSERT_TRUE(run("polyPlane -n keep"));
    const std::vector<std::string> before = sceneNodes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        messages.clear();
        EXPECT_FALSE(import(c.first));
        // Exactly one message: a failure prints its error and no warnings.
        ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(lines());
        const std::string prefix = "// Error: file: " + c.first + ": " + c.second;
        // compare(0, n, prefix) == 0 checks that the first line starts with the file prefix
        // followed by the reason.
        EXPECT_EQ(lines()[0].compare(0, prefix.size(), prefix), 0) << lines()[0];
        EXPECT_EQ(sceneNodes(), before);
    }
}

// The buffer URI is rewritten to climb out of sub and back into the test directory, where
// inside.bin exists; the import must still refuse it, because the buffer lies outside the .gltf's
// own directory.
TEST_F(GltfImport, BuffersAreReadOnlyFromTheFilesDirectory) {
    tinygltf::Model model = gridModel({2, 2, 2, 1});
    ASSERT_TRUE(saveModel(model, file("inside.gltf"), false));
    std::ifstream in(file("inside.gltf"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string uri = "\"inside.bin\"";
    text.replace(text.find(uri), uri.size(),
                 "\"../" + directory.substr(directory.rfind('/') + 1) + "/inside.bin\"");
    ASSERT_EQ(std::system(("mkdir -p '" + file("sub") + "'").c_str()), 0);
    std::ofstream(file("sub/escape.gltf")) << text;
    EXPECT_FALSE(import(file("sub/escape.gltf")));
    // The scene was empty before, so it must stay empty.
    EXPECT_TRUE(sceneNodes().empty());
}

// A 3 by 2 grid has 6 vertices and 4 triangles per primitive. The first two triangle primitives
// add 6 vertices each and the third reuses the first's, giving 12 vertices and 3 × 4 = 12 faces.
TEST_F(GltfImport, PrimitivesOfANodeAreJoinedInOrder) {
    tinygltf::Model model = gridModel({3, 2, 2, 1});
    // A second primitive with its own vertices (the same accessors again would share them):
    // a copy of the first whose POSITION accessor is a new one over the same data.
    tinygltf::Primitive first = model.meshes[0].primitives[0];
    tinygltf::Accessor positions = model.accessors[std::size_t(first.attributes["POSITION"])];
    model.accessors.push_back(positions);
    // Shares JOINTS_0 and WEIGHTS_0 with the first primitive, so vertex 7 carries the same weights
    // as vertex 1.
    tinygltf::Primitive second = first;
    second.attributes["POSITION"] = int(model.accessors.size() - 1);
    model.meshes[0].primitives.push_back(second);
    // And a third that shares the first's vertices, and a line primitive that is skipped.
    model.meshes[0].primitives.push_back(first);
    // Named lines, which hides the fixture's lines(); the check below therefore calls
    // this->lines().
    tinygltf::Primitive lines = first;
    lines.mode = TINYGLTF_MODE_LINE;
    model.meshes[0].primitives.push_back(lines);
    ASSERT_TRUE(saveModel(model, file("joined.glb"), true));
    ASSERT_TRUE(import(file("joined.glb")));
    EXPECT_EQ(results("polyEvaluate -v grid")[0], "12");
    EXPECT_EQ(results("polyEvaluate -f grid")[0], "12");
    const std::vector<MPoint> original = points("gridShapeOrig");
    for (std::size_t v = 0; v < 6; ++v)
        EXPECT_EQ(original[v], original[v + 6]);
    EXPECT_TRUE(shown("// Warning: file: " + file("joined.glb") +
                      ": primitives without triangles or positions are skipped (1) //"))
        << ::testing::PrintToString(this->lines());
    EXPECT_EQ(weight("skinCluster1", 7, 1), weight("skinCluster1", 1, 1));
}

// An explicit type wins over the extension and is found in either case, even for a.bin or a path
// with no extension. Without a type, the extension of the last path component decides, in any
// letter case, so dir.gltf/a has no extension. An unknown type finds nothing, even for a.gltf.
TEST_F(GltfImport, ImportersAreFoundByTypeAndExtension) {
    struct Case {
        const char* type;
        const char* path;
        bool found;
    } cases[] = {
        {"", "a.gltf", true},      {"", "A.GLB", true},           {"glTF", "a.bin", true},
        {"gltf", "x", true},       {"", "a.txt", false},          {"", "noExtension", false},
        {"", "dir.gltf/a", false}, {"nonsense", "a.gltf", false},
    };
    for (const Case& c : cases) {
        const host_interchange::ImportFormat* format =
            host_interchange::ImportFormats::find(c.type, c.path);
        EXPECT_EQ(format != nullptr, c.found) << c.type << " " << c.path;
        if (format != nullptr)
            EXPECT_EQ(format->type, "glTF");
    }
    // Through the command, an unmatched extension fails with its own message.
    EXPECT_FALSE(run("file -import \"" + file("a.txt") + "\""));
    EXPECT_TRUE(shown("// Error: file: " + file("a.txt") +
                      ": no importer reads files of this extension //"));
}

// The test models of the asset import library that are glTF 2 with skins.
TEST_F(GltfImport, SimpleSkinOfTheTestModels) {
    const std::string path = "/usr/share/assimp/models/glTF2/simple_skin/simple_skin.gltf";
    // The test is skipped when the test models are not installed.
    if (!std::ifstream(path).good())
        GTEST_SKIP() << "assimp-testmodels is not installed";
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    // The same file is also loaded raw, so the import can be compared with the stored positions
    // and weights.
    ASSERT_TRUE(loader.LoadASCIIFromFile(&model, &error, &warning, path));
    ASSERT_TRUE(import(path));
    EXPECT_TRUE(
        shown("// Warning: file: " + path + ": animations are not imported (1 in the file) //"));
    const std::vector<MPoint> original = points("transformShapeOrig");
    const std::vector<MPoint> deformed = points("transformShape");
    ASSERT_EQ(original.size(), 10u);
    const auto& positions = model.accessors[1];
    const auto& view = model.bufferViews[std::size_t(positions.bufferView)];
    // Adds the view's offset and the accessor's offset, then reads packed floats: 3 per position
    // and 4 per weight.
    const float* stored =
        reinterpret_cast<const float*>(model.buffers[std::size_t(view.buffer)].data.data() +
                                       view.byteOffset + positions.byteOffset);
    const auto& weightAccessor = model.accessors[3];
    const auto& weightView = model.bufferViews[std::size_t(weightAccessor.bufferView)];
    const float* weights =
        reinterpret_cast<const float*>(model.buffers[std::size_t(weightView.buffer)].data.data() +
                                       weightView.byteOffset + weightAccessor.byteOffset);
    for (std::size_t v = 0; v < 10; ++v) {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(original[v][axis], double(stored[3 * v + std::size_t(axis)]));
            // At import, the rig deforms to the file's positions within 1e-6.
            EXPECT_NEAR(deformed[v][axis], double(stored[3 * v + std::size_t(axis)]), 1e-6);
        }
        // JOINTS_0 is (0, 1, 0, 0) for every vertex.
        EXPECT_EQ(weight("skinCluster1", unsigned(v), 0), double(weights[4 * v]));
        EXPECT_EQ(weight("skinCluster1", unsigned(v), 1), double(weights[4 * v + 1]));
    }
    EXPECT_EQ(results("ls -type joint"), (std::vector<std::string>{"joint", "joint1"}));
    EXPECT_EQ(results("polyEvaluate -f transform")[0], "8");
}

// Every glTF 2 model of the test models either imports or fails with a reason, and a failure
// leaves the scene empty.
TEST_F(GltfImport, EveryTestModelImportsOrFailsCleanly) {
    // Covers text, binary and embedded files, bad indices, a missing buffer, recursive nodes,
    // files without scene nodes, and other primitive modes; the test does not fix the outcome of
    // each file, only that it is one of the two.
    const std::string root = "/usr/share/assimp/models/glTF2";
    if (!std::ifstream(root + "/simple_skin/simple_skin.gltf").good())
        GTEST_SKIP() << "assimp-testmodels is not installed";
    const char* models[] = {
        "BoxTextured-glTF/BoxTextured.gltf",
        "BoxTextured-glTF-Binary/BoxTextured.glb",
        "BoxTextured-glTF-Embedded/BoxTextured.gltf",
        "2CylinderEngine-glTF-Binary/2CylinderEngine.glb",
        "BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb",
        "IndexOutOfRange/IndexOutOfRange.gltf",
        "IndexOutOfRange/AllIndicesOutOfRange.gltf",
        "MissingBin/BoxTextured.gltf",
        "RecursiveNodes/RecursiveNodes.gltf",
        "TestNoRootNode/NoScene.gltf",
        "TestNoRootNode/SceneWithoutNodes.gltf",
        "glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf",
        "wrongTypes/badArray.gltf",
        "issue_3269/texcoord_crash.gltf",
        "glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_00.gltf",
        "glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_07.gltf",
        "glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_13.gltf",
    };
    for (const char* model : models) {
        SCOPED_TRACE(model);
        // Clearing the scene, the undo queue and the messages for each model keeps one model's
        // result out of the next model's checks.
        host_detail::Scene::instance().clear();
        host_commands::UndoQueue::instance().flush();
        messages.clear();
        const std::string path = root + "/" + model;
        // A successful import must create nodes or say that the file holds nothing to import.
        if (import(path)) {
            EXPECT_TRUE(!sceneNodes().empty() || shown("// Warning: file: " + path +
                                                       ": the file holds nothing to import //"))
                << ::testing::PrintToString(lines());
        } else {
            EXPECT_TRUE(sceneNodes().empty());
            ASSERT_FALSE(messages.empty());
            // rfind at position 0 tests whether the last line starts with the error prefix.
            EXPECT_EQ(lines().back().rfind("// Error: file: " + path + ": ", 0), 0u)
                << lines().back();
        }
    }
}

} // namespace

} // namespace gltf_test
