#pragma once

// Per-vertex neighbour weights of a layer manager's mesh, used when a layer is flooded to
// transparency: each vertex joined by an edge, weighted by inverse distance, the weights of a
// vertex summing to 1. Computed per vertex on first request and kept until initialize.
// Not safe for concurrent use: a request may compute and insert an entry.

#include "core/vertexNeighbours.h"

#include <maya/MItMeshVertex.h>
#include <maya/MObject.h>
#include <maya/MPointArray.h>

#include <memory>
#include <utility>
#include <vector>

class NeighbourAssociationInfo : public VertexNeighbours {
public:
    NeighbourAssociationInfo();
    ~NeighbourAssociationInfo() override;

    // Forgets everything cached and remembers the mesh to read.
    void initialize(const MObject& mesh);
    const MObject& getMesh() const { return mesh; }

    // No neighbours for a vertex the mesh does not have, or when the mesh cannot be read.
    const VertexNeighbourWeights& getVertexNeighbours(unsigned int vertex) override;

private:
    void readMesh();
    void computeNeighbours(unsigned int vertex, VertexNeighbourWeights& weights);

    MObject mesh;
    bool meshRead = false;
    MPointArray points;
    std::unique_ptr<MItMeshVertex> vertexWalk;
    // Empty entries are not computed yet.
    std::vector<VertexNeighbourWeights> neighbours;
    // Scratch: neighbour and distance of the vertex being computed.
    std::vector<std::pair<unsigned int, double>> pending;
    const VertexNeighbourWeights noNeighbours{};
};
