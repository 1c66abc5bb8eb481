// Walks through the weight storage on a synthetic arm: a strip of vertices along y bound to
// three joints. Builds the weights influence by influence, normalizes and limits them in
// parallel slices, prunes, and takes and restores an undo snapshot, printing what it did.

#include "core/SkinLayerWeightList.h"
#include "core/normalization.h"
#include "core/threading2.h"
#include "core/vertexrange.h"
#include "core/weightsLimit.h"

#include <maya/MDoubleArray.h>
#include <maya/MThreadPool.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Builds a weight map for a strip of vertices bound to three joints, then drives the weight
// storage through the steps an editing session takes, timing and printing each one. Rows are first
// filled joint by joint from a falloff curve, then normalized and limited in parallel slices that
// reach the shared map through a void pointer. An undo snapshot is taken before a block of rows is
// overwritten and is then checked against a saved copy. Pruning comes last, and the exit status
// reports only whether that restore matched.
constexpr unsigned int kVertexCount = 1000000;
constexpr unsigned int kJointCount = 3;
const double kJointHeights[kJointCount] = {0.0, 5.0, 10.0};

// Maps vertex 0 to height 0 and the last vertex to 10, so the three joints sit at the bottom,
// middle and top of the strip.
double vertexHeight(unsigned int v) {
    return 10.0 * v / (kVertexCount - 1);
}

void printRow(const char* label, InfluenceWeightsMap& map, unsigned int v) {
    std::printf("  %-10s vertex %7u:", label, v);
    for (unsigned int logical = 0; logical < kJointCount; ++logical) {
        const float* w = map.getLogicalInfluence(logical, v);
        // A null pointer from getLogicalInfluence is printed as zero.
        std::printf(" joint%u=%.4f", logical, w ? *w : 0.0f);
    }
    std::printf("  (sum %.4f)\n", map.vertexWeightSum(v));
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Packs the map and the limit into one object, because slice callbacks receive a single void
// pointer.
struct LimitTask {
    InfluenceWeightsMap* map;
    unsigned int limit;
};

void normalizeSlice(VertexSubrange slice, void* data) {
    auto* map = static_cast<InfluenceWeightsMap*>(data);
    slice.forEach([map](unsigned int v) { Normalization::normalizeToExactSum(*map, v, 1.0f); });
}

void limitSlice(VertexSubrange slice, void* data) {
    auto* task = static_cast<LimitTask*>(data);
    // Each slice builds its own Limiter, so slices running at once share no limiter state.
    WeightsLimit::Limiter limiter;
    const auto mapped = static_cast<unsigned int>(task->map->inflPhysicalToLogical.size());
    limiter.prepare(mapped);
    slice.forEach(
        [&](unsigned int v) { limiter.applyLimit(task->map->getVertWeights(v), task->limit); });
}

} // namespace

int main() {
    MThreadPool::init();
    std::printf("Weight storage demo: %u vertices, %u joints\n\n", kVertexCount, kJointCount);

    InfluenceWeightsMap map;
    map.resize(kVertexCount, kJointCount, false);

    // Each joint's weight falls off with distance; setting an influence caps the others so the
    // row never exceeds 1.
    auto start = std::chrono::steady_clock::now();
    MDoubleArray values(kVertexCount, 0.0);
    for (unsigned int joint = 0; joint < kJointCount; ++joint) {
        for (unsigned int v = 0; v < kVertexCount; ++v) {
            const double d = std::fabs(vertexHeight(v) - kJointHeights[joint]);
            // The weight is 1 at the joint, 0.5 one unit away and 1/17, about 0.059, two units
            // away.
            values[v] = 1.0 / (1.0 + d * d * d * d);
        }
        map.setLogicalInfluenceWeights(joint, values);
    }
    std::printf("Set %u influences with capping in %.1f ms\n", kJointCount,
                millisecondsSince(start));
    printRow("set", map, 0);
    printRow("set", map, kVertexCount / 4);
    printRow("set", map, kVertexCount / 2);

    VertexRange all;
    all.setToAllVerts(kVertexCount);
    start = std::chrono::steady_clock::now();
    ParallelVertexRange2::run(normalizeSlice, all, &map);
    std::printf("\nNormalized every row in parallel slices in %.1f ms\n", millisecondsSince(start));
    printRow("normalized", map, kVertexCount / 4);

    // Undo snapshot of a stroke-sized block, scribbled over, then restored.
    const unsigned int first = kVertexCount / 4, last = first + 1999;
    WeightsChange snapshot;
    snapshot.initializeMapRange(first, last, map);
    // Copies 2000 rows of 3 floats, 6000 values, treating the rows of the block as stored back to
    // back.
    const std::vector<float> before(map.getVertWeights(first),
                                    map.getVertWeights(last) + kJointCount);
    for (unsigned int v = first; v <= last; ++v)
        *map.getLogicalInfluence(1, v) = 0.0f;
    snapshot.restore();
    const bool restored = std::equal(before.begin(), before.end(), map.getVertWeights(first));
    std::printf("\nSnapshot of vertices %u..%u restored exactly: %s\n", first, last,
                restored ? "yes" : "NO");

    // Limiting to 2 of the 3 joints drops the smallest weight on each vertex.
    LimitTask limitTask{&map, 2};
    start = std::chrono::steady_clock::now();
    ParallelVertexRange2::run(limitSlice, all, &limitTask);
    std::printf("\nLimited every vertex to %u influences in %.1f ms\n", limitTask.limit,
                millisecondsSince(start));
    printRow("limited", map, kVertexCount / 4);

    start = std::chrono::steady_clock::now();
    map.pruneWeights(0.05f);
    std::printf("\nPruned weights at or below 0.05 in %.1f ms\n", millisecondsSince(start));
    printRow("pruned", map, kVertexCount / 4);
    printRow("pruned", map, kVertexCount / 2);

    MThreadPool::release();
    // Gives exit code 1 when the restored block differs from the saved copy.
    return restored ? 0 : 1;
}
