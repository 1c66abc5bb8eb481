// Edges derived from polygons: numbered in face order, one per pair of vertices, whatever the
// valence of a vertex.

#include "mesh/MeshTopology.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>

using host_detail::MeshTopology;

namespace {

std::shared_ptr<const MeshTopology> topologyOf(unsigned int vertexCount, std::vector<int> counts,
                                               std::vector<int> connects) {
    std::shared_ptr<const MeshTopology> topology;
    EXPECT_TRUE(MeshTopology::build(vertexCount, std::move(counts), std::move(connects), topology));
    return topology;
}

// The edges as their definition says: in face order, a new number for each pair of vertices
// not seen before.
MeshTopology::Edges referenceEdges(const std::vector<int>& counts,
                                   const std::vector<int>& connects) {
    MeshTopology::Edges edges;
    std::map<std::pair<int, int>, int> numbers;
    std::size_t begin = 0;
    for (const int count : counts) {
        for (std::size_t k = 0; k < std::size_t(count); ++k) {
            const int a = connects[begin + k];
            const int b = connects[begin + (k + 1) % std::size_t(count)];
            const auto inserted = numbers.insert(
                {{std::min(a, b), std::max(a, b)}, static_cast<int>(numbers.size())});
            if (inserted.second) {
                edges.vertices.push_back(a);
                edges.vertices.push_back(b);
            }
            edges.faceVertexEdges.push_back(inserted.first->second);
        }
        begin += std::size_t(count);
    }
    return edges;
}

TEST(MeshTopologyTest, EdgesOfRandomPolygonsMatchTheirDefinition) {
    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round) {
        const unsigned int vertexCount = 3 + random() % 40;
        std::vector<int> counts, connects;
        for (int f = 0; f < 60; ++f) {
            const int count = 3 + static_cast<int>(random() % 4);
            counts.push_back(count);
            for (int k = 0; k < count; ++k)
                connects.push_back(static_cast<int>(random() % vertexCount));
        }
        const auto topology = topologyOf(vertexCount, counts, connects);
        const MeshTopology::Edges expected = referenceEdges(counts, connects);
        EXPECT_EQ(topology->edges().vertices, expected.vertices) << "round " << round;
        EXPECT_EQ(topology->edges().faceVertexEdges, expected.faceVertexEdges) << "round " << round;
    }
}

// One vertex shared by every triangle of a large fan: the edges around it must not be found
// by a scan over all of them per half-edge (that took minutes for a file of a few megabytes).
TEST(MeshTopologyTest, AVertexOfHugeValenceKeepsEdgesQuick) {
    constexpr int kTriangles = 300000;
    std::vector<int> counts(kTriangles, 3), connects;
    for (int i = 1; i <= kTriangles; ++i)
        connects.insert(connects.end(), {0, i, i + 1});
    const auto topology = topologyOf(kTriangles + 2, counts, connects);
    const MeshTopology::Edges& edges = topology->edges();
    EXPECT_EQ(edges.count(), 2u * kTriangles + 1);
    // The spoke from the centre to vertex 2 closes the first triangle and opens the second.
    EXPECT_EQ(edges.faceVertexEdges[2], edges.faceVertexEdges[3]);
    EXPECT_EQ(edges.faceVertexEdges[3 * kTriangles - 1], 2 * kTriangles); // the last spoke is new
}

} // namespace
