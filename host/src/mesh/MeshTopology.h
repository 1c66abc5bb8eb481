#pragma once

// The polygons of a mesh: per-face vertex counts and the flat list of face-vertices, with
// the derived tables (face offsets, edges, triangles). A topology never changes once built,
// so deformed meshes share it with the mesh they come from, and the derived edge table is
// made once, on first use, by whichever thread asks first.

#include <maya/MStatus.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace host_detail {

class MeshTopology {
public:
    // Checks that every count is at least 3, that the counts add up to the connects and that
    // every connect names one of vertexCount vertices.
    static MStatus build(unsigned int vertexCount, std::vector<int> counts,
                         std::vector<int> connects, std::shared_ptr<const MeshTopology>& out);

    unsigned int vertexCount() const { return vertices; }
    unsigned int polygonCount() const { return static_cast<unsigned int>(counts.size()); }
    unsigned int faceVertexCount() const { return static_cast<unsigned int>(connects.size()); }

    // Face f's vertices are connects[offsets[f]] .. connects[offsets[f + 1] - 1].
    const std::vector<int>& polygonCounts() const { return counts; }
    const std::vector<unsigned int>& polygonOffsets() const { return offsets; }
    const std::vector<int>& polygonConnects() const { return connects; }

    // Edges in the order their first face-vertex appears; an edge keeps the direction in
    // which it was first met. faceVertexEdges[h] is the edge from face-vertex h to the next
    // one of its face.
    struct Edges {
        std::vector<int> vertices; // two per edge
        std::vector<int> faceVertexEdges;
        unsigned int count() const { return static_cast<unsigned int>(vertices.size() / 2); }
    };
    const Edges& edges() const;

    // Fan triangulation of each polygon from its first vertex: counts per polygon and three
    // vertices per triangle.
    void triangles(std::vector<int>& trianglesPerPolygon, std::vector<int>& vertexList) const;

private:
    MeshTopology() = default;
    void deriveEdges() const;

    unsigned int vertices = 0;
    std::vector<int> counts;
    std::vector<unsigned int> offsets;
    std::vector<int> connects;

    mutable std::once_flag edgesOnce;
    // Set once the table is made: per-edge lookups check it instead of entering call_once,
    // whose thread-local set-up costs more than the lookup itself.
    mutable std::atomic<bool> edgesMade{false};
    mutable Edges edgeTable;
};

} // namespace host_detail
