#include "bindWeights.h"

#include "../nodes/SkinWeightStorage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace host_detail {

namespace {
// Distances below this count as lying on the bone.
constexpr double kOnBone = 1e-12;
constexpr double kInfinitelyFar = std::numeric_limits<double>::infinity();
} // namespace

double distanceToBone(const double point[3], const BoneSegment& bone) {
    double axis[3], offset[3];
    double axisLengthSquared = 0.0, along = 0.0;
    for (int i = 0; i < 3; ++i) {
        axis[i] = bone.end[i] - bone.start[i];
        offset[i] = point[i] - bone.start[i];
        axisLengthSquared += axis[i] * axis[i];
        along += offset[i] * axis[i];
    }
    const double t =
        axisLengthSquared > 0.0 ? std::clamp(along / axisLengthSquared, 0.0, 1.0) : 0.0;
    double d[3];
    double squared = 0.0;
    for (int i = 0; i < 3; ++i) {
        d[i] = offset[i] - t * axis[i];
        squared += d[i] * d[i];
    }
    // Squares of far positions (1e200) overflow where the distance itself does not.
    if (std::isinf(squared))
        return std::hypot(d[0], d[1], d[2]);
    return std::sqrt(squared);
}

void computeBindWeights(const std::vector<double>& worldPoints,
                        const std::vector<BoneSegment>& bones, unsigned int maxInfluences,
                        double dropoff, SkinWeightStorage& storage) {
    const unsigned int boneCount = static_cast<unsigned int>(bones.size());
    const unsigned int vertexCount = static_cast<unsigned int>(worldPoints.size() / 3);
    const unsigned int nearest = std::min(maxInfluences, boneCount);
    std::vector<unsigned int> columns(boneCount);
    for (unsigned int k = 0; k < boneCount; ++k)
        columns[k] = storage.columnFor(k);
    storage.reserveRows(vertexCount);

    std::vector<double> distance(boneCount);
    std::vector<unsigned int> order(boneCount);
    std::vector<double> weight(nearest);
    for (unsigned int v = 0; v < vertexCount; ++v) {
        for (unsigned int k = 0; k < boneCount; ++k) {
            // Positions far out (1e300) give distances beyond the range of doubles; they
            // count as infinitely far, and the order of the bones stays well defined.
            const double d = distanceToBone(&worldPoints[3 * std::size_t(v)], bones[k]);
            distance[k] = std::isnan(d) ? kInfinitelyFar : d;
        }
        std::iota(order.begin(), order.end(), 0u);
        std::partial_sort(order.begin(), order.begin() + nearest, order.end(),
                          [&distance](unsigned int a, unsigned int b) {
                              return distance[a] < distance[b] ||
                                     (distance[a] == distance[b] && a < b);
                          });
        const double closest = nearest > 0 ? distance[order[0]] : 0.0;
        const bool onBone = closest < kOnBone;
        double sum = 0.0;
        for (unsigned int n = 0; n < nearest; ++n) {
            const double d = distance[order[n]];
            // (closest / d)^D is proportional to 1 / d^D and cannot overflow.
            // When even the closest bone is infinitely far, ratios mean nothing: it takes all.
            if (closest == kInfinitelyFar)
                weight[n] = n == 0 ? 1.0 : 0.0;
            else
                weight[n] = onBone ? (d < kOnBone ? 1.0 : 0.0) : std::pow(closest / d, dropoff);
            sum += weight[n];
        }
        storage.setRowExists(v);
        double* row = storage.rowValues(v);
        std::uint64_t* bits = storage.rowBits(v);
        for (unsigned int n = 0; n < nearest; ++n) {
            if (weight[n] == 0.0)
                continue;
            const unsigned int column = columns[order[n]];
            row[column] = weight[n] / sum;
            bits[column / 64] |= std::uint64_t(1) << (column % 64);
        }
    }
}

} // namespace host_detail
