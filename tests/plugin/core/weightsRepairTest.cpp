// Weights from outside the layer stack are repaired where they become layer data: unusable
// values cleared, rows above 1 normalized, and every repaired row counted.

#include "core/weightsRepair.h"

#include "layerTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using layers_test::Row;
using layers_test::rowOf;
using layers_test::rowsNear;
using layers_test::setRow;

// NaN and infinity are both unusable weights that the repair must clear.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

struct RowCase {
    const char* name;
    Row given;
    Row expected;
    // Whether the row should count as repaired, which determines the expected total returned by
    // repairRows.
    bool repaired;
};

TEST(WeightsRepair, RowsAreClearedOfUnusableValuesAndNormalizedWhenAboveOne) {
    // Each case fills one vertex row. A sum of 1.0000005 counts as within rounding and is left
    // alone, while a sum of 1.8 is divided down to 0.5 each.
    const std::vector<RowCase> cases = {
        {"a normalized row is kept", {{0, 0.25f}, {1, 0.75f}}, {{0, 0.25f}, {1, 0.75f}}, false},
        {"a row below 1 is kept", {{0, 0.2f}, {1, 0.3f}}, {{0, 0.2f}, {1, 0.3f}}, false},
        {"rounding above 1 is kept",
         {{0, 0.5f}, {1, 0.5000005f}},
         {{0, 0.5f}, {1, 0.5000005f}},
         false},
        {"a row above 1 is normalized", {{0, 0.9f}, {1, 0.9f}}, {{0, 0.5f}, {1, 0.5f}}, true},
        {"one value above 1", {{0, 5.0f}, {1, 0.0f}}, {{0, 1.0f}, {1, 0.0f}}, true},
        {"a negative value becomes 0", {{0, 1.0f}, {1, -0.5f}}, {{0, 1.0f}, {1, 0.0f}}, true},
        {"NaN becomes 0", {{0, 0.5f}, {1, NOT_A_NUMBER}}, {{0, 0.5f}, {1, 0.0f}}, true},
        {"infinity becomes 0", {{0, INFINITE}, {1, 0.5f}}, {{0, 0.0f}, {1, 0.5f}}, true},
    };
    InfluenceWeightsMap map;
    map.setNumVerts(static_cast<unsigned int>(cases.size()));
    for (unsigned int v = 0; v < cases.size(); ++v)
        setRow(map, v, cases[v].given);
    unsigned int expectedRepairs = 0;
    for (const RowCase& c : cases)
        expectedRepairs += c.repaired ? 1 : 0;

    // The return value is the number of repaired rows, here the five cases flagged true.
    EXPECT_EQ(Normalization::repairRows(map), expectedRepairs);
    for (unsigned int v = 0; v < cases.size(); ++v) {
        SCOPED_TRACE(cases[v].name);
        EXPECT_TRUE(rowsNear(rowOf(map, v), cases[v].expected));
    }
}

TEST(WeightsRepair, AMapWithoutRowsHasNothingToRepair) {
    InfluenceWeightsMap map;
    map.setNumVerts(3);
    // A map given a vertex count but no written rows reports no repairs and must stay
    // uninitialized, so the repair does not create rows.
    EXPECT_EQ(Normalization::repairRows(map), 0u);
    EXPECT_FALSE(map.isInitialized());
}

TEST(WeightsRepair, ListValuesAreClampedIntoTheUnitInterval) {
    SkinLayerWeightList list;
    const std::vector<float> given = {0.0f, 0.5f, 1.0f, 1.5f, -0.25f, NOT_A_NUMBER, INFINITE};
    list.resize(static_cast<std::uint32_t>(given.size()), 0.0f);
    for (unsigned int v = 0; v < given.size(); ++v)
        list.setWeight(v, given[v]);
    // Four values change: 1.5 and infinity become 1, and -0.25 and NaN become 0. Unlike map rows,
    // list values are clamped, so infinity ends at 1 rather than 0.
    EXPECT_EQ(Normalization::clampToUnitInterval(list), 4u);
    EXPECT_EQ(std::vector<float>(list.getWeights(), list.getWeights() + list.getSize()),
              (std::vector<float>{0.0f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f}));

    SkinLayerWeightList empty;
    // An empty list has nothing to clamp and reports zero changes.
    EXPECT_EQ(Normalization::clampToUnitInterval(empty), 0u);
}

} // namespace
