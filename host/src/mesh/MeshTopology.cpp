#include "MeshTopology.h"

#include <maya/MString.h>

#include <algorithm>

namespace host_detail {

MStatus MeshTopology::build(unsigned int vertexCount, std::vector<int> counts,
                            std::vector<int> connects, std::shared_ptr<const MeshTopology>& out) {
    std::vector<unsigned int> offsets(counts.size() + 1, 0);
    std::uint64_t total = 0;
    for (std::size_t f = 0; f < counts.size(); ++f) {
        if (counts[f] < 3)
            return MStatus(MS::kInvalidParameter, "a polygon needs at least 3 vertices");
        total += static_cast<std::uint64_t>(counts[f]);
        if (total > connects.size())
            return MStatus(MS::kInvalidParameter, "polygon counts need more vertices than given");
        offsets[f + 1] = static_cast<unsigned int>(total);
    }
    if (total != connects.size())
        return MStatus(MS::kInvalidParameter, "polygon counts do not use every polygon vertex");
    for (int vertex : connects) {
        if (vertex < 0 || static_cast<unsigned int>(vertex) >= vertexCount)
            return MStatus(MS::kInvalidParameter, "polygon vertex index out of range");
    }
    std::shared_ptr<MeshTopology> topology(new MeshTopology());
    topology->vertices = vertexCount;
    topology->counts = std::move(counts);
    topology->offsets = std::move(offsets);
    topology->connects = std::move(connects);
    out = std::move(topology);
    return MS::kSuccess;
}

const MeshTopology::Edges& MeshTopology::edges() const {
    std::call_once(edgesOnce, [this] { deriveEdges(); });
    return edgeTable;
}

// Half-edges are bucketed by their lower vertex (counting sort, no hashing), then numbered in
// face order: a half-edge takes the number of an earlier half-edge with the same two vertices
// in its bucket, or the next new one. Buckets hold a vertex's few neighbours, so this is
// linear in the face-vertex count.
void MeshTopology::deriveEdges() const {
    const std::size_t halfEdges = connects.size();
    std::vector<unsigned int> bucketStart(static_cast<std::size_t>(vertices) + 1, 0);
    std::vector<int> upper(halfEdges);
    std::vector<unsigned int> lowerOf(halfEdges);
    for (std::size_t f = 0; f < counts.size(); ++f) {
        const unsigned int begin = offsets[f];
        const unsigned int end = offsets[f + 1];
        for (unsigned int h = begin; h < end; ++h) {
            const int a = connects[h];
            const int b = connects[h + 1 < end ? h + 1 : begin];
            lowerOf[h] = static_cast<unsigned int>(std::min(a, b));
            upper[h] = std::max(a, b);
            ++bucketStart[lowerOf[h] + 1];
        }
    }
    for (std::size_t v = 0; v < vertices; ++v)
        bucketStart[v + 1] += bucketStart[v];

    std::vector<unsigned int> fill(bucketStart.begin(), bucketStart.end() - 1);
    std::vector<int> slotUpper(halfEdges);
    std::vector<int> slotEdge(halfEdges, -1);
    std::vector<unsigned int> slotOf(halfEdges);
    for (std::size_t h = 0; h < halfEdges; ++h) {
        const unsigned int slot = fill[lowerOf[h]]++;
        slotUpper[slot] = upper[h];
        slotOf[h] = slot;
    }

    edgeTable.faceVertexEdges.assign(halfEdges, -1);
    edgeTable.vertices.clear();
    for (std::size_t f = 0; f < counts.size(); ++f) {
        const unsigned int begin = offsets[f];
        const unsigned int end = offsets[f + 1];
        for (unsigned int h = begin; h < end; ++h) {
            const unsigned int lower = lowerOf[h];
            int edge = -1;
            for (unsigned int s = bucketStart[lower]; s < fill[lower] && edge < 0; ++s) {
                if (slotUpper[s] == upper[h] && slotEdge[s] >= 0)
                    edge = slotEdge[s];
            }
            if (edge < 0) {
                edge = static_cast<int>(edgeTable.vertices.size() / 2);
                edgeTable.vertices.push_back(connects[h]);
                edgeTable.vertices.push_back(connects[h + 1 < end ? h + 1 : begin]);
            }
            slotEdge[slotOf[h]] = edge;
            edgeTable.faceVertexEdges[h] = edge;
        }
    }
}

void MeshTopology::triangles(std::vector<int>& trianglesPerPolygon,
                             std::vector<int>& vertexList) const {
    trianglesPerPolygon.resize(counts.size());
    std::size_t total = 0;
    for (std::size_t f = 0; f < counts.size(); ++f) {
        trianglesPerPolygon[f] = counts[f] - 2;
        total += static_cast<std::size_t>(counts[f] - 2);
    }
    vertexList.resize(total * 3);
    std::size_t out = 0;
    for (std::size_t f = 0; f < counts.size(); ++f) {
        const unsigned int begin = offsets[f];
        for (unsigned int k = begin + 1; k + 1 < offsets[f + 1]; ++k) {
            vertexList[out++] = connects[begin];
            vertexList[out++] = connects[k];
            vertexList[out++] = connects[k + 1];
        }
    }
}

} // namespace host_detail
