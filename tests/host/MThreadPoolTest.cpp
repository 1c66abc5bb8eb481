/*
 * Checks MThreadPool's life cycle and task execution. Each region callback receives a root task;
 * createTask queues work on it, executeAndJoin runs the queue and waits, and tasks still queued
 * when the callback returns run before newParallelRegion returns. Tasks get their data only
 * through a void pointer, so the helper types give every task its own slot or side object. The
 * results can then be read as plain values once the region has returned. The fixture pairs init
 * with release around each test, while MThreadPoolInitTest manages the init count by hand.
 */
#include <maya/MThreadPool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Counts how often each task ran; plain ints are enough because every task owns its slot and
// the test reads them only after the join.
struct TaskCounters {
    // One run counter per task; a task that ran twice leaves a 2 that the tests detect.
    std::vector<int> runs;
    // The pool passes only one void pointer, so each slot carries both its owner and its index for
    // the static callback.
    struct Slot {
        TaskCounters* owner;
        std::size_t index;
    };
    std::vector<Slot> slots;

    // Every slot stores this, and slots is sized once here, so the addresses handed to createTask
    // stay valid. A TaskCounters must not be copied or moved once its tasks are queued.
    explicit TaskCounters(std::size_t count) : runs(count, 0), slots(count) {
        for (std::size_t i = 0; i < count; ++i)
            slots[i] = Slot{this, i};
    }

    static MThreadRetVal count(void* data) {
        Slot* slot = static_cast<Slot*>(data);
        ++slot->owner->runs[slot->index];
        return nullptr;
    }
};

// On a failed ASSERT_EQ, gtest returns from this void helper, not from the region or the test. The
// remaining tasks are then left unqueued, and the run checks report them.
void queueAll(TaskCounters& counters, MThreadRootTask* root) {
    for (auto& slot : counters.slots)
        ASSERT_EQ(MS::kSuccess,
                  MThreadPool::createTask(&TaskCounters::count, &slot, root).statusCode());
}

class MThreadPoolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(MS::kSuccess, MThreadPool::init().statusCode()); }
    void TearDown() override { MThreadPool::release(); }
};

// Runs the same test once for each task count in the instantiation below.
class MThreadPoolTaskCountTest : public MThreadPoolTest,
                                 public ::testing::WithParamInterface<std::size_t> {};

// The region lambdas capture nothing and reach their data only through the void pointer passed to
// newParallelRegion. The counts are read only after newParallelRegion has returned.
TEST_P(MThreadPoolTaskCountTest, EveryQueuedTaskRunsExactlyOnce) {
    TaskCounters counters(GetParam());
    auto region = [](void* data, MThreadRootTask* root) {
        TaskCounters& counters = *static_cast<TaskCounters*>(data);
        queueAll(counters, root);
        EXPECT_EQ(MS::kSuccess, MThreadPool::executeAndJoin(root).statusCode());
    };
    ASSERT_EQ(MS::kSuccess, MThreadPool::newParallelRegion(region, &counters).statusCode());
    for (std::size_t i = 0; i < counters.runs.size(); ++i)
        EXPECT_EQ(1, counters.runs[i]) << "task " << i;
}

// Around the inline capacity of the root (64) and far beyond it.
INSTANTIATE_TEST_SUITE_P(TaskCounts, MThreadPoolTaskCountTest,
                         ::testing::Values(0, 1, 2, 3, 16, 32, 63, 64, 65, 200, 1000));

// The 3 ms sleep keeps tasks running while the join is entered, so a join that did not wait would
// see done still false.
struct SleepyTask {
    bool done = false;
    static MThreadRetVal run(void* data) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        static_cast<SleepyTask*>(data)->done = true;
        return nullptr;
    }
};

TEST_F(MThreadPoolTest, JoinWaitsForSlowTasks) {
    std::vector<SleepyTask> tasks(8);
    auto region = [](void* data, MThreadRootTask* root) {
        auto& tasks = *static_cast<std::vector<SleepyTask>*>(data);
        for (auto& task : tasks)
            MThreadPool::createTask(&SleepyTask::run, &task, root);
        ASSERT_EQ(MS::kSuccess, MThreadPool::executeAndJoin(root).statusCode());
        // Still inside the region: the join itself, not the region's end, must have waited.
        for (const auto& task : tasks)
            EXPECT_TRUE(task.done);
    };
    ASSERT_EQ(MS::kSuccess, MThreadPool::newParallelRegion(region, &tasks).statusCode());
}

// The same root is filled, joined, refilled and joined again, and each batch must run exactly
// once. The five tasks of the first batch must not run a second time.
TEST_F(MThreadPoolTest, RootQueueIsEmptyAfterJoinAndCanBeRefilled) {
    TaskCounters first(5);
    TaskCounters second(7);
    struct Both {
        TaskCounters* first;
        TaskCounters* second;
    } both{&first, &second};
    auto region = [](void* data, MThreadRootTask* root) {
        Both& both = *static_cast<Both*>(data);
        queueAll(*both.first, root);
        EXPECT_EQ(MS::kSuccess, MThreadPool::executeAndJoin(root).statusCode());
        queueAll(*both.second, root);
        EXPECT_EQ(MS::kSuccess, MThreadPool::executeAndJoin(root).statusCode());
        // Nothing queued: a join is a no-op.
        EXPECT_EQ(MS::kSuccess, MThreadPool::executeAndJoin(root).statusCode());
    };
    ASSERT_EQ(MS::kSuccess, MThreadPool::newParallelRegion(region, &both).statusCode());
    EXPECT_EQ(std::vector<int>(5, 1), first.runs);
    EXPECT_EQ(std::vector<int>(7, 1), second.runs);
}

// 70 tasks, more than the 64 the root holds inline, are queued with no join. newParallelRegion
// must still run all of them before it returns.
TEST_F(MThreadPoolTest, TasksLeftQueuedRunBeforeTheRegionCloses) {
    TaskCounters counters(70);
    auto region = [](void* data, MThreadRootTask* root) {
        queueAll(*static_cast<TaskCounters*>(data), root);
    };
    ASSERT_EQ(MS::kSuccess, MThreadPool::newParallelRegion(region, &counters).statusCode());
    EXPECT_EQ(std::vector<int>(70, 1), counters.runs);
}

// The same counters are reused by 500 regions, so each slot must end at exactly 500.
TEST_F(MThreadPoolTest, ManyRegionsInARow) {
    constexpr int REGIONS = 500;
    constexpr std::size_t TASKS = 8;
    TaskCounters counters(TASKS);
    auto region = [](void* data, MThreadRootTask* root) {
        queueAll(*static_cast<TaskCounters*>(data), root);
        EXPECT_EQ(MS::kSuccess, MThreadPool::executeAndJoin(root).statusCode());
    };
    for (int i = 0; i < REGIONS; ++i)
        ASSERT_EQ(MS::kSuccess, MThreadPool::newParallelRegion(region, &counters).statusCode());
    EXPECT_EQ(std::vector<int>(TASKS, REGIONS), counters.runs);
}

// A task that opens a region of its own, as a parallel walk inside a parallel walk does.
struct NestedTask {
    // Each nested task owns its own 16 counters, so the inner regions of concurrent tasks share
    // nothing.
    TaskCounters inner{16};
    // Opens a full region from inside a pool task and joins it before returning.
    static MThreadRetVal run(void* data) {
        auto region = [](void* data, MThreadRootTask* root) {
            queueAll(*static_cast<TaskCounters*>(data), root);
            EXPECT_EQ(MS::kSuccess, MThreadPool::executeAndJoin(root).statusCode());
        };
        EXPECT_EQ(MS::kSuccess,
                  MThreadPool::newParallelRegion(region, &static_cast<NestedTask*>(data)->inner)
                      .statusCode());
        return nullptr;
    }
};

// Twelve outer tasks each open an inner region of 16 tasks, and every inner task must have run
// once.
TEST_F(MThreadPoolTest, TasksCanOpenNestedRegions) {
    std::vector<NestedTask> outer(12);
    auto region = [](void* data, MThreadRootTask* root) {
        for (auto& task : *static_cast<std::vector<NestedTask>*>(data))
            MThreadPool::createTask(&NestedTask::run, &task, root);
        EXPECT_EQ(MS::kSuccess, MThreadPool::executeAndJoin(root).statusCode());
    };
    ASSERT_EQ(MS::kSuccess, MThreadPool::newParallelRegion(region, &outer).statusCode());
    for (const auto& task : outer)
        EXPECT_EQ(std::vector<int>(16, 1), task.inner.runs);
}

// Two tasks that can only finish together prove that the pool runs them at the same time. The
// wait is bounded so that a pool that serializes fails instead of hanging.
struct Rendezvous {
    std::mutex mutex;
    std::condition_variable arrived;
    // Arrivals so far; it is read and written only while mutex is held.
    int count = 0;
    // met records whether each side saw both arrivals; it stays false if the 20 s wait ran out
    // first.
    bool met[2] = {false, false};
    struct Side {
        Rendezvous* owner;
        int index;
    } sides[2] = {{this, 0}, {this, 1}};

    // Each side counts itself in and wakes the other. wait_for with a predicate returns true at
    // once when the count is already 2, and otherwise waits up to 20 s. A pool that ran the tasks
    // one after the other would leave the first side timing out with false.
    static MThreadRetVal run(void* data) {
        Side& side = *static_cast<Side*>(data);
        Rendezvous& meeting = *side.owner;
        std::unique_lock<std::mutex> lock(meeting.mutex);
        ++meeting.count;
        meeting.arrived.notify_all();
        meeting.met[side.index] = meeting.arrived.wait_for(
            lock, std::chrono::seconds(20), [&meeting] { return meeting.count == 2; });
        return nullptr;
    }
};

// Skipped on a single hardware thread, where the two tasks cannot be shown to overlap.
TEST_F(MThreadPoolTest, TasksRunConcurrently) {
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "needs at least two hardware threads";
    Rendezvous meeting;
    auto region = [](void* data, MThreadRootTask* root) {
        Rendezvous& meeting = *static_cast<Rendezvous*>(data);
        MThreadPool::createTask(&Rendezvous::run, &meeting.sides[0], root);
        MThreadPool::createTask(&Rendezvous::run, &meeting.sides[1], root);
        EXPECT_EQ(MS::kSuccess, MThreadPool::executeAndJoin(root).statusCode());
    };
    ASSERT_EQ(MS::kSuccess, MThreadPool::newParallelRegion(region, &meeting).statusCode());
    EXPECT_TRUE(meeting.met[0]);
    EXPECT_TRUE(meeting.met[1]);
}

#if defined(__SANITIZE_THREAD__)
// What the pool declares to the race detector about a join must leave tasks that run at the same
// time unordered, or races between them would go unseen. Two tasks that meet through relaxed
// atomics (which order nothing) and then write the same variable must be reported.
struct RacingTasks {
    // Relaxed operations create no happens-before edge, so they let the tasks meet without
    // ordering their writes.
    std::atomic<int> arrived{0};
    // Plain int incremented by both tasks; the detector must flag it.
    int shared = 0;

    // Each task spins until both have arrived or 20 s pass, then increments shared. Any ordering
    // between the two increments could only come from what the pool tells the detector.
    static MThreadRetVal run(void* data) {
        RacingTasks& tasks = *static_cast<RacingTasks*>(data);
        tasks.arrived.fetch_add(1, std::memory_order_relaxed);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (tasks.arrived.load(std::memory_order_relaxed) < 2 &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        ++tasks.shared;
        return nullptr;
    }

    static void region(void* data, MThreadRootTask* root) {
        MThreadPool::createTask(&RacingTasks::run, data, root);
        MThreadPool::createTask(&RacingTasks::run, data, root);
        MThreadPool::executeAndJoin(root);
    }
};

// Runs in the death-test child and manages the pool directly, without a fixture. Leaving through
// exit(0) lets the detector replace the exit code with 66 once it has reported a race.
void raceTwoTasks() {
    MThreadPool::init();
    RacingTasks tasks;
    MThreadPool::newParallelRegion(&RacingTasks::region, &tasks);
    MThreadPool::release();
    // Leave through exit so that the detector's exit code reports what it found.
    std::exit(0);
}

TEST(MThreadPoolRaceDetectionTest, RacesBetweenTasksAreStillReported) {
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "needs at least two hardware threads";
    // The threadsafe style runs the child in a fresh process, which suits the threads the pool
    // starts.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(raceTwoTasks(), ::testing::ExitedWithCode(66), "ThreadSanitizer: data race");
}
#endif

// Null region functions and null roots are refused, as are a null task function and a null root
// inside a region. A null data pointer is allowed for a region, and the region still runs.
TEST_F(MThreadPoolTest, RejectsMissingFunctionsAndRoots) {
    EXPECT_EQ(MS::kInvalidParameter, MThreadPool::newParallelRegion(nullptr, nullptr).statusCode());
    EXPECT_EQ(MS::kInvalidParameter, MThreadPool::executeAndJoin(nullptr).statusCode());
    auto region = [](void*, MThreadRootTask* root) {
        EXPECT_EQ(MS::kInvalidParameter,
                  MThreadPool::createTask(nullptr, nullptr, root).statusCode());
        EXPECT_EQ(MS::kInvalidParameter,
                  MThreadPool::createTask(&TaskCounters::count, nullptr, nullptr).statusCode());
    };
    EXPECT_EQ(MS::kSuccess, MThreadPool::newParallelRegion(region, nullptr).statusCode());
}

// Without a fixture: these tests drive the init count themselves.
bool regionRan = false;
// Records that the region callback was entered; regionRuns resets the flag before each call.
void markRegion(void*, MThreadRootTask*) {
    regionRan = true;
}

// Checks that the callback ran exactly when the call reports success, and returns that success.
bool regionRuns() {
    regionRan = false;
    const MStatus status = MThreadPool::newParallelRegion(&markRegion, nullptr);
    EXPECT_EQ(status == MS::kSuccess, regionRan);
    return status == MS::kSuccess;
}

// This needs the init count at zero. The fixture tests restore it, since their TearDown releases
// what their SetUp initialised.
TEST(MThreadPoolInitTest, RegionFailsBeforeInit) {
    EXPECT_EQ(MS::kFailure, MThreadPool::newParallelRegion(&markRegion, nullptr).statusCode());
    EXPECT_FALSE(regionRuns());
}

// Two inits need two releases: the region keeps running after the first release and stops only
// after the second.
TEST(MThreadPoolInitTest, InitAndReleaseAreCounted) {
    ASSERT_EQ(MS::kSuccess, MThreadPool::init().statusCode());
    ASSERT_EQ(MS::kSuccess, MThreadPool::init().statusCode());
    EXPECT_TRUE(regionRuns());
    MThreadPool::release();
    EXPECT_TRUE(regionRuns()) << "one init is still outstanding";
    MThreadPool::release();
    EXPECT_FALSE(regionRuns());
}

// Releases at a zero count do nothing. One init after them therefore enables regions, and one
// release disables them again.
TEST(MThreadPoolInitTest, UnmatchedReleaseDoesNotDisableTheNextInit) {
    MThreadPool::release();
    MThreadPool::release();
    ASSERT_EQ(MS::kSuccess, MThreadPool::init().statusCode());
    EXPECT_TRUE(regionRuns());
    MThreadPool::release();
    EXPECT_FALSE(regionRuns());
}

} // namespace
