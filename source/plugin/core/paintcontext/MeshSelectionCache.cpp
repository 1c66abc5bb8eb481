#include "core/paintcontext/MeshSelectionCache.h"

#include "core/SelectionWeight.h"

#include <cstddef>

void MeshSelectionCache::calculate(const MeshCache& mesh, const SelectionWeight& selection) {
    calculate(mesh.getTopology(), mesh.topologyVersion(), selection);
}

void MeshSelectionCache::calculate(const MeshTopology& mesh, std::uint64_t meshTopologyVersion,
                                   const SelectionWeight& selection) {
    // The selection gets a new id each time it is read again; the mesh's topology version
    // covers a switch to another mesh under a selection that was not re-read.
    if (computed && selection.selectionId == selectionId && meshTopologyVersion == meshVersion)
        return;
    computed = true;
    selectionId = selection.selectionId;
    meshVersion = meshTopologyVersion;
    ++changes;
    if (selection.allVerts())
        copyWholeMesh(mesh);
    else
        keepSelected(mesh, selection);
}

void MeshSelectionCache::copyWholeMesh(const MeshTopology& mesh) {
    topology.triangles = mesh.triangles;
    topology.edges = mesh.edges;
}

void MeshSelectionCache::keepSelected(const MeshTopology& mesh, const SelectionWeight& selection) {
    const float* weights = selection.weights.get();
    const std::size_t weightCount = selection.weights.size;
    // Vertices beyond the selection's weights (a selection read from a smaller mesh) are not
    // selected.
    const auto selected = [weights, weightCount](std::uint32_t vertex) {
        return vertex < weightCount && weights[vertex] >= MIN_SELECTION_WEIGHT;
    };

    topology.triangles.clear();
    const std::uint32_t* triangle = mesh.triangles.data();
    const std::size_t triangleValues = mesh.triangles.size() - mesh.triangles.size() % 3;
    for (std::size_t i = 0; i < triangleValues; i += 3) {
        if (selected(triangle[i]) || selected(triangle[i + 1]) || selected(triangle[i + 2]))
            topology.triangles.insert(topology.triangles.end(), triangle + i, triangle + i + 3);
    }

    topology.edges.clear();
    const std::uint32_t* edge = mesh.edges.data();
    const std::size_t edgeValues = mesh.edges.size() - mesh.edges.size() % 2;
    for (std::size_t i = 0; i < edgeValues; i += 2) {
        if (selected(edge[i]) && selected(edge[i + 1]))
            topology.edges.insert(topology.edges.end(), edge + i, edge + i + 2);
    }
}
