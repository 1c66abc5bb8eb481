/*
 * Tests WeightsChange, a record that snapshots part of an InfluenceWeightsMap or
 * SkinLayerWeightList and writes it back on restore. Each test records a vertex range or a list of
 * indices, then changes the target by overwriting rows, adding or rearranging influence columns,
 * releasing or rebuilding it. It then restores and checks that only the recorded vertices regain
 * their recorded values, matched by logical influence rather than by column, while every other
 * vertex keeps the new values.
 */
#include "core/SkinLayerWeightList.h"

#include "weightsMapTestUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using weights_test::hostArray;
using weights_test::makeMap;
using weights_test::row;
using weights_test::setRow;

constexpr unsigned int NUM_VERTS = 16;

// Every vertex has a distinct row, so a restore into the wrong vertex or column shows.
class WeightsChangeOnMap : public ::testing::Test {
protected:
    // Two columns, for logical influences 3 and 8.
    InfluenceWeightsMap map = makeMap(NUM_VERTS, {3, 8});

    void SetUp() override {
        for (unsigned int v = 0; v < NUM_VERTS; ++v)
            setRow(map, v, original(v));
    }

    // Vertex v gets {0.01·v, 0.5}; for example, vertex 12 holds {0.12, 0.5}.
    static std::vector<float> original(unsigned int v) {
        return {0.01f * static_cast<float>(v), 0.5f};
    }

    void overwriteAll(const std::vector<float>& values) {
        for (unsigned int v = 0; v < NUM_VERTS; ++v)
            setRow(map, v, values);
    }
};

TEST_F(WeightsChangeOnMap, RangeRestoresOnlyTheRecordedVertices) {
    WeightsChange change;
    // The range is inclusive, so vertices 10, 11 and 12 are recorded. A range record holds no
    // index array.
    change.initializeMapRange(10, 12, map);
    EXPECT_EQ(change.getFirstVert(), 10u);
    EXPECT_EQ(change.getLastVert(), 12u);
    EXPECT_EQ(change.getRandomAccessIndices(), nullptr);

    overwriteAll({0.9f, 0.1f});
    change.restore();
    for (unsigned int v = 0; v < NUM_VERTS; ++v) {
        const bool recorded = v >= 10 && v <= 12;
        EXPECT_EQ(row(map, v), recorded ? original(v) : (std::vector<float>{0.9f, 0.1f})) << v;
    }
}

TEST_F(WeightsChangeOnMap, InfluenceGainedSinceTheSnapshotEndsAtZero) {
    WeightsChange change;
    change.initializeMapRange(10, 12, map);

    // The new column reallocates the array and shifts every row.
    map.setLogicalInfluenceWeights(5, hostArray(std::vector<double>(NUM_VERTS, 0.25)));
    change.restore();

    for (unsigned int v = 10; v <= 12; ++v) {
        EXPECT_EQ(*map.getLogicalInfluence(3, v), original(v)[0]) << v;
        EXPECT_EQ(*map.getLogicalInfluence(8, v), 0.5f) << v;
        EXPECT_EQ(*map.getLogicalInfluence(5, v), 0.0f) << v;
    }
    EXPECT_EQ(*map.getLogicalInfluence(5, 9), 0.25f);
    EXPECT_EQ(*map.getLogicalInfluence(5, 13), 0.25f);
}

TEST_F(WeightsChangeOnMap, RandomAccessRestoresInRecordedOrder) {
    // Ownership of the index array moves into the record. The raw pointer stays behind to check
    // that the record holds this very array.
    std::unique_ptr<unsigned int[]> indices(new unsigned int[3]{7, 2, 5});
    const unsigned int* array = indices.get();
    WeightsChange change;
    change.initializeMapRandomAccess(std::move(indices), 3, map);
    EXPECT_EQ(change.getRandomAccessIndices(), array);
    EXPECT_EQ(change.getRandomAccessLength(), 3u);

    // A third column appears after the snapshot; restore must write 0 into it for vertices 7, 2
    // and 5.
    map.addInfluenceMapping(1);
    overwriteAll({0.2f, 0.2f, 0.6f});
    change.restore();
    for (unsigned int v = 0; v < NUM_VERTS; ++v) {
        const bool recorded = v == 7 || v == 2 || v == 5;
        const std::vector<float> expected = recorded
                                                ? std::vector<float>{original(v)[0], 0.5f, 0.0f}
                                                : std::vector<float>{0.2f, 0.2f, 0.6f};
        EXPECT_EQ(row(map, v), expected) << v;
    }
}

TEST_F(WeightsChangeOnMap, RestoreFollowsLogicalInfluencesIntoOtherColumns) {
    WeightsChange change;
    change.initializeMapRange(4, 5, map);

    // The target is rebuilt with its influences in other columns, behind a new one.
    map = makeMap(NUM_VERTS, {1, 8, 3});
    overwriteAll({0.3f, 0.3f, 0.3f});
    change.restore();
    for (unsigned int v = 4; v <= 5; ++v)
        EXPECT_EQ(row(map, v), (std::vector<float>{0.0f, 0.5f, original(v)[0]})) << v;
    EXPECT_EQ(row(map, 6), (std::vector<float>{0.3f, 0.3f, 0.3f}));
}

TEST_F(WeightsChangeOnMap, RandomAccessIntoUnchangedColumns) {
    WeightsChange change;
    change.initializeMapRandomAccess(std::unique_ptr<unsigned int[]>(new unsigned int[2]{9, 3}), 2,
                                     map);
    overwriteAll({0.0f, 0.0f});
    change.restore();
    EXPECT_EQ(row(map, 9), original(9));
    EXPECT_EQ(row(map, 3), original(3));
    EXPECT_EQ(row(map, 4), (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(WeightsChangeOnMap, IndicesThatAreNoVerticesAreSkipped) {
    WeightsChange change;
    change.initializeMapRandomAccess(
        std::unique_ptr<unsigned int[]>(new unsigned int[3]{NUM_VERTS + 5, 6, NUM_VERTS}), 3, map);
    overwriteAll({0.0f, 0.0f});
    change.restore();
    EXPECT_EQ(row(map, 6), original(6));
    EXPECT_EQ(map.getNumVerts(), NUM_VERTS);
}

TEST_F(WeightsChangeOnMap, RestoreIsRepeatable) {
    WeightsChange change;
    change.initializeMapRange(0, NUM_VERTS - 1, map);
    // A second round checks that restore keeps the snapshot instead of using it up.
    for (int round = 0; round < 2; ++round) {
        overwriteAll({0.0f, 0.0f});
        change.restore();
        EXPECT_EQ(row(map, 4), original(4));
    }
}

TEST_F(WeightsChangeOnMap, ReinitializingReplacesTheRecord) {
    SkinLayerWeightList list;
    list.resize(NUM_VERTS, 0.5f);
    WeightsChange change;
    change.initializeListRange(0, 3, list);
    // The map record replaces the list record, so the list edit at vertex 2 survives restore and
    // only map vertex 1 returns.
    change.initializeMapRange(1, 1, map);

    list.setWeight(2, 0.0f);
    overwriteAll({0.0f, 0.0f});
    change.restore();
    EXPECT_EQ(list.getWeight(2), 0.0f);
    EXPECT_EQ(row(map, 1), original(1));
    EXPECT_EQ(row(map, 0), (std::vector<float>{0.0f, 0.0f}));
}

TEST(WeightsChange, MapWithoutColumnsWhenRecordedRestoresToZero) {
    InfluenceWeightsMap map;
    // The map has four vertices and no influence columns when recorded.
    map.resize(4, 0, false);
    WeightsChange change;
    change.initializeMapRange(1, 2, map);

    // Restore writes 0 for influence 6 on recorded vertices 1 and 2 only.
    map.setLogicalInfluenceWeights(6, hostArray({0.5, 0.5, 0.5, 0.5}));
    change.restore();
    EXPECT_EQ(*map.getLogicalInfluence(6, 0), 0.5f);
    EXPECT_EQ(*map.getLogicalInfluence(6, 1), 0.0f);
    EXPECT_EQ(*map.getLogicalInfluence(6, 2), 0.0f);
    EXPECT_EQ(*map.getLogicalInfluence(6, 3), 0.5f);
}

// A record that was never initialized, and one moved from it, restore without effect.
TEST(WeightsChange, UnusedRecordRestoresNothing) {
    WeightsChange change;
    change.restore();
    WeightsChange moved(std::move(change));
    moved.restore();
}

class WeightsChangeOnList : public ::testing::Test {
protected:
    SkinLayerWeightList list;

    // Six vertices weighted 0.0 to 0.5 in steps of 0.1.
    void SetUp() override { list.setWeights(hostArray({0.0, 0.1, 0.2, 0.3, 0.4, 0.5})); }
};

TEST_F(WeightsChangeOnList, RangeRestoresOnlyTheRecordedVertices) {
    WeightsChange change;
    change.initializeListRange(1, 3, list);
    list.setWeights(hostArray({1, 1, 1, 1, 1, 1}));
    change.restore();
    const std::vector<float> expected = {1.0f, 0.1f, 0.2f, 0.3f, 1.0f, 1.0f};
    EXPECT_EQ(std::vector<float>(list.getWeights(), list.getWeights() + list.getSize()), expected);
}

TEST_F(WeightsChangeOnList, ReleasedTargetIsRecreatedAtTheRecordedSize) {
    WeightsChange change;
    change.initializeListRange(4, 5, list);
    // After release, restore must bring the list back at the recorded size of 6 with vertices 4
    // and 5 at their values.
    list.release();
    change.restore();
    ASSERT_TRUE(list.isInitialized());
    ASSERT_EQ(list.getSize(), 6u);
    EXPECT_EQ(list.getWeight(0), 0.0f);
    EXPECT_EQ(list.getWeight(4), 0.4f);
    EXPECT_EQ(list.getWeight(5), 0.5f);
}

TEST_F(WeightsChangeOnList, MovedRecordStillRestores) {
    WeightsChange change;
    change.initializeListRange(0, 0, list);
    std::vector<WeightsChange> records;
    records.push_back(std::move(change));
    list.setWeight(0, 0.75f);
    // The record moved into the vector still refers to the same list.
    records.front().restore();
    EXPECT_EQ(list.getWeight(0), 0.0f);
}

TEST(WeightsChange, UninitializedListTargetIsReleasedAgain) {
    SkinLayerWeightList list;
    WeightsChange change;
    // The list is uninitialized when recorded, so restore must put it back to that state and drop
    // the 10 weights set later.
    change.initializeListRange(0, 9, list);

    list.resize(10, 1.0f);
    change.restore();
    EXPECT_FALSE(list.isInitialized());
    EXPECT_EQ(list.getSize(), 0u);
}

#ifdef VRDL2_ASSERTIONS
TEST(WeightsChangeDeathTest, ListRangeMustLieInsideAnInitializedList) {
    SkinLayerWeightList list;
    list.resize(4, 0.0f);
    WeightsChange change;
    // The last vertex, 4, equals the size of a 4-long initialized list, which breaks the
    // precondition.
    EXPECT_DEATH(change.initializeListRange(2, 4, list),
                 "lastVert < weightList.getSize\\(\\) \\|\\| !weightList.isInitialized\\(\\)");
}
#endif

} // namespace
