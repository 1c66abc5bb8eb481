// Decomposing local matrices into translate, rotate and scale: composing the parts gives the
// matrix back, also near gimbal lock (y close to +-90 degrees), where a matrix read from a file
// in single precision is a little off orthogonal and x and z alone are ill-conditioned.

#include "interchange/decomposeTransform.h"
#include "nodes/TransformNode.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace host_interchange;

namespace {

constexpr double kRadians = 3.14159265358979323846 / 180.0;

MMatrix composed(const double translate[3], const double degrees[3], const double scale[3]) {
    const double radians[3] = {degrees[0] * kRadians, degrees[1] * kRadians, degrees[2] * kRadians};
    return host_detail::composeTransform(translate, radians, scale);
}

} // namespace

TEST(InterchangeDecomposeTransform, ComposingThePartsGivesTheMatrixBack) {
    struct Case {
        const char* name;
        double rotate[3];
        double scale[3];
        double noise; // added to every rotation element, as single precision leaves it
    } cases[] = {
        {"plain rotation", {10, 20, 30}, {1, 1, 1}, 0},
        {"scaled unevenly", {-40, 5, 170}, {2, 0.5, 3}, 0},
        {"mirrored", {15, -25, 35}, {-1, 1, 1}, 0},
        {"near gimbal lock", {0.01, -89.955, -0.01}, {1, 1, 1}, 0},
        {"near gimbal lock, off orthogonal", {3e-4, -89.955, 2e-4}, {1, 1, 1}, 1e-7},
        {"near gimbal lock the other way, off orthogonal", {20, 89.99, 30}, {1, 1, 1}, 1e-7},
        {"at gimbal lock", {25, 90, 0}, {1, 1, 1}, 0},
    };
    const double translate[3] = {1, -2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MMatrix m = composed(translate, c.rotate, c.scale);
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 3; ++col)
                m(r, col) += c.noise * ((r * 3 + col) % 2 == 0 ? 1 : -1);
        }
        const TransformParts parts = decomposeTransform(m);
        const MMatrix back = composed(parts.translate, parts.rotateDegrees, parts.scale);
        EXPECT_TRUE(back.isEquivalent(m, 1e-9 + 10 * c.noise)) << back << "\n" << m;
    }
}
