#pragma once

// The view's perspective camera as the rasterizer needs it: the eye E, the orthonormal screen
// right s, screen up u and viewing direction f, the vertical angle of view and the clipping
// distances. Camera space here is (q.s, q.u, q.f) with q = P - E, so depth z grows away from
// the eye.

#include "RenderVector.h"

namespace host_render {

struct WindowPoint {
    double x = 0.0, y = 0.0;
};

struct RenderCamera {
    Vector3 eye{28.0, 21.0, 28.0};
    Vector3 side{1.0, 0.0, 0.0};
    Vector3 up{0.0, 1.0, 0.0};
    Vector3 forward{0.0, 0.0, -1.0};
    double fovDegrees = 45.0;
    double nearClip = 0.1;
    double farClip = 10000.0;

    // tan(fov / 2).
    double halfHeight() const;
    // (q.s, q.u, q.f) of a world point.
    Vector3 toCameraSpace(const Vector3& world) const;
    // Window coordinates of a camera-space point with z > 0:
    // x = (X / (z h a) + 1) W / 2, y = (Y / (z h) + 1) H / 2.
    WindowPoint toWindow(const Vector3& cameraPoint, int width, int height) const;
};

} // namespace host_render
