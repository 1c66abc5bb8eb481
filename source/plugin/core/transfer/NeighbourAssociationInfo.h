#pragma once

// Per-vertex neighbour weights of a layer manager's mesh, used when a layer is flooded to
// transparency. Entries are meant to be computed on first request from the mesh given to
// initialize; until that computation lands every vertex answers with no neighbours, which makes
// a flood normalize the weighted vertices and leave the others empty.

#include "core/vertexNeighbours.h"

#include <maya/MObject.h>

class NeighbourAssociationInfo : public VertexNeighbours {
public:
    // Forgets everything cached and remembers the mesh to read.
    void initialize(const MObject& mesh) { this->mesh = mesh; }
    const MObject& getMesh() const { return mesh; }

    const VertexNeighbourWeights& getVertexNeighbours(unsigned int vertex) override {
        static_cast<void>(vertex);
        return noNeighbours;
    }

private:
    MObject mesh;
    VertexNeighbourWeights noNeighbours;
};
