#pragma once

// A recorded shape's enabled render items as the software picture draws them: triangle items
// as meshes with the shape's vertex colours, line items as 1-pixel line sets in their shader's
// solid colour, both in world space (the stream positions are in the shape's object space).

#include "ShapeRecord.h"

#include "../render/FrameDescription.h"

namespace host_viewport {

void addShapeToFrame(const ShapeRecord& shape, host_render::FrameDescription& frame);

} // namespace host_viewport
