/*
 * Runs a caller's slice function on the host thread pool. runOnPool packs the slice count,
 * function and data into a Region on its own stack and opens one parallel region. The region's
 * callback, runRegion, queues one task per slice, each pointing back at that Region, and joins
 * them before returning. sliceLength works out the per-slice length that both vertex-range runners
 * use.
 */
#include "core/parallelSlices.h"

#include "core/assertions.h"

#include <maya/MThreadPool.h>

#include <algorithm>
#include <cstdint>

namespace {

// Sets the size of runRegion's task array; runOnPool asserts that sliceCount stays within it.
constexpr unsigned int MAX_SLICES = 64;

struct Region {
    unsigned int sliceCount;
    ParallelSlices::SliceFunc sliceFunc;
    void* data;
};

struct SliceTask {
    const Region* region;
    unsigned int slice;
};

MThreadRetVal runTask(void* data) {
    const SliceTask& task = *static_cast<const SliceTask*>(data);
    task.region->sliceFunc(task.slice, task.region->data);
    return nullptr;
}

void runRegion(void* data, MThreadRootTask* root) {
    const Region& region = *static_cast<const Region*>(data);
    // The tasks sit on runRegion's stack, and executeAndJoin returns only after they finish, so
    // every task pointer stays valid while it is used.
    SliceTask tasks[MAX_SLICES];
    for (unsigned int i = 0; i < region.sliceCount; ++i) {
        tasks[i] = SliceTask{&region, i};
        const MStatus queued = MThreadPool::createTask(&runTask, &tasks[i], root);
        VRDL2_ASSERT(queued == MS::kSuccess);
        static_cast<void>(queued);
    }
    const MStatus joined = MThreadPool::executeAndJoin(root);
    VRDL2_ASSERT(joined == MS::kSuccess);
    static_cast<void>(joined);
}

} // namespace

// Ceiling division, then raised to minimum. For example, size 100 with sliceLimit 16 gives
// (100+15)/16 = 7, and 7*16 = 112 covers 100; size 0 gives max(0, 1) = 1.
unsigned int ParallelSlices::sliceLength(unsigned int size, unsigned int sliceLimit,
                                         unsigned int minimum) {
    // 64-bit so that the check below cannot wrap for ranges near 2^32 vertices.
    const std::uint64_t result =
        std::max<std::uint64_t>((std::uint64_t(size) + sliceLimit - 1) / sliceLimit, minimum);
    VRDL2_ASSERT(result > 0);
    VRDL2_ASSERT(result * sliceLimit >= size);
    return static_cast<unsigned int>(result);
}

bool ParallelSlices::runOnPool(unsigned int sliceCount, SliceFunc sliceFunc, void* data) {
    VRDL2_ASSERT(sliceCount <= MAX_SLICES);
    Region region{sliceCount, sliceFunc, data};
    const MStatus status = MThreadPool::newParallelRegion(&runRegion, &region);
    // The plug-in initializes the pool when it loads; callers still get their work done.
    VRDL2_ASSERT_TEXT(status == MS::kSuccess, "MThreadPool::init() before a parallel run");
    // False means the region never started, and callers then run the work themselves.
    return static_cast<bool>(status);
}
