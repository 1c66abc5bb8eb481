#pragma once

// For every vertex of a destination mesh, the source vertices whose values it takes and the
// share of each: the association that layer transfer and mirroring read. Built once, read
// many times; a mirror association also keeps the reverse lists and each vertex's side of the
// mirror plane.

#include "core/transfer/VertexMappingMode.h"

#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <vector>

class VertexRange;

namespace Transfer {

struct VertexWeight {
    unsigned int vertexId;
    float weight;
};

struct VertexTransferInfo {
    // Empty, one entry (same vertex id) or three (a triangle, barycentric shares summing to 1).
    std::vector<VertexWeight> sources;
    // Mirror association only: the destination vertices whose sources name this vertex, in
    // ascending order.
    std::vector<unsigned int> destinations;
    // Mirror association only: the coordinate along the mirror axis before mirroring.
    double axisPosition = 0.0;

    // A vertex exactly on the plane belongs to the negative side.
    bool isPositiveSide() const { return axisPosition > 0.0; }
};

class VertexTransferAssociations {
public:
    bool isInitialized() const { return !infos.empty(); }
    // The association must be built again before it is used.
    void dropCache() { infos.clear(); }

    const VertexTransferInfo& getVertexTransferInfo(unsigned int vertex) const;
    VertexTransferInfo& getVertexTransferInfo(unsigned int vertex);
    unsigned int size() const { return static_cast<unsigned int>(infos.size()); }
    // Sizes the association for hand-built content (tests, callers that fill it themselves).
    void resize(unsigned int destinationVertexCount) { infos.resize(destinationVertexCount); }

    // Builds the association from sourceMesh onto destinationMesh (host mesh objects). A
    // transfer passes mirror false, axis x and both meshes' world transforms; a mirror passes
    // one mesh as both, mirror true and identity transforms.
    MStatus initVertexTransferFrom(const MObject& sourceMesh, const MObject& destinationMesh,
                                   bool mirror, const MMatrix& sourceTransform,
                                   const MMatrix& destinationTransform, int axis,
                                   VertexMappingMode mode);

    // Adds to out every destination of every vertex of range.
    void collectDestinations(const VertexRange& range, VertexRange& out) const;

private:
    // Mirror only: the destinations list of every vertex, in ascending destination order.
    void buildReverseLists();

    std::vector<VertexTransferInfo> infos;
};

// Counts each vertex of range +1 on the positive side and -1 otherwise; true when the total is
// 0 or more (a tie counts as positive).
bool isRangeOnPositiveSide(const VertexRange& range,
                           const VertexTransferAssociations& associations);

// Barycentric coordinates of p against corners a, b, c by unsigned areas, so a point outside
// the triangle gives coordinates summing to more than 1. A degenerate triangle gives 0.3333
// for each corner.
void calcBaryCoords_area(const double a[3], const double b[3], const double c[3], const double p[3],
                         double out[3]);

} // namespace Transfer
