#pragma once

// The session's one thread. Commands, the scene and the plug-in are not thread-safe, so the
// HTTP handlers (which run on the server's worker threads) hand their work to this queue and
// wait: the session thread runs the jobs one at a time, in the order they were submitted, and
// each caller gets back what its own job produced.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>

namespace host_serve {

class SessionQueue {
public:
    // Runs job on the session thread and waits for it. False (job not run) once the queue
    // has stopped; then out is left as it was.
    template <typename Result>
    bool call(const std::function<Result()>& job, Result& out) {
        std::packaged_task<Result()> task(job);
        std::future<Result> done = task.get_future();
        if (!post([&task] { task(); }))
            return false;
        out = done.get();
        return true;
    }

    // Queues a job; false once the queue has stopped.
    bool post(std::function<void()> job);

    // The session thread's loop: runs jobs until stop() and returns when the queue is empty
    // after it. Jobs that arrive after stop() are refused, never dropped silently.
    void run();
    // Runs the jobs already queued and returns (tests and single steps).
    void runPending();

    // Ends run(); callable from any thread, also while run() is waiting.
    void stop();
    bool stopped() const;

private:
    bool popJob(std::function<void()>& job, bool wait);

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
};

} // namespace host_serve
