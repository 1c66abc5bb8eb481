#pragma once

// The view's camera: the lens and the view's size (process-wide settings) and the camera
// frame, read from the world matrix of the default camera so that any change of `persp`
// moves the view. All view computations are done in double precision.

#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MVector.h>

namespace host_viewport {

struct ViewSettings {
    static constexpr int kMaxSize = 4096;
    int width = 640;
    int height = 480;
    double fovDegrees = 45.0; // vertical angle of view
    double nearClip = 0.1;
    double farClip = 10000.0;

    double aspect() const { return static_cast<double>(width) / height; }
    // tan(fov / 2)
    double halfHeight() const;
};

ViewSettings& viewSettings();
// The lens of a new scene's camera; the view's size is the window's and stays.
void resetLens();

// Eye, screen right s, screen up u and viewing direction f (unit vectors), and the distance
// of the view's centre along f.
struct CameraFrame {
    MPoint eye;
    MVector s{1, 0, 0};
    MVector u{0, 1, 0};
    MVector f{0, 0, -1};
    double centerOfInterest = 0.0;

    MPoint center() const { return eye + f * centerOfInterest; }
};

// Fails when the default camera nodes are missing (never in a running host).
MStatus readCameraFrame(CameraFrame& frame);

// The standard look-at: refuses an eye equal to the centre and an up parallel to the viewing
// direction, and then changes nothing. Sets persp.translate, persp.rotate and
// perspShape.centerOfInterest.
MStatus lookAt(const MPoint& eye, const MPoint& center, const MVector& up);

// xyz Euler angles in degrees of the rotation whose rows (row-vector convention) are
// s, u and -f.
void eulerDegreesOf(const MVector& s, const MVector& u, const MVector& f, double degrees[3]);

// The view ray of window point (x, y): points on the near and far planes.
void viewRay(const CameraFrame& frame, const ViewSettings& settings, double x, double y,
             MPoint& nearPoint, MPoint& farPoint);
// Window coordinates of a world point; false (and 0, 0) for a point not in front of the eye.
bool worldToWindow(const CameraFrame& frame, const ViewSettings& settings, const MPoint& point,
                   double& x, double& y);

} // namespace host_viewport
