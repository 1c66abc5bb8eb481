/*
 * Tests how a SkinLayerManager binds to the skin cluster of a small bound test cylinder, and how
 * skin weights are read from and written back to it. Each test builds a BoundCylinder and may set
 * weights or plugs on its skin cluster. It then attaches a manager with setTargetMesh followed by
 * setSkinCluster, and edits layers inside a FlushUpdates scope; the tests check the skin cluster
 * only after that scope closes. The write tests run twice, once through the skin function set and
 * once through plugs. The last tests cover influence listing in SkinClusterInfo and the node
 * lookups in Utils.
 */
#include "core/SkinClusterInfo.h"

#include "core/StatusException.h"
#include "core/Utils.h"

#include "boundCylinder.h"
#include "layerTestUtils.h"

#include <maya/MFnAttribute.h>
#include <maya/MSelectionList.h>
#include <maya/MThreadPool.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using layers_test::addLayer;
using layers_test::BoundCylinder;
using layers_test::Row;
using layers_test::rowOf;
using layers_test::rowsNear;
using layers_test::setAllRows;
using layers_test::setRow;

// The warning text checked in the dropped-weights test expects this count to be 40, so VERTS + 1
// is 41.
constexpr unsigned int VERTS = BoundCylinder::VERTEX_COUNT;

class SkinClusterTest : public ::testing::Test {
protected:
    // Each test starts with an initialised thread pool and gives it back in TearDown, so every
    // init has exactly one release; a failed init stops the test before it builds any node.
    void SetUp() override { ASSERT_EQ(MS::kSuccess, MThreadPool::init().statusCode()); }
    void TearDown() override { MThreadPool::release(); }

    // Ring r of the cylinder belongs to joint 0 below the middle, to joint 2 above it and is
    // shared in the middle.
    static Row bindRow(unsigned int vertex) {
        // For example, vertex 0 lies in ring 0 and gets {0: 1.0}, while every vertex of ring 2
        // gets 0.75 on joint 1 and 0.25 on joint 2, which still sums to 1.
        const unsigned int ring = vertex / BoundCylinder::SIDES;
        if (ring < 2)
            return {{0, 1.0f}};
        if (ring > 2)
            return {{2, 1.0f}};
        return {{1, 0.75f}, {2, 0.25f}};
    }
    // Only the entries returned by bindRow are set, so any weight not listed there keeps whatever
    // value the cylinder already holds.
    static void setBindWeights(const BoundCylinder& cylinder) {
        for (unsigned int v = 0; v < VERTS; ++v) {
            for (const auto& entry : bindRow(v))
                cylinder.setWeight(v, entry.first, entry.second);
        }
    }
    // Every test attaches the mesh first and the skin cluster second; the refusal test shows that
    // a vertex-count mismatch makes this pair throw and leaves the manager unbound.
    static void attach(SkinLayerManager& manager, const BoundCylinder& cylinder) {
        manager.setTargetMesh(cylinder.shape);
        manager.setSkinCluster(cylinder.skinCluster);
    }
    // Reads only the logical indices of cylinder.joints and keeps nonzero weights as floats, so a
    // far influence never shows up here and has to be read with weight() directly.
    static Row skinRow(const BoundCylinder& cylinder, unsigned int vertex) {
        Row row;
        for (unsigned int k = 0; k < cylinder.joints.size(); ++k) {
            const double w = cylinder.weight(vertex, k);
            if (w != 0.0)
                row[k] = static_cast<float>(w);
        }
        return row;
    }
    // Captures stdout while the action runs, so a test can count the warnings that Maya prints.
    static std::string capturedDisplay(const std::function<void()>& action) {
        ::testing::internal::CaptureStdout();
        action();
        return ::testing::internal::GetCapturedStdout();
    }
    // The search resumes one character after each match, so overlapping matches are counted too.
    static int occurrences(const std::string& text, const std::string& part) {
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + 1))
            ++count;
        return count;
    }
};

// ---- binding a manager

TEST_F(SkinClusterTest, AttachingReadsTheInputMeshAndChoosesTheWritePath) {
    BoundCylinder cylinder;
    SkinLayerManager manager;
    attach(manager, cylinder);
    // After attaching, the input mesh, the vertex count and the neighbour table all come from the
    // original mesh, while the output path resolves to the deformed shape.
    EXPECT_TRUE(manager.hasSkinCluster());
    EXPECT_EQ(manager.getInputMesh(), cylinder.orig);
    EXPECT_EQ(manager.getMeshVertCount(), VERTS);
    EXPECT_EQ(manager.getNeighbourTable().getMesh(), cylinder.orig);
    // Every "matrix" element of the cylinder is connected, so the flattener writes through the
    // skin function set and not through plugs.
    EXPECT_FALSE(manager.getFlattener().isWriteViaPlugs());
    MDagPath path;
    ASSERT_EQ(manager.getOutputMeshPath(path), MS::kSuccess);
    EXPECT_EQ(path.node(), cylinder.shape);

    // The blend mode is read from the "skinningMethod" plug on each call, so the new value shows
    // without attaching again.
    EXPECT_FALSE(manager.isDqBlendMode());
    BoundCylinder::plug(cylinder.skinCluster, "skinningMethod").setInt(2);
    EXPECT_TRUE(manager.isDqBlendMode());
}

TEST_F(SkinClusterTest, AMeshOfAnotherVertexCountIsRefusedAndLeavesTheManagerUnbound) {
    BoundCylinder cylinder;
    SkinLayerManager manager;
    // A preset count of 41 does not match the cylinder's 40 vertices; the error message must name
    // 41, and the manager keeps that count and stays unbound.
    manager.setMeshVertCount(VERTS + 1);
    try {
        attach(manager, cylinder);
        FAIL() << "bound to a mesh of another vertex count";
    } catch (const StatusException& e) {
        EXPECT_EQ(e.getStatus(), MS::kInvalidParameter);
        EXPECT_NE(std::string(e.what()).find("41"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(manager.hasSkinCluster());
    EXPECT_EQ(manager.getMeshVertCount(), VERTS + 1);
}

TEST_F(SkinClusterTest, AnUnreadableInputMeshIsAStatusException) {
    SkinLayerManager manager;
    try {
        // A null MObject cannot be read as a mesh, so the exception carries the method name in its
        // text.
        manager.setInputMesh(MObject());
        FAIL() << "no exception";
    } catch (const StatusException& e) {
        EXPECT_STREQ(e.what(), "could not read mesh for SkinLayerManager::setInputMesh");
    }
}

// ---- reading and writing weights

TEST_F(SkinClusterTest, ALayerReadsTheSkinWeights) {
    BoundCylinder cylinder;
    setBindWeights(cylinder);
    // The DQ blend weight of vertex 3 is set to 0.5 before attaching; vertex 4 is left unset and
    // should read back as 0.
    cylinder.plug(cylinder.skinCluster, "blendWeights[3]").setDouble(0.5);
    SkinLayerManager manager;
    attach(manager, cylinder);
    SkinLayer* layer = addLayer(manager, manager.getRootLayer());

    {
        // The layer's initial weights must reach the root inside the flush scope, which is why the
        // root is checked alongside the layer.
        FlushUpdates scope(manager);
        layer->initializeFromSkinCluster();
    }
    for (unsigned int v = 0; v < VERTS; ++v) {
        ASSERT_TRUE(rowsNear(rowOf(layer->influenceWeightList, v), bindRow(v))) << v;
        ASSERT_TRUE(rowsNear(rowOf(manager.getRootLayer()->influenceWeightList, v), bindRow(v)))
            << v;
    }
    // The three joints sit at logical indices 0, 1 and 2, so physical and logical order match.
    EXPECT_EQ(layer->influenceWeightList.inflPhysicalToLogical,
              (std::vector<unsigned int>{0, 1, 2}));
    ASSERT_TRUE(layer->dqWeights.isInitialized());
    EXPECT_FLOAT_EQ(layer->dqWeights.getWeight(3), 0.5f);
    EXPECT_FLOAT_EQ(layer->dqWeights.getWeight(4), 0.0f);
}

// The bool parameter selects the plug write path (true) or the function-set path (false).
class SkinWritePathTest : public SkinClusterTest, public ::testing::WithParamInterface<bool> {};

// With a "matrix" element that nothing drives the function set cannot address every
// influence, and the flattener writes through plugs.
TEST_P(SkinWritePathTest, TheMixedRootIsWrittenBack) {
    const bool withDisconnectedInfluence = GetParam();
    BoundCylinder cylinder;
    setBindWeights(cylinder);
    if (withDisconnectedInfluence)
        cylinder.plug(cylinder.skinCluster, "matrix[5]")
            .setMObject(MFnMatrixData().create(MMatrix()));
    SkinLayerManager manager;
    attach(manager, cylinder);
    // The flattener's choice of write path is fixed at attach time and must match the parameter.
    EXPECT_EQ(manager.getFlattener().isWriteViaPlugs(), withDisconnectedInfluence);

    SkinLayer* base = addLayer(manager, manager.getRootLayer(), "base");
    SkinLayer* top = addLayer(manager, manager.getRootLayer(), "top");
    {
        FlushUpdates scope(manager);
        base->initializeFromSkinCluster();
        // Top puts every vertex fully on joint 1, but its mask hides it everywhere except vertex 0
        // (half) and vertex 20 (fully).
        setAllRows(top->influenceWeightList, {{1, 1.0f}});
        top->mask.resize(VERTS, 0.0f);
        top->mask.setWeight(0, 0.5f);
        top->mask.setWeight(20, 1.0f);
    }
    // Vertex 0 mixes half of the bind row {0: 1} with half of {1: 1}; vertex 39 is masked out and
    // keeps its bind row on joint 2.
    EXPECT_TRUE(rowsNear(skinRow(cylinder, 0), {{0, 0.5f}, {1, 0.5f}}));
    EXPECT_TRUE(rowsNear(skinRow(cylinder, 20), {{1, 1.0f}}));
    EXPECT_TRUE(rowsNear(skinRow(cylinder, 39), {{2, 1.0f}}));

    // A stroke on a few vertices writes those, influences that dropped to zero included.
    top->mask.setWeight(20, 0.0f);
    // Vertex 20 is now masked out and vertex 39 fully shown, but only the range passed to
    // vertexRangeChanged below is written.
    top->mask.setWeight(39, 1.0f);
    {
        FlushUpdates scope(manager);
        VertexRange stroke;
        stroke.changeType = VertexRange::CHANGE_MASK;
        stroke.addVertex(20);
        stroke.addVertex(39);
        // Vertex 20 returns to its bind row and its joint-1 weight must be cleared to zero, vertex
        // 39 moves to joint 1, and vertex 0 is outside the stroke and stays as it was.
        top->vertexRangeChanged(stroke);
    }
    EXPECT_TRUE(rowsNear(skinRow(cylinder, 20), bindRow(20)));
    EXPECT_TRUE(rowsNear(skinRow(cylinder, 39), {{1, 1.0f}}));
    EXPECT_TRUE(rowsNear(skinRow(cylinder, 0), {{0, 0.5f}, {1, 0.5f}}));
}

// Names each instance after its write path so that failures say which path broke.
INSTANTIATE_TEST_SUITE_P(Paths, SkinWritePathTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ViaPlugs")
                                               : std::string("ViaSkinFunctionSet");
                         });

// An influence at a far logical index (a joint connected to "matrix[2000000000]") is read
// into a layer and written back on both write paths, and no table reaches up to its index.
TEST_P(SkinWritePathTest, AFarLogicalIndexIsReadAndWrittenBack) {
    // An influence index far above the three bound joints.
    constexpr unsigned int FAR = 2000000000u;
    BoundCylinder cylinder;
    if (GetParam())
        cylinder.plug(cylinder.skinCluster, "matrix[5]")
            .setMObject(MFnMatrixData().create(MMatrix()));
    // The extra joint is parented under the last joint and drives element 2000000000 of "matrix".
    MObject farJoint = MFnDagNode().create("joint", cylinder.joints.back());
    MDGModifier modifier;
    modifier.connect(BoundCylinder::plug(farJoint, "worldMatrix[0]"),
                     BoundCylinder::plug(cylinder.skinCluster, "matrix[2000000000]"));
    ASSERT_EQ(modifier.doIt(), MS::kSuccess);
    // Vertices below SIDES go fully to the far influence and every other vertex goes fully to
    // joint 0.
    for (unsigned int v = 0; v < VERTS; ++v)
        cylinder.setWeight(v, v < BoundCylinder::SIDES ? FAR : 0, 1.0);
    SkinLayerManager manager;
    attach(manager, cylinder);
    EXPECT_EQ(manager.getFlattener().isWriteViaPlugs(), GetParam());

    SkinLayer* base = addLayer(manager, manager.getRootLayer(), "base");
    {
        FlushUpdates scope(manager);
        base->initializeFromSkinCluster();
    }
    EXPECT_TRUE(rowsNear(rowOf(base->influenceWeightList, 0), {{FAR, 1.0f}}));
    // Both lookup tables stay below 4096 entries, which shows they are not sized by the far index.
    EXPECT_LT(base->influenceWeightList.getLogicalToPhysical().size(), 4096u);
    EXPECT_LT(manager.getRootLayer()->influenceWeightList.getLogicalToPhysical().size(), 4096u);

    // Moving a vertex onto the far influence writes it into the skin cluster.
    {
        FlushUpdates scope(manager);
        // Vertex 20 is split 0.25 on the far influence and 0.75 on joint 0, and only vertex 20 is
        // in the stroke.
        setRow(base->influenceWeightList, 20, {{FAR, 0.25f}, {0, 0.75f}});
        VertexRange stroke;
        stroke.changeType = VertexRange::CHANGE_WEIGHTS;
        stroke.addVertex(20);
        base->vertexRangeChanged(stroke);
    }
    EXPECT_TRUE(rowsNear(skinRow(cylinder, 20), {{0, 0.75f}}));
    EXPECT_NEAR(cylinder.weight(20, FAR), 0.25, 1e-6);
    // Vertex 0 lies outside the stroke and keeps its full weight on the far influence.
    EXPECT_NEAR(cylinder.weight(0, FAR), 1.0, 1e-6);
}

TEST_F(SkinClusterTest, WithoutLayerWeightsEveryInfluenceIsWrittenAsZero) {
    BoundCylinder cylinder;
    setBindWeights(cylinder);
    SkinLayerManager manager;
    attach(manager, cylinder);
    // A layer that holds no weights: a stack without any layer leaves the skin cluster alone.
    addLayer(manager, manager.getRootLayer());
    {
        FlushUpdates scope(manager);
        // Marking the whole root changed forces a full write of a mix built from an empty layer.
        manager.getRootLayer()->wholeLayerChanged(VertexRange::CHANGE_WEIGHTS);
    }
    // All three connected influences are scheduled for writing, and every weight of each one comes
    // out as zero.
    EXPECT_EQ(manager.getFlattener().getInfluencesToWrite(),
              (std::unordered_set<unsigned int>{0, 1, 2}));
    for (unsigned int v = 0; v < VERTS; ++v)
        ASSERT_TRUE(skinRow(cylinder, v).empty()) << v;
}

TEST_F(SkinClusterTest, WeightsOutsideTheMeshOrTheInfluencesAreDroppedWithOneWarningEach) {
    BoundCylinder cylinder;
    setBindWeights(cylinder);
    // Vertex 120 is beyond the mesh and influence 7 has no "matrix" connection; two vertices carry
    // influence 7, yet only one warning for it is expected.
    cylinder.setWeight(120, 0, 1.0);
    cylinder.setWeight(4, 7, 0.5);
    cylinder.setWeight(9, 7, 0.5);
    SkinLayerManager manager;
    attach(manager, cylinder);
    SkinLayer* layer = addLayer(manager, manager.getRootLayer());

    const std::string shown = capturedDisplay([&] {
        FlushUpdates scope(manager);
        layer->initializeFromSkinCluster();
    });
    EXPECT_EQ(occurrences(shown, "// Warning: Vardel: weight values were found for vertex 120 "
                                 "but mesh only has 40 vertices //"),
              1)
        << shown;
    EXPECT_EQ(occurrences(shown, "// Warning: Vardel: weight values were found for invalid "
                                 "influence index 7 //"),
              1)
        << shown;
    // Exactly two warnings in total: one for the vertex and one for the influence.
    EXPECT_EQ(occurrences(shown, "Warning"), 2) << shown;
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 4), bindRow(4)));
    EXPECT_FALSE(layer->influenceWeightList.hasLogicalInfluence(7));
}

TEST_F(SkinClusterTest, SkinFunctionSetWritesGoInChunksOf524288Vertices) {
    std::vector<std::pair<unsigned int, unsigned int>> chunks;
    auto record = [&chunks](unsigned int first, unsigned int count) {
        chunks.emplace_back(first, count);
    };
    // 600000 vertices give one full chunk of 524288 and a remainder of 600000 - 524288 = 75712
    // starting at 524288; exactly 524288 gives one chunk and 0 gives none.
    SkinClusterInfo::forEachWriteChunk(600000, record);
    EXPECT_EQ(chunks,
              (std::vector<std::pair<unsigned int, unsigned int>>{{0, 524288}, {524288, 75712}}));
    chunks.clear();
    SkinClusterInfo::forEachWriteChunk(524288, record);
    EXPECT_EQ(chunks.size(), 1u);
    chunks.clear();
    SkinClusterInfo::forEachWriteChunk(0, record);
    EXPECT_TRUE(chunks.empty());
}

TEST_F(SkinClusterTest, OneBlendWeightIsWrittenAsItIsSeveralAreClamped) {
    BoundCylinder cylinder;
    SkinLayerManager manager;
    attach(manager, cylinder);
    SkinLayer* layer = addLayer(manager, manager.getRootLayer());
    { FlushUpdates attached(manager); }
    layer->dqWeights.resize(VERTS, 0.0f);
    layer->dqWeights.setWeight(5, 1.3f);
    layer->dqWeights.setWeight(6, 1.3f);
    layer->dqWeights.setWeight(7, -0.5f);

    auto change = [&](std::vector<unsigned int> vertices) {
        FlushUpdates scope(manager);
        VertexRange range;
        range.changeType = VertexRange::CHANGE_DQ_WEIGHTS;
        for (const unsigned int v : vertices)
            range.addVertex(v);
        layer->vertexRangeChanged(range);
    };
    // A change to a single vertex writes 1.3 unclamped; a change to two vertices clamps 1.3 to 1
    // and -0.5 to 0.
    change({5});
    EXPECT_NEAR(cylinder.blendWeight(5), 1.3, 1e-6);
    change({6, 7});
    EXPECT_DOUBLE_EQ(cylinder.blendWeight(6), 1.0);
    EXPECT_DOUBLE_EQ(cylinder.blendWeight(7), 0.0);
}

// ---- influences

TEST_F(SkinClusterTest, InfluencesListPathsPivotsAndLabels) {
    BoundCylinder cylinder;
    MFnDependencyNode joint0(cylinder.joints[0]);
    // Joint 0 gets side 1 and type 18 with "otherType" set, and joint 1 gets side 5 and type 3
    // with no other type.
    joint0.findPlug("side", false).setInt(1);
    joint0.findPlug("type", false).setInt(18);
    joint0.findPlug("otherType", false).setString("Wrist");
    MFnDependencyNode joint1(cylinder.joints[1]);
    joint1.findPlug("side", false).setInt(5);
    joint1.findPlug("type", false).setInt(3);
    // "matrix[4]" holds a matrix that nothing drives, so it becomes a fourth influence that has no
    // joint.
    cylinder.plug(cylinder.skinCluster, "matrix[4]").setMObject(MFnMatrixData().create(MMatrix()));

    SkinClusterInfo info(cylinder.skinCluster);
    std::vector<SkinClusterInfo::Influence> influences;
    ASSERT_EQ(info.listInfluences(influences), MS::kSuccess);
    // Influences come back in logical order 0, 1, 2, 4, so index 3 of the vector holds logical 4.
    ASSERT_EQ(influences.size(), 4u);
    const unsigned int logicals[] = {0, 1, 2, 4};
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_EQ(influences[i].logicalIndex, logicals[i]);
    for (unsigned int i = 0; i < 3; ++i) {
        ASSERT_TRUE(influences[i].path.isValid()) << i;
        EXPECT_EQ(influences[i].path.node(), cylinder.joints[i]);
    }
    EXPECT_FALSE(influences[3].path.isValid());
    // The unconnected influence has no valid DAG path and is listed under the name "disconnected".
    EXPECT_EQ(influences[3].name, MString("disconnected"));

    // The test expects joint 0's label to come from its "otherType" string, joint 1's side of 5 to
    // read back as 0 with "type3" as its text, and joint 2 to have empty text.
    EXPECT_EQ(influences[0].labelSide, 1);
    EXPECT_EQ(influences[0].labelText, MString("Wrist"));
    EXPECT_EQ(influences[1].labelSide, 0);
    EXPECT_EQ(influences[1].labelText, MString("type3"));
    EXPECT_EQ(influences[2].labelText, MString(""));

    // Bind pivots come from the skin cluster's bind data: joint 1 sits at y 0 and joint 2 at y 2.
    EXPECT_NEAR(influences[1].pivot.y, 0.0, 1e-9);
    EXPECT_NEAR(influences[2].pivot.y, 2.0, 1e-9);
    EXPECT_NEAR(influences[2].currentPivot.y, 2.0, 1e-9);

    // Moving a joint moves its current pivot, not its bind pivot.
    MFnTransform(cylinder.joints[0]).setTranslation(MVector(1.0, -2.0, 0.0), MSpace::kTransform);
    // Joint 2 lies below joint 0, so moving joint 0 shifts joint 2's current pivot by x 1 while
    // its bind and pre-bind pivots stay put.
    info.updateCurrentPivots(influences);
    EXPECT_NEAR(influences[2].currentPivot.x, 1.0, 1e-9);
    EXPECT_NEAR(influences[2].pivot.x, 0.0, 1e-9);
    EXPECT_NEAR(info.getInfluencePreBindPivot(2).y, 2.0, 1e-9);

    std::vector<unsigned int> children;
    // Only direct children are listed: joint 0 yields {1} and not joint 2, and the vector is
    // refilled on each call.
    info.enumerateInfluenceChildren(0, children);
    EXPECT_EQ(children, std::vector<unsigned int>{1});
    info.enumerateInfluenceChildren(2, children);
    EXPECT_TRUE(children.empty());
    info.enumerateInfluenceChildren(4, children);
    EXPECT_TRUE(children.empty());
    // Lookup is by logical index, so logical 4 resolves while logical 3 has no influence and
    // returns nullptr.
    ASSERT_NE(info.getInfluenceByLogicalId(4), nullptr);
    EXPECT_EQ(info.getInfluenceByLogicalId(3), nullptr);
}

// ---- lookups

TEST_F(SkinClusterTest, TheSkinClusterIsFoundFromTheMeshItsTransformOrItself) {
    BoundCylinder cylinder;
    // The skin cluster is found from the transform, from the shape or from the node itself; a null
    // object or a joint yields a null MObject.
    EXPECT_EQ(Utils::findSkinCluster(cylinder.transform), cylinder.skinCluster);
    EXPECT_EQ(Utils::findSkinCluster(cylinder.shape), cylinder.skinCluster);
    EXPECT_EQ(Utils::findSkinCluster(cylinder.skinCluster), cylinder.skinCluster);
    EXPECT_TRUE(Utils::findSkinCluster(MObject()).isNull());
    EXPECT_TRUE(Utils::findSkinCluster(cylinder.joints[2]).isNull());

    MDagPath path;
    MDagPath::getAPathTo(cylinder.transform, path);
    // Extending a path that already ends at the shape still succeeds and leaves it unchanged; a
    // joint has no shape to extend to.
    ASSERT_TRUE(Utils::saferExtendToShape(path));
    EXPECT_EQ(path.node(), cylinder.shape);
    EXPECT_TRUE(Utils::saferExtendToShape(path));
    EXPECT_EQ(path.node(), cylinder.shape);
    MDagPath::getAPathTo(cylinder.joints[2], path);
    EXPECT_FALSE(Utils::saferExtendToShape(path));

    MObject mesh;
    // Following "outputGeometry[0]" leads to the deformed shape.
    ASSERT_TRUE(Utils::findOutputMesh(
        BoundCylinder::plug(cylinder.skinCluster, "outputGeometry[0]"), mesh));
    EXPECT_EQ(mesh, cylinder.shape);
    // The joint's "side" drives nothing.
    EXPECT_FALSE(Utils::findOutputMesh(BoundCylinder::plug(cylinder.joints[2], "side"), mesh));
}

TEST_F(SkinClusterTest, ChildAttributesAndSelectionsAreFoundByName) {
    BoundCylinder cylinder;
    const MFnDependencyNode skin(cylinder.skinCluster);
    MObject child;
    // "weights" is a child of the "weightList" compound; a failed lookup resets child to null, and
    // "matrix" has no child named "weights".
    ASSERT_TRUE(Utils::findChildAttr(skin.attribute("weightList"), "weights", child));
    EXPECT_EQ(MFnAttribute(child).name(), MString("weights"));
    EXPECT_FALSE(Utils::findChildAttr(skin.attribute("weightList"), "matrix", child));
    EXPECT_TRUE(child.isNull());
    EXPECT_FALSE(Utils::findChildAttr(skin.attribute("matrix"), "weights", child));

    MSelectionList list;
    // Two node names joined with "/" are parsed into a selection of two, with the skin cluster
    // first.
    const MString names = skin.name() + "/" + MFnDependencyNode(cylinder.joints[1]).name();
    ASSERT_EQ(Utils::getSelectionFromString(names, list), MS::kSuccess);
    ASSERT_EQ(list.length(), 2u);
    MObject first;
    list.getDependNode(0, first);
    EXPECT_EQ(first, cylinder.skinCluster);
    // An unknown node name makes the lookup return a non-success status.
    EXPECT_NE(Utils::getSelectionFromString("noSuchNode", list), MS::kSuccess);
}

} // namespace
