#pragma once

// Which vertex positions transfer and mirror can work with. Areas and distances of points
// further out overflow or keep no precision for the mesh's own detail, and a non-finite
// coordinate poisons every sum it enters; such vertices are left out of vertex associations,
// and layer files holding them are refused.

#include <maya/MPoint.h>

#include <cmath>

namespace Transfer {

// Largest coordinate magnitude accepted, in the mesh's object or world space.
constexpr double MAX_COORDINATE = 1e15;

inline bool isUsableCoordinate(double value) {
    return std::fabs(value) <= MAX_COORDINATE; // false for NaN too
}

inline bool isUsablePosition(const MPoint& point) {
    return isUsableCoordinate(point.x) && isUsableCoordinate(point.y) &&
           isUsableCoordinate(point.z);
}

} // namespace Transfer
