#pragma once

// The "transform" node type (and, below it, "joint"): translate, rotate (degrees, applied in
// x, y, z order) and scale make the local "matrix"; the world matrices follow through the DAG.

#include <maya/MMatrix.h>
#include <maya/MObject.h>

namespace host_detail {

struct TransformAttributes {
    static MObject translate, translateX, translateY, translateZ;
    static MObject rotate, rotateX, rotateY, rotateZ;
    static MObject scale, scaleX, scaleY, scaleZ;
};

// scale, then rotation about x, y and z (radians), then translation, for row vectors.
MMatrix composeTransform(const double translate[3], const double rotateRadians[3],
                         const double scale[3]);

} // namespace host_detail
