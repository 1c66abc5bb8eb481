/*
 * Unit tests pin down the contract of SkinLayerWeightList. A list starts uninitialized with no
 * storage, gets storage through resize or setWeights, and goes back to that state through release,
 * an empty setWeights or a move. The helpers contents and listOf convert between a list and plain
 * vectors, so each test compares whole arrays. The death tests are compiled only with
 * VRDL2_ASSERTIONS; they check that access before initialization and out-of-range indices stop
 * with the asserted condition in the message.
 */
#include "core/SkinLayerWeightList.h"

#include <maya/MDoubleArray.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Returns an empty vector for an uninitialized list rather than building a range from getWeights,
// which is null in that state.
std::vector<float> contents(const SkinLayerWeightList& list) {
    if (!list.isInitialized())
        return {};
    return std::vector<float>(list.getWeights(), list.getWeights() + list.getSize());
}

// Builds the list through the host-array path, so every test that uses it also goes through the
// double-to-float narrowing of setWeights.
SkinLayerWeightList listOf(const std::vector<double>& values) {
    SkinLayerWeightList list;
    list.setWeights(MDoubleArray(values.data(), static_cast<unsigned int>(values.size())));
    return list;
}

TEST(SkinLayerWeightList, StartsUninitialized) {
    SkinLayerWeightList list;
    EXPECT_FALSE(list.isInitialized());
    EXPECT_EQ(list.getSize(), 0u);
    EXPECT_EQ(list.getWeights(), nullptr);
}

TEST(SkinLayerWeightList, ResizeOnlyGrowsAndFillsNewPositions) {
    SkinLayerWeightList list;
    list.resize(5, 1.0f);
    EXPECT_TRUE(list.isInitialized());
    EXPECT_EQ(contents(list), std::vector<float>(5, 1.0f));

    // A smaller size is ignored: asking for 3 on a list of 5 keeps all five values, and the fill
    // value is never written.
    list.resize(3, 0.0f);
    EXPECT_EQ(contents(list), std::vector<float>(5, 1.0f));

    list.setWeight(0, 0.25f);
    // Growing from 5 to 7 keeps the five existing values, including the edited first one, and
    // fills only positions 5 and 6 with 0.5.
    list.resize(7, 0.5f);
    EXPECT_EQ(contents(list), (std::vector<float>{0.25f, 1, 1, 1, 1, 0.5f, 0.5f}));
}

TEST(SkinLayerWeightList, ReleaseMakesItUninitialized) {
    SkinLayerWeightList list;
    list.resize(3, 1.0f);
    list.release();
    EXPECT_FALSE(list.isInitialized());
    EXPECT_EQ(list.getSize(), 0u);
}

TEST(SkinLayerWeightList, SetWeightsFromHostArray) {
    SkinLayerWeightList list = listOf({0.1, 0.2, 0.3, 0.4});
    EXPECT_EQ(contents(list), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));

    // A shorter array only changes the leading weights.
    list.setWeights(MDoubleArray(std::vector<double>{0.9, 0.8}.data(), 2));
    EXPECT_EQ(contents(list), (std::vector<float>{0.9f, 0.8f, 0.3f, 0.4f}));

    // An empty host array does not leave the old four weights in place; it leaves the list
    // uninitialized.
    list.setWeights(MDoubleArray());
    EXPECT_FALSE(list.isInitialized());
}

TEST(SkinLayerWeightList, GetWeightsWidensToDouble) {
    SkinLayerWeightList list = listOf({0.5, 0.1});
    // The output starts with 7 entries of 3.0, so the length check shows getWeights sets the
    // output length to the list size instead of writing into the existing length.
    MDoubleArray values(7, 3.0);
    list.getWeights(values);
    ASSERT_EQ(values.length(), 2u);
    EXPECT_EQ(values[0], 0.5);
    // The expected value is the float 0.1 widened to double, not the double 0.1, because the list
    // keeps only float precision.
    EXPECT_EQ(values[1], static_cast<double>(0.1f));

    SkinLayerWeightList uninitialized;
    // An uninitialized list empties the output array rather than leaving the two earlier values.
    uninitialized.getWeights(values);
    EXPECT_EQ(values.length(), 0u);
}

TEST(SkinLayerWeightList, CopyFromRangeStartsAtFirstVertex) {
    const SkinLayerWeightList other = listOf({0, 1, 2, 3, 4, 5});
    SkinLayerWeightList single;
    // Both bounds are inclusive: first 4 and last 4 copy one weight, and 1 to 3 copy three.
    single.copyFromRange(other, 4, 4);
    EXPECT_EQ(contents(single), std::vector<float>{4.0f});

    SkinLayerWeightList window;
    window.copyFromRange(other, 1, 3);
    EXPECT_EQ(contents(window), (std::vector<float>{1, 2, 3}));
}

TEST(SkinLayerWeightList, PruneZeroesWeightsAtOrBelowThreshold) {
    // With a threshold of 0.01, the weight 0.01 is zeroed because it equals the threshold, while
    // 0.0101, just above it, is kept.
    SkinLayerWeightList list = listOf({0.01, 0.0101, 0.5, 0.0});
    list.pruneWeights(0.01f);
    EXPECT_EQ(contents(list), (std::vector<float>{0.0f, 0.0101f, 0.5f, 0.0f}));
}

TEST(SkinLayerWeightList, MoveTransfersWeights) {
    SkinLayerWeightList source = listOf({1, 2});
    SkinLayerWeightList moved(std::move(source));
    // The moved-from list is left uninitialized with size 0, not holding a copy.
    EXPECT_FALSE(source.isInitialized());
    EXPECT_EQ(source.getSize(), 0u);
    EXPECT_EQ(contents(moved), (std::vector<float>{1, 2}));

    SkinLayerWeightList assigned = listOf({7});
    // Move assignment replaces the one-weight list with the two weights and empties the source as
    // well.
    assigned = std::move(moved);
    EXPECT_EQ(contents(assigned), (std::vector<float>{1, 2}));
    EXPECT_FALSE(moved.isInitialized());
}

#ifdef VRDL2_ASSERTIONS
// Each expectation matches the text of the asserted condition, so the check that fires is
// identified and not just the crash.
TEST(SkinLayerWeightListDeathTest, ContractChecks) {
    SkinLayerWeightList uninitialized;
    EXPECT_DEATH(uninitialized.getWeight(0), "isInitialized\\(\\)");
    EXPECT_DEATH(uninitialized.getWeightPtr(0), "isInitialized\\(\\)");
    EXPECT_DEATH(uninitialized.setWeight(0, 1.0f), "isInitialized\\(\\)");
    EXPECT_DEATH(uninitialized.pruneWeights(0.1f), "isInitialized\\(\\)");

    SkinLayerWeightList list = listOf({1, 2, 3});
    EXPECT_DEATH(list.setWeight(3, 1.0f), "weightCount > index");
    SkinLayerWeightList copy;
    // A last index of 3 on a three-weight source fails the size check, and the message also
    // carries the source path of the asserting file.
    EXPECT_DEATH(copy.copyFromRange(list, 1, 3),
                 "other.getSize\\(\\) > lastVert.*source/plugin/core/SkinLayerWeightList");
}
#endif

} // namespace
