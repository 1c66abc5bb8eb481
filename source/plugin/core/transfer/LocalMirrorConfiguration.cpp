#include "core/transfer/LocalMirrorConfiguration.h"

#include "core/Callbacks.h"
#include "core/SkinLayerManager.h"
#include "core/assertions.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MMatrix.h>

namespace Transfer {

namespace {

// Stored scenes and scripts may hold any number; the builder only knows the three modes.
VertexMappingMode knownMode(int mode) {
    return mode == uvSpace || mode == vertexId ? static_cast<VertexMappingMode>(mode)
                                               : closestPoint;
}

} // namespace

void LocalMirrorConfiguration::ensureVertexMirrorCache() {
    if (!vertexMapping.isInitialized())
        configureVertexMirror();
}

void LocalMirrorConfiguration::configureVertexMirror() {
    // A manager without a mesh (nothing attached yet, or a mesh without vertices) has nothing
    // to mirror: the association stays empty and every mirror leaves the layers alone.
    const MObject& mesh = manager.getInputMesh();
    if (mesh.isNull())
        return;
    MStatus status;
    const int vertexCount = MFnMesh(mesh, &status).numVertices(&status);
    if (!status || vertexCount <= 0)
        return;
    const MMatrix identity;
    status = vertexMapping.initVertexTransferFrom(mesh, mesh, true, identity, identity, axis,
                                                  knownMode(vertexTransferMode));
    if (!status) {
        vertexMapping.dropCache();
        return;
    }
    VRDL2_ASSERT(vertexMapping.isInitialized());
}

void LocalMirrorConfiguration::requestInfluencesMapping() {
    if (influencesMapping.isInitialized() || manager.getTargetMesh().isNull())
        return;
    MStatus status;
    const MString name = MFnDependencyNode(manager.getTargetMesh()).absoluteName(&status);
    if (!status)
        return;
    Callbacks::initializeInfluencesMirrorMapping(name);
}

} // namespace Transfer
