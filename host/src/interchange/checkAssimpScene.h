#pragma once

// Checks everything the asset conversion reads from a scene the reader library made: pointers
// present where counts say so, indices within the counts they refer to (face corners within the
// mesh's vertices, bone vertex ids within the mesh, node meshes within the scene's), numbers
// finite, the node hierarchy a tree of bounded depth, and totals that fit the asset's indices.
// A file decides all of these, so none may be assumed.

#include <string>

struct aiScene;

namespace host_interchange {

// The most corners (face-vertices) and weight entries of one file: indices of the asset are
// 32-bit and polygon vertices are ints.
constexpr unsigned long long kMaxImportCorners = 1ull << 28;
constexpr unsigned int kMaxImportNodeDepth = 1000;

// Empty when the conversion may read the scene; otherwise the reason.
std::string checkAssimpScene(const aiScene* scene);

} // namespace host_interchange
