#pragma once

// polyCylinder (axis y): sy + 1 rings of sx vertices, ring j at y = -h/2 + h * j / sy, vertex
// j * sx + i at x = r cos(2 pi i / sx), z = r sin(2 pi i / sx). Faces: the side quads ring by
// ring (facing out), then the bottom cap, then the top cap (one polygon each). UVs: the side
// grid (i / sx, j / sy) for i = 0..sx, so the seam column u = 1 has UVs of its own, then the
// caps as discs.

#include "PrimitiveMesh.h"

namespace host_detail {

struct PolyCylinderOptions {
    double radius = 1.0;
    double height = 2.0;
    int subdivisionsX = 20;
    int subdivisionsY = 1;
    std::string name = "pCylinder1";
};

MStatus polyCylinderMesh(const PolyCylinderOptions& options, PrimitiveMesh& out);
MStatus createPolyCylinder(MDagModifier& modifier, const PolyCylinderOptions& options,
                           MObject& transform);

} // namespace host_detail
