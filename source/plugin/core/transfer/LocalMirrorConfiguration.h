#pragma once

// The mirror set-up of one layer manager: axis, seam width, how mirrored vertices are found and
// which influence mirrors onto which. Stored with the scene; edited by the layers command.

#include "core/VardelGlobal.h"
#include "core/transfer/InfluencesMapping.h"
#include "core/transfer/VertexMappingMode.h"
#include "core/transfer/VertexTransferAssociations.h"

class SkinLayerManager;

namespace Transfer {

class LocalMirrorConfiguration {
public:
    explicit LocalMirrorConfiguration(SkinLayerManager& manager) : manager(manager) {}
    LocalMirrorConfiguration(const LocalMirrorConfiguration&) = delete;
    LocalMirrorConfiguration& operator=(const LocalMirrorConfiguration&) = delete;

    // Width of the seam blend zone, in object-space units of the mesh.
    double mirrorWidth = 0.1;
    // A VardelGlobal::Axis; the mirror plane is where that coordinate is 0.
    int axis = VardelGlobal::AXIS_X;
    // A VertexMappingMode.
    int vertexTransferMode = closestPoint;
    InfluencesMapping influencesMapping;
    // The vertex mirror association: built on demand from the manager's input mesh, dropped
    // when the axis or the vertex mode changes. Never stored.
    VertexTransferAssociations vertexMapping;

    // Build vertexMapping when it is empty.
    void ensureVertexMirrorCache();
    void configureVertexMirror();
    // Asks the user interface (script callback) for a mirror mapping when none is configured
    // and the manager has a target mesh; does not wait for the answer.
    void requestInfluencesMapping();

    SkinLayerManager& getManager() const { return manager; }

private:
    SkinLayerManager& manager;
};

} // namespace Transfer
