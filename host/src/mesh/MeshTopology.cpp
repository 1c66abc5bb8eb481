/*
 * Validates per-face vertex counts and a flat face-vertex list into an immutable topology, then
 * derives from it an edge table on first use and a fan triangulation on request. build computes
 * per-face offsets (running sums of the counts); deriveEdges and triangles use them to walk each
 * face's face-vertices, with the last face-vertex wrapping back to the first. edges() guards
 * deriveEdges with a once flag plus an atomic flag, so racing first callers build the table once
 * and later callers skip call_once entirely.
 */
#include "MeshTopology.h"

#include <maya/MString.h>

#include <algorithm>
#include <numeric>

namespace host_detail {

MStatus MeshTopology::build(unsigned int vertexCount, std::vector<int> counts,
                            std::vector<int> connects, std::shared_ptr<const MeshTopology>& out) {
    // offsets has one more entry than there are faces, so face f spans offsets[f] to offsets[f +
    // 1]; e.g. counts {3, 4} give offsets {0, 3, 7}.
    std::vector<unsigned int> offsets(counts.size() + 1, 0);
    std::uint64_t total = 0;
    for (std::size_t f = 0; f < counts.size(); ++f) {
        if (counts[f] < 3)
            return MStatus(MS::kInvalidParameter, "a polygon needs at least 3 vertices");
        total += static_cast<std::uint64_t>(counts[f]);
        // Checked inside the loop so that an oversized count fails before total is narrowed into
        // an unsigned int offset.
        if (total > connects.size())
            return MStatus(MS::kInvalidParameter, "polygon counts need more vertices than given");
        offsets[f + 1] = static_cast<unsigned int>(total);
    }
    if (total != connects.size())
        return MStatus(MS::kInvalidParameter, "polygon counts do not use every polygon vertex");
    // Negative indices are refused here too, which lets deriveEdges cast vertices to unsigned and
    // use them as bucket indices.
    for (int vertex : connects) {
        if (vertex < 0 || static_cast<unsigned int>(vertex) >= vertexCount)
            return MStatus(MS::kInvalidParameter, "polygon vertex index out of range");
    }
    // The constructor is private, so make_shared cannot reach it; out is written only when every
    // check has passed.
    std::shared_ptr<MeshTopology> topology(new MeshTopology());
    topology->vertices = vertexCount;
    topology->counts = std::move(counts);
    topology->offsets = std::move(offsets);
    topology->connects = std::move(connects);
    out = std::move(topology);
    return MS::kSuccess;
}

const MeshTopology::Edges& MeshTopology::edges() const {
    // Fast path: this acquire load pairs with the release store below, so a thread that sees true
    // also sees the finished edgeTable.
    if (!edgesMade.load(std::memory_order_acquire)) {
        // call_once makes racing first callers wait until one of them has run deriveEdges.
        std::call_once(edgesOnce, [this] {
            deriveEdges();
            edgesMade.store(true, std::memory_order_release);
        });
    }
    return edgeTable;
}

// Half-edges are bucketed by their lower vertex (counting sort, no hashing); within a bucket
// they are sorted by their upper vertex, so that the half-edges of one edge are found by one
// lookup even around a vertex of huge valence (a fan of a million triangles). Edges are then
// numbered in face order: a half-edge takes the number of an earlier half-edge with the same
// two vertices, or the next new one.
void MeshTopology::deriveEdges() const {
    const std::size_t halfEdges = connects.size();
    // Counts half-edges per lower vertex, shifted by one so the running sum below turns counts
    // into start offsets; e.g. lower vertices {0, 0, 2} over 3 vertices give {0, 2, 0, 1}, then
    // starts {0, 2, 2, 3}.
    std::vector<unsigned int> bucketStart(static_cast<std::size_t>(vertices) + 1, 0);
    std::vector<int> upper(halfEdges);
    std::vector<unsigned int> lowerOf(halfEdges);
    for (std::size_t f = 0; f < counts.size(); ++f) {
        const unsigned int begin = offsets[f];
        const unsigned int end = offsets[f + 1];
        for (unsigned int h = begin; h < end; ++h) {
            const int a = connects[h];
            // The last face-vertex pairs with the first, closing the polygon.
            const int b = connects[h + 1 < end ? h + 1 : begin];
            lowerOf[h] = static_cast<unsigned int>(std::min(a, b));
            upper[h] = std::max(a, b);
            ++bucketStart[lowerOf[h] + 1];
        }
    }
    for (std::size_t v = 0; v < vertices; ++v)
        bucketStart[v + 1] += bucketStart[v];

    // fill holds the next free slot of each bucket; half-edges are visited in face order, so
    // within a bucket slots follow face order.
    std::vector<unsigned int> fill(bucketStart.begin(), bucketStart.end() - 1);
    std::vector<int> slotUpper(halfEdges);
    std::vector<int> slotEdge(halfEdges, -1);
    std::vector<unsigned int> slotOf(halfEdges);
    for (std::size_t h = 0; h < halfEdges; ++h) {
        const unsigned int slot = fill[lowerOf[h]]++;
        slotUpper[slot] = upper[h];
        slotOf[h] = slot;
    }
    // The first slot (in face order) of the same two vertices, for every slot.
    std::vector<unsigned int> firstSlot(halfEdges);
    std::vector<unsigned int> sorted(halfEdges);
    for (std::size_t v = 0; v < vertices; ++v) {
        const auto begin = sorted.begin() + bucketStart[v];
        const auto end = sorted.begin() + bucketStart[v + 1];
        std::iota(begin, end, bucketStart[v]);
        // Equal vertices keep face order (slots were filled in it).
        std::sort(begin, end, [&slotUpper](unsigned int a, unsigned int b) {
            return slotUpper[a] < slotUpper[b] || (slotUpper[a] == slotUpper[b] && a < b);
        });
        // In the sorted run, a slot whose upper vertex equals its predecessor's inherits the
        // predecessor's firstSlot, so every half-edge of one vertex pair points at the lowest
        // slot, which is the earliest in face order.
        for (auto it = begin; it != end; ++it)
            firstSlot[*it] =
                it != begin && slotUpper[*(it - 1)] == slotUpper[*it] ? firstSlot[*(it - 1)] : *it;
    }

    edgeTable.faceVertexEdges.assign(halfEdges, -1);
    edgeTable.vertices.clear();
    for (std::size_t f = 0; f < counts.size(); ++f) {
        const unsigned int begin = offsets[f];
        const unsigned int end = offsets[f + 1];
        for (unsigned int h = begin; h < end; ++h) {
            // slotEdge is indexed by that first slot, so both directions of one edge share a
            // number; e.g. faces (0 1 2) then (2 1 3): half-edge 1→2 takes edge 1, and the later
            // 2→1 finds it and reuses 1.
            int& edge = slotEdge[firstSlot[slotOf[h]]];
            if (edge < 0) {
                // Edge numbers count up from 0 as vertex pairs are appended, and the stored
                // direction is that of the first half-edge met.
                edge = static_cast<int>(edgeTable.vertices.size() / 2);
                edgeTable.vertices.push_back(connects[h]);
                edgeTable.vertices.push_back(connects[h + 1 < end ? h + 1 : begin]);
            }
            edgeTable.faceVertexEdges[h] = edge;
        }
    }
}

void MeshTopology::triangles(std::vector<int>& trianglesPerPolygon,
                             std::vector<int>& vertexList) const {
    trianglesPerPolygon.resize(counts.size());
    std::size_t total = 0;
    for (std::size_t f = 0; f < counts.size(); ++f) {
        // A polygon of n vertices fans into n - 2 triangles; build accepts only counts of at least
        // 3, so this is never negative.
        trianglesPerPolygon[f] = counts[f] - 2;
        total += static_cast<std::size_t>(counts[f] - 2);
    }
    vertexList.resize(total * 3);
    std::size_t out = 0;
    for (std::size_t f = 0; f < counts.size(); ++f) {
        const unsigned int begin = offsets[f];
        // Emits triangles (first, k, k + 1) for k from the second to the next-to-last vertex; e.g.
        // a quad a b c d gives (a b c) and (a c d).
        for (unsigned int k = begin + 1; k + 1 < offsets[f + 1]; ++k) {
            vertexList[out++] = connects[begin];
            vertexList[out++] = connects[k];
            vertexList[out++] = connects[k + 1];
        }
    }
}

} // namespace host_detail
