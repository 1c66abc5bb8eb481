#pragma once

// The painted mesh as the paint tool sees it: the skinned (deformed) vertex positions and the
// triangles and edges, read from the display shape's input. One cache for the whole plug-in;
// the display shape draws from it and the brush hits and collects against it.
//
// Positions are refreshed on every update; the topology is read only after it was marked
// invalid (a new layer manager), so a redraw costs a copy of the positions and nothing more.

#include <maya/MDataHandle.h>
#include <maya/MStatus.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct MeshTopology {
    std::vector<std::uint32_t> triangles; // three vertex indices per triangle
    std::vector<std::uint32_t> edges;     // two vertex indices per edge, in edge order
};

class MeshCache {
public:
    // The plug-in's cache, alive while the plug-in is loaded.
    static MeshCache& current();

    // Reads the mesh of the handle (with its transform applied): its positions always, its
    // triangles and edges when the topology is invalid. Fails when the handle holds no mesh;
    // the cache then keeps what it had.
    MStatus updatePointsFromInputData(MDataHandle& meshData);
    // The same from a mesh shape or mesh data (the paint tool reads its mesh this way while it
    // has no display shape).
    MStatus updatePointsFromMesh(const MObject& mesh);
    // A new layer manager is painted: read the topology again at the next update.
    void layerManagerChanged();
    // Forgets everything (the plug-in is unloaded, or the painted mesh is gone).
    void clear();

    bool hasPositions() const { return !positions.empty(); }
    // x, y, z per vertex.
    const std::vector<float>& getPositions() const { return positions; }
    std::size_t vertexCount() const { return positions.size() / 3; }
    bool isTopologyValid() const { return topologyValid; }
    const MeshTopology& getTopology() const { return topology; }

    // Change counters: positionsVersion rises whenever an update changed any position (or the
    // vertex count), topologyVersion whenever the topology was read again. Caches built from
    // the mesh (the brush's ray query, the selected part) compare them.
    std::uint64_t positionsVersion() const { return positionsChanges; }
    std::uint64_t topologyVersion() const { return topologyChanges; }

    // What the last update that changed positions changed (the step to positionsVersion from
    // the one before): when listed, the changed vertices in increasing order; not listed when
    // it changed more than a sixteenth of them, the vertex count, or the cache was cleared.
    bool lastChangesListed() const { return changesListed; }
    const std::vector<std::uint32_t>& lastChangedVertices() const { return changedVertices; }

private:
    MeshTopology topology;
    bool topologyValid = false;
    std::vector<float> positions;
    std::uint64_t positionsChanges = 0;
    std::uint64_t topologyChanges = 0;
    std::vector<std::uint32_t> changedVertices;
    bool changesListed = false;
    // The list an update fills before it knows whether anything changed (kept for its room).
    std::vector<std::uint32_t> spareChanges;
};
