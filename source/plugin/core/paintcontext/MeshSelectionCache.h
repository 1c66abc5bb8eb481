#pragma once

// The part of the painted mesh that the weights display draws when it shows only the
// selection: every triangle that touches a selected vertex and every edge whose two ends are
// selected. One per display override; recomputed only when the selection was read again or the
// mesh's topology changed, so redraws between two selection changes cost nothing.

#include "core/paintcontext/MeshCache.h"

#include <cstdint>

class SelectionWeight;

class MeshSelectionCache {
public:
    // A vertex with a smaller selection weight counts as not selected.
    static constexpr float MIN_SELECTION_WEIGHT = 0.001F;

    // Brings the selected part up to date with the mesh cache's topology and the selection.
    void calculate(const MeshCache& mesh, const SelectionWeight& selection);
    // The same from a topology and the version tag of that topology.
    void calculate(const MeshTopology& mesh, std::uint64_t meshTopologyVersion,
                   const SelectionWeight& selection);

    const MeshTopology& getTopology() const { return topology; }
    // Rises whenever the selected part was computed again: index buffers built from it are stale.
    std::uint64_t version() const { return changes; }

private:
    void copyWholeMesh(const MeshTopology& mesh);
    void keepSelected(const MeshTopology& mesh, const SelectionWeight& selection);

    MeshTopology topology;
    bool computed = false;
    int selectionId = 0;
    std::uint64_t meshVersion = 0;
    std::uint64_t changes = 0;
};
