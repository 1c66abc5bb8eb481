/*
 * Turns clipped convex polygons into triangle fans for the rasterizer. Camera-space polygons are
 * projected into a reused scratch vector with 1/z attached, and window-space polygons are fanned
 * directly. clipToWindowGuard trims a window-space polygon with one pass per rectangle side,
 * swapping the polygon and scratch buffers between passes.
 */
#include "PolygonFill.h"

namespace host_render {

void fillCameraPolygon(const std::vector<ClipVertex>& polygon, const ViewProjection& projection,
                       const TriangleTarget& target, std::vector<RasterVertex>& scratch) {
    scratch.clear();
    for (const ClipVertex& v : polygon) {
        const WindowPoint w = projection(v.point);
        // 1/z is stored so the rasterizer can interpolate depth and colour perspective-correctly,
        // which needs z > 0, as the near-plane clip provides.
        scratch.push_back({w.x, w.y, 1.0 / v.point.z, v.colour});
    }
    fillWindowPolygon(scratch, target);
}

void fillWindowPolygon(const std::vector<RasterVertex>& polygon, const TriangleTarget& target) {
    // With fewer than three vertices nothing is drawn; a pentagon gives (0,1,2), (0,2,3), (0,3,4).
    for (std::size_t i = 2; i < polygon.size(); ++i)
        rasterizeTriangle(polygon[0], polygon[i - 1], polygon[i], target);
}

void clipToWindowGuard(std::vector<RasterVertex>& polygon, int width, int height,
                       std::vector<RasterVertex>& scratch) {
    // Signed distances to the four sides, positive inside.
    const auto distance = [&](int side, const RasterVertex& v) {
        // Sides 0 to 3 are x = -W, x = 2W, y = -H and y = 2H; with W = 100, x = -150 gives -50 on
        // side 0, so it lies outside.
        switch (side) {
        case 0:
            return v.x + width;
        case 1:
            return 2.0 * width - v.x;
        case 2:
            return v.y + height;
        default:
            return 2.0 * height - v.y;
        }
    };
    for (int side = 0; side < 4 && !polygon.empty(); ++side) {
        scratch.clear();
        const std::size_t n = polygon.size();
        for (std::size_t i = 0; i < n; ++i) {
            const RasterVertex& a = polygon[i];
            const RasterVertex& b = polygon[(i + 1) % n];
            const double da = distance(side, a);
            const double db = distance(side, b);
            // A vertex exactly on a side counts as inside.
            if (da >= 0.0)
                scratch.push_back(a);
            if ((da >= 0.0) != (db >= 0.0)) {
                // The ends lie on opposite sides, so t is in [0, 1]; da = 30 and db = -10 give t =
                // 0.75.
                const double t = da / (da - db);
                RasterVertex cut = a;
                cut.x = a.x + t * (b.x - a.x);
                cut.y = a.y + t * (b.y - a.y);
                scratch.push_back(cut);
            }
        }
        // The swap makes this side's result the next side's input, and scratch reuses the old
        // buffer's capacity.
        polygon.swap(scratch);
    }
    // Fewer than three vertices enclose no area, so the polygon is emptied for callers to test.
    if (polygon.size() < 3)
        polygon.clear();
}

} // namespace host_render
