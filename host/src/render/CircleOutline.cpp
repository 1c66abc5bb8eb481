/*
 * Builds the fixed-size point rings that stand in for UI circles, one in world space and one in
 * window coordinates. Both sample kCircleSegments evenly spaced angles through segmentAngle. The
 * 3D version first builds a unit basis e1, e2 perpendicular to the normalized normal. Either
 * version returns an empty list on non-finite input, which callers treat as nothing to draw.
 */
#include "CircleOutline.h"

#include <cmath>

namespace host_render {

namespace {

// acos(-1) is pi, so with 64 segments k = 16 gives pi/2, a quarter turn.
double segmentAngle(int k) {
    return 2.0 * std::acos(-1.0) * k / kCircleSegments;
}

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Picks the world axis with the smallest absolute component, so its cross product with n stays
// well away from zero; ties prefer x, then y. For n = (0,0,1) this is x.
Vector3 leastAlignedAxis(const Vector3& n) {
    const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
    if (ax <= ay && ax <= az)
        return {1.0, 0.0, 0.0};
    if (ay <= az)
        return {0.0, 1.0, 0.0};
    return {0.0, 0.0, 1.0};
}

} // namespace

std::vector<Vector3> circleOutline(const Vector3& center, const Vector3& normal, double radius) {
    const double normalLength = length(normal);
    if (!finite(center) || !finite(normal) || !std::isfinite(radius) || normalLength == 0.0 ||
        !std::isfinite(normalLength))
        return {};
    const Vector3 n = (1.0 / normalLength) * normal;
    // For n = (0,0,1) and axis x, side = (0,1,0), so e1 = (0,1,0) and e2 = n x e1 = (-1,0,0),
    // which turns counter-clockwise about n.
    const Vector3 side = cross(n, leastAlignedAxis(n));
    const Vector3 e1 = (1.0 / length(side)) * side;
    // n and e1 are orthogonal unit vectors, so e2 is already unit length without normalizing.
    const Vector3 e2 = cross(n, e1);
    std::vector<Vector3> points;
    points.reserve(kCircleSegments);
    for (int k = 0; k < kCircleSegments; ++k) {
        const double angle = segmentAngle(k);
        points.push_back(center + radius * (std::cos(angle) * e1 + std::sin(angle) * e2));
    }
    return points;
}

std::vector<WindowPoint> circleOutline2d(const WindowPoint& center, double radius) {
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(radius))
        return {};
    std::vector<WindowPoint> points;
    points.reserve(kCircleSegments);
    for (int k = 0; k < kCircleSegments; ++k) {
        const double angle = segmentAngle(k);
        points.push_back(
            {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)});
    }
    return points;
}

} // namespace host_render
