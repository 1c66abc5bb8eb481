/*
 * Checks component indices from scripts against a mesh's vertex, edge and face counts, and expands
 * valid components into their vertices. Edge counts come from the topology, so a mesh without
 * topology reports no edges. appendComponentVertices uses a caller-owned flag per vertex so that
 * each vertex is listed only once.
 */
#include "meshComponents.h"

namespace host_detail {

bool isMeshComponentKind(MFn::Type kind) {
    return kind == MFn::kMeshVertComponent || kind == MFn::kMeshEdgeComponent ||
           kind == MFn::kMeshPolygonComponent;
}

unsigned int meshElementCount(const MeshGeometry& mesh, MFn::Type kind) {
    const MeshTopology* topology = mesh.topologyOrNull();
    switch (kind) {
    case MFn::kMeshVertComponent:
        return mesh.vertexCount();
    case MFn::kMeshEdgeComponent:
        // Without topology there are no edges to count, so every edge index is then rejected.
        return topology != nullptr ? topology->edges().count() : 0;
    case MFn::kMeshPolygonComponent:
        return mesh.polygonCount();
    default:
        return 0;
    }
}

std::vector<int> validElements(const MeshGeometry& mesh, MFn::Type kind,
                               const std::vector<int>& elements) {
    const unsigned int count = meshElementCount(mesh, kind);
    std::vector<int> valid;
    valid.reserve(elements.size());
    for (int element : elements) {
        // Indices run from 0 to count-1; for example, with count 5, the elements -1 and 5 are
        // dropped and 4 is kept.
        if (element >= 0 && static_cast<unsigned int>(element) < count)
            valid.push_back(element);
    }
    return valid;
}

namespace {

void appendVertex(int vertex, std::vector<char>& listed, std::vector<int>& vertices) {
    // Positions and topology agree in every mesh the host builds; a mismatch must not write
    // past the flags.
    if (static_cast<std::size_t>(vertex) >= listed.size())
        return;
    char& mark = listed[static_cast<std::size_t>(vertex)];
    // The flag makes a vertex shared by several edges or faces appear only once, in the order it
    // was first seen.
    if (!mark) {
        mark = 1;
        vertices.push_back(vertex);
    }
}

} // namespace

void appendComponentVertices(const MeshGeometry& mesh, MFn::Type kind,
                             const std::vector<int>& elements, std::vector<char>& listed,
                             std::vector<int>& vertices) {
    const unsigned int count = meshElementCount(mesh, kind);
    const MeshTopology* topology = mesh.topologyOrNull();
    for (int element : elements) {
        if (element < 0 || static_cast<unsigned int>(element) >= count)
            continue;
        if (kind == MFn::kMeshVertComponent) {
            appendVertex(element, listed, vertices);
        } else if (kind == MFn::kMeshEdgeComponent) {
            const std::vector<int>& ends = topology->edges().vertices;
            // The ends of edge e sit at entries 2e and 2e+1 of the flat end array; for example,
            // edge 3 reads entries 6 and 7.
            appendVertex(ends[2 * std::size_t(element)], listed, vertices);
            appendVertex(ends[2 * std::size_t(element) + 1], listed, vertices);
        } else {
            const auto& offsets = topology->polygonOffsets();
            const auto& connects = topology->polygonConnects();
            // offsets[f] up to offsets[f+1] bounds the corners of face f in connects; for example,
            // offsets 0, 3, 7 give face 1 the corners at entries 3 to 6.
            for (unsigned int h = offsets[std::size_t(element)];
                 h < offsets[std::size_t(element) + 1]; ++h)
                appendVertex(connects[h], listed, vertices);
        }
    }
}

} // namespace host_detail
