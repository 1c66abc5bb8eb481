#pragma once

// Vertex, edge and face components of a mesh read against its geometry. Selection lists take
// component names from scripts without checking them against the mesh, so every reader keeps
// only the elements the mesh has.

#include "../mesh/MeshGeometry.h"

#include <maya/MFn.h>

#include <vector>

namespace host_detail {

bool isMeshComponentKind(MFn::Type kind);

// Number of vertices, edges or faces of the mesh (0 for other kinds).
unsigned int meshElementCount(const MeshGeometry& mesh, MFn::Type kind);

// The elements that name one of the mesh's elements of that kind, in their order.
std::vector<int> validElements(const MeshGeometry& mesh, MFn::Type kind,
                               const std::vector<int>& elements);

// Appends the vertices of valid elements (a vertex itself, both ends of an edge, the corners of
// a face) that `listed` (one flag per mesh vertex) does not yet mark, and marks them.
void appendComponentVertices(const MeshGeometry& mesh, MFn::Type kind,
                             const std::vector<int>& elements, std::vector<char>& listed,
                             std::vector<int>& vertices);

} // namespace host_detail
