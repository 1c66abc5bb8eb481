#pragma once

// The vertices of a mesh that mirror given vertices across the plane where coordinate `axis`
// (0 x, 1 y, 2 z) is 0, in object space.

#include <vector>

namespace host_detail {

// For each vertex, the mesh vertex closest to its mirrored position, when one lies within
// 1e-4 of the mesh's bounding box diagonal; vertices without a counterpart are left out.
// Each mirrored vertex is listed once, in the order first found.
std::vector<int> mirrorVertices(const double* points, unsigned int vertexCount,
                                const std::vector<int>& vertices, int axis);

} // namespace host_detail
