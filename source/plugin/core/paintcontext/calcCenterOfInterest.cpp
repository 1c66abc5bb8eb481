/*
 * Finds the point the view should centre on for a layer's paint target. calcCenterOfInterest
 * chooses the source. A non-negative target is an influence index, and the skin cluster info gives
 * that influence's current pivot directly. The mask and dual-quaternion targets instead average
 * the current mesh cache's positions over the vertices their list reaches, through
 * calcBufferCenter.
 */
#include "core/paintcontext/calcCenterOfInterest.h"

#include "core/SkinClusterInfo.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/paintcontext/MeshCache.h"

#include <algorithm>

namespace {

// Values below this count as not painted.
constexpr float MIN_CENTRE_VALUE = 0.001F;

} // namespace

bool calcBufferCenter(const float* values, std::size_t valueCount, const float* positions,
                      std::size_t vertexCount, MPoint& centre) {
    // Stops at the shorter array, so 10 values over an 8-vertex mesh average only vertices 0 to 7.
    const std::size_t count = std::min(valueCount, vertexCount);
    double sum[3] = {0.0, 0.0, 0.0};
    std::size_t reached = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (values[i] < MIN_CENTRE_VALUE)
            continue;
        sum[0] += positions[3 * i];
        sum[1] += positions[3 * i + 1];
        sum[2] += positions[3 * i + 2];
        ++reached;
    }
    // Sums are kept in double; two painted vertices at x = 0 and x = 2 give a centre at x = 1.
    if (reached == 0)
        return false;
    const double n = static_cast<double>(reached);
    centre = MPoint(sum[0] / n, sum[1] / n, sum[2] / n);
    return true;
}

bool calcCenterOfInterest(const SkinLayer& layer, MPoint& centre) {
    const std::int32_t target = layer.getCurrPaintTarget();
    // Negative targets name the mask, the dual-quaternion weights, or anything else, which leaves
    // list null and returns false.
    if (target >= 0) {
        centre = SkinClusterInfo(layer.getManager().getSkinCluster())
                     .getInfluenceCurrentPivot(static_cast<unsigned int>(target));
        return true;
    }
    const SkinLayerWeightList* list = nullptr;
    if (target == PAINT_TARGET_MASK)
        list = &layer.mask;
    else if (target == PAINT_TARGET_DQ)
        list = &layer.dqWeights;
    if (list == nullptr || !list->isInitialized())
        return false;
    const MeshCache& cache = MeshCache::current();
    return calcBufferCenter(list->getWeights(), list->getSize(), cache.getPositions().data(),
                            cache.vertexCount(), centre);
}
