#pragma once

// Renders a frame description into an image: meshes first (depth-tested), then line sets
// (depth-tested against the meshes, winning over faces they lie on), then the UI drawables
// without depth test in their order.

#include "FrameDescription.h"
#include "FrameImage.h"

#include <string>

namespace host_render {

// Why the description cannot be rendered (an empty text when it can): a size outside
// 1..4096, or a camera that is not a valid view (angle of view, clipping distances, frame).
std::string frameDescriptionError(const FrameDescription& frame);

// The description must be valid (frameDescriptionError empty); std::invalid_argument
// otherwise. Triangles and segments with an index out of range or a point that is not finite
// are skipped.
FrameImage renderFrame(const FrameDescription& frame);

} // namespace host_render
