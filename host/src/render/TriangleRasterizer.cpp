#include "TriangleRasterizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace host_render {

namespace {

constexpr int kSubpixelBits = 8;
constexpr std::int64_t kPixel = std::int64_t{1} << kSubpixelBits; // one pixel in fixed point
constexpr double kSubpixelScale = kPixel;
constexpr std::int64_t kHalfPixel = kPixel / 2;

struct FixedPoint {
    std::int64_t x, y;
};

// Callers clip to a guard band of a few views around the window; anything beyond this (or not
// finite) can only come from coordinates too large to clip accurately and is not drawn, which
// keeps every fixed-point product below in range.
constexpr double kMaxCoordinate = 1e7;

bool rasterizable(const RasterVertex& v) {
    return std::abs(v.x) <= kMaxCoordinate && std::abs(v.y) <= kMaxCoordinate;
}

FixedPoint snap(const RasterVertex& v) {
    return {std::llround(v.x * kSubpixelScale), std::llround(v.y * kSubpixelScale)};
}

// The edge a -> b of a counter-clockwise triangle: value (b - a) x (p - a), positive inside,
// and its steps per pixel.
struct Edge {
    std::int64_t value; // at the first pixel centre of the box
    std::int64_t stepX; // one pixel right
    std::int64_t stepY; // one pixel up
    std::int64_t bias;  // 0 when the edge owns centres on it, -1 otherwise

    Edge(const FixedPoint& a, const FixedPoint& b, const FixedPoint& origin) {
        const std::int64_t dx = b.x - a.x;
        const std::int64_t dy = b.y - a.y;
        value = dx * (origin.y - a.y) - dy * (origin.x - a.x);
        stepX = -dy * kPixel; // multiplied: shifting a negative value is undefined
        stepY = dx * kPixel;
        const bool leftOrTop = dy < 0 || (dy == 0 && dx < 0);
        bias = leftOrTop ? 0 : -1;
    }
};

// The plane of 1/z through the three vertices, from their unsnapped coordinates (lines lying on
// the face are evaluated against it with the same numbers).
DepthPlane depthPlane(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
    const double x1 = b.x - a.x, y1 = b.y - a.y, w1 = b.invZ - a.invZ;
    const double x2 = c.x - a.x, y2 = c.y - a.y, w2 = c.invZ - a.invZ;
    const double det = x1 * y2 - x2 * y1;
    DepthPlane plane;
    if (det != 0.0) {
        plane.a = (w1 * y2 - w2 * y1) / det;
        plane.b = (x1 * w2 - x2 * w1) / det;
    }
    plane.c = a.invZ - plane.a * a.x - plane.b * a.y;
    return plane;
}

std::int64_t floorDivide(std::int64_t a, std::int64_t b) { // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Narrows [first, last] (pixel offsets along a row whose edge values are w) to the pixels that
// every edge covers: each edge's value is affine along the row, so its covered pixels form one
// run that integer division finds exactly. A row then costs its covered pixels, not the
// triangle's bounding box: long thin triangles do not scan the view.
bool coveredSpan(const Edge (&edges)[3], const std::int64_t (&w)[3], int& first, int& last) {
    std::int64_t lo = first, hi = last;
    for (int i = 0; i < 3; ++i) {
        const std::int64_t v = w[i] + edges[i].bias; // covered where v + step * k >= 0
        const std::int64_t step = edges[i].stepX;
        if (step > 0)
            lo = std::max(lo, -floorDivide(v, step));
        else if (step < 0)
            hi = std::min(hi, floorDivide(v, -step));
        else if (v < 0)
            return false;
    }
    first = static_cast<int>(lo);
    last = static_cast<int>(hi);
    return lo <= hi;
}

int firstPixel(std::int64_t fixedMin) {
    return static_cast<int>(std::floor(static_cast<double>(fixedMin) / kSubpixelScale - 0.5));
}

int lastPixel(std::int64_t fixedMax) {
    return static_cast<int>(std::ceil(static_cast<double>(fixedMax) / kSubpixelScale - 0.5));
}

} // namespace

void rasterizeTriangle(const RasterVertex& a, const RasterVertex& b0, const RasterVertex& c0,
                       const TriangleTarget& target) {
    if (!rasterizable(a) || !rasterizable(b0) || !rasterizable(c0))
        return;
    const RasterVertex* v[3] = {&a, &b0, &c0};
    FixedPoint p[3] = {snap(a), snap(b0), snap(c0)};
    std::int64_t area =
        (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    if (area == 0)
        return;
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(p[1], p[2]);
        area = -area;
    }

    FrameImage& image = *target.image;
    const int x0 = std::max(0, firstPixel(std::min({p[0].x, p[1].x, p[2].x})));
    const int x1 = std::min(image.width() - 1, lastPixel(std::max({p[0].x, p[1].x, p[2].x})));
    const int y0 = std::max(0, firstPixel(std::min({p[0].y, p[1].y, p[2].y})));
    const int y1 = std::min(image.height() - 1, lastPixel(std::max({p[0].y, p[1].y, p[2].y})));
    if (x0 > x1 || y0 > y1)
        return;

    const FixedPoint origin{x0 * kPixel + kHalfPixel, y0 * kPixel + kHalfPixel};
    // Edge i is opposite vertex i: its value is proportional to vertex i's barycentric weight.
    Edge edges[3] = {Edge(p[1], p[2], origin), Edge(p[2], p[0], origin), Edge(p[0], p[1], origin)};

    double invZ[3], r[3], g[3], bl[3];
    for (int i = 0; i < 3; ++i) {
        invZ[i] = v[i]->invZ;
        r[i] = v[i]->colour.r * invZ[i];
        g[i] = v[i]->colour.g * invZ[i];
        bl[i] = v[i]->colour.b * invZ[i];
    }
    const double invArea = 1.0 / static_cast<double>(area);
    DepthBuffer* depth = target.depth;
    const std::uint32_t face = depth ? depth->addPlane(depthPlane(*v[0], *v[1], *v[2])) : 0;

    const int columns = x1 - x0;
    for (int py = y0; py <= y1; ++py) {
        std::int64_t w[3];
        for (int i = 0; i < 3; ++i)
            w[i] = edges[i].value + edges[i].stepY * (py - y0);
        int first = 0, last = columns;
        if (!coveredSpan(edges, w, first, last))
            continue;
        for (int i = 0; i < 3; ++i)
            w[i] += edges[i].stepX * first;
        for (int px = x0 + first; px <= x0 + last; ++px) {
            const double l0 = w[0] * invArea, l1 = w[1] * invArea, l2 = w[2] * invArea;
            const double pixelInvZ = l0 * invZ[0] + l1 * invZ[1] + l2 * invZ[2];
            if (pixelInvZ > target.minInvZ) {
                const double z = 1.0 / pixelInvZ;
                const std::size_t pixel = static_cast<std::size_t>(py) * image.width() + px;
                const float depthValue = static_cast<float>(z);
                if (!depth || depth->faceVisible(pixel, depthValue)) {
                    if (depth)
                        depth->writeFace(pixel, depthValue, face);
                    image.setPixel(
                        px, py,
                        {static_cast<float>((l0 * r[0] + l1 * r[1] + l2 * r[2]) * z),
                         static_cast<float>((l0 * g[0] + l1 * g[1] + l2 * g[2]) * z),
                         static_cast<float>((l0 * bl[0] + l1 * bl[1] + l2 * bl[2]) * z)});
                }
            }
            for (int i = 0; i < 3; ++i)
                w[i] += edges[i].stepX;
        }
    }
}

} // namespace host_render
