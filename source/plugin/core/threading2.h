#pragma once

#include "core/parallelSlices.h"
#include "core/vertexrange.h"

#include <type_traits>

// Runs per-vertex work over a range in up to NUM_TASKS slices on the host thread pool and
// returns when all are done. Slices are positions in the range (views, nothing is copied), so an
// indexed range needs a valid sorted cache (rebuildSortedCache) before it is passed here, and it
// must not change until run returns. Slices are disjoint: task functions may write per-vertex
// rows of shared data without locks; anything else they share must be per task or written after
// the run.
class ParallelVertexRange2 {
public:
    static constexpr unsigned int NUM_TASKS = 32;
    static constexpr unsigned int MIN_VERTICES_PER_TASK = 1;

    typedef void (*TaskFunc)(const VertexSubrange& subrange, void* taskData);

    static void run(TaskFunc taskFunc, const VertexRange& range, void* taskData);
    // The whole range as one slice, on the calling thread.
    static void run_sync(TaskFunc taskFunc, const VertexRange& range, void* taskData);

    // Any callable taking (const VertexSubrange&, taskData), e.g. a function with a typed
    // task-data pointer or a lambda.
    template <typename Func, typename Data>
    static void run(Func&& taskFunc, const VertexRange& range, Data&& taskData) {
        Task<Func, Data> bound{&taskFunc, &taskData};
        run(&decltype(bound)::call, range, static_cast<void*>(&bound));
    }
    template <typename Func, typename Data>
    static void run_sync(Func&& taskFunc, const VertexRange& range, Data&& taskData) {
        Task<Func, Data> bound{&taskFunc, &taskData};
        run_sync(&decltype(bound)::call, range, static_cast<void*>(&bound));
    }

    static unsigned int calcTaskVertexCount(const VertexRange& range);

private:
    template <typename Func, typename Data>
    using Task = ParallelSlices::Bound<std::remove_reference_t<Func>, std::remove_reference_t<Data>,
                                       const VertexSubrange&>;
};
