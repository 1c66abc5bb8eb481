#pragma once

// How a vertex association between two meshes (or two halves of one) is built.

namespace Transfer {

enum VertexMappingMode : int {
    // Closest point on the source surface, barycentric weights of its triangle.
    closestPoint = 0,
    // The source point with the destination vertex's UV; falls back to closest point.
    uvSpace = 1,
    // The source vertex with the same index; falls back to closest point.
    vertexId = 2,
};

} // namespace Transfer
