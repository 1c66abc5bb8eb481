/*
 * Fills MeshArrays from a mesh through the host's mesh function set: its triangulation's vertex
 * indices, then its object-space points, returning the first failing status.
 */
#include "core/tools/exportMesh.h"

#include <maya/MFnMesh.h>

namespace ImportExport {

MStatus readMeshArrays(const MObject& mesh, MeshArrays& out) {
    MStatus status;
    const MFnMesh meshFn(mesh, &status);
    if (!status)
        return status;
    MIntArray triangleCounts;
    status = meshFn.getTriangles(triangleCounts, out.triangles);
    if (!status)
        return status;
    return meshFn.getPoints(out.points, MSpace::kObject);
}

} // namespace ImportExport
