#pragma once

// How a vertex association between two meshes (or two halves of one) is built.

#include <string>

namespace Transfer {

enum VertexMappingMode : int {
    // Closest point on the source surface, barycentric weights of its triangle.
    closestPoint = 0,
    // The source point with the destination vertex's UV; falls back to closest point.
    uvSpace = 1,
    // The source vertex with the same index; falls back to closest point.
    vertexId = 2,
};

// "closestPoint", "uvSpace", "vertexId"; an empty text for any other value.
const char* str(int mode);
// 1 for "uvSpace", 2 for "vertexId", 0 for anything else.
VertexMappingMode fromStr(const std::string& text);

} // namespace Transfer
