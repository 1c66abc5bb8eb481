#include "decomposeTransform.h"

#include <cmath>

namespace host_interchange {

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
// Below this cosine of the y angle, x and z rotate about the same axis (gimbal lock).
constexpr double kGimbalCosine = 1e-12;

} // namespace

TransformParts decomposeTransform(const MMatrix& local) {
    TransformParts parts;
    double rows[3][3];
    for (int r = 0; r < 3; ++r) {
        parts.translate[r] = local[3][r];
        const double length = std::sqrt(local[r][0] * local[r][0] + local[r][1] * local[r][1] +
                                        local[r][2] * local[r][2]);
        parts.scale[r] = length;
        for (int c = 0; c < 3; ++c)
            rows[r][c] = length > 0.0 ? local[r][c] / length : (r == c ? 1.0 : 0.0);
    }
    const double determinant = rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1]) -
                               rows[0][1] * (rows[1][0] * rows[2][2] - rows[1][2] * rows[2][0]) +
                               rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
    if (determinant < 0.0) {
        parts.scale[0] = -parts.scale[0];
        for (int c = 0; c < 3; ++c)
            rows[0][c] = -rows[0][c];
    }
    // rows = Rx * Ry * Rz: row 0 is (cy cz, cy sz, -sy), row 1 ends in sx cy, row 2 in cx cy.
    const double sy = std::fmax(-1.0, std::fmin(1.0, -rows[0][2]));
    const double cy = std::sqrt(rows[0][0] * rows[0][0] + rows[0][1] * rows[0][1]);
    double x, z;
    const double y = std::atan2(sy, cy);
    if (cy > kGimbalCosine) {
        x = std::atan2(rows[1][2], rows[2][2]);
        z = std::atan2(rows[0][1], rows[0][0]);
    } else {
        // z = 0: row 1 is (sx sy, cx, 0).
        x = std::atan2(rows[1][0] * sy, rows[1][1]);
        z = 0.0;
    }
    parts.rotateDegrees[0] = x * kDegreesPerRadian;
    parts.rotateDegrees[1] = y * kDegreesPerRadian;
    parts.rotateDegrees[2] = z * kDegreesPerRadian;
    return parts;
}

} // namespace host_interchange
