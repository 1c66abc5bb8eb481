/*
 * Splits a vertex range into equal slices by position and runs each slice as a VertexSubrange view
 * on the pool through ParallelSlices. When the range fits in one slice, or the pool cannot start
 * the region, the whole range runs once on the calling thread instead.
 */
#include "core/threading2.h"

#include "core/parallelSlices.h"

#include <algorithm>
#include <cstdint>

namespace {

struct Slices {
    ParallelVertexRange2::TaskFunc taskFunc;
    const VertexRange* range;
    void* taskData;
    unsigned int sliceLength;
};

void runSlice(unsigned int slice, void* data) {
    const Slices& slices = *static_cast<const Slices*>(data);
    const unsigned int size = slices.range->size();
    // The last slice takes whatever remains. With size 100 and length 7 there are 15 slices, and
    // slice 14 starts at 98 and takes min(7, 2) = 2.
    const unsigned int first = slice * slices.sliceLength;
    slices.taskFunc(
        VertexSubrange(*slices.range, first, std::min(slices.sliceLength, size - first)),
        slices.taskData);
}

} // namespace

unsigned int ParallelVertexRange2::calcTaskVertexCount(const VertexRange& range) {
    return ParallelSlices::sliceLength(range.size(), NUM_TASKS, MIN_VERTICES_PER_TASK);
}

void ParallelVertexRange2::run_sync(TaskFunc taskFunc, const VertexRange& range, void* taskData) {
    taskFunc(VertexSubrange(range, 0, range.size()), taskData);
}

void ParallelVertexRange2::run(TaskFunc taskFunc, const VertexRange& range, void* taskData) {
    const unsigned int count = calcTaskVertexCount(range);
    if (count >= range.size()) {
        run_sync(taskFunc, range, taskData);
        return;
    }
    // Slices walk the sorted cache by position; checked here, before any task starts.
    VRDL2_ASSERT(!range.isIndexed() || range.sortedValuesCacheValid);
    // Slices start below the range's size, so first = slice * count cannot wrap.
    const unsigned int sliceCount =
        static_cast<unsigned int>((std::uint64_t(range.size()) + count - 1) / count);
    // The tasks read the caller's range through this pointer rather than through a copy.
    Slices slices{taskFunc, &range, taskData, count};
    if (!ParallelSlices::runOnPool(sliceCount, &runSlice, &slices))
        run_sync(taskFunc, range, taskData);
}
