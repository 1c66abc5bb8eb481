#pragma once

// The vertex adjacency of a mesh as the surface brush and the flood tools walk it: for each
// vertex its edge neighbours, each with an inverse-distance weight (the weights of one vertex
// sum to 1). Neighbours live in one flat array; a vertex's neighbours are the contiguous slice
// offsets[v] .. offsets[v + 1] - 1, so a walk never chases per-vertex allocations.

#include "core/vertexIndexSet.h"

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <cstdint>
#include <utility>
#include <vector>

class SurfaceNeighbourPointCloud {
public:
    // Builds the table from the mesh's edges and object-space positions. On failure the table
    // is left empty (no vertices).
    MStatus init(const MObject& mesh);
    // The table from plain data: positions as x, y, z triples, edges as vertex pairs. Edges
    // naming vertices outside the count are ignored.
    void calcNeighbours(unsigned int vertexCount, const float* positions,
                        const std::vector<std::pair<unsigned int, unsigned int>>& edges);

    unsigned int getVertexCount() const { return vertexCount; }
    // Positions (first, end) of v's neighbours in getNeighbourIndices / getNeighbourWeights.
    std::pair<std::uint64_t, std::uint64_t> getVertexNeighbours(unsigned int vertex) const {
        return {offsets[vertex], offsets[vertex + 1]};
    }
    const std::vector<std::uint32_t>& getNeighbourIndices() const { return neighbourIndices; }
    const std::vector<float>& getNeighbourWeights() const { return neighbourWeights; }

    // Forgets every visit, so the next walk starts afresh. Costs what the last walks visited,
    // not the mesh size: brush stamps reset once per stamp.
    void resetIterator() { visited.clear(); }
    bool isVisited(unsigned int vertex) const { return visited.contains(vertex); }

    // Depth-first walk from the seed: a vertex outside the table or already visited ends the
    // walk there; otherwise it is marked visited and handed to the visitor, and when the visitor
    // answers true the walk continues into its neighbours in table order. The order is that of
    // the plain recursive walk, but the pending path lives on the heap: one walk may cover a
    // whole mesh. Visits are kept until resetIterator.
    template <typename Visitor>
    void iterate(unsigned int seed, Visitor&& visitor);

private:
    struct Frame {
        std::uint64_t next;
        std::uint64_t end;
    };

    // Marks and visits the vertex; true when the walk should go on into its neighbours.
    template <typename Visitor>
    bool enter(unsigned int vertex, Visitor& visitor) {
        if (vertex >= vertexCount || !visited.insert(vertex))
            return false;
        return visitor(vertex);
    }

    VertexIndexSet visited;
    std::vector<std::uint32_t> neighbourIndices;
    std::vector<float> neighbourWeights;
    std::vector<std::uint64_t> offsets{0};
    unsigned int vertexCount = 0;
    // Reused between walks so a walk allocates only when it goes deeper than any before.
    std::vector<Frame> path;
};

template <typename Visitor>
void SurfaceNeighbourPointCloud::iterate(unsigned int seed, Visitor&& visitor) {
    if (!enter(seed, visitor))
        return;
    path.clear();
    path.push_back(Frame{offsets[seed], offsets[seed + 1]});
    while (!path.empty()) {
        Frame& top = path.back();
        if (top.next == top.end) {
            path.pop_back();
            continue;
        }
        const unsigned int neighbour = neighbourIndices[top.next++];
        // top may move when the path grows; it is not used past this point.
        if (enter(neighbour, visitor))
            path.push_back(Frame{offsets[neighbour], offsets[neighbour + 1]});
    }
}
