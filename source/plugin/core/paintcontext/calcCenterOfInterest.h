#pragma once

// Where the view should look to show what a layer paints: the current pivot of the influence
// it targets, or the centre of the vertices its mask or dual-quaternion weights reach.

#include <maya/MPoint.h>

#include <cstddef>

class SkinLayer;

// False when the layer's target gives no centre (undefined target, uninitialized or empty
// list).
bool calcCenterOfInterest(const SkinLayer& layer, MPoint& centre);

// The average of the positions (x, y, z per vertex) of the vertices whose value is at least
// 0.001; false when there is none. Only vertices present in both arrays count.
bool calcBufferCenter(const float* values, std::size_t valueCount, const float* positions,
                      std::size_t vertexCount, MPoint& centre);
