/*
 * Fills a PrimitiveMesh with a cylinder along y and hands it to createPrimitiveShape. Subdivisions
 * are checked first, then the vertex count is checked in 64 bits before any array is filled.
 */
#include "polyCylinder.h"

#include <cmath>

namespace host_detail {

namespace {
constexpr double kTwoPi = 6.28318530717958647692;
} // namespace

MStatus polyCylinderMesh(const PolyCylinderOptions& options, PrimitiveMesh& out) {
    const int sx = options.subdivisionsX;
    const int sy = options.subdivisionsY;
    if (sx < 3 || sy < 1)
        return MStatus(MS::kInvalidParameter,
                       "a cylinder needs at least 3 subdivisions around and 1 along its axis");
    // For example, the defaults sx = 20 and sy = 1 give 20 * 2 = 40 vertices.
    const MStatus size = checkPrimitiveSize(std::uint64_t(sx) * (std::uint64_t(sy) + 1),
                                            {options.radius, options.height});
    if (!size)
        return size;
    out = PrimitiveMesh();
    for (int j = 0; j <= sy; ++j) {
        // j = 0 gives -h/2 and j = sy gives h/2.
        const double y = -options.height / 2 + options.height * j / sy;
        for (int i = 0; i < sx; ++i) {
            const double angle = kTwoPi * i / sx;
            out.addPoint(options.radius * std::cos(angle), y, options.radius * std::sin(angle));
        }
    }
    const int uvColumns = sx + 1;
    for (int j = 0; j <= sy; ++j) {
        for (int i = 0; i <= sx; ++i)
            out.addUV(double(i) / sx, double(j) / sy);
    }
    // With sx = 20 and sy = 1 the side grid holds 21 * 2 = 42 UVs, so the bottom cap UVs start at
    // 42 and the top cap UVs at 62.
    const int bottomUV = uvColumns * (sy + 1);
    const int topUV = bottomUV + sx;
    // Both caps use the same disc layout, sx UVs each, indexed by the ring vertex i.
    for (int cap = 0; cap < 2; ++cap) {
        for (int i = 0; i < sx; ++i) {
            const double angle = kTwoPi * i / sx;
            out.addUV(0.5 + 0.5 * std::cos(angle), 0.5 + 0.5 * std::sin(angle));
        }
    }

    // Up the side first, then around, so that the faces look outwards.
    for (int j = 0; j < sy; ++j) {
        for (int i = 0; i < sx; ++i) {
            // Vertices wrap the last column back to vertex 0. The UVs do not wrap: ub = ua + 1
            // reaches column sx, the seam's own UVs.
            const int next = (i + 1) % sx;
            const int a = j * sx + i, b = j * sx + next;
            const int c = (j + 1) * sx + next, d = (j + 1) * sx + i;
            const int ua = j * uvColumns + i, ub = ua + 1;
            const int uc = ua + uvColumns + 1, ud = ua + uvColumns;
            out.addPolygon({a, d, c, b}, {ua, ud, uc, ub});
        }
    }
    // The bottom cap is one polygon through ring 0 in order 0 to sx - 1.
    out.counts.push_back(sx);
    for (int i = 0; i < sx; ++i) {
        out.connects.push_back(i);
        out.uvIds.push_back(bottomUV + i);
    }
    out.counts.push_back(sx);
    for (int k = 0; k < sx; ++k) {
        // The top cap walks the top ring backwards starting at 0, so it faces the other way from
        // the bottom. For example, sx = 4 gives 0, 3, 2, 1.
        const int i = (sx - k) % sx;
        out.connects.push_back(sy * sx + i);
        out.uvIds.push_back(topUV + i);
    }
    return MS::kSuccess;
}

MStatus createPolyCylinder(MDagModifier& modifier, const PolyCylinderOptions& options,
                           MObject& transform) {
    PrimitiveMesh mesh;
    const MStatus status = polyCylinderMesh(options, mesh);
    if (!status)
        return status;
    return createPrimitiveShape(modifier, std::move(mesh), options.name, transform);
}

} // namespace host_detail
