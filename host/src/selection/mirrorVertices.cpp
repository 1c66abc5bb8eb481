#include "mirrorVertices.h"

#include "PointGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host_detail {

namespace {

constexpr double kRelativeTolerance = 1e-4;

double boundingBoxDiagonal(const double* points, unsigned int vertexCount) {
    if (vertexCount == 0)
        return 0.0;
    double low[3] = {points[0], points[1], points[2]};
    double high[3] = {points[0], points[1], points[2]};
    for (unsigned int v = 1; v < vertexCount; ++v) {
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], points[3 * std::size_t(v) + a]);
            high[a] = std::max(high[a], points[3 * std::size_t(v) + a]);
        }
    }
    return std::sqrt((high[0] - low[0]) * (high[0] - low[0]) +
                     (high[1] - low[1]) * (high[1] - low[1]) +
                     (high[2] - low[2]) * (high[2] - low[2]));
}

// The vertices within tolerance of the box around the mirrored positions of `vertices`.
std::vector<int> candidates(const double* points, unsigned int vertexCount,
                            const std::vector<int>& vertices, int axis, double tolerance) {
    double low[3], high[3];
    for (int a = 0; a < 3; ++a) {
        low[a] = std::numeric_limits<double>::infinity();
        high[a] = -std::numeric_limits<double>::infinity();
    }
    for (int vertex : vertices) {
        for (int a = 0; a < 3; ++a) {
            const double c = points[3 * std::size_t(vertex) + a] * (a == axis ? -1.0 : 1.0);
            low[a] = std::min(low[a], c - tolerance);
            high[a] = std::max(high[a], c + tolerance);
        }
    }
    std::vector<int> near;
    for (unsigned int v = 0; v < vertexCount; ++v) {
        const double* p = points + 3 * std::size_t(v);
        if (p[0] >= low[0] && p[0] <= high[0] && p[1] >= low[1] && p[1] <= high[1] &&
            p[2] >= low[2] && p[2] <= high[2])
            near.push_back(static_cast<int>(v));
    }
    return near;
}

} // namespace

std::vector<int> mirrorVertices(const double* points, unsigned int vertexCount,
                                const std::vector<int>& vertices, int axis) {
    std::vector<int> mirrored;
    if (vertices.empty())
        return mirrored;
    const double tolerance = kRelativeTolerance * boundingBoxDiagonal(points, vertexCount);
    // Only vertices near the mirrored vertices' box can answer; gridding just those keeps a
    // small selection on a large mesh from sorting the whole mesh. A mesh of one point (or none
    // wide) still mirrors onto coinciding points; the grid takes cells of size 1 then.
    const std::vector<int> near = candidates(points, vertexCount, vertices, axis, tolerance);
    if (near.empty())
        return mirrored;
    const PointGrid grid(points, near, vertexCount, tolerance);
    std::vector<char> listed(vertexCount, 0);
    for (int vertex : vertices) {
        double query[3] = {points[3 * std::size_t(vertex)], points[3 * std::size_t(vertex) + 1],
                           points[3 * std::size_t(vertex) + 2]};
        query[axis] = -query[axis];
        const int found = grid.closest(query, tolerance);
        if (found >= 0 && !listed[static_cast<std::size_t>(found)]) {
            listed[static_cast<std::size_t>(found)] = 1;
            mirrored.push_back(found);
        }
    }
    return mirrored;
}

} // namespace host_detail
