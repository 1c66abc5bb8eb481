#pragma once

// A mesh as scene files hold it, in flat arrays: points (x, y, z per vertex), polygon counts
// and vertices, and one UV set (u and v per UV, one UV index per face-vertex or none).

#include <memory>
#include <string>
#include <vector>

namespace host_detail {
class MeshGeometry;
}

namespace host_scenefile {

struct MeshParts {
    std::vector<double> points;
    std::vector<int> counts;
    std::vector<int> connects;
    std::string uvSetName = "map1";
    std::vector<float> u;
    std::vector<float> v;
    std::vector<int> faceVertexUVs;
};

// Checks the parts (topology, UV indices) and builds the geometry from them; false with a
// message when they do not make a mesh.
bool buildMesh(MeshParts&& parts, std::shared_ptr<host_detail::MeshGeometry>& out,
               std::string& error);

// The parts of a geometry, for writing (copies only the UV and topology views' references).
struct MeshView {
    const std::vector<double>* points = nullptr;
    const std::vector<int>* counts = nullptr;
    const std::vector<int>* connects = nullptr;
    const std::string* uvSetName = nullptr;
    const std::vector<float>* u = nullptr;
    const std::vector<float>* v = nullptr;
    const std::vector<int>* faceVertexUVs = nullptr;
};
MeshView viewOf(const host_detail::MeshGeometry& geometry);

} // namespace host_scenefile
