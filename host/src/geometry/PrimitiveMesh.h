#pragma once

// What the polygon primitive commands build: the arrays of a mesh (positions, polygons, one
// UV set) and the transform NAME with its mesh shape NAMEShape made from them.

#include <maya/MDagModifier.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host_detail {

struct PrimitiveMesh {
    std::vector<double> points; // x, y, z per vertex
    std::vector<int> counts;    // vertices per polygon
    std::vector<int> connects;  // polygon vertices, polygon after polygon
    std::vector<float> u, v;    // UV table
    std::vector<int> uvIds;     // one per polygon vertex

    unsigned int vertexCount() const { return static_cast<unsigned int>(points.size() / 3); }
    void addPoint(double x, double y, double z);
    void addUV(double uValue, double vValue);
    // A polygon of the given vertices and UVs (same count).
    void addPolygon(std::initializer_list<int> vertices, std::initializer_list<int> uvs);
};

// Largest vertex count a primitive may have: sizes come from scripts, and a mistyped
// subdivision count must give an error instead of exhausting memory (a mesh of this many
// vertices with its polygons and UVs already takes several hundred megabytes).
constexpr std::uint64_t kMaxPrimitiveVertices = std::uint64_t(1) << 22;

// Checks a requested vertex count (computed without overflow by the caller, in 64 bits) and
// that the sizes are finite numbers.
MStatus checkPrimitiveSize(std::uint64_t vertexCount, std::initializer_list<double> sizes);

// Queues and runs, on the modifier, the creation of a transform named after requestedName
// (made unique) with a mesh shape named TRANSFORMShape holding the mesh. On failure the
// modifier's edits are undone.
MStatus createPrimitiveShape(MDagModifier& modifier, PrimitiveMesh mesh,
                             const std::string& requestedName, MObject& transform);

} // namespace host_detail
