/*
 * Rasterizes one segment by stepping along its major axis, one pixel per centre. At each centre it
 * interpolates the minor coordinate and 1/z linearly from the endpoints. Each pixel must pass the
 * far limit and, when a depth buffer is given, the face test.
 */
#include "LineRasterizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace host_render {

namespace {

// The pixel range whose centres lie in [from, to), limited to [0, size) before any conversion
// to int (window coordinates of UI items can be anything).
bool centreRange(double from, double to, int size, int& first, int& last) {
    // Clamped in double before the int conversion. From 2.3 to 5.5, lo = ceil(1.8) = 2 and hi =
    // ceil(5.0) - 1 = 4, giving centres 2.5, 3.5 and 4.5.
    const double lo = std::max(std::ceil(from - 0.5), 0.0);
    const double hi = std::min(std::ceil(to - 0.5) - 1.0, size - 1.0);
    if (!(lo <= hi))
        return false;
    first = static_cast<int>(lo);
    last = static_cast<int>(hi);
    return true;
}

} // namespace

void rasterizeLine(const RasterVertex& a0, const RasterVertex& b0, const RenderColour& colour,
                   FrameImage& image, const DepthBuffer* depth, double minInvZ) {
    if (!std::isfinite(a0.x) || !std::isfinite(a0.y) || !std::isfinite(b0.x) ||
        !std::isfinite(b0.y))
        return;
    // Ties go to x, so a 45-degree line steps in columns.
    const bool xMajor = std::abs(b0.x - a0.x) >= std::abs(b0.y - a0.y);
    // Work in (major, minor) coordinates, from the lower major coordinate up.
    double m0 = xMajor ? a0.x : a0.y, n0 = xMajor ? a0.y : a0.x, w0 = a0.invZ;
    double m1 = xMajor ? b0.x : b0.y, n1 = xMajor ? b0.y : b0.x, w1 = b0.invZ;
    if (m1 < m0) {
        std::swap(m0, m1);
        std::swap(n0, n1);
        std::swap(w0, w1);
    }
    const int majorSize = xMajor ? image.width() : image.height();
    const int minorSize = xMajor ? image.height() : image.width();
    int first = 0, last = -1;
    // When the major extents are equal the line has zero length, because the minor extent is never
    // larger; nothing is drawn.
    if (m1 == m0 || !centreRange(m0, m1, majorSize, first, last))
        return;
    const double span = m1 - m0;
    for (int i = first; i <= last; ++i) {
        const double m = i + 0.5;
        const double t = (m - m0) / span;
        const double n = n0 + t * (n1 - n0);
        // floor selects the pixel that contains the crossing point. Points outside the image on
        // the minor axis are skipped pixel by pixel.
        const double cell = std::floor(n);
        if (cell < 0.0 || cell >= minorSize)
            continue;
        const int px = xMajor ? i : static_cast<int>(cell);
        const int py = xMajor ? static_cast<int>(cell) : i;
        const double invZ = w0 + t * (w1 - w0);
        // The negated test also rejects a NaN 1/z.
        if (!(invZ > minInvZ))
            continue;
        const std::size_t pixel = static_cast<std::size_t>(py) * image.width() + px;
        // The window point is swapped back from major/minor order to (x, y) for the plane
        // evaluation.
        if (depth && !depth->lineVisible(pixel, xMajor ? m : n, xMajor ? n : m, invZ))
            continue;
        image.setPixel(px, py, colour);
    }
}

} // namespace host_render
