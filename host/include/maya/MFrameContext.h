#pragma once

#include <maya/MDagPath.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>

namespace host_viewport {
struct FrameContextAccess;
}

namespace MHWRender {

// What a drawing or event handler may ask about the frame: the view's size and camera, and
// where a world point appears in window coordinates.
class MFrameContext {
public:
    // kFailure (and 0, 0) for a point that is not in front of the camera.
    MStatus worldToViewport(const MPoint& inPoint, double& windowX, double& windowY) const;
    // The origin is always (0, 0).
    MStatus getViewportDimensions(int& originX, int& originY, int& width, int& height) const;
    // |persp|perspShape
    MDagPath getCurrentCameraPath(MStatus* status = nullptr) const;

private:
    friend struct host_viewport::FrameContextAccess;
    MFrameContext() = default;
};

} // namespace MHWRender
