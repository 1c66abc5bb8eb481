#pragma once

// One UV set of a mesh: the UV table and, per face-vertex, the UV it uses (-1 for none).
// Like the topology, a UV set is shared between a mesh and the meshes deformed from it.

#include <string>
#include <vector>

namespace host_detail {

struct MeshUVs {
    std::string name = "map1";
    std::vector<float> u;
    std::vector<float> v;
    std::vector<int> faceVertexUVs; // empty, or one per face-vertex

    unsigned int count() const { return static_cast<unsigned int>(u.size()); }
    bool assigned() const { return !faceVertexUVs.empty(); }
};

} // namespace host_detail
