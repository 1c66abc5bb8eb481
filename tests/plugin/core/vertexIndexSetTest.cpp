/*
 * Checks VertexIndexSet against std::set as a reference, covering insertion results, size,
 * membership and forEach walks. The tests also cover growth under random input, the value the
 * table uses internally as its empty marker, clear after a large fill, copies, reserve, and
 * insertion of existing members in the middle of a walk.
 */
#include "core/vertexIndexSet.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

// Counts visits separately from distinct values, so a walk that reports a vertex twice shows up as
// a size mismatch instead of being hidden by the std::set.
std::set<unsigned int> contents(const VertexIndexSet& set) {
    std::set<unsigned int> result;
    std::size_t visits = 0;
    set.forEach([&](unsigned int v) {
        result.insert(v);
        ++visits;
    });
    EXPECT_EQ(result.size(), visits) << "a vertex was visited twice";
    return result;
}

TEST(VertexIndexSetTest, MatchesAReferenceSetThroughGrowth) {
    // Clustered and scattered indices with many repeats, including the table's empty marker.
    std::mt19937 random(7);
    // Most draws fall in 0..3000 to force repeats, and every fifth draw spans the whole unsigned
    // range. The fixed seed of 7 makes each failure repeat.
    std::uniform_int_distribution<unsigned int> cluster(0, 3000);
    std::uniform_int_distribution<unsigned int> anywhere;
    VertexIndexSet set;
    std::set<unsigned int> reference;
    for (int i = 0; i < 20000; ++i) {
        const unsigned int v = (i % 5 == 0) ? anywhere(random) : cluster(random);
        // insert must return true exactly when the reference set gained the value.
        EXPECT_EQ(reference.insert(v).second, set.insert(v));
    }
    // Zero and the top two unsigned values are inserted after the random fill so that each edge
    // value gets an explicit check.
    for (const unsigned int special : {0u, 0xFFFFFFFFu, 0xFFFFFFFEu})
        EXPECT_EQ(reference.insert(special).second, set.insert(special));
    EXPECT_EQ(reference.size(), set.size());
    EXPECT_EQ(reference, contents(set));
    for (unsigned int v = 0; v < 4000; ++v)
        EXPECT_EQ(reference.count(v) == 1, set.contains(v)) << v;
    EXPECT_TRUE(set.contains(0xFFFFFFFFu));
}

// The marker value has to count as an ordinary member: it can be inserted once, it is reported by
// size and forEach, and it is gone after clear.
TEST(VertexIndexSetTest, EmptyMarkerValueIsAnOrdinaryMember) {
    VertexIndexSet set;
    EXPECT_FALSE(set.contains(0xFFFFFFFFu));
    EXPECT_TRUE(set.insert(0xFFFFFFFFu));
    EXPECT_FALSE(set.insert(0xFFFFFFFFu));
    EXPECT_EQ(1u, set.size());
    EXPECT_FALSE(set.empty());
    EXPECT_EQ(std::set<unsigned int>{0xFFFFFFFFu}, contents(set));
    set.clear();
    EXPECT_FALSE(set.contains(0xFFFFFFFFu));
    EXPECT_TRUE(set.empty());
}

TEST(VertexIndexSetTest, ClearForgetsEverythingAndTheSetRefills) {
    VertexIndexSet set;
    // A big fill, then small ones: the table shrinks on the way, contents stay right.
    for (unsigned int v = 0; v < 100000; ++v)
        set.insert(v * 3);
    for (int round = 0; round < 3; ++round) {
        set.clear();
        EXPECT_TRUE(set.empty());
        EXPECT_FALSE(set.contains(0));
        EXPECT_FALSE(set.contains(300));
        EXPECT_TRUE(set.insert(300 + round));
        EXPECT_TRUE(set.insert(5));
        EXPECT_EQ((std::set<unsigned int>{5, 300u + round}), contents(set));
    }
}

// After the copy, inserting into it and clearing the original must each leave the other untouched.
TEST(VertexIndexSetTest, CopiesAreIndependent) {
    VertexIndexSet original;
    original.insert(4);
    original.insert(8);
    VertexIndexSet copy = original;
    copy.insert(15);
    original.clear();
    EXPECT_EQ((std::set<unsigned int>{4, 8, 15}), contents(copy));
    EXPECT_TRUE(original.empty());
}

TEST(VertexIndexSetTest, ReinsertingMembersWhileWalkingDoesNotDisturbTheWalk) {
    // A range extended by itself re-adds its own vertices during its own walk.
    VertexIndexSet set;
    for (unsigned int v = 0; v < 8; ++v) // exactly at the load limit of the smallest table
        set.insert(v * 11);
    std::vector<unsigned int> visited;
    // Each insert here meets a value already present, so it returns false and must not grow or
    // rehash the table under the walk; all 8 members are still visited.
    set.forEach([&](unsigned int v) {
        EXPECT_FALSE(set.insert(v));
        visited.push_back(v);
    });
    EXPECT_EQ(8u, visited.size());
}

// reserve(10000) grows the table, but the two members must survive and later inserts must still
// count up.
TEST(VertexIndexSetTest, ReserveKeepsContents) {
    VertexIndexSet set;
    set.insert(1);
    set.insert(2);
    set.reserve(10000);
    EXPECT_EQ((std::set<unsigned int>{1, 2}), contents(set));
    EXPECT_TRUE(set.insert(3));
    EXPECT_EQ(3u, set.size());
}

} // namespace
