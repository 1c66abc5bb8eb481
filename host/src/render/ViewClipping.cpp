/*
 * Clips in camera space against five planes: the near plane and the four sides of a guard band
 * whose half-extent grows with depth. The constructor derives the band slopes from the camera and
 * frame size. clipPolygon runs one pass per plane with a swap buffer, and clipSegment moves a
 * segment's ends. Both place their cuts with edgeCut, so shared edges are cut identically.
 */
#include "ViewClipping.h"

#include <tuple>

namespace host_render {

namespace {

// The band's half-extent is twice the view's at each depth.
constexpr double kGuardBand = 2.0;

bool lexicographicallyBefore(const Vector3& a, const Vector3& b) {
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
}

float mix(float a, float b, double t) {
    return static_cast<float>(a + (b - a) * t);
}

ClipVertex interpolate(const ClipVertex& a, const ClipVertex& b, double t) {
    return {a.point + t * (b.point - a.point),
            {mix(a.colour.r, b.colour.r, t), mix(a.colour.g, b.colour.g, t),
             mix(a.colour.b, b.colour.b, t)}};
}

} // namespace

ClipVertex edgeCut(const ClipVertex& a, double da, const ClipVertex& b, double db) {
    // Interpolating from the lexicographically smaller end makes a-b and b-a give the same cut;
    // the parameter db / (db - da) is measured from b.
    if (lexicographicallyBefore(b.point, a.point))
        return interpolate(b, a, db / (db - da));
    return interpolate(a, b, da / (da - db));
}

ViewClipping::ViewClipping(const RenderCamera& camera, int width, int height)
    : near_(camera.nearClip) {
    const double h = camera.halfHeight();
    bandY_ = kGuardBand * h;
    // For example h ≈ 0.414 at 800x600 gives bandY_ ≈ 0.828 and bandX_ ≈ 1.104.
    bandX_ = kGuardBand * h * static_cast<double>(width) / height;
}

double ViewClipping::distance(int plane, const Vector3& p) const {
    switch (plane) {
    case 0:
        // Positive inside: plane 0 keeps z ≥ near, and planes 1 to 4 keep |x| ≤ bandX_·z and |y| ≤
        // bandY_·z.
        return p.z - near_;
    case 1:
        return bandX_ * p.z - p.x;
    case 2:
        return bandX_ * p.z + p.x;
    case 3:
        return bandY_ * p.z - p.y;
    default:
        return bandY_ * p.z + p.y;
    }
}

bool ViewClipping::inside(const Vector3& p) const {
    for (int plane = 0; plane < kPlaneCount; ++plane)
        if (!(distance(plane, p) >= 0.0))
            return false;
    return true;
}

void ViewClipping::clipPolygon(std::vector<ClipVertex>& polygon,
                               std::vector<ClipVertex>& scratch) const {
    // Most triangles of a mesh in view need no cut: skip the copies.
    bool allInside = polygon.size() >= 3;
    for (std::size_t i = 0; allInside && i < polygon.size(); ++i)
        allInside = inside(polygon[i].point);
    if (allInside)
        return;
    for (int plane = 0; plane < kPlaneCount && !polygon.empty(); ++plane) {
        scratch.clear();
        const std::size_t n = polygon.size();
        for (std::size_t i = 0; i < n; ++i) {
            const ClipVertex& a = polygon[i];
            const ClipVertex& b = polygon[(i + 1) % n];
            const double da = distance(plane, a.point);
            const double db = distance(plane, b.point);
            if (da >= 0.0)
                scratch.push_back(a);
            // Only an edge with exactly one end inside gets a cut; a vertex with distance 0 counts
            // as inside.
            if ((da >= 0.0) != (db >= 0.0))
                scratch.push_back(edgeCut(a, da, b, db));
        }
        polygon.swap(scratch);
    }
    if (polygon.size() < 3)
        polygon.clear();
}

bool ViewClipping::clipSegment(ClipVertex& a, ClipVertex& b) const {
    for (int plane = 0; plane < kPlaneCount; ++plane) {
        const double da = distance(plane, a.point);
        const double db = distance(plane, b.point);
        // Both ends outside any one plane leaves nothing; otherwise the outside end is moved to
        // the cut, and later planes test the moved end.
        if (da < 0.0 && db < 0.0)
            return false;
        if (da < 0.0)
            a = edgeCut(a, da, b, db);
        else if (db < 0.0)
            b = edgeCut(a, da, b, db);
    }
    return true;
}

} // namespace host_render
