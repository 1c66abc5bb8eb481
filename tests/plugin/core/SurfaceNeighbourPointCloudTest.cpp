/*
 * Tests of SurfaceNeighbourPointCloud, which turns a vertex count, a flat xyz position array and
 * an edge list into a per-vertex neighbour table. getVertexNeighbours gives a begin/end slice into
 * the shared neighbour index and weight arrays. The tests build the table from hand-made edges,
 * random graphs and a cylinder mesh, then check the weights and the iterate walk. The walk's
 * visited flags persist across calls until resetIterator. It is compared with a recursive
 * reference walk and run along a very long chain.
 */
#include "core/paintcontext/SurfaceNeighbourPointCloud.h"

#include "boundCylinder.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace {

using Edges = std::vector<std::pair<unsigned int, unsigned int>>;

// Copies the half-open slice [first, second) of the shared index array; weightsOf below does the
// same for the weight array.
std::vector<unsigned int> neighboursOf(const SurfaceNeighbourPointCloud& cloud, unsigned int v) {
    const auto slice = cloud.getVertexNeighbours(v);
    return std::vector<unsigned int>(cloud.getNeighbourIndices().begin() + slice.first,
                                     cloud.getNeighbourIndices().begin() + slice.second);
}

std::vector<float> weightsOf(const SurfaceNeighbourPointCloud& cloud, unsigned int v) {
    const auto slice = cloud.getVertexNeighbours(v);
    return std::vector<float>(cloud.getNeighbourWeights().begin() + slice.first,
                              cloud.getNeighbourWeights().begin() + slice.second);
}

TEST(SurfaceNeighbourPointCloud, NeighboursFollowEdgeOrderWithInverseDistanceWeights) {
    // 0 at the origin, 1 one unit away, 2 two units away.
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 2, 0};
    SurfaceNeighbourPointCloud cloud;
    // Each edge adds each endpoint to the other's list in edge order, so vertex 2 gets 1 from the
    // edge {1, 2} before it gets 0 from {2, 0}.
    cloud.calcNeighbours(3, positions, {{0, 1}, {1, 2}, {2, 0}});

    ASSERT_EQ(cloud.getVertexCount(), 3u);
    EXPECT_EQ(neighboursOf(cloud, 0), (std::vector<unsigned int>{1, 2}));
    EXPECT_EQ(neighboursOf(cloud, 1), (std::vector<unsigned int>{0, 2}));
    EXPECT_EQ(neighboursOf(cloud, 2), (std::vector<unsigned int>{1, 0}));
    // The nearer neighbour weighs twice as much; the weights of a vertex sum to 1.
    const std::vector<float> weights = weightsOf(cloud, 0);
    // Inverse distance: distances 1 and 2 give raw weights 1 and 0.5, which become 2/3 and 1/3
    // after dividing by their sum of 1.5.
    EXPECT_NEAR(weights[0], 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(weights[1], 1.0f / 3.0f, 1e-5f);
    for (unsigned int v = 0; v < 3; ++v) {
        const std::vector<float> w = weightsOf(cloud, v);
        EXPECT_NEAR(w[0] + w[1], 1.0f, 1e-6f) << v;
    }
}

TEST(SurfaceNeighbourPointCloud, CoincidentVerticesGetFiniteWeights) {
    const float positions[] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    SurfaceNeighbourPointCloud cloud;
    // All three points coincide, so every distance is zero, yet the weights stay finite equal
    // shares: 0.5 each for vertex 0's two neighbours, and 1 for vertex 1's single neighbour.
    cloud.calcNeighbours(3, positions, {{0, 1}, {0, 2}});
    EXPECT_EQ(weightsOf(cloud, 0), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(weightsOf(cloud, 1), (std::vector<float>{1.0f}));
}

TEST(SurfaceNeighbourPointCloud, EdgesOutsideTheVertexCountAreIgnored) {
    const float positions[] = {0, 0, 0, 1, 0, 0};
    SurfaceNeighbourPointCloud cloud;
    // With a count of 2, an edge naming vertex 7 or 9 is dropped whole: its valid endpoint gains
    // no neighbour from it.
    cloud.calcNeighbours(2, positions, {{0, 7}, {0, 1}, {9, 1}});
    EXPECT_EQ(neighboursOf(cloud, 0), (std::vector<unsigned int>{1}));
    EXPECT_EQ(neighboursOf(cloud, 1), (std::vector<unsigned int>{0}));
}

TEST(SurfaceNeighbourPointCloud, InitReadsTheMeshEdges) {
    const layers_test::BoundCylinder cylinder(1);
    SurfaceNeighbourPointCloud cloud;
    ASSERT_EQ(cloud.init(cylinder.orig), MS::kSuccess);
    ASSERT_EQ(cloud.getVertexCount(), layers_test::BoundCylinder::VERTEX_COUNT);
    // A bottom ring vertex has its two ring neighbours and the one above; an inner ring vertex
    // has one more below.
    EXPECT_EQ(neighboursOf(cloud, 0).size(), 3u);
    EXPECT_EQ(neighboursOf(cloud, layers_test::BoundCylinder::SIDES + 1).size(), 4u);
    for (unsigned int v = 0; v < cloud.getVertexCount(); ++v) {
        float sum = 0.0f;
        for (const float w : weightsOf(cloud, v))
            sum += w;
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << v;
    }

    // The node's output data gives the same table.
    SurfaceNeighbourPointCloud fromData;
    MFnDependencyNode node(cylinder.orig);
    // The mesh data object read from the node's outMesh plug must give exactly the same index and
    // weight arrays as initializing from the node itself.
    ASSERT_EQ(fromData.init(node.findPlug("outMesh", false).asMObject()), MS::kSuccess);
    EXPECT_EQ(fromData.getNeighbourIndices(), cloud.getNeighbourIndices());
    EXPECT_EQ(fromData.getNeighbourWeights(), cloud.getNeighbourWeights());

    // A null object fails, and the earlier table is cleared to zero vertices rather than kept.
    EXPECT_NE(cloud.init(MObject()), MS::kSuccess);
    EXPECT_EQ(cloud.getVertexCount(), 0u);
}

// ---- walks

// The walk the iterative one must match: plain recursion over the same table.
void recursiveWalk(const SurfaceNeighbourPointCloud& cloud, unsigned int v,
                   std::vector<bool>& visited, const std::function<bool(unsigned int)>& visitor) {
    // A vertex is marked visited before the visitor runs. A vertex whose visitor returns false
    // therefore counts as visited, but no walk continues from it.
    if (v >= cloud.getVertexCount() || visited[v])
        return;
    visited[v] = true;
    if (!visitor(v))
        return;
    for (const unsigned int n : neighboursOf(cloud, v))
        recursiveWalk(cloud, n, visited, visitor);
}

// A fixed seed makes each graph reproducible. Both ends are drawn independently, so edges can
// repeat or be self-loops, which the walk must tolerate.
SurfaceNeighbourPointCloud randomCloud(unsigned int count, unsigned int edgeCount,
                                       std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<float> positions(std::size_t(count) * 3);
    for (float& p : positions)
        p = std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
    Edges edges;
    for (unsigned int e = 0; e < edgeCount; ++e)
        edges.emplace_back(random() % count, random() % count);
    SurfaceNeighbourPointCloud cloud;
    cloud.calcNeighbours(count, positions.data(), edges);
    return cloud;
}

TEST(SurfaceNeighbourPointCloud, IterateVisitsInTheOrderOfTheRecursiveWalk) {
    struct Case {
        unsigned int vertices;
        unsigned int edges;
        // Vertices the visitor does not continue through: v % blockEvery == 0.
        unsigned int blockEvery;
    };
    // Vertex 0 always stops the walk, because 0 % blockEvery is 0. With blockEvery 1000 it is the
    // only stopping vertex, while 7 and 3 stop many.
    const Case cases[] = {{12, 20, 1000}, {40, 60, 7}, {200, 500, 3}, {200, 150, 1000}};
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        SurfaceNeighbourPointCloud cloud = randomCloud(c.vertices, c.edges, seed++);
        const auto continues = [&](unsigned int v) { return v % c.blockEvery != 0; };

        std::vector<unsigned int> expected;
        std::vector<bool> visited(c.vertices, false);
        std::vector<unsigned int> actual;
        // Every vertex is used as a seed in turn, and the visited state carries over between seeds
        // in both walks. Later seeds reach only unvisited parts, which is why the total number of
        // visits must equal the vertex count.
        for (unsigned int s = 0; s < c.vertices; ++s) {
            recursiveWalk(cloud, s, visited, [&](unsigned int v) {
                expected.push_back(v);
                return continues(v);
            });
            cloud.iterate(s, [&](unsigned int v) {
                actual.push_back(v);
                return continues(v);
            });
        }
        EXPECT_EQ(actual, expected) << c.vertices << " vertices";
        EXPECT_EQ(actual.size(), c.vertices);
    }
}

TEST(SurfaceNeighbourPointCloud, VisitsAreRememberedUntilReset) {
    const float positions[] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    SurfaceNeighbourPointCloud cloud;
    cloud.calcNeighbours(3, positions, {{0, 1}, {1, 2}});
    int visits = 0;
    const auto count = [&](unsigned int) {
        ++visits;
        return true;
    };
    cloud.iterate(0, count);
    EXPECT_EQ(visits, 3);
    EXPECT_TRUE(cloud.isVisited(2));
    // A walk seeded at an already visited vertex calls the visitor zero times, so the count stays
    // at 3.
    cloud.iterate(2, count);
    EXPECT_EQ(visits, 3);
    // A seed outside the table is no vertex.
    cloud.iterate(3, count);
    EXPECT_FALSE(cloud.isVisited(3));
    EXPECT_EQ(visits, 3);

    // Clearing the flags lets a walk from vertex 2 reach all three vertices again, so the count
    // rises from 3 to 6.
    cloud.resetIterator();
    EXPECT_FALSE(cloud.isVisited(2));
    cloud.iterate(2, count);
    EXPECT_EQ(visits, 6);
}

TEST(SurfaceNeighbourPointCloud, AWalkAlongAVeryLongChainDoesNotUseTheCallStack) {
    // The chain is 300000 vertices long, so the walk has to finish without nesting calls for each
    // step. Being depth-first, it ends on the far end, COUNT - 1.
    constexpr unsigned int COUNT = 300000;
    std::vector<float> positions(std::size_t(COUNT) * 3, 0.0f);
    Edges edges;
    for (unsigned int v = 0; v + 1 < COUNT; ++v)
        edges.emplace_back(v, v + 1);
    SurfaceNeighbourPointCloud cloud;
    cloud.calcNeighbours(COUNT, positions.data(), edges);
    unsigned int last = 0;
    unsigned int visits = 0;
    cloud.iterate(0, [&](unsigned int v) {
        last = v;
        ++visits;
        return true;
    });
    EXPECT_EQ(visits, COUNT);
    EXPECT_EQ(last, COUNT - 1);
}

} // namespace
