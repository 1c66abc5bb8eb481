#include <maya/MThreadPool.h>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>

#include <atomic>
#include <cstddef>
#include <vector>

// The pool's workers are oneTBB's, shared with everything else in the process that uses it; a
// region runs its tasks in the calling thread's own arena, which oneTBB keeps for the thread's
// lifetime, so opening a region creates no threads and no arena.

struct MThreadRootTask {
    struct Task {
        MThreadFunc func;
        void* data;
    };

    // Regions queue a few dozen tasks at most, so the common case needs no allocation; beyond
    // that the tasks move to a vector whose capacity is reused for the rest of the region.
    static constexpr std::size_t INLINE_TASKS = 64;

    Task inlineTasks[INLINE_TASKS];
    std::vector<Task> spilledTasks;
    std::size_t taskCount = 0;
    // Addresses that name the two orderings of a join for the race detector. They are kept
    // apart so that tasks are not ordered among themselves.
    char regionStarted = 0;
    char tasksFinished = 0;

    Task* tasks() { return spilledTasks.empty() ? inlineTasks : spilledTasks.data(); }

    void push(MThreadFunc func, void* data) {
        if (taskCount < INLINE_TASKS) {
            inlineTasks[taskCount++] = Task{func, data};
            return;
        }
        if (spilledTasks.empty())
            spilledTasks.assign(inlineTasks, inlineTasks + INLINE_TASKS);
        spilledTasks.push_back(Task{func, data});
        ++taskCount;
    }

    void clear() {
        spilledTasks.clear();
        taskCount = 0;
    }
};

// oneTBB hands tasks between threads with its own atomics, out of the race detector's sight, and
// is not instrumented. Under ThreadSanitizer this file is compiled uninstrumented too (see
// host/CMakeLists.txt), so the scheduler's templates count as part of the library, and the
// ordering the pool guarantees is declared here: everything before executeAndJoin happens
// before each task, and each task happens before executeAndJoin returns.
#if defined(VRDL2_TSAN_ANNOTATIONS) && VRDL2_TSAN_ANNOTATIONS
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#define VRDL2_HAPPENS_BEFORE(addr) __tsan_release(addr)
#define VRDL2_HAPPENS_AFTER(addr) __tsan_acquire(addr)
#else
#define VRDL2_HAPPENS_BEFORE(addr) static_cast<void>(addr)
#define VRDL2_HAPPENS_AFTER(addr) static_cast<void>(addr)
#endif

namespace {
std::atomic<int> initCount{0};

bool poolReady() {
    return initCount.load(std::memory_order_acquire) > 0;
}

void runOne(const MThreadRootTask::Task& task) {
    task.func(task.data);
}

void runAll(MThreadRootTask* root) {
    MThreadRootTask::Task* tasks = root->tasks();
    VRDL2_HAPPENS_BEFORE(&root->regionStarted);
    // One task per chunk: tasks are already coarse slices of work, and the queue is short.
    oneapi::tbb::parallel_for(
        oneapi::tbb::blocked_range<std::size_t>(0, root->taskCount, 1),
        [root, tasks](const oneapi::tbb::blocked_range<std::size_t>& chunk) {
            VRDL2_HAPPENS_AFTER(&root->regionStarted);
            for (std::size_t i = chunk.begin(); i != chunk.end(); ++i)
                runOne(tasks[i]);
            VRDL2_HAPPENS_BEFORE(&root->tasksFinished);
        },
        oneapi::tbb::simple_partitioner());
    VRDL2_HAPPENS_AFTER(&root->tasksFinished);
}
} // namespace

MStatus MThreadPool::init() {
    initCount.fetch_add(1, std::memory_order_acq_rel);
    return MS::kSuccess;
}

void MThreadPool::release() {
    // An unmatched release must not drive the count negative and disable a later init.
    int count = initCount.load(std::memory_order_acquire);
    while (count > 0 &&
           !initCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) {
    }
}

MStatus MThreadPool::newParallelRegion(MThreadCallbackFunc func, void* data) {
    if (!poolReady())
        return MS::kFailure;
    if (func == nullptr)
        return MS::kInvalidParameter;
    MThreadRootTask root;
    func(data, &root);
    // Tasks queued but never joined still belong to this region: run them before it closes.
    if (root.taskCount != 0)
        return executeAndJoin(&root);
    return MS::kSuccess;
}

MStatus MThreadPool::createTask(MThreadFunc func, void* data, MThreadRootTask* root) {
    if (func == nullptr || root == nullptr)
        return MS::kInvalidParameter;
    root->push(func, data);
    return MS::kSuccess;
}

MStatus MThreadPool::executeAndJoin(MThreadRootTask* root) {
    if (root == nullptr)
        return MS::kInvalidParameter;
    MStatus status;
    try {
        if (root->taskCount == 1)
            runOne(root->tasks()[0]);
        else if (root->taskCount > 1)
            runAll(root);
    } catch (...) {
        // A task function that throws has broken its contract; the region still ends cleanly.
        status = MS::kFailure;
    }
    root->clear();
    return status;
}
