#pragma once

// The weights of each vertex of a reader's mesh, gathered from its bones' lists (bone ->
// vertex, weight) into compressed sparse rows per vertex: the form the weld compares and the
// asset stores. Entries of one vertex are sorted by influence; entries of one influence and
// vertex (a bone listed twice, or two bones that are one joint) are added up; zero weights are
// left out, as they weigh nothing.

#include <cstdint>
#include <vector>

struct aiMesh;

namespace host_interchange {

struct CornerWeights {
    std::vector<std::uint32_t> offsets; // vertex count + 1
    std::vector<std::uint32_t> influences;
    std::vector<float> weights;
};

// influenceOfBone[b]: the influence bone b of the mesh stands for. The mesh's bone vertex ids
// are within its vertices (checked before).
CornerWeights gatherCornerWeights(const aiMesh& mesh,
                                  const std::vector<std::uint32_t>& influenceOfBone);

} // namespace host_interchange
