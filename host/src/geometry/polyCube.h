#pragma once

// polyCube: 8 vertices, (-w/2, -h/2, d/2), (w/2, -h/2, d/2), (-w/2, h/2, d/2), (w/2, h/2, d/2),
// (-w/2, h/2, -d/2), (w/2, h/2, -d/2), (-w/2, -h/2, -d/2), (w/2, -h/2, -d/2); faces front, top,
// back, bottom, right, left, facing out; 14 UVs in the unfolded cross layout.

#include "PrimitiveMesh.h"

namespace host_detail {

struct PolyCubeOptions {
    double width = 1.0;
    double height = 1.0;
    double depth = 1.0;
    std::string name = "pCube1";
};

MStatus polyCubeMesh(const PolyCubeOptions& options, PrimitiveMesh& out);
MStatus createPolyCube(MDagModifier& modifier, const PolyCubeOptions& options, MObject& transform);

} // namespace host_detail
