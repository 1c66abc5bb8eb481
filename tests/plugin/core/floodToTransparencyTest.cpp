#include "core/SkinLayerWeightList.h"
#include "core/vertexNeighbours.h"

#include "weightsMapTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using weights_test::makeMap;
using weights_test::row;
using weights_test::rowsNear;
using weights_test::setRow;

struct Point {
    double x;
    double y;
};

// Neighbour weights as the mesh table computes them: inverse edge length, normalized to sum
// 1 per vertex. The smallest weight therefore belongs to the farthest neighbour.
class EdgeNeighbours : public VertexNeighbours {
public:
    EdgeNeighbours(const std::vector<Point>& points,
                   const std::vector<std::pair<unsigned int, unsigned int>>& edges)
        : table(points.size()) {
        for (const auto& edge : edges) {
            const double length = std::hypot(points[edge.first].x - points[edge.second].x,
                                             points[edge.first].y - points[edge.second].y);
            table[edge.first][edge.second] = 1.0 / length;
            table[edge.second][edge.first] = 1.0 / length;
        }
        for (VertexNeighbourWeights& neighbours : table) {
            double sum = 0.0;
            for (const auto& entry : neighbours)
                sum += entry.second;
            for (auto& entry : neighbours)
                entry.second /= sum;
        }
    }

    const VertexNeighbourWeights& getVertexNeighbours(unsigned int vertex) override {
        return table.at(vertex);
    }

    // For tables that are deliberately not symmetric.
    std::vector<VertexNeighbourWeights> table;
};

// Vertices 0..count-1 in a line, one unit apart.
EdgeNeighbours strip(unsigned int count) {
    std::vector<Point> points;
    std::vector<std::pair<unsigned int, unsigned int>> edges;
    for (unsigned int v = 0; v < count; ++v) {
        points.push_back({static_cast<double>(v), 0.0});
        if (v > 0)
            edges.emplace_back(v - 1, v);
    }
    return EdgeNeighbours(points, edges);
}

TEST(FloodToTransparency, StripTakesTheNormalizedRowOfItsOnlySeed) {
    EdgeNeighbours neighbours = strip(6);
    InfluenceWeightsMap map = makeMap(6, {4, 1, 7});
    setRow(map, 5, {0.1f, 0.3f, 0.1f});
    map.floodToTransparency(neighbours);
    for (unsigned int v = 0; v < 6; ++v)
        EXPECT_TRUE(rowsNear(row(map, v), {0.2f, 0.6f, 0.2f})) << v;
}

TEST(FloodToTransparency, SeedsAreNormalizedAndKeepTheirOwnRows) {
    EdgeNeighbours neighbours = strip(5);
    InfluenceWeightsMap map = makeMap(5, {0, 1});
    setRow(map, 0, {2.0f, 2.0f});
    setRow(map, 4, {0.0f, 0.25f});
    map.floodToTransparency(neighbours);
    EXPECT_TRUE(rowsNear(row(map, 0), {0.5f, 0.5f}));
    EXPECT_TRUE(rowsNear(row(map, 1), {0.5f, 0.5f}));
    EXPECT_TRUE(rowsNear(row(map, 3), {0.0f, 1.0f}));
    EXPECT_TRUE(rowsNear(row(map, 4), {0.0f, 1.0f}));
    // Vertex 2 lies in the second wave, between two filled vertices at equal distance.
    const std::vector<float> middle = row(map, 2);
    EXPECT_TRUE(rowsNear(middle, {0.5f, 0.5f}) || rowsNear(middle, {0.0f, 1.0f}));
}

TEST(FloodToTransparency, UnreachableVerticesStayEmpty) {
    // Vertices 3 and 4 form a separate piece without weights.
    EdgeNeighbours neighbours({{0, 0}, {1, 0}, {2, 0}, {5, 0}, {6, 0}}, {{0, 1}, {1, 2}, {3, 4}});
    InfluenceWeightsMap map = makeMap(5, {2});
    setRow(map, 1, {0.5f});
    map.floodToTransparency(neighbours);
    EXPECT_EQ(row(map, 0), std::vector<float>{1.0f});
    EXPECT_EQ(row(map, 2), std::vector<float>{1.0f});
    EXPECT_EQ(row(map, 3), std::vector<float>{0.0f});
    EXPECT_EQ(row(map, 4), std::vector<float>{0.0f});
}

TEST(FloodToTransparency, MapWithoutWeightsIsLeftAlone) {
    EdgeNeighbours neighbours = strip(3);
    InfluenceWeightsMap map = makeMap(3, {0, 1});
    map.floodToTransparency(neighbours);
    for (unsigned int v = 0; v < 3; ++v)
        EXPECT_EQ(row(map, v), (std::vector<float>{0.0f, 0.0f}));

    InfluenceWeightsMap uninitialized;
    uninitialized.floodToTransparency(neighbours);
    EXPECT_FALSE(uninitialized.isInitialized());
}

// 3 x 3 grid, vertex = row * 3 + column, with uneven spacing so that no vertex has two
// neighbours at the same distance:
//
//   y=7   6 --1-- 7 --2-- 8        seeds: 0 (influence a), 8 (influence b)
//         |4      |4      |4
//   y=3   3 --1-- 4 --2-- 5
//         |3      |3      |3
//   y=0   0 --1-- 1 --2-- 2
//        x=0     x=1     x=3
//
// Wave 1 fills 1, 3 from seed 0 and 5, 7 from seed 8, their only done neighbours. In wave 2
// every neighbour of 2, 4 and 6 is done and each copies from its farthest one (the smallest
// neighbour weight): 2 from 5, 4 from 7, 6 from 3.
class FloodGrid : public ::testing::Test {
protected:
    EdgeNeighbours neighbours{
        {{0, 0}, {1, 0}, {3, 0}, {0, 3}, {1, 3}, {3, 3}, {0, 7}, {1, 7}, {3, 7}},
        {{0, 1},
         {1, 2},
         {3, 4},
         {4, 5},
         {6, 7},
         {7, 8},
         {0, 3},
         {3, 6},
         {1, 4},
         {4, 7},
         {2, 5},
         {5, 8}}};
    InfluenceWeightsMap map = makeMap(9, {3, 6});
};

TEST_F(FloodGrid, TwoSeedsSpreadWaveByWave) {
    setRow(map, 0, {3.0f, 1.0f});
    setRow(map, 8, {0.0f, 0.5f});
    map.floodToTransparency(neighbours);

    const std::vector<float> a = {0.75f, 0.25f};
    const std::vector<float> b = {0.0f, 1.0f};
    const std::vector<std::vector<float>> expected = {a, a, b, a, b, b, a, b, b};
    for (unsigned int v = 0; v < 9; ++v)
        EXPECT_TRUE(rowsNear(row(map, v), expected[v])) << "vertex " << v;
}

TEST_F(FloodGrid, NearlyEmptyRowsAreTransparent) {
    setRow(map, 4, {1.0f, 0.0f});
    setRow(map, 0, {5e-7f, 0.0f});
    map.floodToTransparency(neighbours);
    for (unsigned int v = 0; v < 9; ++v)
        EXPECT_TRUE(rowsNear(row(map, v), {1.0f, 0.0f})) << "vertex " << v;
}

#ifdef VRDL2_ASSERTIONS
TEST(FloodToTransparencyDeathTest, FrontierVertexNeedsADoneNeighbour) {
    // Vertex 1 is reached from 0 but does not list 0 back.
    EdgeNeighbours neighbours = strip(3);
    neighbours.table[1].erase(0);
    InfluenceWeightsMap map = makeMap(3, {0});
    setRow(map, 0, {1.0f});
    EXPECT_DEATH(map.floodToTransparency(neighbours), "bestNeighbour != neighbours.end\\(\\)");
}
#endif

} // namespace
