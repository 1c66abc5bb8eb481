#pragma once

#include <maya/MStatus.h>

// The host's pool of worker threads. A parallel region is opened with newParallelRegion; its
// region function queues tasks on the root task with createTask and runs them with
// executeAndJoin, which returns only when every queued task has finished.
//
// Tasks may open regions of their own (nested parallelism): the waiting thread helps run
// queued work meanwhile, so nesting neither deadlocks nor needs extra threads. A root task
// belongs to the region that created it and may only be used by the thread running the region
// function.

typedef void* MThreadRetVal;
typedef MThreadRetVal (*MThreadFunc)(void* data);
struct MThreadRootTask;
typedef void (*MThreadCallbackFunc)(void* data, MThreadRootTask* root);

class MThreadPool {
public:
    // Reference counted: every successful init must be matched by one release. Regions can be
    // opened only while the count is positive; a release without an init is ignored.
    static MStatus init();
    static void release();

    // Calls func(data, root) on the calling thread with a fresh root task. Tasks still queued
    // when func returns are run and joined before the region closes. Fails with kFailure when
    // the pool is not initialized.
    static MStatus newParallelRegion(MThreadCallbackFunc func, void* data);
    // Queues func(data) on the root task; it runs in the next executeAndJoin.
    static MStatus createTask(MThreadFunc func, void* data, MThreadRootTask* root);
    // Runs every queued task on the pool (the calling thread takes part) and waits for all of
    // them; afterwards the root's queue is empty and can be filled again.
    static MStatus executeAndJoin(MThreadRootTask* root);
};
