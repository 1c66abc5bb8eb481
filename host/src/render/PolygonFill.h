#pragma once

// Fills convex polygons already clipped to the view (ViewClipping) or to the window's guard
// rectangle, as a fan of triangles from their first vertex. The fan's inner edges are shared
// exactly, so no pixel is drawn twice or missed inside the polygon.

#include "RenderCamera.h"
#include "TriangleRasterizer.h"
#include "ViewClipping.h"
#include "ViewProjection.h"

#include <vector>

namespace host_render {

// A camera-space polygon: each vertex is projected with 1/z kept for depth and perspective.
void fillCameraPolygon(const std::vector<ClipVertex>& polygon, const ViewProjection& projection,
                       const TriangleTarget& target, std::vector<RasterVertex>& scratch);

// A polygon in window coordinates.
void fillWindowPolygon(const std::vector<RasterVertex>& polygon, const TriangleTarget& target);

// Clips a window-coordinate polygon in place to the rectangle [-W, 2W] x [-H, 2H], which keeps
// the rasterizer's fixed-point coordinates in range while every cut lies outside the view.
void clipToWindowGuard(std::vector<RasterVertex>& polygon, int width, int height,
                       std::vector<RasterVertex>& scratch);

} // namespace host_render
