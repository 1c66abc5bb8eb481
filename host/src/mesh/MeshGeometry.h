#pragma once

// A mesh: vertex positions (three doubles per vertex, flat) over a shared topology and an
// optional shared UV set. Copies share the topology and UVs and copy only the positions, so a
// deformer's output costs one position array.

#include "MeshTopology.h"
#include "MeshUVs.h"

#include <memory>
#include <mutex>
#include <vector>

namespace host_detail {

class ClosestPointTree;

class MeshGeometry {
public:
    MeshGeometry() = default;
    MeshGeometry(std::vector<double> points, std::shared_ptr<const MeshTopology> topology,
                 std::shared_ptr<const MeshUVs> uvs = nullptr);
    MeshGeometry(const MeshGeometry& other);
    MeshGeometry& operator=(const MeshGeometry&) = delete;

    unsigned int vertexCount() const { return static_cast<unsigned int>(positions.size() / 3); }
    unsigned int polygonCount() const { return topology ? topology->polygonCount() : 0; }
    const MeshTopology* topologyOrNull() const { return topology.get(); }
    const std::shared_ptr<const MeshTopology>& sharedTopology() const { return topology; }
    const MeshUVs* uvsOrNull() const { return uvs.get(); }
    const std::shared_ptr<const MeshUVs>& sharedUVs() const { return uvs; }
    void setUVs(std::shared_ptr<const MeshUVs> value) { uvs = std::move(value); }

    const std::vector<double>& points() const { return positions; }
    // Writable positions; the single precision copy is made again when next asked for.
    double* mutablePoints();
    // For the one holder of a geometry that nothing else shares (a deformer refreshing its
    // own output in place): writable positions that leave the single precision copy as it
    // is, then pointsPatched with the vertices changed through them, which brings their
    // single precision copy (when made) up to date and drops the closest-point search. Costs
    // follow the vertices changed, not the mesh.
    double* patchablePoints() { return positions.data(); }
    void pointsPatched(const unsigned int* vertices, std::size_t count);
    // Positions as floats, three per vertex, made on first use after a change.
    const float* rawPoints() const;
    // The closest-point search over the current positions, built by the first thread that
    // asks after a change and shared by every caller until the positions change again.
    std::shared_ptr<const ClosestPointTree> closestPointTree() const;

private:
    std::vector<double> positions;
    std::shared_ptr<const MeshTopology> topology;
    std::shared_ptr<const MeshUVs> uvs;

    mutable std::mutex rawMutex;
    mutable bool rawValid = false;
    mutable std::vector<float> raw;

    mutable std::mutex treeMutex;
    mutable std::shared_ptr<const ClosestPointTree> tree;
};

} // namespace host_detail
