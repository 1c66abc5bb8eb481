/*
 * Tests ReferenceMeshHolder, the single instance that exists while the plug-in is loaded. It
 * builds a triangle mesh from a flat array of coordinates and a flat array of indices, and pairs
 * it with a new SkinLayerManager. Each successful setMesh replaces both the mesh and the manager.
 * Input that is not whole triples, or that points outside the vertices, returns kInvalidParameter
 * and keeps what was there before, including nothing. The manager has no skin cluster, yet layers
 * in it must still mix into its root.
 */
#include "core/transfer/ReferenceMeshHolder.h"

#include "core/FlushUpdates.h"
#include "core/SkinLayer.h"

#include "layerTestUtils.h"
#include "pluginFixture.h"

#include <maya/MFnMesh.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using layers_test::addLayer;
using layers_test::rowOf;
using layers_test::rowsNear;
using layers_test::setAllRows;

// Copies into the host's array types, which setMesh takes.
MDoubleArray doubles(const std::vector<double>& values) {
    MDoubleArray result;
    for (const double value : values)
        result.append(value);
    return result;
}

MIntArray ints(const std::vector<int>& values) {
    MIntArray result;
    for (const int value : values)
        result.append(value);
    return result;
}

// A unit square of two triangles.
const std::vector<double> SQUARE = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
// Two triangles sharing the diagonal from vertex 0 to vertex 2.
const std::vector<int> SQUARE_TRIANGLES = {0, 1, 2, 0, 2, 3};

class ReferenceMeshHolderTest : public layers_test::PluginLoadedTest {
protected:
    // instance is set only while the plug-in is loaded, which the PluginLoadedTest base arranges.
    ReferenceMeshHolder& holder() { return *ReferenceMeshHolder::instance; }
};

TEST_F(ReferenceMeshHolderTest, ExistsWhileThePluginIsLoadedWithoutAMeshAtFirst) {
    ASSERT_NE(ReferenceMeshHolder::instance, nullptr);
    EXPECT_EQ(holder().getManager(), nullptr);
    EXPECT_TRUE(holder().getMesh().isNull());
}

TEST_F(ReferenceMeshHolderTest, BuildsATriangleMeshWithAManagerForIt) {
    ASSERT_EQ(holder().setMesh(doubles(SQUARE), ints(SQUARE_TRIANGLES)), MS::kSuccess);
    const MFnMesh mesh(holder().getMesh());
    EXPECT_EQ(mesh.numVertices(), 4);
    EXPECT_EQ(mesh.numPolygons(), 2);
    MPoint corner;
    // Vertex 2 is the third triple, (1, 1, 0), and polygon 1 is the second triangle, 0 2 3.
    ASSERT_EQ(mesh.getPoint(2, corner), MS::kSuccess);
    EXPECT_EQ(corner, MPoint(1, 1, 0));
    MIntArray vertices;
    ASSERT_EQ(mesh.getPolygonVertices(1, vertices), MS::kSuccess);
    EXPECT_EQ(vertices.length(), 3u);
    EXPECT_EQ(vertices[0], 0);
    EXPECT_EQ(vertices[2], 3);

    SkinLayerManager* manager = holder().getManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getMeshVertCount(), 4u);
    // A manager made for a bare mesh has no skin cluster.
    EXPECT_FALSE(manager->hasSkinCluster());
}

TEST_F(ReferenceMeshHolderTest, EverySetMeshReplacesTheManager) {
    ASSERT_EQ(holder().setMesh(doubles(SQUARE), ints(SQUARE_TRIANGLES)), MS::kSuccess);
    // A layer added to the first manager must not survive the second setMesh; the empty root below
    // shows the manager is new, not just resized.
    addLayer(*holder().getManager(), holder().getManager()->getRootLayer());
    ASSERT_EQ(holder().setMesh(doubles({0, 0, 0, 1, 0, 0, 0, 1, 0}), ints({0, 1, 2})),
              MS::kSuccess);
    EXPECT_EQ(MFnMesh(holder().getMesh()).numVertices(), 3);
    EXPECT_EQ(holder().getManager()->getMeshVertCount(), 3u);
    EXPECT_TRUE(holder().getManager()->getRootLayer()->getChildren().empty());
}

struct Refusal {
    const char* name;
    std::vector<double> vertices;
    std::vector<int> triangles;
};

class ReferenceMeshRefusalTest : public ReferenceMeshHolderTest,
                                 public ::testing::WithParamInterface<Refusal> {};

TEST_P(ReferenceMeshRefusalTest, LeavesThePreviousMeshAndManager) {
    ASSERT_EQ(holder().setMesh(doubles(SQUARE), ints(SQUARE_TRIANGLES)), MS::kSuccess);
    const MObject mesh = holder().getMesh();
    const SkinLayerManager* manager = holder().getManager();

    // Each case fails validation before anything is replaced, so the mesh object and the manager
    // pointer stay the same.
    EXPECT_EQ(holder().setMesh(doubles(GetParam().vertices), ints(GetParam().triangles)),
              MS::kInvalidParameter);
    EXPECT_EQ(holder().getMesh(), mesh);
    EXPECT_EQ(holder().getManager(), manager);
    EXPECT_EQ(MFnMesh(holder().getMesh()).numVertices(), 4);
}

// Each case's name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReferenceMeshRefusalTest,
    ::testing::Values(Refusal{"TenDoubles", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0}, {0, 1, 2}},
                      Refusal{"SevenIndices", SQUARE, {0, 1, 2, 0, 2, 3, 1}},
                      Refusal{"NegativeIndex", SQUARE, {0, 1, 2, 0, -1, 3}},
                      Refusal{"IndexPastTheVertices", SQUARE, {0, 1, 2, 0, 2, 4}},
                      Refusal{"IndicesWithoutVertices", {}, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST_F(ReferenceMeshHolderTest, ARefusalBeforeAnyMeshLeavesNone) {
    // Two doubles are not a whole triple, and with no earlier mesh both stay empty.
    EXPECT_EQ(holder().setMesh(doubles({1, 2}), ints({})), MS::kInvalidParameter);
    EXPECT_EQ(holder().getManager(), nullptr);
    EXPECT_TRUE(holder().getMesh().isNull());
}

// Imported layers live in a manager without a skin cluster: they must mix into its root and
// nothing may try to write skin weights.
TEST_F(ReferenceMeshHolderTest, ItsManagerMixesLayersWithoutASkinCluster) {
    ASSERT_EQ(holder().setMesh(doubles(SQUARE), ints(SQUARE_TRIANGLES)), MS::kSuccess);
    SkinLayerManager& manager = *holder().getManager();
    SkinLayer* base = addLayer(manager, manager.getRootLayer(), "base");
    SkinLayer* top = addLayer(manager, manager.getRootLayer(), "top");
    {
        // The scope covers every change, so the flattener handles them together when it ends.
        FlushUpdates scope(manager);
        setAllRows(base->influenceWeightList, {{0, 1.0f}});
        setAllRows(top->influenceWeightList, {{1, 1.0f}});
        // At opacity 0.25 top gives influence 1 a weight of 0.25 and leaves 0.75 of base's
        // influence 0, which is the row checked below.
        top->setOpacity(0.25f);
        // Both layers are marked changed in full so every vertex of the root is recomputed.
        manager.getFlattener().wholeLayerChanged(*base, VertexRange::CHANGE_WEIGHTS);
        manager.getFlattener().wholeLayerChanged(*top, VertexRange::CHANGE_WEIGHTS);
    }
    for (unsigned int v = 0; v < 4; ++v)
        EXPECT_TRUE(rowsNear(rowOf(manager.getRootLayer()->influenceWeightList, v),
                             {{0, 0.75f}, {1, 0.25f}}))
            << "vertex " << v;
}

} // namespace

// Uses its own plug-in object rather than the loaded fixture, so the whole load and unload cycle
// runs here.
TEST(ReferenceMeshHolderLifetime, IsDestroyedWhenThePluginUnloads) {
    const MObject plugin = host_detail::createPluginObject("vrdl2", "/tests/vrdl2.so");
    ASSERT_EQ(PluginLoading::initialize(plugin, "tests"), MS::kSuccess);
    EXPECT_NE(ReferenceMeshHolder::instance, nullptr);
    ASSERT_EQ(PluginLoading::uninitialize(plugin), MS::kSuccess);
    EXPECT_EQ(ReferenceMeshHolder::instance, nullptr);
}
