#pragma once

// The mesh shape a command means when it is given a mesh shape or its transform: the shape
// itself, or the first mesh shape below the transform that is not an intermediate object.

#include <maya/MObject.h>

namespace host_detail {

// The null object when there is none.
MObject meshShapeOf(const MObject& node);

} // namespace host_detail
