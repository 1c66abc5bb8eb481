#include "mirrorVertices.h"

#include "PointGrid.h"

#include <algorithm>
#include <cmath>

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

} // namespace

std::vector<int> mirrorVertices(const double* points, unsigned int vertexCount,
                                const std::vector<int>& vertices, int axis) {
    std::vector<int> mirrored;
    if (vertices.empty())
        return mirrored;
    const double tolerance = kRelativeTolerance * boundingBoxDiagonal(points, vertexCount);
    // A mesh of one point (or none wide) still mirrors onto coinciding points; the grid
    // takes cells of size 1 then.
    const PointGrid grid(points, {}, vertexCount, tolerance);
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
