/*
 * Fills a PrimitiveMesh with a sphere of sy - 1 rings plus two pole vertices and hands it to
 * createPrimitiveShape. Subdivisions and the 64-bit vertex count are checked before any array is
 * filled.
 */
#include "polySphere.h"

#include <cmath>

namespace host_detail {

namespace {
constexpr double kPi = 3.14159265358979323846;
} // namespace

MStatus polySphereMesh(const PolySphereOptions& options, PrimitiveMesh& out) {
    const int sx = options.subdivisionsX;
    const int sy = options.subdivisionsY;
    if (sx < 3 || sy < 2)
        return MStatus(MS::kInvalidParameter,
                       "a sphere needs at least 3 subdivisions around and 2 from pole to pole");
    // The defaults give 20 * 19 + 2 = 382 vertices.
    const MStatus size =
        checkPrimitiveSize(std::uint64_t(sx) * std::uint64_t(sy - 1) + 2, {options.radius});
    if (!size)
        return size;
    out = PrimitiveMesh();
    const double r = options.radius;
    // j runs from 1 to sy - 1, so the poles are not part of any ring. They are added as single
    // vertices below.
    for (int j = 1; j < sy; ++j) {
        const double latitude = -kPi / 2 + kPi * j / sy;
        for (int i = 0; i < sx; ++i) {
            const double longitude = 2 * kPi * i / sx;
            out.addPoint(r * std::cos(latitude) * std::cos(longitude), r * std::sin(latitude),
                         r * std::cos(latitude) * std::sin(longitude));
        }
    }
    // With the defaults the rings take vertices 0 to 379, so the bottom pole is 380 and the top
    // pole 381.
    const int bottomPole = sx * (sy - 1);
    const int topPole = bottomPole + 1;
    out.addPoint(0.0, -r, 0.0);
    out.addPoint(0.0, r, 0.0);

    const int uvColumns = sx + 1;
    for (int j = 1; j < sy; ++j) {
        for (int i = 0; i <= sx; ++i)
            out.addUV(double(i) / sx, double(j) / sy);
    }
    // Pole UVs follow the ring grid. Each sits at u = (i + 0.5) / sx, halfway along its triangle's
    // base, with v 0 at the bottom and 1 at the top.
    const int bottomUV = uvColumns * (sy - 1);
    const int topUV = bottomUV + sx;
    for (int pole = 0; pole < 2; ++pole) {
        for (int i = 0; i < sx; ++i)
            out.addUV((i + 0.5) / sx, pole);
    }

    // There are sy - 2 bands of quads between rings. With sy = 2 there is a single ring and no
    // quads, only pole triangles.
    for (int ring = 0; ring + 1 < sy - 1; ++ring) {
        for (int i = 0; i < sx; ++i) {
            const int next = (i + 1) % sx;
            const int a = ring * sx + i, b = ring * sx + next;
            const int c = (ring + 1) * sx + next, d = (ring + 1) * sx + i;
            const int ua = ring * uvColumns + i, ub = ua + 1;
            const int uc = ua + uvColumns + 1, ud = ua + uvColumns;
            out.addPolygon({a, d, c, b}, {ua, ud, uc, ub});
        }
    }
    // The bottom triangles use ring 0, whose UVs are row 0 (i and i + 1).
    for (int i = 0; i < sx; ++i)
        out.addPolygon({bottomPole, i, (i + 1) % sx}, {bottomUV + i, i, i + 1});
    // The top ring is ring sy - 2, the last one made above.
    const int top = (sy - 2) * sx;
    const int topRowUV = (sy - 2) * uvColumns;
    for (int i = 0; i < sx; ++i)
        out.addPolygon({top + i, topPole, top + (i + 1) % sx},
                       {topRowUV + i, topUV + i, topRowUV + i + 1});
    return MS::kSuccess;
}

MStatus createPolySphere(MDagModifier& modifier, const PolySphereOptions& options,
                         MObject& transform) {
    PrimitiveMesh mesh;
    const MStatus status = polySphereMesh(options, mesh);
    if (!status)
        return status;
    return createPrimitiveShape(modifier, std::move(mesh), options.name, transform);
}

} // namespace host_detail
