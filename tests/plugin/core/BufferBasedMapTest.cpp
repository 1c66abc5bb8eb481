#include "core/BufferBasedMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BufferBasedMap, UnknownKeysAreUndefined) {
    BufferBasedMap map;
    EXPECT_EQ(map.get(0), -1);
    EXPECT_FALSE(map.isDefined(12));
}

TEST(BufferBasedMap, PutAppendsOverwritesAndGrowsWithGap) {
    BufferBasedMap map;
    map.put(0, 4); // append at the end
    map.put(0, 5); // overwrite
    map.put(3, 9); // beyond the end: the gap reads undefined
    EXPECT_EQ(map.getValues(), (std::vector<int>{5, -1, -1, 9}));
    EXPECT_TRUE(map.isDefined(3));
    EXPECT_FALSE(map.isDefined(2));
    EXPECT_EQ(map.get(4), -1);

    map.put(4, 1);
    EXPECT_EQ(map.size(), 5u);
    EXPECT_EQ(map.get(4), 1);
}

TEST(BufferBasedMap, CopyAssignmentCopiesTheTable) {
    BufferBasedMap original;
    original.put(2, 0);
    BufferBasedMap copy;
    copy.put(7, 1);
    copy = original;
    original.put(2, 5);
    EXPECT_EQ(copy.getValues(), (std::vector<int>{-1, -1, 0}));
}

} // namespace
