/*
 * halfHeight gives tan(fov / 2), toCameraSpace projects the offset from the eye onto side, up and
 * forward, and toWindow builds a one-off ViewProjection.
 */
#include "RenderCamera.h"

#include "ViewProjection.h"

#include <cmath>

namespace host_render {

double RenderCamera::halfHeight() const {
    const double pi = std::acos(-1.0);
    // Half the angle in radians: 45 degrees gives tan(22.5°) ≈ 0.414.
    return std::tan(fovDegrees * pi / 360.0);
}

Vector3 RenderCamera::toCameraSpace(const Vector3& world) const {
    const Vector3 q = world - eye;
    return {dot(q, side), dot(q, up), dot(q, forward)};
}

WindowPoint RenderCamera::toWindow(const Vector3& p, int width, int height) const {
    return ViewProjection(*this, width, height)(p);
}

} // namespace host_render
