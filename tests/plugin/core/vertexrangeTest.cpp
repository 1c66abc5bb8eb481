/*
 * Tests VertexRange, which holds either an indexed set of vertices or a half-open interval from
 * changedFrom to changedTo, together with change-type flags and an optional sorted cache of its
 * indices. Helpers build ranges of each form and collect their vertices sorted, in sorted-walk
 * order, or by position. The cases cover reset, setToAllVerts, addVertex, cache validity, copies,
 * walks by position, union through extendWith, and slicing through setTosubsetOf. Assertion-only
 * death tests check the preconditions on interval bounds and on the cache.
 */
#include "core/vertexrange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Vertices = std::vector<unsigned int>;

// Adds each vertex and then sets the flags directly. No sorted cache is built, so tests that need
// one call rebuildSortedCache themselves.
VertexRange indexed(std::initializer_list<unsigned int> vertices, unsigned int flags = 0) {
    VertexRange range;
    for (const unsigned int v : vertices)
        range.addVertex(v);
    range.changeType = flags;
    return range;
}

// The interval first .. last inclusive.
VertexRange interval(unsigned int first, unsigned int last, unsigned int flags = 0) {
    // The interval is stored half-open: interval(4, 9) sets changedFrom 4 and changedTo 10, which
    // covers six vertices.
    VertexRange range;
    range.changedFrom = first;
    range.changedTo = last + 1;
    range.changeType = flags;
    return range;
}

// Inclusive on both ends: iota(3, 6) gives {3, 4, 5, 6}, which is last - first + 1 elements.
Vertices iota(unsigned int first, unsigned int last) {
    Vertices result(last - first + 1);
    std::iota(result.begin(), result.end(), first);
    return result;
}

// Concatenates and then sorts, so that an expected union such as {3, 60} + iota(10, 19) matches
// the sorted output of vertices().
Vertices operator+(Vertices a, const Vertices& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a;
}

// Every vertex of an unsorted walk, sorted afterwards so that ranges compare by content.
Vertices vertices(const VertexRange& range) {
    Vertices result;
    range.forEach([&](unsigned int v) { result.push_back(v); });
    std::sort(result.begin(), result.end());
    return result;
}

// For an indexed range this relies on a valid sorted cache; the death tests call it without one.
Vertices sortedWalk(const VertexRange& range) {
    Vertices result;
    range.forEachSorted([&](unsigned int v) { result.push_back(v); });
    return result;
}

// start and count are positions in ascending vertex order, not vertex numbers.
Vertices subrangeWalk(const VertexRange& range, unsigned int start, unsigned int count) {
    Vertices result;
    range.forEachSubrange(start, count, [&](unsigned int v) { result.push_back(v); });
    return result;
}

// Shared fixture for the plain VertexRange tests; its only job is to set the death test style.
class VertexRangeTest : public ::testing::Test {
protected:
    // Death tests re-run the test in a fresh process: safe with pool threads around.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(VertexRangeTest, NewRangeIsEmptyIndexedWithoutFlags) {
    const VertexRange range;
    EXPECT_TRUE(range.empty());
    EXPECT_TRUE(range.isIndexed());
    EXPECT_EQ(0u, range.size());
    EXPECT_EQ(0u, range.changeType);
    EXPECT_FALSE(range.sortedValuesCacheValid);
    EXPECT_FALSE(range.isChangeType(VertexRange::CHANGE_ALL));
}

// Each range is a copy from the initializer list, and its cache is built before reset so that the
// test also shows reset invalidating it.
TEST_F(VertexRangeTest, ResetClearsEveryMember) {
    for (VertexRange range : {indexed({1, 2, 3}, 7), interval(4, 9, 5)}) {
        range.rebuildSortedCache();
        range.reset();
        EXPECT_TRUE(range.empty());
        EXPECT_TRUE(range.isIndexed());
        EXPECT_EQ(0u, range.changeType);
        EXPECT_EQ(0u, range.changedFrom);
        EXPECT_FALSE(range.sortedValuesCacheValid);
        EXPECT_FALSE(range.contains(1));
        EXPECT_FALSE(range.contains(4));
    }
}

// Switching an indexed range to the whole mesh drops its indices and cache but keeps changeType:
// {50, 70} becomes the interval 0..9, which no longer contains 50.
TEST_F(VertexRangeTest, SetToAllVertsIsAnIntervalAndKeepsFlags) {
    VertexRange range = indexed({50, 70}, 2);
    range.rebuildSortedCache();
    range.setToAllVerts(10);
    EXPECT_FALSE(range.isIndexed());
    EXPECT_EQ(10u, range.size());
    EXPECT_EQ(iota(0, 9), vertices(range));
    EXPECT_FALSE(range.contains(50)) << "the index set is cleared";
    EXPECT_FALSE(range.contains(10));
    EXPECT_FALSE(range.sortedValuesCacheValid);
    EXPECT_EQ(2u, range.changeType);
}

// A mesh with no vertices leaves the range empty and still indexed, so it is not turned into an
// empty interval.
TEST_F(VertexRangeTest, AllVertsOfNoVerticesIsNoChange) {
    VertexRange range;
    range.setToAllVerts(0);
    EXPECT_TRUE(range.empty());
    EXPECT_TRUE(range.isIndexed());
}

TEST_F(VertexRangeTest, AddVertexReportsNewVertices) {
    VertexRange range;
    EXPECT_TRUE(range.addVertex(5));
    EXPECT_TRUE(range.addVertex(0));
    EXPECT_FALSE(range.addVertex(5));
    EXPECT_EQ(2u, range.size());
    EXPECT_TRUE(range.contains(0));
    EXPECT_TRUE(range.contains(5));
    EXPECT_FALSE(range.contains(1));
    EXPECT_FALSE(range.empty());
}

// Adding a vertex that the interval already covers reports no change and leaves the interval as it
// was.
TEST_F(VertexRangeTest, AddVertexInsideAnIntervalChangesNothing) {
    VertexRange range;
    range.setToAllVerts(10);
    EXPECT_FALSE(range.addVertex(3));
    EXPECT_EQ(iota(0, 9), vertices(range));
}

// Only adding a new vertex marks the cache stale; adding 2 again keeps it valid, and adding 7 does
// not.
TEST_F(VertexRangeTest, SortedCacheFollowsNewVerticesOnly) {
    VertexRange range = indexed({5, 2, 9});
    EXPECT_FALSE(range.sortedValuesCacheValid);
    range.rebuildSortedCache();
    EXPECT_TRUE(range.sortedValuesCacheValid);
    EXPECT_EQ((Vertices{2, 5, 9}), range.sortedValues);
    range.addVertex(2);
    EXPECT_TRUE(range.sortedValuesCacheValid) << "2 was there already";
    range.addVertex(7);
    EXPECT_FALSE(range.sortedValuesCacheValid);
    range.rebuildSortedCache();
    EXPECT_EQ((Vertices{2, 5, 7, 9}), range.sortedValues);
}

TEST_F(VertexRangeTest, IntervalsHaveNoSortedCache) {
    VertexRange range = interval(3, 6);
    range.rebuildSortedCache();
    EXPECT_FALSE(range.sortedValuesCacheValid);
    EXPECT_TRUE(range.sortedValues.empty());
    EXPECT_EQ(iota(3, 6), sortedWalk(range)) << "intervals walk ascending without a cache";
}

// With the second argument false, the test checks only that all five vertices are visited, not
// their order.
TEST_F(VertexRangeTest, WalksVisitEveryVertexOnce) {
    VertexRange range = indexed({40, 3, 17, 1000, 0});
    range.rebuildSortedCache();
    EXPECT_EQ((Vertices{0, 3, 17, 40, 1000}), vertices(range));
    EXPECT_EQ((Vertices{0, 3, 17, 40, 1000}), sortedWalk(range));
    Vertices unsortedWithSortedFalse;
    range.forEach([&](unsigned int v) { unsortedWithSortedFalse.push_back(v); }, false);
    EXPECT_EQ(5u, unsortedWithSortedFalse.size());
    EXPECT_EQ((Vertices{7, 8, 9}), vertices(interval(7, 9)));
}

// isChangeType is true when any requested bit is set: MASK alone misses the range's
// WEIGHTS|DQ_WEIGHTS, while MASK|DQ_WEIGHTS hits it, and 0 never matches.
TEST_F(VertexRangeTest, IsChangeTypeTestsAnyOfTheBits) {
    const VertexRange range =
        interval(0, 1, VertexRange::CHANGE_WEIGHTS | VertexRange::CHANGE_DQ_WEIGHTS);
    EXPECT_TRUE(range.isChangeType(VertexRange::CHANGE_WEIGHTS));
    EXPECT_FALSE(range.isChangeType(VertexRange::CHANGE_MASK));
    EXPECT_TRUE(range.isChangeType(VertexRange::CHANGE_MASK | VertexRange::CHANGE_DQ_WEIGHTS));
    EXPECT_FALSE(range.isChangeType(0));
}

TEST_F(VertexRangeTest, CopiesCarryTheCacheAndItsValidity) {
    VertexRange original = indexed({8, 1, 4}, 3);
    original.rebuildSortedCache();
    VertexRange copied(original);
    VertexRange assigned;
    assigned = original;
    for (const VertexRange* copy : {&copied, &assigned}) {
        EXPECT_TRUE(copy->sortedValuesCacheValid);
        EXPECT_EQ((Vertices{1, 4, 8}), copy->sortedValues);
        EXPECT_EQ(3u, copy->changeType);
        EXPECT_EQ((Vertices{1, 4, 8}), vertices(*copy));
    }
    // Adding to the original after copying must leave the copy without vertex 2.
    original.addVertex(2);
    EXPECT_FALSE(copied.contains(2));
}

// One slice request and the vertices it must yield, listed in walk order.
struct SubrangeCase {
    const char* name;
    unsigned int start;
    unsigned int count;
    Vertices expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SubrangeCase& c, std::ostream* os) {
    *os << c.name;
}

class VertexRangeSubrangeTest : public ::testing::TestWithParam<SubrangeCase> {};

// Both ranges yield the same slice because the sorted order of the indexed range is 100..109; for
// example, start 4 with count 4 gives 104..107.
TEST_P(VertexRangeSubrangeTest, IntervalAndIndexedWalkTheSamePositions) {
    // The interval 100..109 and an indexed range of the same vertices walk the same slice.
    const SubrangeCase& c = GetParam();
    EXPECT_EQ(c.expected, subrangeWalk(interval(100, 109), c.start, c.count));
    VertexRange scattered = indexed({109, 100, 105, 101, 108, 102, 107, 103, 106, 104});
    scattered.rebuildSortedCache();
    EXPECT_EQ(c.expected, subrangeWalk(scattered, c.start, c.count));
}

// HugeCountDoesNotWrap asks for 7 + 0xFFFFFFFF positions, which overflows an unsigned sum, and
// expects the slice to be clipped to 107..109 and not to come out empty.
INSTANTIATE_TEST_SUITE_P(
    Slices, VertexRangeSubrangeTest,
    ::testing::Values(SubrangeCase{"Middle", 4, 4, {104, 105, 106, 107}},
                      SubrangeCase{"Start", 0, 2, {100, 101}},
                      SubrangeCase{"ClippedAtTheEnd", 8, 5, {108, 109}},
                      SubrangeCase{"PastTheEnd", 12, 3, {}}, SubrangeCase{"NoCount", 3, 0, {}},
                      SubrangeCase{"HugeCountDoesNotWrap", 7, 0xFFFFFFFFu, {107, 108, 109}}),
    [](const ::testing::TestParamInfo<SubrangeCase>& info) { return info.param.name; });

// The sorted order is 10, 20, 30, 40. The view starting at 2 with count 5 therefore yields 30 and
// 40 with size 2, and a start of 9 yields nothing.
TEST_F(VertexRangeTest, VertexSubrangeIsAViewByPosition) {
    VertexRange range = indexed({30, 10, 20, 40}, VertexRange::CHANGE_MASK);
    range.rebuildSortedCache();
    const VertexSubrange all = VertexSubrange::all(range);
    EXPECT_EQ(0u, all.start);
    EXPECT_EQ(4u, all.count);
    EXPECT_EQ(4u, all.size());
    EXPECT_TRUE(all.isChangeType(VertexRange::CHANGE_MASK));
    EXPECT_FALSE(all.isChangeType(VertexRange::CHANGE_WEIGHTS));

    const VertexSubrange tail(range, 2, 5);
    EXPECT_EQ(2u, tail.size());
    Vertices visited;
    tail.forEach([&](unsigned int v) { visited.push_back(v); });
    EXPECT_EQ((Vertices{30, 40}), visited);
    EXPECT_EQ(0u, VertexSubrange(range, 9, 3).size());
}

// The target is copied before extendWith runs, so each case starts from fresh ranges; the expected
// flags are the result after the union.
struct ExtendCase {
    const char* name;
    VertexRange target;
    VertexRange other;
    bool indexed;
    Vertices expected;
    unsigned int flags;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ExtendCase& c, std::ostream* os) {
    *os << c.name;
}

ExtendCase extendCase(const char* name, VertexRange target, VertexRange other, bool indexed,
                      Vertices expected, unsigned int flags) {
    return ExtendCase{name, target, other, indexed, expected, flags};
}

class VertexRangeExtendTest : public ::testing::TestWithParam<ExtendCase> {};

TEST_P(VertexRangeExtendTest, UnionByMode) {
    const ExtendCase& c = GetParam();
    VertexRange range = c.target;
    range.extendWith(c.other);
    EXPECT_EQ(c.indexed, range.isIndexed());
    EXPECT_EQ(c.expected, vertices(range));
    EXPECT_EQ(c.expected.size(), range.size());
    EXPECT_EQ(c.flags, range.changeType);
}

// IntervalsCoverTheGap spans 10..49 because a union of two intervals stays an interval and takes
// in 20..39; IntervalGrowsOverIndexed likewise stretches 10..19 to 3..60. Flags combine by OR (1|2
// = 3), except when the target is empty, where it takes the other range's flags as they are (4,
// not 5).
INSTANTIATE_TEST_SUITE_P(
    Modes, VertexRangeExtendTest,
    ::testing::Values(extendCase("EmptyTakesInterval", VertexRange(), interval(10, 19, 2), false,
                                 iota(10, 19), 2),
                      // An empty range becomes a copy, its own flags included.
                      extendCase("EmptyTakesOthersFlags", indexed({}, 1), indexed({4, 6}, 4), true,
                                 {4, 6}, 4),
                      extendCase("IntervalsCoverTheGap", interval(10, 19, 1), interval(40, 49, 2),
                                 false, iota(10, 49), 3),
                      extendCase("IntervalInsideInterval", interval(10, 49, 1), interval(20, 29, 1),
                                 false, iota(10, 49), 1),
                      extendCase("IndexedAddsTheInterval", indexed({3, 60}, 1), interval(10, 19, 4),
                                 true, Vertices{3, 60} + iota(10, 19), 5),
                      extendCase("IntervalGrowsOverIndexed", interval(10, 19, 2),
                                 indexed({3, 60}, 1), false, iota(3, 60), 3),
                      extendCase("IndexedUnion", indexed({1, 5, 9}, 2), indexed({5, 7}, 2), true,
                                 {1, 5, 7, 9}, 2),
                      extendCase("ByEmptyKeepsVerticesAndOrsFlags", interval(5, 6, 1),
                                 indexed({}, 2), false, {5, 6}, 3)),
    [](const ::testing::TestParamInfo<ExtendCase>& info) { return info.param.name; });

// The cache is copied only when the source cache is valid, so an empty range extended by an
// uncached range stays uncached.
TEST_F(VertexRangeTest, ExtendingAnEmptyRangeCopiesTheCacheOnlyWhenValid) {
    VertexRange sorted = indexed({9, 3});
    sorted.rebuildSortedCache();
    VertexRange fromSorted;
    fromSorted.extendWith(sorted);
    EXPECT_TRUE(fromSorted.sortedValuesCacheValid);
    EXPECT_EQ((Vertices{3, 9}), fromSorted.sortedValues);

    VertexRange fromUnsorted = indexed({});
    fromUnsorted.extendWith(indexed({9, 3}));
    EXPECT_FALSE(fromUnsorted.sortedValuesCacheValid);
}

TEST_F(VertexRangeTest, ExtendingInvalidatesTheCache) {
    VertexRange range = indexed({1, 2});
    range.rebuildSortedCache();
    range.extendWith(indexed({7}));
    EXPECT_FALSE(range.sortedValuesCacheValid);
    range.rebuildSortedCache();
    EXPECT_EQ((Vertices{1, 2, 7}), range.sortedValues);
}

// Self-extension must neither duplicate vertices nor grow an interval.
TEST_F(VertexRangeTest, ExtendingByItselfChangesNothing) {
    VertexRange range = indexed({1, 2, 3, 4, 5, 6, 7, 8}, 1);
    range.extendWith(range);
    EXPECT_EQ(iota(1, 8), vertices(range));
    VertexRange whole = interval(2, 4, 1);
    whole.extendWith(whole);
    EXPECT_EQ(iota(2, 4), vertices(whole));
}

// The bounds are positions from start to end exclusive: positions 3..7 of 100..109 give 103..106,
// an end past the range is clipped, and a start past the range leaves the slice empty.
TEST_F(VertexRangeTest, SubsetOfAnIntervalIsAnInterval) {
    VertexRange slice;
    slice.setTosubsetOf(interval(100, 109, 6), 3, 7);
    EXPECT_FALSE(slice.isIndexed());
    EXPECT_EQ(iota(103, 106), vertices(slice));
    EXPECT_EQ(6u, slice.changeType);

    slice.setTosubsetOf(interval(100, 109), 8, 20);
    EXPECT_EQ(iota(108, 109), vertices(slice)) << "clipped to the range";

    slice.setTosubsetOf(interval(100, 109), 12, 20);
    EXPECT_TRUE(slice.empty()) << "a slice past the end holds no vertex";
}

// The positions count through the sorted cache 10, 20, 30, 40, 50, so 1..3 gives 20 and 30. The
// slice's earlier content {999} is replaced, and its own cache comes out valid.
TEST_F(VertexRangeTest, SubsetOfAnIndexedRangeTakesSortedPositions) {
    VertexRange range = indexed({50, 10, 40, 20, 30}, 2);
    range.rebuildSortedCache();
    VertexRange slice = indexed({999});
    slice.setTosubsetOf(range, 1, 3);
    EXPECT_TRUE(slice.isIndexed());
    EXPECT_EQ((Vertices{20, 30}), vertices(slice));
    EXPECT_EQ(2u, slice.changeType);
    EXPECT_TRUE(slice.sortedValuesCacheValid);
    EXPECT_EQ((Vertices{20, 30}), slice.sortedValues);

    slice.setTosubsetOf(range, 3, 100);
    EXPECT_EQ((Vertices{40, 50}), sortedWalk(slice));

    // After the previous call, slice holds {40, 50}; taking position 1 of itself leaves {50}.
    slice.setTosubsetOf(slice, 1, 2);
    EXPECT_EQ((Vertices{50}), vertices(slice)) << "a range can be sliced into itself";
}

TEST_F(VertexRangeTest, SubsetOfAnEmptyRangeIsEmpty) {
    VertexRange empty;
    empty.rebuildSortedCache();
    VertexRange slice = interval(1, 5);
    slice.setTosubsetOf(empty, 0, 4);
    EXPECT_TRUE(slice.empty());
}

#ifdef VRDL2_ASSERTIONS
TEST_F(VertexRangeTest, AddVertexOutsideTheIntervalDies) {
    VertexRange range;
    range.setToAllVerts(10);
    // setToAllVerts(10) sets changedTo to 10, so vertex 10 lies just outside; vertex 2 falls below
    // the tail's changedFrom of 5.
    EXPECT_DEATH(range.addVertex(10), "v < changedTo");
    VertexRange tail = interval(5, 9);
    EXPECT_DEATH(tail.addVertex(2), "v >= changedFrom");
}

TEST_F(VertexRangeTest, SortedWalksNeedTheCache) {
    const VertexRange range = indexed({3, 1});
    EXPECT_DEATH(sortedWalk(range), "this->sortedValuesCacheValid");
    EXPECT_DEATH(subrangeWalk(range, 0, 1), "this->sortedValuesCacheValid");
}

TEST_F(VertexRangeTest, SubsetContractsAreChecked) {
    VertexRange slice;
    // The contracts reject an empty position span (4, 4), an indexed source without a valid cache,
    // and a start equal to the source's size (2 of 2).
    EXPECT_DEATH(slice.setTosubsetOf(interval(0, 9), 4, 4), "rangeFrom < rangeTo");
    EXPECT_DEATH(slice.setTosubsetOf(indexed({1, 2}), 0, 1), "range.sortedValuesCacheValid");
    VertexRange range = indexed({1, 2});
    range.rebuildSortedCache();
    EXPECT_DEATH(slice.setTosubsetOf(range, 2, 4),
                 "rangeFrom < static_cast<unsigned int>\\(range.sortedValues.size\\(\\)\\)");
}
#endif

} // namespace
