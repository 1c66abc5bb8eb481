/*
 * Checks the two parallel splitters over a VertexRange: ParallelVertexRange2, whose tasks take a
 * VertexSubrange, and ParallelVertexRange, whose tasks take a start position and a slice range.
 * Both are run on indexed and interval ranges of many sizes. Task functions record into a Visits:
 * a count per vertex, and a slot per slice chosen by the slice's start divided by the task vertex
 * count, holding how often and on which thread that slice ran and how many vertices it held. The
 * checks require every vertex once, slices that tile the positions in order, per-task counts from
 * a table, single slices on the calling thread for one-vertex and synchronous runs, and the
 * range's change type on every slice.
 */
#include "core/threading.h"
#include "core/threading2.h"

#include <maya/MThreadPool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

class ParallelVertexRangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The threadsafe style runs each death test in a re-executed copy of the test binary
        // instead of a fork of a process whose pool threads already exist; the child runs SetUp
        // again and so gets its own pool.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Every parallel run in the fixture's tests needs the pool; a failed init stops the test
        // before any run.
        ASSERT_EQ(MS::kSuccess, MThreadPool::init().statusCode());
    }
    void TearDown() override { MThreadPool::release(); }
};

// Indexed test ranges spread their vertices out and insert them out of order, so that position
// and vertex differ and the hash order is not the sorted order.
unsigned int scatteredVertex(unsigned int i) {
    // For i = 0, 1, 2 the vertices are 3, 10 and 17, and makeRange adds them in the order 17, 10,
    // 3.
    return i * 7 + 3;
}

VertexRange makeRange(bool indexed, unsigned int size, unsigned int flags = 0) {
    VertexRange range;
    if (indexed) {
        // Counting down with i-- > 0 adds size - 1 down to 0 and ends cleanly for size 0, where an
        // unsigned test of i >= 0 would never end.
        for (unsigned int i = size; i-- > 0;)
            range.addVertex(scatteredVertex(i));
        range.rebuildSortedCache();
    } else if (size != 0) {
        // Not starting at 0, so that positions and vertices differ here too.
        range.changedFrom = 5;
        // The interval holds positions 0 .. size - 1 as vertices 5 .. 4 + size, the end being
        // exclusive: size 100 gives vertices 5 to 104.
        range.changedTo = 5 + size;
    }
    // As callers do before a parallel run; an empty range is indexed and needs it too.
    range.rebuildSortedCache();
    range.changeType = flags;
    return range;
}

// What the task functions record. Each task writes only the visit counts of its own vertices
// and the slot of its own slice, as real task functions do.
struct Visits {
    // Visit count per vertex number; a vertex visited by two slices shows 2.
    std::vector<int> perVertex;
    struct Slice {
        unsigned int start = 0;
        unsigned int size = 0;
        int calls = 0;
        std::thread::id thread;
    };
    // One slot per slice, found by start / taskVertexCount; 32 slots cover every case here, and a
    // start mapping past slot 31 makes at() throw std::out_of_range.
    std::array<Slice, 32> slices{};
    // Set to the run's vertices per task so that each slice lands in its own slot: with 4, starts
    // 0, 4 and 8 fall into slots 0, 1 and 2.
    unsigned int taskVertexCount = 1;

    explicit Visits(const VertexRange& range, unsigned int taskVertexCount)
        : taskVertexCount(taskVertexCount) {
        // For an empty range maxVertex stays 0, so perVertex has one element, which no task
        // touches.
        unsigned int maxVertex = 0;
        range.forEach([&](unsigned int v) { maxVertex = std::max(maxVertex, v); });
        perVertex.assign(maxVertex + 1, 0);
    }

    Slice& slice(unsigned int start) {
        // If the run hands out the same start twice, the slot's calls rise above 1, which
        // expectTiling rejects.
        Slice& slice = slices.at(start / taskVertexCount);
        ++slice.calls;
        slice.start = start;
        slice.thread = std::this_thread::get_id();
        return slice;
    }

    void expectEveryVertexOnce(const VertexRange& range) const {
        std::vector<int> expected(perVertex.size(), 0);
        // Only the range's vertices are marked 1, and the gaps between scattered vertices stay 0,
        // so a visit to any vertex outside the range also fails the comparison.
        range.forEach([&](unsigned int v) { expected[v] = 1; });
        EXPECT_EQ(expected, perVertex);
    }

    // Slices must tile positions 0 .. size - 1 in order, each at most the task vertex count.
    void expectTiling(unsigned int rangeSize, unsigned int maxTasks) const {
        unsigned int next = 0;
        unsigned int tasks = 0;
        // Slots are scanned in index order, which is start order because the slot is start /
        // taskVertexCount; slots never called are skipped.
        for (const Slice& s : slices) {
            if (s.calls == 0)
                continue;
            ++tasks;
            EXPECT_EQ(1, s.calls);
            // Each slice must begin where the previous one ended, and the first at 0, so both gaps
            // and overlaps fail.
            EXPECT_EQ(next, s.start);
            EXPECT_LE(s.size, taskVertexCount);
            next = s.start + s.size;
        }
        // The last slice must end at the range size; an empty range passes with one empty slice at
        // 0 or with none.
        EXPECT_EQ(rangeSize, next);
        EXPECT_LE(tasks, maxTasks);
    }

    int taskCount() const {
        return static_cast<int>(
            std::count_if(slices.begin(), slices.end(), [](const Slice& s) { return s.calls; }));
    }
};

void visitSubrange(const VertexSubrange& subrange, Visits* visits) {
    // The version 2 task form: the slice's slot is found from its start position, and each vertex
    // it yields is counted per vertex and in the slot's size.
    Visits::Slice& slice = visits->slice(subrange.start);
    subrange.forEach([&](unsigned int v) {
        ++visits->perVertex[v];
        ++slice.size;
    });
}

void visitSlice(unsigned int start, const VertexRange& slice, Visits* visits) {
    // The version 1 task form: it gets the slice's start position and a range holding only that
    // slice's vertices.
    Visits::Slice& record = visits->slice(start);
    slice.forEach([&](unsigned int v) {
        ++visits->perVertex[v];
        ++record.size;
    });
}

// Parameters are (indexed, size).
class ParallelVisitTest : public ParallelVertexRangeTest,
                          public ::testing::WithParamInterface<std::tuple<bool, unsigned int>> {};

TEST_P(ParallelVisitTest, Version2VisitsEveryVertexOnceInDisjointSlices) {
    const auto [indexed, size] = GetParam();
    const VertexRange range = makeRange(indexed, size);
    Visits visits(range, ParallelVertexRange2::calcTaskVertexCount(range));
    ParallelVertexRange2::run(&visitSubrange, range, &visits);
    visits.expectEveryVertexOnce(range);
    // Sizes 31, 32 and 33 straddle the point where version 2 first puts two vertices in one task.
    visits.expectTiling(size, ParallelVertexRange2::NUM_TASKS);
}

TEST_P(ParallelVisitTest, Version1VisitsEveryVertexOnceInDisjointSlices) {
    const auto [indexed, size] = GetParam();
    const VertexRange range = makeRange(indexed, size);
    Visits visits(range, ParallelVertexRange::calcTaskVertexCount(range));
    ParallelVertexRange::run(&visitSlice, range, &visits);
    visits.expectEveryVertexOnce(range);
    visits.expectTiling(size, ParallelVertexRange::NUM_TASKS);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ParallelVisitTest,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(0u, 1u, 2u, 31u, 32u, 33u, 100u,
                                                              1000u)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, unsigned int>>& info) {
                             // Names read like Indexed33 or Interval0.
                             return std::string(std::get<0>(info.param) ? "Indexed" : "Interval") +
                                    std::to_string(std::get<1>(info.param));
                         });

// Expected vertices per task for each version at the given range size.
struct TaskCountCase {
    unsigned int size;
    unsigned int version2;
    unsigned int version1;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TaskCountCase& c, std::ostream* os) {
    *os << "size " << c.size;
}

class TaskVertexCountTest : public ::testing::TestWithParam<TaskCountCase> {};

TEST_P(TaskVertexCountTest, IsTheCeilingShareButAtLeastOne) {
    const TaskCountCase& c = GetParam();
    // Both kinds of range of one size must give the same expected count.
    for (const bool indexed : {false, true}) {
        const VertexRange range = makeRange(indexed, c.size);
        EXPECT_EQ(c.version2, ParallelVertexRange2::calcTaskVertexCount(range));
        EXPECT_EQ(c.version1, ParallelVertexRange::calcTaskVertexCount(range));
    }
}

// The expected values equal the ceiling of size / 32 for version 2 and of size / 16 for version 1,
// with 1 where that would be 0: for 100 they are 4 (25 tasks of 4) and 7 (6.25 rounded up).
INSTANTIATE_TEST_SUITE_P(Sizes, TaskVertexCountTest,
                         ::testing::Values(TaskCountCase{0, 1, 1}, TaskCountCase{1, 1, 1},
                                           TaskCountCase{2, 1, 1}, TaskCountCase{16, 1, 1},
                                           TaskCountCase{17, 1, 2}, TaskCountCase{32, 1, 2},
                                           TaskCountCase{33, 2, 3}, TaskCountCase{100, 4, 7},
                                           TaskCountCase{1000, 32, 63}));

TEST(TaskVertexCountLimitTest, DoesNotWrapNearTheLargestRange) {
    VertexRange range;
    range.changedFrom = 0;
    // Size 0xFFFFFFFF: a ceiling taken as (size + 31) / 32 in 32 bits would wrap to 30 / 32 = 0,
    // while the expected 134217728 is 2^27, the true ceiling; version 1 likewise expects 2^28 from
    // division by 16.
    range.changedTo = 0xFFFFFFFFu;
    EXPECT_EQ(134217728u, ParallelVertexRange2::calcTaskVertexCount(range));
    EXPECT_EQ(268435456u, ParallelVertexRange::calcTaskVertexCount(range));
}

TEST_F(ParallelVertexRangeTest, HundredVerticesSplitAsDocumented) {
    const VertexRange range = makeRange(false, 100);
    // With 4 per task, 100 positions make 25 slices of 4.
    Visits visits2(range, 4);
    ParallelVertexRange2::run(&visitSubrange, range, &visits2);
    EXPECT_EQ(25, visits2.taskCount());
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(4u, visits2.slices[i].size);

    // With 7 per task, 14 slices of 7 cover 98 positions and a fifteenth takes the last 2.
    Visits visits1(range, 7);
    ParallelVertexRange::run(&visitSlice, range, &visits1);
    EXPECT_EQ(15, visits1.taskCount());
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(7u, visits1.slices[i].size);
    EXPECT_EQ(2u, visits1.slices[14].size);
}

TEST_F(ParallelVertexRangeTest, OneVertexRunsOnTheCallingThreadAsOneSlice) {
    for (const bool indexed : {false, true}) {
        const VertexRange range = makeRange(indexed, 1);
        Visits visits(range, 1);
        ParallelVertexRange2::run(&visitSubrange, range, &visits);
        EXPECT_EQ(1, visits.taskCount());
        EXPECT_EQ(1u, visits.slices[0].size);
        EXPECT_EQ(std::this_thread::get_id(), visits.slices[0].thread);

        // Version 1's task takes the caller's thread id as its data, to compare it with the thread
        // the task runs on.
        const VertexRange* passed = nullptr;
        ParallelVertexRange::run(
            [&](unsigned int start, const VertexRange& slice, std::thread::id caller) {
                EXPECT_EQ(0u, start);
                EXPECT_EQ(caller, std::this_thread::get_id());
                passed = &slice;
            },
            range, std::this_thread::get_id());
        EXPECT_EQ(&range, passed) << "too small to split: the range itself is passed";
    }
}

TEST_F(ParallelVertexRangeTest, EmptyRangeCallsTheTaskOnceWithNothing) {
    // An indexed range with no vertices; makeRange has still rebuilt its sorted cache.
    const VertexRange range = makeRange(true, 0);
    int calls2 = 0;
    // The task's counter is the caller's variable, so the count is visible after run returns.
    ParallelVertexRange2::run(
        [](const VertexSubrange& subrange, int& calls) {
            ++calls;
            EXPECT_EQ(0u, subrange.size());
        },
        range, calls2);
    EXPECT_EQ(1, calls2);
    int calls1 = 0;
    ParallelVertexRange::run([](unsigned int, const VertexRange&, int& calls) { ++calls; }, range,
                             calls1);
    EXPECT_EQ(1, calls1);
}

TEST_F(ParallelVertexRangeTest, RunSyncIsOneSliceOnTheCallingThread) {
    // run_sync gets 500 vertices, where a parallel run would use 16 per task, yet must make a
    // single slice on the calling thread; a taskVertexCount of 500 maps that slice to slot 0.
    const VertexRange range = makeRange(true, 500);
    Visits visits(range, 500);
    ParallelVertexRange2::run_sync(&visitSubrange, range, &visits);
    EXPECT_EQ(1, visits.taskCount());
    EXPECT_EQ(500u, visits.slices[0].size);
    EXPECT_EQ(std::this_thread::get_id(), visits.slices[0].thread);
    visits.expectEveryVertexOnce(range);
}

TEST_F(ParallelVertexRangeTest, SlicesCarryTheRangesChangeType) {
    // With 64 indexed vertices, version 2 uses 2 per task, so start / 2 gives 32 slots, and
    // version 1 uses 4, so start / 4 gives 16 slots.
    const VertexRange range = makeRange(true, 64, VertexRange::CHANGE_MASK);
    struct Seen {
        std::array<int, 32> masks{};
        std::array<int, 32> weights{};
    } seen2;
    ParallelVertexRange2::run(
        [](const VertexSubrange& subrange, Seen& seen) {
            const unsigned int task = subrange.start / 2;
            // All 32 subranges must report the mask change and none the weights change.
            seen.masks[task] = subrange.isChangeType(VertexRange::CHANGE_MASK);
            seen.weights[task] = subrange.isChangeType(VertexRange::CHANGE_WEIGHTS);
        },
        range, seen2);
    EXPECT_EQ(32, std::count(seen2.masks.begin(), seen2.masks.end(), 1));
    EXPECT_EQ(0, std::count(seen2.weights.begin(), seen2.weights.end(), 1));

    Seen seen1;
    ParallelVertexRange::run(
        [](unsigned int start, const VertexRange& slice, Seen& seen) {
            seen.masks[start / 4] = slice.changeType == VertexRange::CHANGE_MASK;
        },
        range, seen1);
    EXPECT_EQ(16, std::count(seen1.masks.begin(), seen1.masks.end(), 1));
}

TEST_F(ParallelVertexRangeTest, Version1SortsACopyOfAnUnsortedRange) {
    // Built without rebuildSortedCache, unlike makeRange, so its sorted cache is not valid.
    VertexRange range;
    for (unsigned int i = 0; i < 200; ++i)
        range.addVertex(scatteredVertex(199 - i));
    ASSERT_FALSE(range.sortedValuesCacheValid);
    // For 200 vertices version 1 uses 13 per task (the ceiling of 200 / 16): 15 slices of 13 and
    // one of 5.
    Visits visits(range, ParallelVertexRange::calcTaskVertexCount(range));
    ParallelVertexRange::run(
        [](unsigned int start, const VertexRange& slice, Visits& visits) {
            // Slices come sorted, so tasks can walk them in vertex order straight away.
            EXPECT_TRUE(slice.sortedValuesCacheValid);
            Visits::Slice& record = visits.slice(start);
            unsigned int previous = 0;
            slice.forEachSorted([&](unsigned int v) {
                // Each vertex after a slice's first must exceed the one before it, which holds
                // only for a walk in ascending order.
                EXPECT_TRUE(record.size == 0 || v > previous);
                previous = v;
                ++visits.perVertex[v];
                ++record.size;
            });
        },
        range, visits);
    visits.expectEveryVertexOnce(range);
    visits.expectTiling(200, ParallelVertexRange::NUM_TASKS);
    EXPECT_FALSE(range.sortedValuesCacheValid) << "the caller's range is left alone";
}

TEST_F(ParallelVertexRangeTest, TasksCanRunParallelWorkOfTheirOwn) {
    // Each outer slice runs an inner parallel walk over its own vertices.
    const VertexRange outer = makeRange(false, 64);
    // makeRange(false, 64) holds vertices 5 .. 68, so 69 counters, of which 0 .. 4 must stay
    // untouched.
    std::vector<int> visits(5 + 64, 0);
    ParallelVertexRange2::run(
        [](const VertexSubrange& subrange, std::vector<int>& visits) {
            VertexRange inner;
            // The inner range takes the outer range's positions start .. start + count, so the
            // inner runs together cover each outer vertex once.
            inner.setTosubsetOf(*subrange.range, subrange.start, subrange.start + subrange.count);
            ParallelVertexRange2::run(
                [](const VertexSubrange& innerSlice, std::vector<int>& visits) {
                    innerSlice.forEach([&](unsigned int v) { ++visits[v]; });
                },
                inner, visits);
        },
        outer, visits);
    for (unsigned int v = 0; v < visits.size(); ++v)
        EXPECT_EQ(v >= 5 ? 1 : 0, visits[v]) << v;
}

// The plain function-pointer form, as the mixer and the colour display use it.
void addOneUntyped(const VertexSubrange& subrange, void* data) {
    // data is the caller's std::vector<int> passed as void*, so the cast back must name that exact
    // type.
    std::vector<int>& values = *static_cast<std::vector<int>*>(data);
    subrange.forEach([&](unsigned int v) { ++values[v]; });
}

void addOneUntypedSlice(unsigned int, const VertexRange& slice, void* data) {
    std::vector<int>& values = *static_cast<std::vector<int>*>(data);
    slice.forEach([&](unsigned int v) { ++values[v]; });
}

TEST_F(ParallelVertexRangeTest, UntypedTaskDataForm) {
    const VertexRange range = makeRange(false, 300);
    // Interval vertices 5 .. 304; both versions add one to each of them, so they end at 2 while 0
    // .. 4 stay 0.
    std::vector<int> values(305, 0);
    ParallelVertexRange2::run(&addOneUntyped, range, static_cast<void*>(&values));
    ParallelVertexRange::run(&addOneUntypedSlice, range, static_cast<void*>(&values));
    EXPECT_EQ(std::vector<int>(5, 0), std::vector<int>(values.begin(), values.begin() + 5));
    EXPECT_EQ(std::vector<int>(300, 2), std::vector<int>(values.begin() + 5, values.end()));
}

TEST_F(ParallelVertexRangeTest, ManyRunsInARowOverOneRange) {
    const VertexRange range = makeRange(true, 1000);
    // The largest vertex is scatteredVertex(999) = 6996, so 6997 counters are needed.
    std::vector<int> values(scatteredVertex(999) + 1, 0);
    // 200 runs in a row over one range and one pool, so each vertex must end at exactly 200.
    for (int i = 0; i < 200; ++i)
        ParallelVertexRange2::run(&addOneUntyped, range, static_cast<void*>(&values));
    range.forEach([&](unsigned int v) { EXPECT_EQ(200, values[v]); });
}

#ifdef VRDL2_ASSERTIONS
TEST_F(ParallelVertexRangeTest, Version2NeedsTheSortedCacheOfAnIndexedRange) {
    // Two vertices added out of order with no rebuildSortedCache leave the cache invalid; version
    // 2 must stop on an assertion naming sortedValuesCacheValid, whereas version 1 accepts such a
    // range.
    VertexRange range;
    range.addVertex(4);
    range.addVertex(1);
    std::vector<int> values(5, 0);
    EXPECT_DEATH(ParallelVertexRange2::run(&addOneUntyped, range, static_cast<void*>(&values)),
                 "sortedValuesCacheValid");
}

// A fresh process (the death test's) has no pool until something initializes it.
TEST(ParallelVertexRangeWithoutPoolTest, ParallelRunWithoutThePoolIsAProgrammingError) {
    // Set here because this test has no fixture; the re-executed child runs only this test, so
    // MThreadPool::init is never called before the run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 100 vertices, so the run splits into tasks instead of running as one slice on the caller.
    const VertexRange range = makeRange(false, 100);
    std::vector<int> values(105, 0);
    // The regex escapes the parentheses of init().
    EXPECT_DEATH(ParallelVertexRange2::run(&addOneUntyped, range, static_cast<void*>(&values)),
                 "MThreadPool::init\\(\\) before a parallel run");
    EXPECT_DEATH(ParallelVertexRange::run(&addOneUntypedSlice, range, static_cast<void*>(&values)),
                 "MThreadPool::init\\(\\) before a parallel run");
}
#endif

} // namespace
