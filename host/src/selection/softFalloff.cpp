#include "softFalloff.h"

#include "PointGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace host_detail {

namespace {

struct Box {
    double low[3];
    double high[3];
    bool contains(const double* p) const {
        return p[0] >= low[0] && p[0] <= high[0] && p[1] >= low[1] && p[1] <= high[1] &&
               p[2] >= low[2] && p[2] <= high[2];
    }
};

Box seedBox(const double* points, const std::vector<int>& seeds, double margin) {
    Box box{{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
             std::numeric_limits<double>::infinity()},
            {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity()}};
    for (int seed : seeds) {
        const double* p = points + 3 * std::size_t(seed);
        for (int a = 0; a < 3; ++a) {
            box.low[a] = std::min(box.low[a], p[a]);
            box.high[a] = std::max(box.high[a], p[a]);
        }
    }
    for (int a = 0; a < 3; ++a) {
        box.low[a] -= margin;
        box.high[a] += margin;
    }
    return box;
}

} // namespace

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
    // its neighbourhood: one pass over the mesh, no pairwise distances. Vertices outside the
    // seeds' box widened by the radius are turned away with six comparisons, so a small
    // selection on a large mesh costs little more than reading the positions.
    // The grid is made when a vertex first needs it: with (nearly) every vertex selected there
    // is nothing to ask it, and sorting a million seeds would be most of the work.
    std::unique_ptr<PointGrid> grid;
    const Box reach = seedBox(points, seeds, distance);
    for (unsigned int v = 0; v < vertexCount; ++v) {
        if (isSeed[v]) {
            vertices.push_back(static_cast<int>(v));
            weights.push_back(1.0F);
            continue;
        }
        if (!reach.contains(points + 3 * std::size_t(v)))
            continue;
        if (!grid)
            grid = std::make_unique<PointGrid>(points, seeds, vertexCount, distance);
        double nearest = std::numeric_limits<double>::infinity();
        grid->forEachWithin(points + 3 * std::size_t(v), distance, [&](int, double d2) {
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
