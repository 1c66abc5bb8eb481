#pragma once

// The translate, rotate (degrees, x then y then z) and scale of a transform whose local
// matrix is the given one, so that composeTransform gives the matrix back. A shear has no
// place in those and is lost; a mirror (negative determinant) becomes a negative x scale.

#include <maya/MMatrix.h>

namespace host_interchange {

struct TransformParts {
    double translate[3] = {0, 0, 0};
    double rotateDegrees[3] = {0, 0, 0};
    double scale[3] = {1, 1, 1};
};

TransformParts decomposeTransform(const MMatrix& local);

} // namespace host_interchange
