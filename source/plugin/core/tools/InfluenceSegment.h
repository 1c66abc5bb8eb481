#pragma once

// The bone of an influence as the closest-joint tool measures it: a segment from the
// influence's bind-time position to one child influence's, or a single point for an influence
// without child influences. The geometry is derived once, before the parallel pass reads it.

#include <maya/MPoint.h>

#include <vector>

class SkinClusterInfo;

struct InfluenceSegment {
    // Below this length the segment is treated as a point.
    static constexpr float POINT_LENGTH = 0.001f;

    InfluenceSegment(unsigned int influence, const MPoint& start, const MPoint& end);

    unsigned int influence;
    float start[3];
    float end[3];
    float delta[3];
    float direction[3];
    float length;
    bool isPoint;
};

// Distance used to rank segments. Past the end it is measured as the projection onto the
// segment line plus the perpendicular, not from the end point, so a vertex beyond a bone's tip
// usually goes to the child's bone, which starts there.
float distanceToSegment(const float* point, const InfluenceSegment& segment);

// One segment per (influence, child influence) pair, in the given influence order and the skin
// cluster's child order; one point segment for an influence without child influences.
void precalcInfluenceShapes(SkinClusterInfo& info, const std::vector<unsigned int>& influences,
                            std::vector<InfluenceSegment>& out);
