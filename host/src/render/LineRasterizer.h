#pragma once

// Draws 1-pixel lines in window coordinates: along the major axis, every pixel whose centre
// column (or row) lies in [start, end) gets the pixel the line crosses at that centre. Lines of
// the scene are depth-tested against the faces under them (DepthBuffer::lineVisible); UI lines
// are not.

#include "DepthBuffer.h"
#include "FrameImage.h"
#include "RenderColour.h"
#include "TriangleRasterizer.h"

namespace host_render {

// Only x, y and invZ of the vertices are read; the line has one colour.
void rasterizeLine(const RasterVertex& a, const RasterVertex& b, const RenderColour& colour,
                   FrameImage& image, const DepthBuffer* depth, double minInvZ);

} // namespace host_render
