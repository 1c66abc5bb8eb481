/*
 * Checks reading and writing of layer files. A layer stack on a skinned cylinder is written with
 * exportToJsonFile, then read back with importJsonFileToReferenceMesh into a ReferenceMeshHolder,
 * and the tests compare tree shape, names, opacity, enabled state, weights, mesh points and
 * triangles. Each test runs in a fresh temporary directory that SetUp creates and TearDown
 * removes, with the thread pool initialized in between. Errors are observed by capturing standard
 * output, where both operations print their error display. Other tests feed hand-written or
 * malformed files and require that a refused import returns an empty string and leaves the
 * holder's earlier manager and mesh in place.
 */
#include "core/tools/ImportExport.h"

#include "core/FlushUpdates.h"
#include "core/JsonSerialization.h"
#include "core/SkinClusterInfo.h"
#include "core/SkinLayerManager.h"
#include "core/transfer/ReferenceMeshHolder.h"
#include "core/vertexrange.h"

#include "boundCylinder.h"
#include "layerTestUtils.h"

#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MThreadPool.h>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using layers_test::addLayer;
using layers_test::BoundCylinder;
using layers_test::Row;
using layers_test::rowOf;
using layers_test::setRow;

// Vertex count of the bound cylinder; it bounds every per-vertex loop in the stack tests.
constexpr unsigned int VERTS = BoundCylinder::VERTEX_COUNT;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before any later read.
    std::ofstream(path, std::ios::binary) << text;
}

// Names come in directory-iteration order, which is unspecified; callers compare only counts or
// single-name lists.
std::vector<std::string> filesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    return names;
}

// Ids are kept in getChildren order, so comparisons check sibling order as well as membership.
std::vector<int> childIds(const SkinLayer& layer) {
    std::vector<int> ids;
    for (const SkinLayer* child : layer.getChildren())
        ids.push_back(child->getId());
    return ids;
}

// Points are flattened three doubles per vertex, so index i is coordinate i % 3 of vertex i / 3.
std::vector<double> pointsOf(const MObject& mesh) {
    MPointArray points;
    EXPECT_EQ(MFnMesh(mesh).getPoints(points, MSpace::kObject), MS::kSuccess);
    std::vector<double> flat;
    for (const MPoint& p : points)
        flat.insert(flat.end(), {p.x, p.y, p.z});
    return flat;
}

// Only the triangulation's vertex indices are kept; the per-polygon triangle counts are dropped.
std::vector<int> trianglesOf(const MObject& mesh) {
    MIntArray counts;
    MIntArray vertices;
    EXPECT_EQ(MFnMesh(mesh).getTriangles(counts, vertices), MS::kSuccess);
    return std::vector<int>(vertices.begin(), vertices.end());
}

// A single triangle (vertices 0, 1, 2 at the origin, x = 1 and y = 1) owned by mesh data.
MObject triangleMesh() {
    MPointArray points;
    points.append(0.0, 0.0, 0.0);
    points.append(1.0, 0.0, 0.0);
    points.append(0.0, 1.0, 0.0);
    // MIntArray(1, 3) is one element of value 3: a single face with three corners.
    MIntArray counts(1, 3);
    MIntArray connects;
    for (int v : {0, 1, 2})
        connects.append(v);
    MStatus status;
    // The mesh is created inside a mesh data object, giving a mesh MObject that lives without a
    // scene node.
    const MObject data = MFnMeshData().create(&status);
    EXPECT_EQ(status, MS::kSuccess);
    const MObject mesh = MFnMesh().create(3, 1, points, counts, connects, data, &status);
    EXPECT_EQ(status, MS::kSuccess);
    return mesh;
}

// A three-vertex layer file around the given "layers" and "influences" values.
std::string triangleFile(const std::string& layers, const std::string& influences = "[]") {
    // The positions match the three vertices of triangleMesh, so triangles [0,1,2] are valid; both
    // arguments are spliced in as raw JSON text.
    return R"({"mesh":{"triangles":[0,1,2],"vertPositions":[0,0,0,1,0,0,0,1,0]},"influences":)" +
           influences + R"(,"layers":)" + layers + "}";
}

class ImportExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MThreadPool::init(), MS::kSuccess);
        // mkdtemp replaces the trailing XXXXXX in place and creates the directory; on a null
        // return the test stops before directory is set.
        char pattern[] = "/tmp/vrdl2-layerfiles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override {
        // Removes everything the test wrote, including files an export left behind.
        fs::remove_all(directory);
        MThreadPool::release();
    }

    // Runs the import with the display captured; the error display goes to the output.
    MString importCapturing(const fs::path& path, std::string& shown) {
        ::testing::internal::CaptureStdout();
        // On success the result holds the file's influence list as JSON; every failing case in
        // these tests expects an empty string.
        const MString result = ImportExport::importJsonFileToReferenceMesh(holder, path.string());
        shown = ::testing::internal::GetCapturedStdout();
        return result;
    }
    MString importText(const std::string& text, std::string& shown) {
        // Every call writes to the same input.json, replacing the previous text.
        const fs::path path = directory / "input.json";
        writeFile(path, text);
        return importCapturing(path, shown);
    }
    MString importText(const std::string& text) {
        std::string shown;
        return importText(text, shown);
    }
    MStatus exportCapturing(SkinLayerManager& manager, const fs::path& path, std::string& shown) {
        ::testing::internal::CaptureStdout();
        const MStatus status = ImportExport::exportToJsonFile(manager, path.string());
        shown = ::testing::internal::GetCapturedStdout();
        return status;
    }

    fs::path directory;
    // The holder lasts for the whole test, so a later refused import can be checked against the
    // manager and mesh that an earlier import left.
    ReferenceMeshHolder holder;
};

// A cylinder on three joints with layers A (children B, C) and D, each leaf with weights of
// its own.
class SkinnedStackTest : public ImportExportTest {
protected:
    void SetUp() override {
        ImportExportTest::SetUp();
        // The mesh and skin cluster are set before any layer is added, so the layers are built
        // against the cylinder.
        manager.setTargetMesh(cylinder.shape);
        manager.setSkinCluster(cylinder.skinCluster);
        FlushUpdates scope(manager);
        a = addLayer(manager, manager.getRootLayer(), "A");
        b = addLayer(manager, a, "B");
        c = addLayer(manager, a, "C");
        // The embedded double quotes check that names are escaped on export and unescaped on
        // import.
        d = addLayer(manager, manager.getRootLayer(), "D \"quoted\"");
        for (unsigned int v = 0; v < VERTS; ++v) {
            // t runs from 0 up to (VERTS - 1) / VERTS, so B moves weight from influence 0 to
            // influence 2 across the vertices; at t = 0.5, B holds {0: 0.5, 2: 0.5} and C holds
            // {1: 0.35}.
            const float t = static_cast<float>(v) / VERTS;
            setRow(b->influenceWeightList, v, {{0, 1.0f - t}, {2, t}});
            setRow(c->influenceWeightList, v, {{1, 0.1f + 0.5f * t}});
            // D alternates 1.0 and 0.25 on influence 2 by vertex parity, and also carries an
            // explicit zero entry for influence 0.
            setRow(d->influenceWeightList, v, {{2, v % 2 == 0 ? 1.0f : 0.25f}, {0, 0.0f}});
        }
        // Opacity and enabled state are set away from their defaults, so the round trip must carry
        // them.
        c->setOpacity(0.3f);
        d->setEnabled(false);
        d->setOpacity(0.75f);
        // Each leaf is marked as wholly changed after the direct writes into its weight list.
        for (SkinLayer* layer : {b, c, d})
            layer->wholeLayerChanged(VertexRange::CHANGE_ALL);
    }

    BoundCylinder cylinder;
    SkinLayerManager manager;
    SkinLayer* a = nullptr;
    SkinLayer* b = nullptr;
    SkinLayer* c = nullptr;
    SkinLayer* d = nullptr;
};

// ---- round trip

TEST_F(SkinnedStackTest, ImportRebuildsTheExportedTreeWeightsAndMesh) {
    const fs::path path = directory / "stack.json";
    std::string shown;
    ASSERT_EQ(exportCapturing(manager, path, shown), MS::kSuccess);
    // A successful export and import both print nothing.
    EXPECT_EQ(shown, "");
    const MString result = importCapturing(path, shown);
    EXPECT_EQ(shown, "");

    std::vector<SkinClusterInfo::Influence> influences;
    ASSERT_EQ(SkinClusterInfo(cylinder.skinCluster).listInfluences(influences), MS::kSuccess);
    // The result must be the skin cluster's influence list serialized by JsonSerialization and
    // wrapped as an object with a single "influences" member.
    EXPECT_EQ(std::string(result.asChar()), std::string("{\"influences\":") +
                                                JsonSerialization::serialize(influences).asChar() +
                                                "}");

    SkinLayerManager* imported = holder.getManager();
    ASSERT_NE(imported, nullptr);
    ASSERT_EQ(imported->getMeshVertCount(), VERTS);
    const std::vector<double> importedPoints = pointsOf(holder.getMesh());
    const std::vector<double> originalPoints = pointsOf(cylinder.orig);
    ASSERT_EQ(importedPoints.size(), originalPoints.size());
    // Coordinates are compared exactly, so the file must keep each double without rounding.
    for (std::size_t i = 0; i < importedPoints.size(); ++i)
        ASSERT_EQ(importedPoints[i], originalPoints[i]) << "coordinate " << i;
    EXPECT_EQ(trianglesOf(holder.getMesh()), trianglesOf(cylinder.orig));

    // Root children must keep both their ids and their order, A before D.
    EXPECT_EQ(childIds(*imported->getRootLayer()), childIds(*manager.getRootLayer()));
    for (const SkinLayer* original : {a, b, c, d}) {
        const SkinLayer* copy = imported->getLayerByID(original->getId());
        ASSERT_NE(copy, nullptr) << original->getName();
        EXPECT_EQ(copy->getName(), original->getName());
        EXPECT_EQ(copy->getOpacity(), original->getOpacity());
        EXPECT_EQ(copy->isEnabled(), original->isEnabled());
        EXPECT_EQ(copy->getParent()->getId(), original->getParent()->getId());
        EXPECT_EQ(childIds(*copy), childIds(*original));
        for (unsigned int v = 0; v < VERTS; ++v)
            ASSERT_EQ(rowOf(copy->influenceWeightList, v), rowOf(original->influenceWeightList, v))
                << original->getName() << " vertex " << v;
    }
    // Equal layer counts show the import added no layers beyond the four checked.
    EXPECT_EQ(imported->getLayers().size(), manager.getLayers().size());
}

TEST_F(SkinnedStackTest, ExportReplacesAnExistingFileWhole) {
    const fs::path path = directory / "stack.json";
    const fs::path fresh = directory / "fresh.json";
    // Longer than the export: a truncating rewrite that stopped short would leave its tail.
    writeFile(path, std::string(1 << 20, 'x'));
    std::string shown;
    ASSERT_EQ(exportCapturing(manager, path, shown), MS::kSuccess);
    // An export to a new path serves as the reference; the overwritten file must match it byte for
    // byte.
    ASSERT_EQ(exportCapturing(manager, fresh, shown), MS::kSuccess);
    EXPECT_EQ(readFile(path), readFile(fresh));
    // Exactly two files remain, so the export left no second file beside its target.
    EXPECT_EQ(filesIn(directory).size(), 2u);
}

TEST_F(SkinnedStackTest, AnExportThatCannotBeWrittenFailsAndLeavesNothing) {
    const fs::path existingDirectory = directory / "taken";
    fs::create_directory(existingDirectory);
    writeFile(existingDirectory / "keep", "kept");
    struct Case {
        const char* what;
        fs::path path;
    };
    // One path has a missing parent directory; the other names an existing directory.
    const Case cases[] = {
        {"a directory that does not exist", directory / "missing" / "stack.json"},
        {"a path naming a directory", existingDirectory},
    };
    for (const Case& test : cases) {
        std::string shown;
        EXPECT_EQ(exportCapturing(manager, test.path, shown), MS::kFailure) << test.what;
        // The error must quote the path and follow it with a colon and a reason.
        EXPECT_NE(shown.find("// Error: Vardel: could not write the layer file \"" +
                             test.path.string() + "\": "),
                  std::string::npos)
            << test.what << ": " << shown;
        // After each failure the directory still holds only "taken", so no partial file was
        // created.
        EXPECT_EQ(filesIn(directory), std::vector<std::string>{"taken"}) << test.what;
    }
    // The existing directory's content is left untouched.
    EXPECT_EQ(filesIn(existingDirectory), std::vector<std::string>{"keep"});
}

TEST_F(ImportExportTest, AManagerWithoutMeshIsNotExported) {
    SkinLayerManager manager;
    std::string shown;
    // EXPECT_FALSE uses MStatus's bool conversion, so any failing status passes.
    EXPECT_FALSE(exportCapturing(manager, directory / "none.json", shown));
    EXPECT_NE(shown.find("the layers have no readable mesh"), std::string::npos) << shown;
    EXPECT_TRUE(filesIn(directory).empty());
}

// ---- file layout

TEST_F(ImportExportTest, TheFileIsIndentedByFourWithArraysOnOneLineAndACompactMesh) {
    SkinLayerManager manager;
    // The manager gets an input mesh but no skin cluster.
    manager.setInputMesh(triangleMesh());
    {
        FlushUpdates scope(manager);
        SkinLayer* group = addLayer(manager, manager.getRootLayer(), "G");
        SkinLayer* leaf = addLayer(manager, group, "L");
        // Leaf L gets weight 0.5 for influence 3 at vertex 0; its other two vertices stay zero.
        setRow(leaf->influenceWeightList, 0, {{3, 0.5f}});
        leaf->wholeLayerChanged(VertexRange::CHANGE_ALL);
    }
    const fs::path path = directory / "layout.json";
    std::string shown;
    ASSERT_EQ(exportCapturing(manager, path, shown), MS::kSuccess);
    // Group G shows the same influence row as its only child L, with "children" [2] and L's
    // "parentId" 1; the mesh stays compact on one line, arrays sit on one line, and objects are
    // indented by four.
    const std::string expected = R"({
    "mesh":{"triangles":[0,1,2],"vertPositions":[0.0,0.0,0.0,1.0,0.0,0.0,0.0,1.0,0.0]},
    "influences": [],
    "layers": [{
            "id": 1,
            "name": "G",
            "enabled": true,
            "opacity": 1.0,
            "index": 0,
            "paintTarget": null,
            "parentId": null,
            "children": [2],
            "effects": {
                "mirrorMask": false,
                "mirrorWeights": false,
                "mirrorDq": false
            },
            "influences": {
                "3": [0.5, 0.0, 0.0]
            }
        }, {
            "id": 2,
            "name": "L",
            "enabled": true,
            "opacity": 1.0,
            "index": 0,
            "paintTarget": null,
            "parentId": 1,
            "children": [],
            "effects": {
                "mirrorMask": false,
                "mirrorWeights": false,
                "mirrorDq": false
            },
            "influences": {
                "3": [0.5, 0.0, 0.0]
            }
        }]
})";
    // The comparison is byte-exact, covering spacing and number formatting such as 0.0.
    EXPECT_EQ(readFile(path), expected);
}

// ---- import

TEST_F(ImportExportTest, ImportResultsAreTheFilesInfluenceList) {
    struct Case {
        const char* what;
        std::string text;
        std::string result;
    };
    // Influences are copied exactly as written, including escaped quotes and an empty label; any
    // file that fails to parse yields an empty result.
    const Case cases[] = {
        {"no influences", triangleFile("[]"), R"({"influences":[]})"},
        {"influences copied as parsed",
         triangleFile("[]", R"([{"pivot":[1.0,2.5,-3.0],"name":"j \"1\"","index":4,)"
                            R"("labelText":"","labelSide":1}])"),
         R"({"influences":[{"pivot":[1.0,2.5,-3.0],"name":"j \"1\"","index":4,)"
         R"("labelText":"","labelSide":1}]})"},
        {"not JSON", "mesh: none", ""},
        {"truncated", triangleFile("[]").substr(0, 40), ""},
        {"empty file", "", ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(std::string(importText(test.text).asChar()), test.result) << test.what;
}

TEST_F(ImportExportTest, ALayerWhoseParentComesLaterInTheFileIsDetached) {
    // Layer 1 names parent 3, which comes later in the file, so it is detached; layer 3's parentId
    // 0 places it under the root just as layer 2's null does, and layer 4 goes under 2.
    const MString result = importText(triangleFile(
        R"([{"id":1,"name":"orphan","parentId":3},{"id":2,"name":"top","parentId":null},)"
        R"({"id":3,"name":"late","parentId":0},{"id":4,"name":"child","parentId":2}])"));
    ASSERT_EQ(std::string(result.asChar()), R"({"influences":[]})");
    SkinLayerManager* imported = holder.getManager();
    ASSERT_NE(imported, nullptr);
    // Detached: out of the tree, so no lookup finds it.
    ASSERT_EQ(imported->getLayers().count(1), 1u);
    EXPECT_EQ(imported->getLayers().at(1)->getParent(), nullptr);
    EXPECT_EQ(imported->getLayerByID(1), nullptr);
    EXPECT_EQ(childIds(*imported->getRootLayer()), (std::vector<int>{2, 3}));
    EXPECT_EQ(childIds(*imported->getLayerByID(2)), std::vector<int>{4});
}

TEST_F(ImportExportTest, IdsBelowTheNextFreeIdTakeTheNextOne) {
    // Trace: 5 is kept, so the next free id is 6; id 2 is below that and becomes 6, and -7 becomes
    // 7. Its parentId 6 then resolves to the layer that now carries id 6.
    importText(triangleFile(R"([{"id":5},{"id":2},{"id":-7,"parentId":6}])"));
    SkinLayerManager* imported = holder.getManager();
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(childIds(*imported->getRootLayer()), (std::vector<int>{5, 6}));
    EXPECT_EQ(childIds(*imported->getLayerByID(6)), std::vector<int>{7});
}

// Layers 1 to count, each the only child of the one before.
std::string chainOfLayers(int count) {
    // For example, chainOfLayers(2) gives [{"id":1,"parentId":0},{"id":2,"parentId":1}]; parentId
    // 0 puts the first layer under the root.
    std::string layers = "[";
    for (int id = 1; id <= count; ++id)
        layers += (id == 1 ? "" : ",") + std::string(R"({"id":)") + std::to_string(id) +
                  R"(,"parentId":)" + std::to_string(id - 1) + "}";
    return layers + "]";
}

TEST_F(ImportExportTest, AChainAsDeepAsATreeMayBeImports) {
    // A chain of exactly MAX_DEPTH layers must import, and its deepest layer must report depth
    // MAX_DEPTH, so the limit is inclusive.
    importText(triangleFile(chainOfLayers(SkinLayer::MAX_DEPTH)));
    SkinLayerManager* imported = holder.getManager();
    ASSERT_NE(imported, nullptr);
    ASSERT_NE(imported->getLayerByID(SkinLayer::MAX_DEPTH), nullptr);
    EXPECT_EQ(imported->getLayerByID(SkinLayer::MAX_DEPTH)->getDepth(), SkinLayer::MAX_DEPTH);
}

TEST_F(ImportExportTest, RefusedFilesLeaveTheReferenceMeshAsItWas) {
    // A valid import first sets up a manager and mesh that every refusal below must leave in
    // place.
    ASSERT_EQ(std::string(importText(triangleFile(R"([{"id":1,"name":"kept"}])")).asChar()),
              R"({"influences":[]})");
    SkinLayerManager* before = holder.getManager();
    const MObject meshBefore = holder.getMesh();
    ASSERT_NE(before, nullptr);

    const std::string mesh = R"("mesh":{"triangles":[0,1,2],"vertPositions":[0,0,0,1,0,0,0,1,0]})";
    const std::string rest = R"("influences":[],"layers":[])";
    // Builds a file from raw triangle and position texts, with empty influences and layers.
    auto withMesh = [&](const std::string& triangles, const std::string& positions) {
        return R"({"mesh":{"triangles":)" + triangles + R"(,"vertPositions":)" + positions + "}," +
               rest + "}";
    };
    const std::string positions = "[0,0,0,1,0,0,0,1,0]";
    // Each case pairs a refused text with a phrase its error message must contain.
    struct Case {
        std::string text;
        std::string reason;
    };
    // Traces: in [{"id":1},{"id":1,"parentId":2}] the second id 1 is below the next free id 2 and
    // becomes 2, so its parentId 2 names itself; 2147483647 is INT_MAX, so no id could be given
    // out after it.
    const Case cases[] = {
        {"{]", "it is no JSON text"},
        {std::string(100000, '[') + std::string(100000, ']'), "it holds no JSON object"},
        {"[]", "it holds no JSON object"},
        {"{" + rest + "}", "it has no \"mesh\" object"},
        {R"({"mesh":[],)" + rest + "}", "it has no \"mesh\" object"},
        {R"({"mesh":{"triangles":[]},)" + rest + "}", "\"vertPositions\" array"},
        {withMesh("[0,1,2]", "{}"), "\"vertPositions\" array"},
        {R"({"mesh":{"vertPositions":[]},)" + rest + "}", "\"triangles\" array"},
        {withMesh("\"0 1 2\"", positions), "\"triangles\" array"},
        {withMesh("[0,1,2]", "[0,0,0,1,0,0,0,\"1\",0]"), "holds a value that is no number"},
        {withMesh("[0,1,2]", "[0,0,0,1,0,0,0,1]"), "\"vertPositions\" values is no multiple of 3"},
        {withMesh("[0,1,2.0]", positions), "\"triangles\" holds a value that is no vertex index"},
        {withMesh("[0,-1,2]", positions), "\"triangles\" holds a value that is no vertex index"},
        {withMesh("[0,1,4294967295]", positions), "holds a value that is no vertex index"},
        {withMesh("[0,1,3]", positions), "names vertex 3, but the mesh has 3 vertices"},
        {withMesh("[0,1,2,0]", positions), "\"triangles\" values is no multiple of 3"},
        {withMesh("[]", positions), "its mesh has no triangles"},
        {withMesh("[0,1,2]", "[0,0,0,1,0,0,0,1e200,0]"), "holds a coordinate beyond 1e15"},
        {withMesh("[0,1,2]", "[0,0,0,-1000000000000001,0,0,0,1,0]"),
         "holds a coordinate beyond 1e15"},
        {"{" + mesh + R"(,"layers":[]})", "it has no \"influences\" array"},
        {"{" + mesh + R"(,"influences":{},"layers":[]})", "it has no \"influences\" array"},
        {"{" + mesh + R"(,"influences":[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]],"layers":[]})",
         "\"influences\" is nested too deeply"},
        {"{" + mesh + R"(,"influences":[]})", "it has no \"layers\" array"},
        {"{" + mesh + R"(,"influences":[],"layers":{}})", "it has no \"layers\" array"},
        {triangleFile(R"([{"id":1},3])"), "layer 1 is no object with an integer \"id\""},
        {triangleFile(R"([{"name":"no id"}])"), "layer 0 is no object with an integer \"id\""},
        {triangleFile(R"([{"id":"1"}])"), "layer 0 is no object with an integer \"id\""},
        {triangleFile(R"([{"id":1.0}])"), "layer 0 is no object with an integer \"id\""},
        {triangleFile(R"([{"id":1},{"id":1,"parentId":2}])"), "layer 1 names itself as its parent"},
        {triangleFile(R"([{"id":2147483647}])"), "layer 0 has an id too large to give out"},
        {triangleFile(chainOfLayers(SkinLayer::MAX_DEPTH + 1)),
         "layer 128 is nested more than 128 levels deep"},
        {withMesh("[0,1,2]", "[0,0,0,1,0,0,0,1,1e400]"), "too big"},
        {withMesh("[0,1,2]", "[0,0,0,1,0,0,0,1,-1.8e308]"), "too big"},
        {withMesh("[0,1,2]", "[0,0,0,1,0,0,0,1,-2." + std::string(400, '0') + "e400]"), "too big"},
    };
    for (const Case& test : cases) {
        std::string shown;
        EXPECT_EQ(std::string(importText(test.text, shown).asChar()), "") << test.text;
        EXPECT_NE(shown.find("// Error: Vardel: could not import the layer file"),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find(test.reason), std::string::npos) << shown;
        // The same manager pointer, the same mesh and the layer still named "kept" show that the
        // refused file replaced nothing.
        ASSERT_EQ(holder.getManager(), before) << test.text;
        EXPECT_EQ(holder.getMesh(), meshBefore);
        EXPECT_EQ(before->getLayerByID(1)->getName(), "kept");
    }
}

// Positions are the nearest doubles to their texts, however long the texts are or however
// far below the smallest double they lie (such numbers once sent the reader outside its tables).
TEST_F(ImportExportTest, PositionsAreTheNearestDoublesToTheirTexts) {
    // The texts include subnormals, a value below the smallest double, a 400-zero fraction and a
    // 300-digit mantissa; each must read as the nearest double.
    const std::vector<std::string> texts = {
        "0.1",
        "-0.0",
        "123456789012345.67890",
        "0.30000000000000004",
        "2.2250738585072011e-308",
        "4.9406564584124654e-324",
        "0." + std::string(400, '0') + "3621",
        "0.0000000000000333333333306E-325",
        "1." + std::string(300, '3'),
    };
    std::string positions = "[";
    // Nine texts fill the three vertices, three coordinates each.
    for (std::size_t i = 0; i < 9; ++i)
        positions += (i > 0 ? "," : "") + texts[i];
    positions += "]";
    const std::string file = R"({"mesh":{"triangles":[0,1,2],"vertPositions":)" + positions +
                             R"(},"influences":[],"layers":[]})";
    ASSERT_EQ(std::string(importText(file).asChar()), R"({"influences":[]})");
    MPointArray points;
    ASSERT_EQ(MFnMesh(holder.getMesh()).getPoints(points, MSpace::kObject), MS::kSuccess);
    ASSERT_EQ(points.length(), 3u);
    for (std::size_t i = 0; i < 9; ++i) {
        // strtod supplies the reference value; signbit tells -0.0 from 0.0, which compare equal.
        const double expected = std::strtod(texts[i].c_str(), nullptr);
        // Text i is coordinate i % 3 of vertex i / 3; for example, text 4 is the y of vertex 1.
        const double read =
            points[static_cast<unsigned int>(i / 3)][static_cast<unsigned int>(i % 3)];
        EXPECT_EQ(read, expected) << texts[i];
        EXPECT_EQ(std::signbit(read), std::signbit(expected)) << texts[i];
    }
}

TEST_F(ImportExportTest, AnUnreadableFileIsAnError) {
    std::string shown;
    EXPECT_EQ(std::string(importCapturing(directory / "missing.json", shown).asChar()), "");
    // The error carries the system's reason text, both for a missing file and for a path that is a
    // directory.
    EXPECT_NE(shown.find("No such file or directory"), std::string::npos) << shown;
    EXPECT_EQ(std::string(importCapturing(directory, shown).asChar()), "");
    EXPECT_NE(shown.find("Is a directory"), std::string::npos) << shown;
    // With no earlier successful import, the failed imports leave the holder without a manager.
    EXPECT_EQ(holder.getManager(), nullptr);
}

// ---- host arrays

TEST(UnserializeMayaArrayTest, ElementsAreAppendedInOrderAndOtherTypesReadAsZero) {
    rapidjson::Document document;
    document.Parse(R"([1, -2.5, "x", 3e2, null, 4])");
    MDoubleArray doubles(2, 9.0);
    // The result holds only the document's six elements, without the two prefilled 9.0 values; "x"
    // and null read as 0.
    JsonSerialization::unserializeMayaArray(document, doubles);
    EXPECT_EQ(std::vector<double>(doubles.begin(), doubles.end()),
              (std::vector<double>{1.0, -2.5, 0.0, 300.0, 0.0, 4.0}));
    MIntArray ints(7, 9);
    // In the int array, -2.5 and 3e2 also read as 0, so only elements stored as integers keep
    // their values.
    JsonSerialization::unserializeMayaArray(document, ints);
    EXPECT_EQ(std::vector<int>(ints.begin(), ints.end()), (std::vector<int>{1, 0, 0, 0, 0, 4}));

    document.Parse(R"({"a": 1})");
    // A document that is not an array leaves the array empty.
    JsonSerialization::unserializeMayaArray(document, ints);
    EXPECT_EQ(ints.length(), 0u);
}

} // namespace
