#pragma once

// `pointPosition`: a vertex's position as the mesh shows it (after deformation), in world or
// object space.

#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>

namespace host_detail {

// mesh: a mesh shape or its transform.
MStatus pointPosition(const MObject& mesh, int vertex, bool worldSpace, MPoint& out);

} // namespace host_detail
