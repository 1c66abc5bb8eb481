#pragma once

// The adjacency of a mesh as flood operations need it: for a vertex, each adjacent vertex
// with a neighbour weight (the mesh neighbour table weighs neighbours by inverse edge
// length, normalized to sum 1). Tables may compute a vertex's entry on first request, hence
// the non-const lookup.

#include <unordered_map>

using VertexNeighbourWeights = std::unordered_map<unsigned int, double>;

class VertexNeighbours {
public:
    virtual ~VertexNeighbours() = default;

    // The returned map stays valid until the table is rebuilt.
    virtual const VertexNeighbourWeights& getVertexNeighbours(unsigned int vertex) = 0;
};
