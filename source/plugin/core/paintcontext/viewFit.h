#pragma once

// Focusing the view on a point: the camera slides within its own image plane, without
// turning, until the point lies on its line of sight, and its centre of interest becomes the
// distance to the point.

#include <maya/MPoint.h>
#include <maya/MStatus.h>

MStatus viewFit(const MPoint& centre);
