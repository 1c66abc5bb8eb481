#pragma once

// polySphere: rings j = 1..sy-1 from bottom to top, sx vertices each; vertex (j - 1) * sx + i
// at latitude -pi/2 + pi * j / sy and longitude 2 pi i / sx (x = r cos(lat) cos(lon),
// y = r sin(lat), z = r cos(lat) sin(lon)); then the bottom pole, then the top pole. Faces:
// quads ring by ring, then the bottom triangles, then the top triangles, facing out. UVs: the
// ring grid (i / sx, j / sy) for i = 0..sx, then one UV per pole triangle at each pole.

#include "PrimitiveMesh.h"

namespace host_detail {

struct PolySphereOptions {
    double radius = 1.0;
    int subdivisionsX = 20;
    int subdivisionsY = 20;
    std::string name = "pSphere1";
};

MStatus polySphereMesh(const PolySphereOptions& options, PrimitiveMesh& out);
MStatus createPolySphere(MDagModifier& modifier, const PolySphereOptions& options,
                         MObject& transform);

} // namespace host_detail
