/*
 * Fills a PrimitiveMesh with a subdivided plane in xz and hands it to createPolyPlane's call of
 * createPrimitiveShape. The counts are checked before any array is filled.
 */
#include "polyPlane.h"

namespace host_detail {

MStatus polyPlaneMesh(const PolyPlaneOptions& options, PrimitiveMesh& out) {
    const int sx = options.subdivisionsX;
    const int sy = options.subdivisionsY;
    if (sx < 1 || sy < 1)
        return MStatus(MS::kInvalidParameter, "a plane needs at least 1 subdivision each way");
    // The defaults of 10 by 10 give 11 * 11 = 121 vertices.
    const MStatus size = checkPrimitiveSize((std::uint64_t(sx) + 1) * (std::uint64_t(sy) + 1),
                                            {options.width, options.height});
    if (!size)
        return size;
    out = PrimitiveMesh();
    const int columns = sx + 1;
    for (int j = 0; j <= sy; ++j) {
        for (int i = 0; i <= sx; ++i) {
            out.addPoint(-options.width / 2 + options.width * i / sx, 0.0,
                         options.height / 2 - options.height * j / sy);
            // One UV is added per vertex in the same loop, so UV ids equal vertex ids and the
            // polygons reuse them.
            out.addUV(double(i) / sx, double(j) / sy);
        }
    }
    for (int j = 0; j < sy; ++j) {
        for (int i = 0; i < sx; ++i) {
            // For example, with sx = 10 the first quad is a = 0, b = 1, c = 12, d = 11, i.e. along
            // row 0 and back along row 1.
            const int a = j * columns + i;
            const int b = a + 1;
            const int c = a + columns + 1;
            const int d = a + columns;
            out.addPolygon({a, b, c, d}, {a, b, c, d});
        }
    }
    return MS::kSuccess;
}

MStatus createPolyPlane(MDagModifier& modifier, const PolyPlaneOptions& options,
                        MObject& transform) {
    PrimitiveMesh mesh;
    const MStatus status = polyPlaneMesh(options, mesh);
    if (!status)
        return status;
    return createPrimitiveShape(modifier, std::move(mesh), options.name, transform);
}

} // namespace host_detail
