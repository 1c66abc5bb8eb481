/*
 * Drives both vertex index iterators through their shared abstract interface, using a helper that
 * collects indices until isDone. The range form covers both ends inclusively, restarts on reset,
 * is done at once when inverted, and stops at the largest unsigned value without wrapping. The
 * array form yields the given indices in their stored order.
 */
#include "core/vertIndexIterator.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

std::vector<unsigned int> walk(AbstractVertIndexIterator<unsigned int>& it) {
    std::vector<unsigned int> visited;
    for (; !it.isDone(); it.next())
        visited.push_back(it.index());
    return visited;
}

TEST(VertIndexIterator, RangeIsInclusiveAndResettable) {
    VertIndexIteratorRange<unsigned int> it(3, 5);
    EXPECT_EQ(walk(it), (std::vector<unsigned int>{3, 4, 5}));
    it.reset();
    EXPECT_EQ(walk(it), (std::vector<unsigned int>{3, 4, 5}));
}

TEST(VertIndexIterator, RangeEdges) {
    VertIndexIteratorRange<unsigned int> single(4, 4);
    EXPECT_EQ(walk(single), std::vector<unsigned int>{4});

    VertIndexIteratorRange<unsigned int> inverted(5, 4);
    EXPECT_TRUE(inverted.isDone());

    // A range ending at the maximum unsigned value must stop after it; an increment past the top
    // would wrap to 0 and never finish.
    const unsigned int top = std::numeric_limits<unsigned int>::max();
    VertIndexIteratorRange<unsigned int> atTop(top - 1, top);
    EXPECT_EQ(walk(atTop), (std::vector<unsigned int>{top - 1, top}));
}

TEST(VertIndexIterator, RandomWalksTheArrayInOrder) {
    const unsigned int indices[] = {9, 2, 7};
    VertIndexIteratorRandom<unsigned int> it(indices, 3);
    EXPECT_EQ(walk(it), (std::vector<unsigned int>{9, 2, 7}));
    it.reset();
    EXPECT_EQ(it.index(), 9u);

    // A null array with a count of 0 must report done before any index is read.
    VertIndexIteratorRandom<unsigned int> empty(nullptr, 0);
    EXPECT_TRUE(empty.isDone());
}

} // namespace
