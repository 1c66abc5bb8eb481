/*
 * Builds the bone shapes that the closest-joint tool ranks vertices against, and measures a
 * point's distance to one of them. precalcInfluenceShapes turns each chosen influence into
 * segments from its bind-time pivot to each child's pivot. The constructor derives the float
 * direction and length once. distanceToSegment then only reads those fields, so many threads can
 * call it on the same segments.
 */
#include "core/tools/InfluenceSegment.h"

#include "core/SkinClusterInfo.h"

#include <cmath>

namespace {

float dot(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float length(const float* a) {
    return std::sqrt(dot(a, a));
}

void toFloats(const MPoint& point, float* out) {
    out[0] = static_cast<float>(point.x);
    out[1] = static_cast<float>(point.y);
    out[2] = static_cast<float>(point.z);
}

} // namespace

InfluenceSegment::InfluenceSegment(unsigned int influence, const MPoint& startPoint,
                                   const MPoint& endPoint)
    : influence(influence) {
    toFloats(startPoint, start);
    toFloats(endPoint, end);
    for (int i = 0; i < 3; ++i)
        delta[i] = end[i] - start[i];
    length = ::length(delta);
    // A shorter segment gets a zero direction instead of a division by a near-zero length, and
    // distanceToSegment measures it as a point.
    isPoint = length < POINT_LENGTH;
    for (int i = 0; i < 3; ++i)
        direction[i] = isPoint ? 0.0f : delta[i] / length;
}

float distanceToSegment(const float* point, const InfluenceSegment& segment) {
    const float d[3] = {point[0] - segment.start[0], point[1] - segment.start[1],
                        point[2] - segment.start[2]};
    if (segment.isPoint)
        return length(d);
    // t is the signed distance along the bone from its start. Example: start (0,0,0), end (2,0,0),
    // point (3,1,0) gives t = 3 and perpendicular = 1; since t ≥ 2 the answer is 4, not the √2 to
    // the end point.
    const float t = dot(d, segment.direction);
    const float across[3] = {d[0] - segment.direction[0] * t, d[1] - segment.direction[1] * t,
                             d[2] - segment.direction[2] * t};
    const float perpendicular = length(across);
    if (t <= 0.0f)
        return std::abs(t) + perpendicular;
    if (t >= segment.length)
        return t + perpendicular;
    return perpendicular;
}

void precalcInfluenceShapes(SkinClusterInfo& info, const std::vector<unsigned int>& influences,
                            std::vector<InfluenceSegment>& out) {
    out.clear();
    std::vector<unsigned int> children;
    for (const unsigned int influence : influences) {
        info.enumerateInfluenceChildren(influence, children);
        const MPoint start = info.getInfluencePreBindPivot(influence);
        if (children.empty()) {
            out.emplace_back(influence, start, start);
            continue;
        }
        // An influence with two children gives two segments carrying its index, and whichever is
        // nearer to a vertex speaks for it.
        for (const unsigned int child : children)
            out.emplace_back(influence, start, info.getInfluencePreBindPivot(child));
    }
}
