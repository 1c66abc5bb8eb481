#include "core/paintcontext/MeshCache.h"

#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>

#include <algorithm>
#include <cstring>

namespace {

// Vertices compared in one step; a block that differs is searched for its changed vertices.
constexpr std::size_t kBlockVertices = 256;
// Changes of more vertices than this share are not listed.
constexpr std::size_t kListedShareDivisor = 16;

bool sameVertex(const float* a, const float* b) {
    return std::memcmp(a, b, 3 * sizeof(float)) == 0;
}

// Copies the positions of vertexCount vertices from source over target and tells whether any
// of them differed, listing the changed vertices in changed while they are few enough (listed
// tells). Unchanged blocks are only compared, so an unchanged mesh costs one comparison pass
// and a changed one little more than a copy; once too many changed, the rest is copied in one
// step.
bool copyChanged(const float* source, float* target, std::size_t vertexCount,
                 std::vector<std::uint32_t>& changed, bool& listed) {
    // Bitwise, like the copy: a vertex moved from -0 to +0 counts as changed, which costs at
    // most a needless hierarchy update.
    changed.clear();
    listed = true;
    const std::size_t limit = vertexCount / kListedShareDivisor;
    for (std::size_t begin = 0; begin < vertexCount; begin += kBlockVertices) {
        const std::size_t length = std::min(kBlockVertices, vertexCount - begin);
        const float* from = source + 3 * begin;
        float* to = target + 3 * begin;
        if (std::memcmp(from, to, 3 * length * sizeof(float)) == 0)
            continue;
        for (std::size_t i = 0; i < length; ++i) {
            if (!sameVertex(from + 3 * i, to + 3 * i))
                changed.push_back(static_cast<std::uint32_t>(begin + i));
        }
        if (changed.size() > limit) {
            changed.clear();
            listed = false;
            std::memcpy(to, from, 3 * (vertexCount - begin) * sizeof(float));
            return true;
        }
        std::memcpy(to, from, 3 * length * sizeof(float));
    }
    return !changed.empty();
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
        changedVertices.clear();
        changesListed = false;
        ++positionsChanges;
        return MS::kSuccess;
    }
    // The list of the last change is kept until another update changes positions.
    std::vector<std::uint32_t> changed = std::move(spareChanges);
    bool listed = false;
    if (copyChanged(raw, positions.data(), floats / 3, changed, listed)) {
        spareChanges = std::move(changedVertices);
        changedVertices = std::move(changed);
        changesListed = listed;
        ++positionsChanges;
    } else {
        spareChanges = std::move(changed);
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
    changedVertices = std::vector<std::uint32_t>();
    spareChanges = std::vector<std::uint32_t>();
    changesListed = false;
    ++positionsChanges;
    ++topologyChanges;
}
