#pragma once

// polyPlane: (sx + 1) x (sy + 1) vertices in the xz plane; vertex j * (sx + 1) + i at
// x = -w/2 + w * i / sx, y = 0, z = h/2 - h * j / sy with UV (i / sx, j / sy); quads facing +y,
// row by row.

#include "PrimitiveMesh.h"

namespace host_detail {

struct PolyPlaneOptions {
    double width = 1.0;
    double height = 1.0;
    int subdivisionsX = 10;
    int subdivisionsY = 10;
    std::string name = "pPlane1";
};

MStatus polyPlaneMesh(const PolyPlaneOptions& options, PrimitiveMesh& out);
MStatus createPolyPlane(MDagModifier& modifier, const PolyPlaneOptions& options,
                        MObject& transform);

} // namespace host_detail
