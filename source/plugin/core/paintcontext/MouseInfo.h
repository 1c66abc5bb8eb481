#pragma once

// The brush's view of one mouse position: the screen cone of the brush at that position and
// the closest hit of the mouse ray on the painted mesh (the mesh cache's positions and
// triangles).

#include "core/paintcontext/PaintModeSettings.h"
#include "core/paintcontext/VectorMath.h"

#include <maya/MPoint.h>

#include <cstdint>

class SelectionWeight;

// Mouse position in view pixels (window coordinates, origin bottom-left).
struct EventPosition {
    std::int16_t x = 0;
    std::int16_t y = 0;

    // The position as the draw manager's 2D calls take it.
    MPoint asPoint() const { return MPoint(x, y, 0.0); }
};

struct MouseInfo {
    bool hit = false;
    EventPosition position;
    VectorMath::vector hitPoint;
    VectorMath::vector normal; // unit length
    float u = 0.0F;            // barycentric coordinates of the hit in its triangle
    float v = 0.0F;
    std::uint32_t triangle[3] = {0, 0, 0};
    VectorMath::ConicalFrustum frustum;

    // The cone a screen circle of that pixel radius at this position sweeps through the
    // active view, from the near to the far clipping plane.
    VectorMath::ConicalFrustum calcFrustum(std::int16_t pixelRadius) const;
};

// The mouse info at a position: the frustum of the settings' screen radius, and the closest
// hit among the mesh cache's triangles that have at least one vertex whose selection weight is
// above 0.001.
MouseInfo calcMouseInfo(EventPosition position, const PaintModeSettings& settings,
                        const SelectionWeight& selection);
