#include "core/threading2.h"

#include <maya/MThreadPool.h>

#include <algorithm>
#include <cstdint>

namespace {

struct Section {
    ParallelVertexRange2::TaskFunc taskFunc;
    const VertexRange* range;
    void* taskData;
    unsigned int taskVertexCount;
};

struct TaskRecord {
    const Section* section;
    unsigned int start;
    unsigned int count;
};

MThreadRetVal runTask(void* data) {
    const TaskRecord& task = *static_cast<const TaskRecord*>(data);
    const Section& section = *task.section;
    section.taskFunc(VertexSubrange(*section.range, task.start, task.count), section.taskData);
    return nullptr;
}

void runSection(void* data, MThreadRootTask* root) {
    const Section& section = *static_cast<const Section*>(data);
    const unsigned int size = section.range->size();
    TaskRecord tasks[ParallelVertexRange2::NUM_TASKS];
    for (unsigned int i = 0; i < ParallelVertexRange2::NUM_TASKS; ++i) {
        const std::uint64_t start = std::uint64_t(i) * section.taskVertexCount;
        if (start >= size)
            break;
        const unsigned int first = static_cast<unsigned int>(start);
        tasks[i] = TaskRecord{&section, first, std::min(section.taskVertexCount, size - first)};
        const MStatus queued = MThreadPool::createTask(&runTask, &tasks[i], root);
        VRDL2_ASSERT(queued == MS::kSuccess);
        static_cast<void>(queued);
    }
    const MStatus joined = MThreadPool::executeAndJoin(root);
    VRDL2_ASSERT(joined == MS::kSuccess);
    static_cast<void>(joined);
}

} // namespace

unsigned int ParallelVertexRange2::calcTaskVertexCount(const VertexRange& range) {
    // 64-bit so that the check below cannot wrap for ranges near 2^32 vertices.
    const std::uint64_t result = std::max<std::uint64_t>(
        (std::uint64_t(range.size()) + NUM_TASKS - 1) / NUM_TASKS, MIN_VERTICES_PER_TASK);
    VRDL2_ASSERT(result > 0);
    VRDL2_ASSERT(result * NUM_TASKS >= range.size());
    return static_cast<unsigned int>(result);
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
    Section section{taskFunc, &range, taskData, count};
    const MStatus status = MThreadPool::newParallelRegion(&runSection, &section);
    // The plug-in initializes the pool when it loads; without it the work still gets done.
    VRDL2_ASSERT_TEXT(status == MS::kSuccess, "MThreadPool::init() before a parallel run");
    if (!status)
        run_sync(taskFunc, range, taskData);
}
