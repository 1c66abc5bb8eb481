#include "core/transfer/NeighbourAssociationInfo.h"

#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"

#include "layerTestUtils.h"
#include "meshDataTestUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using layers_test::addLayer;
using layers_test::makeMesh;
using layers_test::MeshArrays;
using layers_test::Row;
using layers_test::rowOf;
using layers_test::rowsNear;
using layers_test::setRow;

std::map<unsigned int, double> sorted(const VertexNeighbourWeights& weights) {
    return std::map<unsigned int, double>(weights.begin(), weights.end());
}

// Vertex 0 at the origin with neighbours 1 (at distance 1) and 2 (at distance 3); vertex 3 is
// joined to 1 and 2 only, and vertex 4 belongs to no face.
MeshArrays fan() {
    MeshArrays arrays;
    arrays.points = {MPoint(0, 0, 0), MPoint(1, 0, 0), MPoint(0, 3, 0), MPoint(1, 3, 0),
                     MPoint(9, 9, 9)};
    arrays.counts = {3, 3};
    arrays.connects = {0, 1, 2, 1, 3, 2};
    return arrays;
}

TEST(NeighbourAssociationInfo, WeighsNeighboursByInverseDistance) {
    NeighbourAssociationInfo table;
    table.initialize(makeMesh(fan()));
    const std::map<unsigned int, double> weights = sorted(table.getVertexNeighbours(0));
    ASSERT_EQ(weights.size(), 2u);
    EXPECT_NEAR(weights.at(1), 0.75, 1e-6);
    EXPECT_NEAR(weights.at(2), 0.25, 1e-6);
}

// Distances of points far out overflow: the neighbours then share alike, never NaN.
TEST(NeighbourAssociationInfo, NeighboursOfOverflowingDistancesShareAlike) {
    MeshArrays arrays = fan();
    arrays.points[2] = MPoint(0, 1e300, 0);
    NeighbourAssociationInfo table;
    table.initialize(makeMesh(arrays));
    const std::map<unsigned int, double> weights = sorted(table.getVertexNeighbours(0));
    ASSERT_EQ(weights.size(), 2u);
    EXPECT_EQ(weights.at(1), 0.5);
    EXPECT_EQ(weights.at(2), 0.5);
}

TEST(NeighbourAssociationInfo, NeighboursAreTheVerticesJoinedByAnEdge) {
    // 4 x 2 vertices, quads without diagonals.
    NeighbourAssociationInfo table;
    table.initialize(makeMesh(layers_test::gridPlane(3, 1, 3.0, 1.0)));
    const std::vector<std::vector<unsigned int>> expected = {{1, 4}, {0, 2, 5}, {1, 3, 6},
                                                             {2, 7}, {0, 5},    {1, 4, 6}};
    for (unsigned int v = 0; v < expected.size(); ++v) {
        std::vector<unsigned int> ids;
        for (const auto& entry : sorted(table.getVertexNeighbours(v)))
            ids.push_back(entry.first);
        EXPECT_EQ(ids, expected[v]) << "vertex " << v;
    }
}

TEST(NeighbourAssociationInfo, EveryVertexsWeightsSumToOne) {
    NeighbourAssociationInfo table;
    table.initialize(makeMesh(layers_test::gridPlane(3, 2, 3.0, 1.0)));
    for (unsigned int v = 0; v < 12; ++v) {
        double sum = 0.0;
        for (const auto& entry : table.getVertexNeighbours(v))
            sum += entry.second;
        EXPECT_NEAR(sum, 1.0, 1e-12) << "vertex " << v;
    }
}

TEST(NeighbourAssociationInfo, AnswersNothingForVerticesTheMeshLacks) {
    NeighbourAssociationInfo table;
    table.initialize(makeMesh(fan()));
    EXPECT_TRUE(table.getVertexNeighbours(4).empty()); // isolated
    EXPECT_TRUE(table.getVertexNeighbours(5).empty()); // past the end

    NeighbourAssociationInfo unbound;
    EXPECT_TRUE(unbound.getVertexNeighbours(0).empty());
}

TEST(NeighbourAssociationInfo, InitializeForgetsTheOldMesh) {
    NeighbourAssociationInfo table;
    table.initialize(makeMesh(fan()));
    ASSERT_EQ(table.getVertexNeighbours(0).size(), 2u);
    MeshArrays moved = fan();
    moved.points[2] = MPoint(0, 1, 0); // both neighbours at distance 1 now
    table.initialize(makeMesh(moved));
    const std::map<unsigned int, double> weights = sorted(table.getVertexNeighbours(0));
    EXPECT_NEAR(weights.at(1), 0.5, 1e-9);
    EXPECT_NEAR(weights.at(2), 0.5, 1e-9);
}

// The manager binds its table to its input mesh, so flooding a layer fills the vertices
// without weights from their weighted neighbours.
class ManagerFloodTest : public layers_test::LayerManagerTest {
protected:
    ManagerFloodTest() : LayerManagerTest(0) {}
};

TEST_F(ManagerFloodTest, FloodToTransparencySpreadsIntoEmptyVertices) {
    // A plane of 4 x 2 vertices plus a vertex on no face; only vertex 0 carries weights.
    MeshArrays arrays = layers_test::gridPlane(3, 1, 3.0, 1.0);
    arrays.points.emplace_back(10, 10, 10);
    const MObject mesh = makeMesh(arrays);
    manager.setInputMesh(mesh);
    EXPECT_EQ(manager.getNeighbourTable().getMesh(), mesh);
    SkinLayer* layer = addLayer(manager, &root());
    setRow(layer->influenceWeightList, 0, {{2, 0.25f}, {7, 0.25f}});

    layer->floodToTransparency(nullptr);

    for (unsigned int v = 0; v < 8; ++v)
        EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, v), {{2, 0.5f}, {7, 0.5f}}))
            << "vertex " << v;
    // Nothing leads to the lone vertex.
    EXPECT_TRUE(rowOf(layer->influenceWeightList, 8).empty());
}

} // namespace
