#pragma once

// The "camera" shape node type: the view's lens lives in the view settings, the node only
// keeps how far in front of the eye the view's centre is ("centerOfInterest").

#include <maya/MObject.h>

namespace host_viewport {

struct CameraAttributes {
    static MObject centerOfInterest;
};

} // namespace host_viewport
