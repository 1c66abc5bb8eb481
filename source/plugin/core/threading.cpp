#include "core/threading.h"

#include "core/parallelSlices.h"

#include <algorithm>
#include <cstdint>

namespace {

// Every slice is made before the tasks start, on the calling thread.
struct Slices {
    ParallelVertexRange::TaskFunc taskFunc;
    void* taskData;
    unsigned int starts[ParallelVertexRange::NUM_TASKS];
    VertexRange ranges[ParallelVertexRange::NUM_TASKS];
};

void runSlice(unsigned int slice, void* data) {
    const Slices& slices = *static_cast<const Slices*>(data);
    slices.taskFunc(slices.starts[slice], slices.ranges[slice], slices.taskData);
}

} // namespace

unsigned int ParallelVertexRange::calcTaskVertexCount(const VertexRange& range) {
    return ParallelSlices::sliceLength(range.size(), NUM_TASKS, MIN_VERTICES_PER_TASK);
}

void ParallelVertexRange::run(TaskFunc taskFunc, const VertexRange& range, void* taskData) {
    const unsigned int count = calcTaskVertexCount(range);
    if (count >= range.size()) {
        taskFunc(0, range, taskData);
        return;
    }
    // Slicing an indexed range needs its sorted cache; the caller's range is left as it is and a
    // copy is sorted only when the cache is missing.
    const VertexRange* source = &range;
    VertexRange sortedCopy;
    if (source->isIndexed() && !source->sortedValuesCacheValid) {
        sortedCopy = *source;
        sortedCopy.rebuildSortedCache();
        source = &sortedCopy;
    }
    Slices slices{taskFunc, taskData, {}, {}};
    unsigned int sliceCount = 0;
    for (; sliceCount < NUM_TASKS; ++sliceCount) {
        const std::uint64_t start = std::uint64_t(sliceCount) * count;
        if (start >= source->size())
            break;
        slices.starts[sliceCount] = static_cast<unsigned int>(start);
        slices.ranges[sliceCount].setTosubsetOf(
            *source, static_cast<unsigned int>(start),
            static_cast<unsigned int>(std::min<std::uint64_t>(start + count, 0xFFFFFFFFu)));
    }
    if (!ParallelSlices::runOnPool(sliceCount, &runSlice, &slices))
        taskFunc(0, range, taskData);
}
