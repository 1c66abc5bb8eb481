#include "core/threading.h"

#include <maya/MThreadPool.h>

#include <algorithm>
#include <cstdint>

namespace {

struct Section {
    ParallelVertexRange::TaskFunc taskFunc;
    const VertexRange* range;
    void* taskData;
    unsigned int taskVertexCount;
};

struct SliceTask {
    const Section* section;
    unsigned int start;
    VertexRange slice;
};

MThreadRetVal runTask(void* data) {
    const SliceTask& task = *static_cast<const SliceTask*>(data);
    const Section& section = *task.section;
    section.taskFunc(task.start, task.slice, section.taskData);
    return nullptr;
}

void runSection(void* data, MThreadRootTask* root) {
    const Section& section = *static_cast<const Section*>(data);
    // Slicing an indexed range needs its sorted cache; the caller's range is left as it is and a
    // copy is sorted only when the cache is missing.
    const VertexRange* source = section.range;
    VertexRange sortedCopy;
    if (source->isIndexed() && !source->sortedValuesCacheValid) {
        sortedCopy = *source;
        sortedCopy.rebuildSortedCache();
        source = &sortedCopy;
    }
    const unsigned int size = source->size();
    const std::uint64_t count = section.taskVertexCount;
    SliceTask tasks[ParallelVertexRange::NUM_TASKS];
    for (unsigned int i = 0; i < ParallelVertexRange::NUM_TASKS; ++i) {
        const std::uint64_t start = i * count;
        if (start >= size)
            break;
        tasks[i].section = &section;
        tasks[i].start = static_cast<unsigned int>(start);
        tasks[i].slice.setTosubsetOf(
            *source, tasks[i].start,
            static_cast<unsigned int>(std::min<std::uint64_t>(start + count, 0xFFFFFFFFu)));
        const MStatus queued = MThreadPool::createTask(&runTask, &tasks[i], root);
        VRDL2_ASSERT(queued == MS::kSuccess);
        static_cast<void>(queued);
    }
    const MStatus joined = MThreadPool::executeAndJoin(root);
    VRDL2_ASSERT(joined == MS::kSuccess);
    static_cast<void>(joined);
}

} // namespace

unsigned int ParallelVertexRange::calcTaskVertexCount(const VertexRange& range) {
    // 64-bit so that the check below cannot wrap for ranges near 2^32 vertices.
    const std::uint64_t result = std::max<std::uint64_t>(
        (std::uint64_t(range.size()) + NUM_TASKS - 1) / NUM_TASKS, MIN_VERTICES_PER_TASK);
    VRDL2_ASSERT(result > 0);
    VRDL2_ASSERT(result * NUM_TASKS >= range.size());
    return static_cast<unsigned int>(result);
}

void ParallelVertexRange::run(TaskFunc taskFunc, const VertexRange& range, void* taskData) {
    const unsigned int count = calcTaskVertexCount(range);
    if (count >= range.size()) {
        taskFunc(0, range, taskData);
        return;
    }
    Section section{taskFunc, &range, taskData, count};
    const MStatus status = MThreadPool::newParallelRegion(&runSection, &section);
    // The plug-in initializes the pool when it loads; without it the work still gets done.
    VRDL2_ASSERT_TEXT(status == MS::kSuccess, "MThreadPool::init() before a parallel run");
    if (!status)
        taskFunc(0, range, taskData);
}
