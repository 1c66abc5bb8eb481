#pragma once

// The camera's world-to-window projection for one frame size, with tan(fov / 2) and the aspect
// computed once instead of for every vertex. Same formula, same order of operations as
// RenderCamera::toWindow.

#include "RenderCamera.h"

namespace host_render {

class ViewProjection {
public:
    ViewProjection(const RenderCamera& camera, int width, int height)
        : halfHeight_(camera.halfHeight()), aspect_(static_cast<double>(width) / height),
          width_(width), height_(height) {}

    // A camera-space point with z > 0.
    WindowPoint operator()(const Vector3& p) const {
        return {(p.x / (p.z * halfHeight_ * aspect_) + 1.0) * width_ / 2.0,
                (p.y / (p.z * halfHeight_) + 1.0) * height_ / 2.0};
    }

private:
    double halfHeight_;
    double aspect_;
    double width_;
    double height_;
};

} // namespace host_render
