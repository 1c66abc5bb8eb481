#pragma once

// The polygon that stands for a UI circle: 64 points, the first at angle 0 and counter-clockwise
// about the normal. For a 3D circle angle 0 lies along normal x a, with a the world axis least
// aligned with the normal; for a 2D circle along +x.

#include "RenderCamera.h"
#include "RenderVector.h"

#include <vector>

namespace host_render {

constexpr int kCircleSegments = 64;

// Empty when the normal is zero or a value is not finite.
std::vector<Vector3> circleOutline(const Vector3& center, const Vector3& normal, double radius);
std::vector<WindowPoint> circleOutline2d(const WindowPoint& center, double radius);

} // namespace host_render
