/*
 * Fills a PrimitiveMesh with a box centred on the origin and hands it to createPrimitiveShape. The
 * fixed count 8 is still passed to checkPrimitiveSize so that non-finite sizes are rejected.
 */
#include "polyCube.h"

namespace host_detail {

MStatus polyCubeMesh(const PolyCubeOptions& options, PrimitiveMesh& out) {
    const MStatus size = checkPrimitiveSize(8, {options.width, options.height, options.depth});
    if (!size)
        return size;
    // Replaces anything already in out.
    out = PrimitiveMesh();
    const double x = options.width / 2, y = options.height / 2, z = options.depth / 2;
    out.addPoint(-x, -y, z);
    out.addPoint(x, -y, z);
    out.addPoint(-x, y, z);
    out.addPoint(x, y, z);
    out.addPoint(-x, y, -z);
    out.addPoint(x, y, -z);
    out.addPoint(-x, -y, -z);
    out.addPoint(x, -y, -z);
    // The cross: a column of four faces (front, top, back, bottom) at u 0.375..0.625 and the
    // two sides beside the front face.
    for (int row = 0; row <= 4; ++row) {
        // Rows 0 to 4 give UVs 0 to 9: UV 2*row at u 0.375 and UV 2*row+1 at u 0.625, with v = row
        // / 4.
        out.addUV(0.375, row * 0.25);
        out.addUV(0.625, row * 0.25);
    }
    // UVs 10 and 11 border the right face and UVs 12 and 13 the left, each level with the front
    // face (v 0 to 0.25).
    out.addUV(0.875, 0.0);
    out.addUV(0.875, 0.25);
    out.addUV(0.125, 0.0);
    out.addUV(0.125, 0.25);
    out.addPolygon({0, 1, 3, 2}, {0, 1, 3, 2});
    out.addPolygon({2, 3, 5, 4}, {2, 3, 5, 4});
    out.addPolygon({4, 5, 7, 6}, {4, 5, 7, 6});
    // The bottom face closes the column with UVs 6 and 7 at v 0.75 and UVs 8 and 9 at v 1.0,
    // instead of reusing UVs 0 and 1.
    out.addPolygon({6, 7, 1, 0}, {6, 7, 9, 8});
    out.addPolygon({1, 7, 5, 3}, {1, 10, 11, 3});
    out.addPolygon({6, 0, 2, 4}, {12, 0, 2, 13});
    return MS::kSuccess;
}

MStatus createPolyCube(MDagModifier& modifier, const PolyCubeOptions& options, MObject& transform) {
    PrimitiveMesh mesh;
    const MStatus status = polyCubeMesh(options, mesh);
    if (!status)
        return status;
    return createPrimitiveShape(modifier, std::move(mesh), options.name, transform);
}

} // namespace host_detail
