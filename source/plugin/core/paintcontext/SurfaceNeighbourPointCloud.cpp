#include "core/paintcontext/SurfaceNeighbourPointCloud.h"

#include <maya/MFnMesh.h>

#include <cmath>

namespace {

float distance(const float* positions, unsigned int a, unsigned int b) {
    const float* p = positions + std::size_t(a) * 3;
    const float* q = positions + std::size_t(b) * 3;
    const float dx = p[0] - q[0];
    const float dy = p[1] - q[1];
    const float dz = p[2] - q[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Inverse-distance weights of one vertex's neighbours, normalized to sum 1. The distances come
// in already offset by a small amount, so coincident vertices stay finite.
void toInverseDistanceWeights(float* weights, std::size_t count) {
    float distanceSum = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
        distanceSum += weights[i];
    float inverseSum = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        weights[i] = distanceSum / weights[i];
        inverseSum += weights[i];
    }
    for (std::size_t i = 0; i < count; ++i)
        weights[i] /= inverseSum;
}

} // namespace

MStatus SurfaceNeighbourPointCloud::init(const MObject& mesh) {
    calcNeighbours(0, nullptr, {});
    MStatus status;
    MFnMesh fnMesh(mesh, &status);
    if (!status)
        return status;
    const int count = fnMesh.numVertices(&status);
    if (!status)
        return status;
    const float* positions = fnMesh.getRawPoints(&status);
    if (!status)
        return status;
    const int edgeCount = fnMesh.numEdges(&status);
    if (!status)
        return status;
    std::vector<std::pair<unsigned int, unsigned int>> edges;
    edges.reserve(static_cast<std::size_t>(edgeCount));
    for (int e = 0; e < edgeCount; ++e) {
        int2 ends;
        if (!fnMesh.getEdgeVertices(e, ends) || ends[0] < 0 || ends[1] < 0)
            continue;
        edges.emplace_back(static_cast<unsigned int>(ends[0]), static_cast<unsigned int>(ends[1]));
    }
    calcNeighbours(static_cast<unsigned int>(count), positions, edges);
    return MS::kSuccess;
}

void SurfaceNeighbourPointCloud::calcNeighbours(
    unsigned int count, const float* positions,
    const std::vector<std::pair<unsigned int, unsigned int>>& edges) {
    visited.clear();
    vertexCount = count;

    // Counting pass, then a fill pass in edge order: each vertex's slice lists its neighbours in
    // the order its edges come, as appending to per-vertex lists would.
    offsets.assign(std::size_t(count) + 1, 0);
    for (const auto& edge : edges) {
        if (edge.first >= count || edge.second >= count)
            continue;
        ++offsets[edge.first + 1];
        ++offsets[edge.second + 1];
    }
    for (std::size_t v = 0; v < count; ++v)
        offsets[v + 1] += offsets[v];
    neighbourIndices.assign(offsets[count], 0);
    neighbourWeights.assign(offsets[count], 0.0f);

    std::vector<std::uint64_t> fill(offsets.begin(), offsets.end() - 1);
    for (const auto& edge : edges) {
        if (edge.first >= count || edge.second >= count)
            continue;
        neighbourIndices[fill[edge.first]++] = edge.second;
        neighbourIndices[fill[edge.second]++] = edge.first;
    }

    for (unsigned int v = 0; v < count; ++v) {
        const std::uint64_t first = offsets[v];
        const std::uint64_t end = offsets[v + 1];
        for (std::uint64_t i = first; i < end; ++i)
            neighbourWeights[i] = distance(positions, v, neighbourIndices[i]) + 1e-5f;
        toInverseDistanceWeights(neighbourWeights.data() + first, end - first);
    }
}
