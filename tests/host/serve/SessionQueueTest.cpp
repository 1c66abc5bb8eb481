/*
 * Checks SessionQueue as the one place where jobs run: call from many threads, post with
 * runPending, run with stop. A job posted or called from any thread runs on whichever thread is
 * inside run, or on the thread that calls runPending. Once stop is called, run drains what is
 * already queued and returns, and any later post or call is refused with false.
 */
#include "SessionQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using host_serve::SessionQueue;

// Eight callers make 50 calls each. Each job returns a value unique to its caller and call, for
// example 3007 for caller 3's call 7, so an answer handed to the wrong caller shows up as a wrong
// answer.
TEST(SessionQueueTest, JobsFromManyThreadsRunOneAtATimeOnTheSessionThread) {
    SessionQueue queue;
    std::thread::id sessionId;
    std::thread session([&] {
        sessionId = std::this_thread::get_id();
        queue.run();
    });
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> offThread{0};
    const int kCallers = 8;
    const int kCallsEach = 50;
    std::vector<int> wrongAnswers(kCallers, 0);
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&, c] {
            for (int k = 0; k < kCallsEach; ++k) {
                const int asked = c * 1000 + k;
                int answer = -1;
                const bool ran = queue.call<int>(
                    [&, asked] {
                        // running counts the jobs inside their bodies right now. The loop lifts
                        // mostAtOnce to now only when now is larger; a failed
                        // compare_exchange_weak reloads most, so the loop ends once the stored
                        // maximum is at least now.
                        const int now = ++running;
                        int most = mostAtOnce.load();
                        while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
                        }
                        if (std::this_thread::get_id() != sessionId)
                            ++offThread;
                        // Yielding while running is still raised widens the window in which a
                        // second job, if the queue ran two at once, would push mostAtOnce above 1.
                        std::this_thread::yield();
                        --running;
                        return asked;
                    },
                    answer);
                if (!ran || answer != asked)
                    ++wrongAnswers[c];
            }
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    // stop is called only after every caller has joined, so each call has already been answered;
    // run then returns and session.join ends.
    queue.stop();
    session.join();
    EXPECT_EQ(mostAtOnce.load(), 1);
    EXPECT_EQ(offThread.load(), 0);
    for (int c = 0; c < kCallers; ++c)
        EXPECT_EQ(wrongAnswers[c], 0) << "caller " << c;
}

TEST(SessionQueueTest, JobsRunInTheOrderTheyWereQueued) {
    SessionQueue queue;
    std::vector<int> order;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(queue.post([&order, i] { order.push_back(i); }));
    // runPending runs the queued jobs on this thread, with no session thread at all.
    queue.runPending();
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(SessionQueueTest, StopEndsTheLoopAfterQueuedJobsAndRefusesNewOnes) {
    SessionQueue queue;
    int ran = 0;
    ASSERT_TRUE(queue.post([&ran] { ++ran; }));
    queue.stop();
    queue.run(); // returns: stopped and empty after the queued job
    EXPECT_EQ(ran, 1);
    // After stop, post refuses the job, and call returns false without touching answer, so answer
    // keeps its 7.
    EXPECT_FALSE(queue.post([&ran] { ++ran; }));
    int answer = 7;
    EXPECT_FALSE(queue.call<int>([] { return 1; }, answer));
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(ran, 1);
}

// run waits on an empty queue here, and stop has to wake it or join never returns. stop may also
// come before run starts, and run then returns at once.
TEST(SessionQueueTest, StopWakesAWaitingLoop) {
    SessionQueue queue;
    std::thread session([&queue] { queue.run(); });
    queue.stop();
    session.join();
    EXPECT_TRUE(queue.stopped());
}

} // namespace
