#include "core/paintcontext/SurfaceNeighbourPointCloud.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MPlug.h>

#include <algorithm>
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

// The mesh data a mesh node shows, or the object itself when it is data already (or the
// output cannot be read). A function set on a node goes through the node's output for every
// call, and the edges are read one call each: millions of calls on a big mesh.
MObject outputData(const MObject& mesh) {
    if (!mesh.hasFn(MFn::kMesh) || mesh.hasFn(MFn::kMeshData))
        return mesh;
    MStatus status;
    const MPlug output = MFnDependencyNode(mesh).findPlug("outMesh", false, &status);
    if (!status)
        return mesh;
    const MObject data = output.asMObject(&status);
    return status && data.hasFn(MFn::kMeshData) ? data : mesh;
}

} // namespace

MStatus SurfaceNeighbourPointCloud::init(const MObject& mesh) {
    calcNeighbours(0, nullptr, {});
    MStatus status;
    const MObject data = outputData(mesh);
    MFnMesh fnMesh(data, &status);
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
    edges.reserve(static_cast<std::size_t>(std::max(edgeCount, 0)));
    for (int e = 0; e < edgeCount; ++e) {
        int2 ends;
        if (!fnMesh.getEdgeVertices(e, ends) || ends[0] < 0 || ends[1] < 0)
            continue;
        edges.emplace_back(static_cast<unsigned int>(ends[0]), static_cast<unsigned int>(ends[1]));
    }
    calcNeighbours(static_cast<unsigned int>(std::max(count, 0)), positions, edges);
    return MS::kSuccess;
}

void SurfaceNeighbourPointCloud::calcNeighbours(
    unsigned int count, const float* positions,
    const std::vector<std::pair<unsigned int, unsigned int>>& edges) {
    visited.clear();
    vertexCount = count;

    // Counting pass, then a fill pass in edge order: each vertex's slice lists its neighbours in
    // the order its edges come, as appending to per-vertex lists would. The fill uses offsets[v]
    // as v's cursor, which leaves it at v's end, that is at offsets[v + 1]; one shift puts the
    // starts back. No other per-vertex array is needed, so a big mesh touches less new memory.
    offsets.assign(std::size_t(count) + 1, 0);
    for (const auto& edge : edges) {
        if (edge.first >= count || edge.second >= count)
            continue;
        ++offsets[edge.first + 1];
        ++offsets[edge.second + 1];
    }
    for (std::size_t v = 0; v < count; ++v)
        offsets[v + 1] += offsets[v];
    const std::uint64_t total = offsets[count];
    neighbourIndices.resize(total);
    neighbourWeights.resize(total);

    for (const auto& edge : edges) {
        if (edge.first >= count || edge.second >= count)
            continue;
        neighbourIndices[offsets[edge.first]++] = edge.second;
        neighbourIndices[offsets[edge.second]++] = edge.first;
    }
    for (std::size_t v = count; v > 0; --v)
        offsets[v] = offsets[v - 1];
    offsets[0] = 0;

    for (unsigned int v = 0; v < count; ++v) {
        const std::uint64_t first = offsets[v];
        const std::uint64_t end = offsets[v + 1];
        for (std::uint64_t i = first; i < end; ++i)
            neighbourWeights[i] = distance(positions, v, neighbourIndices[i]) + 1e-5f;
        toInverseDistanceWeights(neighbourWeights.data() + first, end - first);
    }
}
