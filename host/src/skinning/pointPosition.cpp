/*
 * Looks up a mesh vertex through a DAG path to its shape, so getPoint can report it in world space
 * by that path's transform, after the index is checked against the vertex count.
 */
#include "pointPosition.h"

#include "../geometry/meshShapeOf.h"

#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MString.h>

namespace host_detail {

MStatus pointPosition(const MObject& mesh, int vertex, bool worldSpace, MPoint& out) {
    const MObject shape = meshShapeOf(mesh);
    if (shape.isNull())
        return MStatus(MS::kInvalidParameter, "not a mesh");
    MDagPath path;
    MStatus status = MDagPath::getAPathTo(shape, path);
    if (!status)
        return status;
    MFnMesh fn(path, &status);
    if (!status)
        return status;
    if (vertex < 0 || vertex >= fn.numVertices())
        return MStatus(MS::kInvalidParameter,
                       MString("the mesh has no vertex ") + std::to_string(vertex).c_str());
    return fn.getPoint(vertex, out, worldSpace ? MSpace::kWorld : MSpace::kObject);
}

} // namespace host_detail
