#pragma once

// Fills one triangle given in window coordinates. Pixels are sampled at their centres
// (px + 0.5, py + 0.5); vertices are snapped to 1/256 pixel and edges evaluated in integers, so
// that a pixel centre on an edge shared by two triangles is covered by exactly one of them (the
// top-left rule: an edge owns the centres on it when it is a left edge, or a horizontal edge
// with the triangle below it).

#include "DepthBuffer.h"
#include "FrameImage.h"
#include "RenderColour.h"

#include <cstdint>

namespace host_render {

struct RasterVertex {
    double x = 0.0, y = 0.0; // window coordinates, within the clipping guard band
    double invZ = 1.0;       // 1 / camera depth; 1 for 2D items
    RenderColour colour;
};

struct TriangleTarget {
    FrameImage* image = nullptr;
    // Null for items drawn without depth test.
    DepthBuffer* depth = nullptr;
    // Fragments with 1/z below this are beyond the far plane (0 keeps everything).
    double minInvZ = 0.0;
};

// Colours are interpolated perspective-correctly: c/z and 1/z are affine in window space.
void rasterizeTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                       const TriangleTarget& target);

} // namespace host_render
