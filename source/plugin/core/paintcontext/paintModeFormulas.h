#pragma once

// The per-value arithmetic of the paint modes, shared by the list (mask, dual-quaternion
// weights) and the influence operations of a stroke. Single precision throughout, so that a
// stroke gives the same weights whichever path applies it.

#include "core/paintcontext/PaintModeSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace PaintModeFormulas {

inline float blend(float x, float y, float t) {
    return x * (1.0F - t) + y * t;
}

// A value that is not a number clamps to 0: an infinite intensity makes one (scaling a zero
// weight by it, 0 * inf), and it must not reach the weights.
inline float clampUnit(float x) {
    if (!(x > 0.0F))
        return 0.0F;
    return x < 1.0F ? x : 1.0F;
}

// How far smooth and sharpen move a value toward their result, from the stamp's opacity a and
// the paint value b. Beyond 1 the blend would overshoot the result (sharpen then makes negative
// weights, and rows that no longer normalize), so a stronger intensity paints as 1; a product
// that is not a number (an infinite intensity at zero opacity) moves nothing.
inline float blendWeight(float a, float b) {
    const float t = a * b;
    if (!(t > 0.0F))
        return 0.0F;
    return t < 1.0F ? t : 1.0F;
}

// 0 at 0, 1 at 1, an S-curve in between.
inline float remapOnCos(float x) {
    return 0.5F - 0.5F * std::cos(3.1415927F * x);
}

// Pushes p toward 0 or 1 by t: twice through the S-curve sharpens it more than once would.
inline float sharpen(float p, float t) {
    return blend(p, remapOnCos(remapOnCos(p)), t);
}

// What replace, add and scale make of the previous value p with the paint value b.
inline float modeValue(std::int32_t mode, float p, float b) {
    switch (mode) {
    case PAINT_MODE_ADD:
        return p + b;
    case PAINT_MODE_SCALE:
        return p * b;
    default:
        return b;
    }
}

inline bool isPaintMode(std::int32_t mode) {
    return mode >= PAINT_MODE_REPLACE && mode <= PAINT_MODE_SHARPEN;
}

inline bool isSmoothOrSharpen(std::int32_t mode) {
    return mode == PAINT_MODE_SMOOTH || mode == PAINT_MODE_SHARPEN;
}

} // namespace PaintModeFormulas
