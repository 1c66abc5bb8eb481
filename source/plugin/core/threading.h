#pragma once

#include "core/parallelSlices.h"
#include "core/vertexrange.h"

#include <type_traits>

// The older way to run per-vertex work over a range on the host thread pool: up to NUM_TASKS
// slices, each handed over as a VertexRange of its own (built before the tasks start; an indexed
// slice comes with a valid sorted cache) together with its start position in the range. A range
// too small to split is passed as it is, with start 0, on the calling thread. The range must not
// change until run returns; slices are disjoint, so task functions may write per-vertex rows of
// shared data without locks.
class ParallelVertexRange {
public:
    static constexpr unsigned int NUM_TASKS = 16;
    static constexpr unsigned int MIN_VERTICES_PER_TASK = 1;

    typedef void (*TaskFunc)(unsigned int start, const VertexRange& slice, void* taskData);

    static void run(TaskFunc taskFunc, const VertexRange& range, void* taskData);

    // Any callable taking (unsigned int start, const VertexRange& slice, taskData).
    template <typename Func, typename Data>
    static void run(Func&& taskFunc, const VertexRange& range, Data&& taskData) {
        Task<Func, Data> bound{&taskFunc, &taskData};
        run(&decltype(bound)::call, range, static_cast<void*>(&bound));
    }

    static unsigned int calcTaskVertexCount(const VertexRange& range);

private:
    template <typename Func, typename Data>
    using Task = ParallelSlices::Bound<std::remove_reference_t<Func>, std::remove_reference_t<Data>,
                                       unsigned int, const VertexRange&>;
};
