#include "RenderCamera.h"

#include <cmath>

namespace host_render {

double RenderCamera::halfHeight() const {
    const double pi = std::acos(-1.0);
    return std::tan(fovDegrees * pi / 360.0);
}

Vector3 RenderCamera::toCameraSpace(const Vector3& world) const {
    const Vector3 q = world - eye;
    return {dot(q, side), dot(q, up), dot(q, forward)};
}

WindowPoint RenderCamera::toWindow(const Vector3& p, int width, int height) const {
    const double h = halfHeight();
    const double aspect = static_cast<double>(width) / height;
    return {(p.x / (p.z * h * aspect) + 1.0) * width / 2.0, (p.y / (p.z * h) + 1.0) * height / 2.0};
}

} // namespace host_render
