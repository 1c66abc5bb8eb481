#include "core/paintcontext/MeshCache.h"

#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>

#include <algorithm>
#include <cstring>

namespace {

// Copies count floats from source over target and tells whether any of them differed. The
// unchanged prefix is only compared; from the first difference on it is copied in one step, so
// an unchanged mesh costs one comparison pass and a changed one little more than a copy.
bool copyChanged(const float* source, float* target, std::size_t count) {
    // Bitwise, like the copy: a vertex moved from -0 to +0 counts as changed, which costs at
    // most one needless rebuild.
    const std::size_t block = 4096;
    for (std::size_t begin = 0; begin < count; begin += block) {
        const std::size_t length = std::min(block, count - begin);
        if (std::memcmp(source + begin, target + begin, length * sizeof(float)) != 0) {
            std::memcpy(target + begin, source + begin, (count - begin) * sizeof(float));
            return true;
        }
    }
    return false;
}

// Vertex indices from the host (which checked them against the vertex count when the mesh was
// made); one that is not leaves the whole list unread.
bool toIndices(const int* values, std::size_t count, int vertexCount,
               std::vector<std::uint32_t>& out) {
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (values[i] < 0 || values[i] >= vertexCount)
            return false;
        out[i] = static_cast<std::uint32_t>(values[i]);
    }
    return true;
}

MStatus readTriangles(const MFnMesh& mesh, int vertexCount, std::vector<std::uint32_t>& out) {
    MIntArray perPolygon;
    MIntArray vertices;
    const MStatus status = mesh.getTriangles(perPolygon, vertices);
    if (!status)
        return status;
    if (!toIndices(vertices.begin(), vertices.length(), vertexCount, out))
        return MStatus(MS::kFailure, "triangle vertex out of range");
    return MS::kSuccess;
}

MStatus readEdges(const MFnMesh& mesh, int vertexCount, std::vector<std::uint32_t>& out) {
    MStatus status;
    const int edgeCount = mesh.numEdges(&status);
    if (!status)
        return status;
    std::vector<int> ends(2 * static_cast<std::size_t>(std::max(edgeCount, 0)));
    for (int e = 0; e < edgeCount; ++e) {
        int2 pair;
        status = mesh.getEdgeVertices(e, pair);
        if (!status)
            return status;
        ends[2 * std::size_t(e)] = pair[0];
        ends[2 * std::size_t(e) + 1] = pair[1];
    }
    if (!toIndices(ends.data(), ends.size(), vertexCount, out))
        return MStatus(MS::kFailure, "edge vertex out of range");
    return MS::kSuccess;
}

} // namespace

MeshCache& MeshCache::current() {
    static MeshCache cache;
    return cache;
}

MStatus MeshCache::updatePointsFromInputData(MDataHandle& meshData) {
    return updatePointsFromMesh(meshData.asMeshTransformed());
}

MStatus MeshCache::updatePointsFromMesh(const MObject& meshObject) {
    MStatus status;
    MFnMesh mesh(meshObject, &status);
    if (!status)
        return status;
    const int count = mesh.numVertices(&status);
    if (!status)
        return status;
    const float* raw = count > 0 ? mesh.getRawPoints(&status) : nullptr;
    if (!status)
        return status;

    // Topology first, into a new table, so that a failure leaves the cache as it was. A mesh
    // of another vertex count cannot share the triangles read before (they could name vertices
    // it lacks): its topology is read as if it had been marked invalid.
    const std::size_t floats = 3 * static_cast<std::size_t>(std::max(count, 0));
    const bool countChanged = floats != positions.size();
    if (!topologyValid || countChanged) {
        MeshTopology read;
        status = readTriangles(mesh, count, read.triangles);
        if (status)
            status = readEdges(mesh, count, read.edges);
        if (!status)
            return status;
        topology = std::move(read);
        topologyValid = true;
        ++topologyChanges;
    }

    if (countChanged) {
        positions.assign(raw, raw + floats);
        ++positionsChanges;
    } else if (copyChanged(raw, positions.data(), floats)) {
        ++positionsChanges;
    }
    return MS::kSuccess;
}

void MeshCache::layerManagerChanged() {
    topologyValid = false;
}

void MeshCache::clear() {
    topology = MeshTopology();
    topologyValid = false;
    positions = std::vector<float>();
    ++positionsChanges;
    ++topologyChanges;
}
