#include "softFalloff.h"

#include "PointGrid.h"

#include <cmath>
#include <limits>

namespace host_detail {

float softFalloff(double d, double distance) {
    if (!(d < distance))
        return 0.0F;
    const double t = d / distance;
    return static_cast<float>(1.0 - t * t * (3.0 - 2.0 * t));
}

void softWeights(const double* points, unsigned int vertexCount, const std::vector<int>& seeds,
                 double distance, std::vector<int>& vertices, std::vector<float>& weights) {
    vertices.clear();
    weights.clear();
    if (seeds.empty())
        return;
    std::vector<char> isSeed(vertexCount, 0);
    for (int seed : seeds)
        isSeed[static_cast<std::size_t>(seed)] = 1;
    // Seeds are usually few next to the mesh, so the seeds are gridded and every vertex asks
    // its neighbourhood: one pass over the mesh, no pairwise distances.
    const PointGrid grid(points, seeds, vertexCount, distance);
    for (unsigned int v = 0; v < vertexCount; ++v) {
        if (isSeed[v]) {
            vertices.push_back(static_cast<int>(v));
            weights.push_back(1.0F);
            continue;
        }
        double nearest = std::numeric_limits<double>::infinity();
        grid.forEachWithin(points + 3 * std::size_t(v), distance, [&](int, double d2) {
            if (d2 < nearest)
                nearest = d2;
        });
        const float weight = softFalloff(std::sqrt(nearest), distance);
        if (weight > 0.0F) {
            vertices.push_back(static_cast<int>(v));
            weights.push_back(weight);
        }
    }
}

} // namespace host_detail
