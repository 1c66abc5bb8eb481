#pragma once

#include <maya/MDagPath.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>

// The host's one 3D view.
class M3dView {
public:
    M3dView() = default;

    // Always the same view; never fails.
    static M3dView active3dView(MStatus* status = nullptr);

    // The view ray of a window point: points on the near and far clipping planes.
    MStatus viewToWorld(short x_pos, short y_pos, MPoint& nearClipPt, MPoint& farClipPt) const;
    // The camera shape's path, |persp|perspShape.
    MStatus getCamera(MDagPath& camera);
    // Asks for a redraw at the end of the running statement (one however often asked).
    MStatus refresh(bool all = false, bool force = false);
};
