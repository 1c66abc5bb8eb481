#pragma once

#include <maya/MStatus.h>

// The host's pool of worker threads. A parallel region is opened with newParallelRegion; its
// region function queues tasks on the root task with createTask and runs them with
// executeAndJoin, which returns only when every queued task has finished.

typedef void* MThreadRetVal;
typedef MThreadRetVal (*MThreadFunc)(void* data);
struct MThreadRootTask;
typedef void (*MThreadCallbackFunc)(void* data, MThreadRootTask* root);

class MThreadPool {
public:
    // Reference counted: every successful init must be matched by one release.
    static MStatus init();
    static void release();

    // Calls func(data, root) on the calling thread with a fresh root task.
    static MStatus newParallelRegion(MThreadCallbackFunc func, void* data);
    // Queues func(data) on the root task; it runs in the next executeAndJoin.
    static MStatus createTask(MThreadFunc func, void* data, MThreadRootTask* root);
    // Runs every queued task on the pool and waits for all of them.
    static MStatus executeAndJoin(MThreadRootTask* root);
};
