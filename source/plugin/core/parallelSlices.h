#pragma once

// What both ways of running per-vertex work on the host thread pool share: how long each slice
// of a range is, running a number of slices on the pool and joining, and binding a callable
// with its data to the plain function pointer the pool takes.

namespace ParallelSlices {

// The vertices each of at most sliceLimit slices of size vertices takes (at least minimum), so
// that the slices cover the range.
unsigned int sliceLength(unsigned int size, unsigned int sliceLimit, unsigned int minimum);

typedef void (*SliceFunc)(unsigned int slice, void* data);

// Runs sliceFunc(i, data) for every i below sliceCount as tasks of one parallel region and
// returns when all are done; false, with nothing run, when the pool cannot start the region.
bool runOnPool(unsigned int sliceCount, SliceFunc sliceFunc, void* data);

// A callable and its data behind a function pointer taking (Args..., void*), e.g. a lambda
// with a typed data argument.
template <typename Func, typename Data, typename... Args>
struct Bound {
    Func* func;
    Data* data;
    static void call(Args... args, void* bound) {
        const Bound& self = *static_cast<const Bound*>(bound);
        (*self.func)(args..., *self.data);
    }
};

} // namespace ParallelSlices
