#pragma once

// Clipping of convex polygons and segments in camera space, before projection: points with
// z <= near cannot be projected, and points far outside the view would overflow the
// rasterizer's fixed-point coordinates. Polygons are clipped to z >= near and to a guard band
// twice the view's width and height around its centre, so that projected coordinates stay
// within [-W/2, 3W/2] x [-H/2, 3H/2] while every cut lies outside the visible pixels.

#include "RenderCamera.h"
#include "RenderColour.h"
#include "RenderVector.h"

#include <vector>

namespace host_render {

struct ClipVertex {
    Vector3 point; // camera space
    RenderColour colour;
};

// The view's clipping region for one frame size.
class ViewClipping {
public:
    ViewClipping(const RenderCamera& camera, int width, int height);

    // Clips in place; scratch is working storage. An empty result means nothing is visible.
    void clipPolygon(std::vector<ClipVertex>& polygon, std::vector<ClipVertex>& scratch) const;
    // False when nothing of the segment is left.
    bool clipSegment(ClipVertex& a, ClipVertex& b) const;

    static constexpr int kPlaneCount = 5;

private:
    bool inside(const Vector3& point) const;
    double distance(int plane, const Vector3& p) const;

    double near_;
    double bandX_; // guard band half-width per unit of depth
    double bandY_;
};

// The point where the edge a-b crosses the plane with signed distances da and db. It is
// computed from the same end whichever way round the edge is given, so that two triangles
// sharing an edge get the same cut and leave no crack or overlap along it.
ClipVertex edgeCut(const ClipVertex& a, double da, const ClipVertex& b, double db);

} // namespace host_render
