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

// Far keys take one entry each, whatever their size; keys that come to fit the flat array
// later move into it and keep their values.
TEST(BufferBasedMap, FarKeysCostOneEntry) {
    BufferBasedMap map;
    const std::uint32_t far[] = {1048575u, 2000000000u, 0xFFFFFFFFu, 5000u};
    for (std::uint32_t k = 0; k < 4; ++k)
        map.put(far[k], static_cast<std::int32_t>(k));
    map.put(3, 7);
    EXPECT_LE(map.size(), 1024u + 4u);
    for (std::uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(map.get(far[k]), static_cast<std::int32_t>(k)) << far[k];
    EXPECT_FALSE(map.isDefined(1048574u));
    EXPECT_FALSE(map.isDefined(0xFFFFFFFEu));

    // Many keys widen the flat array past 5000: that key moves in.
    for (std::uint32_t key = 10; key < 1000; ++key)
        map.put(key, 1);
    map.put(5001, 9);
    EXPECT_GE(map.getValues().size(), 5002u);
    EXPECT_EQ(map.get(5000), 3);
    EXPECT_EQ(map.get(5001), 9);
    EXPECT_EQ(map.get(1048575u), 0);
    map.put(5000, 4);
    EXPECT_EQ(map.get(5000), 4);
}

} // namespace
