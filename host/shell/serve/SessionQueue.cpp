/*
 * Producers on any thread append jobs under the mutex and wake the session thread. run drains the
 * jobs in arrival order and blocks between them, while runPending drains them without blocking.
 * The stopping flag is set by stop and makes post refuse new jobs.
 */
#include "SessionQueue.h"

namespace host_serve {

bool SessionQueue::post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            return false;
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
    return true;
}

bool SessionQueue::popJob(std::function<void()>& job, bool wait) {
    std::unique_lock<std::mutex> lock(mutex);
    if (wait)
        wake.wait(lock, [this] { return stopping || !jobs.empty(); });
    // After a stop the wait ends even with jobs still queued, so run keeps draining until the
    // deque is empty.
    if (jobs.empty())
        return false;
    job = std::move(jobs.front());
    jobs.pop_front();
    return true;
}

void SessionQueue::run() {
    std::function<void()> job;
    while (popJob(job, true))
        job();
}

void SessionQueue::runPending() {
    std::function<void()> job;
    while (popJob(job, false))
        job();
}

void SessionQueue::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
}

bool SessionQueue::stopped() const {
    std::lock_guard<std::mutex> lock(mutex);
    return stopping;
}

} // namespace host_serve
