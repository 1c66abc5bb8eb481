#pragma once

#include <maya/MStatus.h>

// Default tolerances of the geometry types' isEquivalent comparisons.
constexpr double kDoubleEpsilon = 1.0e-10;
constexpr float kFloatEpsilon = 1.0e-5F;

typedef float float2[2];
