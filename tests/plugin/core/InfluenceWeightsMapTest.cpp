/*
 * Unit tests for InfluenceWeightsMap, a dense table with one row per vertex and one float column
 * per influence, where columns are handed out to logical influence indices on first use. Most
 * tests build a map with makeMap, or with resize plus addInfluenceMapping, and fill rows with
 * setRow. They then check a read path (rows, columns, sums, lookups) or a write path (capped
 * column writes, pruning, copying, moving). The ParentMapping fixture links a child map to a
 * parent and checks that initializeParentMapping resolves each child column to the parent's column
 * of the same logical influence. It also checks that shape changes on either side leave that
 * mapping invalid until it is rebuilt. Death tests, built only with VRDL2_ASSERTIONS, pin the
 * assertion text of each shape and access precondition.
 */
#include "core/SkinLayerWeightList.h"

#include "weightsMapTestUtils.h"

#include <maya/MDoubleArray.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using weights_test::firstLogicals;
using weights_test::hostArray;
using weights_test::makeMap;
using weights_test::row;
using weights_test::rowsNear;
using weights_test::setRow;

// A default map holds no rows, no columns and no array. The test also pins the value of
// UNDEFINED_PHYSICAL_INFLUENCE, so that any change to the constant is noticed.
TEST(InfluenceWeightsMap, StartsUninitialized) {
    InfluenceWeightsMap map;
    EXPECT_FALSE(map.isInitialized());
    EXPECT_EQ(map.getNumVerts(), 0u);
    EXPECT_EQ(map.getNumInfluences(), 0u);
    EXPECT_EQ(map.getVertWeights(), nullptr);
    EXPECT_EQ(InfluenceWeightsMap::UNDEFINED_PHYSICAL_INFLUENCE, 4294967040u);
}

// Physical columns are numbered by first addition: logical 7 gets column 0 and logical 2 gets
// column 1. Adding 7 again returns its existing column 0 without growing the map. The
// logical-to-physical table is indexed by logical influence up to the largest one added (7, so
// eight entries), with -1 for indices that have no column.
TEST(InfluenceWeightsMap, ColumnsAreHandedOutInOrderOfFirstAddition) {
    InfluenceWeightsMap map;
    map.resize(3, 0, false);
    // Rows alone do not make the map initialized; only a mapped column does.
    EXPECT_FALSE(map.isInitialized());

    EXPECT_EQ(map.addInfluenceMapping(7), 0u);
    EXPECT_EQ(map.addInfluenceMapping(2), 1u);
    EXPECT_EQ(map.addInfluenceMapping(7), 0u);

    EXPECT_TRUE(map.isInitialized());
    // The inverse table has one entry per column, in column order.
    EXPECT_EQ(map.inflPhysicalToLogical, (std::vector<unsigned int>{7, 2}));
    EXPECT_EQ(map.getLogicalToPhysical().getValues(),
              (std::vector<int>{-1, -1, 1, -1, -1, -1, -1, 0}));
    EXPECT_EQ(map.getNumInfluences(), 2u);
    EXPECT_TRUE(map.hasLogicalInfluence(2));
    EXPECT_FALSE(map.hasLogicalInfluence(3));
    // Physical lookups are bounded by the mapped columns: column 1 exists, column 2 does not.
    EXPECT_TRUE(map.hasPhysicalInfluence(1));
    EXPECT_FALSE(map.hasPhysicalInfluence(2));
}

// Widening a filled map copies the old rows into the larger array, and the new column starts at
// zero in every row.
TEST(InfluenceWeightsMap, AddingAnInfluenceKeepsExistingWeights) {
    InfluenceWeightsMap map = makeMap(2, {4});
    setRow(map, 0, {0.25f});
    setRow(map, 1, {0.75f});
    map.addInfluenceMapping(9);
    EXPECT_EQ(row(map, 0), (std::vector<float>{0.25f, 0.0f}));
    EXPECT_EQ(row(map, 1), (std::vector<float>{0.75f, 0.0f}));
}

// Reserving sets aside column capacity, so later additions fill it without reallocating.
// getNumInfluences reports the capacity (3), getNumMappedInfluences counts the columns actually
// assigned (2), and the array pointer stays the same.
TEST(InfluenceWeightsMap, ReservedColumnsAreUsedBeforeGrowing) {
    InfluenceWeightsMap map;
    map.resize(2, 0, false);
    map.reserveInfluenceMappingMemory(3, false);
    EXPECT_EQ(map.getNumInfluences(), 3u);
    const float* array = map.getVertWeights();
    map.addInfluenceMapping(1);
    map.addInfluenceMapping(5);
    EXPECT_EQ(map.getVertWeights(), array);
    EXPECT_EQ(map.getNumMappedInfluences(), 2u);

    // Reserving fewer columns than held never shrinks the map.
    map.reserveInfluenceMappingMemory(1, true);
    EXPECT_EQ(map.getNumInfluences(), 3u);
}

// For logical 4, which has no column, the pointer lookups give nullptr and getPhysicalIndex gives
// -1. getPhysicalIndexIfExists returns the UNDEFINED constant, or the caller's fallback (17) when
// one is passed. Mapped logical 3 resolves to column 0 whatever the fallback is.
TEST(InfluenceWeightsMap, UnmappedInfluenceLookups) {
    InfluenceWeightsMap map = makeMap(2, {3});
    EXPECT_EQ(map.getLogicalInfluence(4), nullptr);
    EXPECT_EQ(map.getLogicalInfluence(4, 1), nullptr);
    EXPECT_EQ(map.getPhysicalIndexIfExists(4), InfluenceWeightsMap::UNDEFINED_PHYSICAL_INFLUENCE);
    EXPECT_EQ(map.getPhysicalIndexIfExists(4, 17), 17u);
    EXPECT_EQ(map.getPhysicalIndexIfExists(3, 17), 0u);
    EXPECT_EQ(map.getPhysicalIndex(4), -1);
    EXPECT_EQ(map.getPhysicalIndex(3), 0);
}

// With columns {8, 1}, logical 1 is column 1, so its cell sits one float past the row start. Rows
// are numInfluences floats apart, and getVertWeightsEnd returns the row start plus the column
// count (2).
TEST(InfluenceWeightsMap, LogicalInfluencePointsIntoItsColumn) {
    InfluenceWeightsMap map = makeMap(3, {8, 1});
    setRow(map, 2, {0.3f, 0.7f});
    EXPECT_EQ(map.getLogicalInfluence(1), map.getVertWeights() + 1);
    EXPECT_EQ(map.getLogicalInfluence(1, 2), map.getVertWeights(2) + 1);
    EXPECT_EQ(*map.getLogicalInfluence(1, 2), 0.7f);
    EXPECT_EQ(map.getVertWeights(2, 0), map.getVertWeights(2));
    EXPECT_EQ(map.getVertWeightsEnd(map.getVertWeights(2)), map.getVertWeights(2) + 2);
}

TEST(InfluenceWeightsMap, ResizeWithoutPreservingGivesZeros) {
    InfluenceWeightsMap map = makeMap(2, {0, 1});
    setRow(map, 1, {0.5f, 0.5f});
    map.resize(4, 3, false);
    EXPECT_EQ(map.getNumVerts(), 4u);
    for (unsigned int v = 0; v < 4; ++v)
        EXPECT_EQ(row(map, v), std::vector<float>(3, 0.0f));
    // The mapping tables are left alone.
    EXPECT_EQ(map.inflPhysicalToLogical, (std::vector<unsigned int>{0, 1}));
}

// When the row and column counts already match, resize keeps the same array, so the old weights
// survive even with preserveContents false.
TEST(InfluenceWeightsMap, ResizeToSameShapeKeepsTheArray) {
    InfluenceWeightsMap map = makeMap(2, {0});
    setRow(map, 1, {0.5f});
    const float* array = map.getVertWeights();
    map.resize(2, 1, false);
    EXPECT_EQ(map.getVertWeights(), array);
    EXPECT_EQ(row(map, 1), std::vector<float>{0.5f});
}

// On a map with no array, setNumVerts only records the row count. The first addInfluenceMapping
// then allocates five rows by one column, all zero.
TEST(InfluenceWeightsMap, SetNumVertsGivesRowsToTheNextAllocation) {
    InfluenceWeightsMap map;
    map.setNumVerts(5);
    EXPECT_EQ(map.getNumVerts(), 5u);
    EXPECT_FALSE(map.isInitialized());
    map.addInfluenceMapping(3);
    ASSERT_TRUE(map.isInitialized());
    EXPECT_EQ(row(map, 4), std::vector<float>{0.0f});
}

TEST(InfluenceWeightsMap, SetNumVertsInvalidatesTheParentMapping) {
    InfluenceWeightsMap parent = makeMap(2, {0});
    InfluenceWeightsMap child = makeMap(2, {0});
    child.setParentMap(&parent);
    child.initializeParentMapping();
    ASSERT_TRUE(child.isParentMapValid());
    // Setting the row count marks the parent mapping stale, even when the count is unchanged.
    child.setNumVerts(2);
    EXPECT_FALSE(child.isParentMapValid());
}

// The sum adds the row's cells: 0.25 + 0.5 + 0.125 = 0.875. An untouched row, or a map with no
// columns, sums to 0.
TEST(InfluenceWeightsMap, VertexWeightSum) {
    InfluenceWeightsMap map = makeMap(2, {0, 1, 2});
    setRow(map, 1, {0.25f, 0.5f, 0.125f});
    EXPECT_FLOAT_EQ(map.vertexWeightSum(1), 0.875f);
    EXPECT_EQ(map.vertexWeightSum(0), 0.0f);

    InfluenceWeightsMap noColumns;
    noColumns.resize(3, 0, false);
    EXPECT_EQ(noColumns.vertexWeightSum(2), 0.0f);
}

// A column counts as used only if some row holds a weight above zero, so an explicit 0.0 does not
// count. An unmapped logical influence (99) is reported as unused rather than failing.
TEST(InfluenceWeightsMap, InfluenceUsageLooksForPositiveWeights) {
    InfluenceWeightsMap map = makeMap(3, {5, 6});
    EXPECT_FALSE(map.isPhysicalInfluenceUsed(0));
    setRow(map, 2, {0.0f, 0.1f});
    EXPECT_FALSE(map.isPhysicalInfluenceUsed(0));
    EXPECT_TRUE(map.isPhysicalInfluenceUsed(1));
    EXPECT_TRUE(map.isLogicalInfluenceUsed(6));
    EXPECT_FALSE(map.isLogicalInfluenceUsed(5));
    EXPECT_FALSE(map.isLogicalInfluenceUsed(99));
}

// A column is copied into an MDoubleArray with one entry per vertex: column 1 gives 0.75 at vertex
// 0 and zero elsewhere. The logical variant first resolves 5 to column 0.
TEST(InfluenceWeightsMap, GetInfluenceWeightsReadsAColumn) {
    InfluenceWeightsMap map = makeMap(3, {5, 6});
    setRow(map, 0, {0.25f, 0.75f});
    setRow(map, 2, {1.0f, 0.0f});

    MDoubleArray values;
    map.getInfluenceWeights(1, values);
    EXPECT_EQ(values, hostArray({0.75, 0.0, 0.0}));
    map.getLogicalInfluenceWeights(5, values);
    EXPECT_EQ(values, hostArray({0.25, 0.0, 1.0}));
    // An influence without a column weighs nothing anywhere.
    map.getLogicalInfluenceWeights(42, values);
    EXPECT_EQ(values, hostArray({0.0, 0.0, 0.0}));
}

// One capping case: a single-vertex row with three columns, the value written to column 0, and the
// expected row afterwards.
struct CapCase {
    const char* name;
    double value;
    std::vector<float> before;
    std::vector<float> after;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CapCase& c, std::ostream* os) {
    *os << c.name;
}

class SetInfluenceWeightsCapping : public ::testing::TestWithParam<CapCase> {};

// The cases show the rule. Other columns keep their values while the new value plus their sum fits
// within 1, and are scaled to share what is left otherwise. Example: 0.7 against others of 0.5 and
// 0.5 leaves 0.3, split in their 1:1 ratio as 0.15 each. A value of 1.0 leaves nothing, so the
// others become 0.
TEST_P(SetInfluenceWeightsCapping, OtherColumnsShrinkOnlyPastOne) {
    const CapCase& c = GetParam();
    InfluenceWeightsMap map = makeMap(1, {0, 1, 2});
    setRow(map, 0, c.before);
    map.setInfluenceWeights(0, hostArray({c.value}));
    EXPECT_TRUE(rowsNear(row(map, 0), c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SetInfluenceWeightsCapping,
    ::testing::Values(
        CapCase{"OverflowScalesOthers", 0.7, {0.0f, 0.5f, 0.5f}, {0.7f, 0.15f, 0.15f}},
        CapCase{"RoomLeftKeepsOthers", 0.7, {0.0f, 0.1f, 0.1f}, {0.7f, 0.1f, 0.1f}},
        CapCase{"OldValueIsReplaced", 0.2, {0.9f, 0.1f, 0.0f}, {0.2f, 0.1f, 0.0f}},
        CapCase{"FullWeightClearsOthers", 1.0, {0.0f, 0.3f, 0.6f}, {1.0f, 0.0f, 0.0f}},
        CapCase{"ZeroKeepsOthers", 0.0, {0.4f, 0.3f, 0.3f}, {0.0f, 0.3f, 0.3f}}),
    [](const ::testing::TestParamInfo<CapCase>& info) { return std::string(info.param.name); });

// The column is written for all three vertices, and each row is capped on its own. Row 0, whose
// other weight is 1.0, has that weight scaled to 0.5. Row 2 keeps its 0.2, and row 1 holds only
// the new 0.25.
TEST(InfluenceWeightsMap, SetInfluenceWeightsWritesEveryVertex) {
    InfluenceWeightsMap map = makeMap(3, {4, 9});
    setRow(map, 0, {0.0f, 1.0f});
    setRow(map, 2, {0.0f, 0.2f});
    map.setLogicalInfluenceWeights(4, hostArray({0.5, 0.25, 0.5}));
    EXPECT_TRUE(rowsNear(row(map, 0), {0.5f, 0.5f}));
    EXPECT_TRUE(rowsNear(row(map, 1), {0.25f, 0.0f}));
    EXPECT_TRUE(rowsNear(row(map, 2), {0.5f, 0.2f}));
}

// Writing an unmapped logical influence adds its column first, so 11 becomes column 1. Row 0 then
// holds 0.5 in the new column, and its old 1.0 is scaled down to 0.5.
TEST(InfluenceWeightsMap, SetLogicalInfluenceWeightsAddsTheInfluence) {
    InfluenceWeightsMap map = makeMap(2, {4});
    setRow(map, 0, {1.0f});
    map.setLogicalInfluenceWeights(11, hostArray({0.5, 0.0}));
    EXPECT_EQ(map.getPhysicalIndexIfExists(11), 1u);
    EXPECT_TRUE(rowsNear(row(map, 0), {0.5f, 0.5f}));
}

// Two failures throw SkinLayerException with fixed messages: a column index past the mapped ones,
// and an array whose length differs from the vertex count. An empty array for a mapped influence
// is refused as well. The final check shows that the refused calls wrote nothing.
TEST(InfluenceWeightsMap, SetInfluenceWeightsRejectsBadInput) {
    InfluenceWeightsMap map = makeMap(2, {4});
    try {
        map.setInfluenceWeights(1, hostArray({0.5, 0.5}));
        FAIL() << "unmapped column accepted";
    } catch (const SkinLayerException& e) {
        EXPECT_STREQ(e.what(), "invalid influence specified");
    }
    try {
        map.setInfluenceWeights(0, hostArray({0.5, 0.5, 0.5}));
        FAIL() << "wrong vertex count accepted";
    } catch (const SkinLayerException& e) {
        EXPECT_STREQ(e.what(), "invalid source vertex count");
    }
    EXPECT_THROW(map.setLogicalInfluenceWeights(4, MDoubleArray()), SkinLayerException);
    EXPECT_EQ(row(map, 0), std::vector<float>{0.0f});
}

// One pruning case: the threshold, the row before, and the expected row after.
struct PruneCase {
    const char* name;
    float threshold;
    std::vector<float> before;
    std::vector<float> after;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PruneCase& c, std::ostream* os) {
    *os << c.name;
}

class PruneRow : public ::testing::TestWithParam<PruneCase> {};

// Weights at or below the threshold are zeroed, and the survivors are scaled so the row keeps its
// previous total. Example: 0.04 is pruned from a row that sums to 1.0. The rest total 0.96 and are
// divided by 0.96 to sum to 1 again. With {0.1, 0.3} and threshold 0.1, the survivor takes the
// whole 0.4. A row that loses every weight stays at zero.
TEST_P(PruneRow, SurvivorsKeepTheRowTotal) {
    const PruneCase& c = GetParam();
    InfluenceWeightsMap map = makeMap(1, firstLogicals(static_cast<unsigned int>(c.before.size())));
    setRow(map, 0, c.before);
    map.pruneWeights(0, c.threshold);
    EXPECT_TRUE(rowsNear(row(map, 0), c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PruneRow,
    ::testing::Values(PruneCase{"ScalesSurvivors",
                                0.05f,
                                {0.04f, 0.46f, 0.5f},
                                {0.0f, 0.46f / 0.96f, 0.5f / 0.96f}},
                      PruneCase{"KeepsPartialTotal", 0.1f, {0.1f, 0.3f}, {0.0f, 0.4f}},
                      PruneCase{"AllPrunedStaysZero", 0.05f, {0.01f, 0.02f}, {0.0f, 0.0f}},
                      PruneCase{"ThresholdIsInclusive", 0.25f, {0.25f, 0.75f}, {0.0f, 1.0f}},
                      PruneCase{"NothingBelowUnchanged", 0.05f, {0.3f, 0.7f}, {0.3f, 0.7f}},
                      PruneCase{"EmptyRowUnchanged", 0.05f, {0.0f, 0.0f}, {0.0f, 0.0f}}),
    [](const ::testing::TestParamInfo<PruneCase>& info) { return std::string(info.param.name); });

// The whole-map overload applies the row rule to every vertex: row 2 loses its 0.01, and that
// weight moves to the survivor, giving 0.51. On an uninitialized map it does nothing.
TEST(InfluenceWeightsMap, PruneWholeMapVisitsEveryRow) {
    InfluenceWeightsMap map = makeMap(3, {0, 1});
    setRow(map, 0, {0.02f, 0.98f});
    setRow(map, 2, {0.5f, 0.01f});
    map.pruneWeights(0.05f);
    EXPECT_TRUE(rowsNear(row(map, 0), {0.0f, 1.0f}));
    EXPECT_TRUE(rowsNear(row(map, 1), {0.0f, 0.0f}));
    EXPECT_TRUE(rowsNear(row(map, 2), {0.51f, 0.0f}));

    InfluenceWeightsMap uninitialized;
    uninitialized.pruneWeights(0.05f);
    EXPECT_FALSE(uninitialized.isInitialized());
}

// Each cell above 1 is clamped to 1 and the others are left as they are. The row is not
// renormalized, so it can still sum past 1 (2.25 here).
TEST(InfluenceWeightsMap, ForceWeightCapClampsAboveOne) {
    InfluenceWeightsMap map = makeMap(1, {0, 1, 2});
    setRow(map, 0, {1.5f, 1.0f, 0.25f});
    map.forceWeightCap(0);
    EXPECT_EQ(row(map, 0), (std::vector<float>{1.0f, 1.0f, 0.25f}));
}

// The range [2, 4] is inclusive, so three rows are copied along with both mapping tables. A second
// call with [0, 0] reshapes the same copy to one row.
TEST(InfluenceWeightsMap, CopyFromRangeCopiesRowsAndTables) {
    InfluenceWeightsMap source = makeMap(5, {3, 1});
    for (unsigned int v = 0; v < 5; ++v)
        setRow(source, v, {0.1f * static_cast<float>(v), 0.5f});

    InfluenceWeightsMap copy;
    copy.copyFromRange(source, 2, 4);
    ASSERT_EQ(copy.getNumVerts(), 3u);
    EXPECT_EQ(copy.inflPhysicalToLogical, source.inflPhysicalToLogical);
    EXPECT_EQ(copy.getPhysicalIndexIfExists(1), 1u);
    for (unsigned int k = 0; k < 3; ++k)
        EXPECT_EQ(row(copy, k), row(source, 2 + k)) << k;

    // An existing copy is reshaped to the new window.
    copy.copyFromRange(source, 0, 0);
    ASSERT_EQ(copy.getNumVerts(), 1u);
    EXPECT_EQ(row(copy, 0), row(source, 0));
}

// Both copy functions ignore an uninitialized source, so the destination keeps its rows and
// columns. With nullptr and a count of 0, no index is read.
TEST(InfluenceWeightsMap, CopyFromUninitializedChangesNothing) {
    InfluenceWeightsMap empty;
    InfluenceWeightsMap copy = makeMap(2, {6});
    copy.copyFromRange(empty, 0, 1);
    copy.copyFromRandomAccess(empty, nullptr, 0);
    EXPECT_EQ(copy.getNumVerts(), 2u);
    EXPECT_TRUE(copy.hasLogicalInfluence(6));
}

// The copy takes the source's tables, dropping its own column for 9, and fills row k from source
// row indices[k]. Index 10 is past the source's four rows, so that row is zeroed rather than
// keeping its old 0.5.
TEST(InfluenceWeightsMap, CopyFromRandomAccessZeroesRowsOfUnknownVertices) {
    InfluenceWeightsMap source = makeMap(4, {2, 0});
    for (unsigned int v = 0; v < 4; ++v)
        setRow(source, v, {static_cast<float>(v), 1.0f});

    InfluenceWeightsMap copy = makeMap(3, {9});
    setRow(copy, 1, {0.5f});
    const unsigned int indices[] = {3, 10, 1};
    copy.copyFromRandomAccess(source, indices, 3);
    ASSERT_EQ(copy.getNumVerts(), 3u);
    EXPECT_EQ(copy.inflPhysicalToLogical, (std::vector<unsigned int>{2, 0}));
    EXPECT_FALSE(copy.hasLogicalInfluence(9));
    EXPECT_EQ(row(copy, 0), row(source, 3));
    EXPECT_EQ(row(copy, 1), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(row(copy, 2), row(source, 1));
}

// A parent with two more influences than the child, in another column order, so that a
// mapping by column index instead of by logical influence would land in the wrong cells.
class ParentMapping : public ::testing::Test {
protected:
    // Child column 0 is logical 2, which is parent column 2. Child column 1 is logical 5, which is
    // parent column 1.
    InfluenceWeightsMap parent = makeMap(4, {9, 5, 2, 7});
    InfluenceWeightsMap child = makeMap(4, {2, 5});

    // Only the link is set here. The mapping starts out invalid, so each test calls
    // initializeParentMapping itself.
    void SetUp() override { child.setParentMap(&parent); }
};

// getParentInfluence(column, vertex) points at the parent's cell for the child column's logical
// influence. Child column 1 (logical 5) at vertex 2 is therefore parent column 1 in row 2.
TEST_F(ParentMapping, PointsAtTheParentsCellOfTheSameLogicalInfluence) {
    EXPECT_EQ(child.getParentMap(), &parent);
    EXPECT_FALSE(child.isParentMapValid());
    child.initializeParentMapping();
    ASSERT_TRUE(child.isParentMapValid());
    EXPECT_EQ(child.getParentInfluence(0, 3), parent.getLogicalInfluence(2, 3));
    EXPECT_EQ(child.getParentInfluence(1, 0), parent.getLogicalInfluence(5, 0));
    EXPECT_EQ(child.getParentInfluence(1, 2), parent.getVertWeights(2) + 1);
}

// Reserving more parent columns changes the parent's row stride, so the child's cached cell
// pointers are stale until the child rebuilds them.
TEST_F(ParentMapping, ParentResizeInvalidatesUntilRebuilt) {
    child.initializeParentMapping();
    parent.reserveInfluenceMappingMemory(8, true);
    EXPECT_FALSE(child.isParentMapValid());

    child.initializeParentMapping();
    EXPECT_TRUE(child.isParentMapValid());
    // The row stride follows the parent's new column capacity.
    EXPECT_EQ(child.getParentInfluence(0, 3), parent.getVertWeights(3) + 2);
}

// Adding a child column invalidates the mapping. After a rebuild, the new column 2 (logical 7)
// resolves to parent column 3.
TEST_F(ParentMapping, ChildChangesInvalidate) {
    child.initializeParentMapping();
    child.addInfluenceMapping(7);
    EXPECT_FALSE(child.isParentMapValid());
    child.initializeParentMapping();
    EXPECT_EQ(child.getParentInfluence(2, 1), parent.getLogicalInfluence(7, 1));

    child.setParentMap(&parent); // unchanged parent: mapping survives
    EXPECT_TRUE(child.isParentMapValid());

    InfluenceWeightsMap otherParent = makeMap(4, {2, 5, 7});
    // A different parent invalidates the mapping. With no parent at all, the map reports valid.
    child.setParentMap(&otherParent);
    EXPECT_FALSE(child.isParentMapValid());
    child.invalidateParentMapping();
    child.setParentMap(nullptr);
    EXPECT_TRUE(child.isParentMapValid());
}

// A layer weighting logical influence 1,048,575 (or one near the top of the range) holds a
// column for it and a logical-to-physical table of a few entries, and mixes into its parent's
// column of the same influence.
TEST(InfluenceWeightsMap, FarLogicalInfluencesCostOneColumn) {
    // Each pass uses one far logical index. The child keeps a single column, both
    // logical-to-physical tables must stay under 4096 entries, and the neighbouring index far - 1
    // must remain unmapped.
    for (const unsigned int far : {1048575u, 0xFFFFFFF0u}) {
        InfluenceWeightsMap parent = makeMap(3, {0, far});
        InfluenceWeightsMap child = makeMap(3, {far});
        setRow(child, 2, {0.5f});
        EXPECT_EQ(*child.getLogicalInfluence(far, 2), 0.5f);
        EXPECT_LT(child.getLogicalToPhysical().size(), 4096u);
        EXPECT_LT(parent.getLogicalToPhysical().size(), 4096u);
        EXPECT_FALSE(child.hasLogicalInfluence(far - 1));
        child.setParentMap(&parent);
        child.initializeParentMapping();
        EXPECT_EQ(child.getParentInfluence(0, 2), parent.getLogicalInfluence(far, 2));
    }
}

// A child with no columns has nothing to resolve, so it counts as valid both before and after
// initializeParentMapping.
TEST(InfluenceWeightsMap, WithoutColumnsTheParentMappingIsAlwaysValid) {
    InfluenceWeightsMap parent = makeMap(2, {1});
    InfluenceWeightsMap child;
    child.resize(2, 0, false);
    child.setParentMap(&parent);
    EXPECT_TRUE(child.isParentMapValid());
    child.initializeParentMapping();
    EXPECT_TRUE(child.isParentMapValid());
}

// Moving leaves the source with no rows, columns or mappings, while the target holds the weights.
// Move assignment also replaces the target's own one-row map.
TEST(InfluenceWeightsMap, MoveLeavesAnEmptyMap) {
    InfluenceWeightsMap source = makeMap(2, {3});
    setRow(source, 1, {0.5f});
    InfluenceWeightsMap moved(std::move(source));
    EXPECT_FALSE(source.isInitialized());
    EXPECT_EQ(source.getNumVerts(), 0u);
    EXPECT_FALSE(source.hasLogicalInfluence(3));
    EXPECT_EQ(row(moved, 1), std::vector<float>{0.5f});

    InfluenceWeightsMap assigned = makeMap(1, {0});
    assigned = std::move(moved);
    EXPECT_EQ(assigned.getNumVerts(), 2u);
    EXPECT_TRUE(assigned.hasLogicalInfluence(3));
}

#ifdef VRDL2_ASSERTIONS
// The shape rules: resize cannot drop to zero rows from a nonzero count. With preserveContents, it
// can neither reduce the column count nor change a nonzero row count. setNumVerts cannot change
// the row count once the array exists, and columns need rows first.
TEST(InfluenceWeightsMapDeathTest, ShapeContracts) {
    InfluenceWeightsMap map = makeMap(3, {0, 1});
    EXPECT_DEATH(map.resize(0, 2, false), "numVerts != 0 \\|\\| this->numVerts == 0");
    EXPECT_DEATH(map.resize(3, 1, true),
                 "!preserveContents \\|\\| numInfluences >= this->numInfluences");
    EXPECT_DEATH(map.resize(4, 2, true),
                 "!preserveContents \\|\\| this->numVerts == 0 \\|\\| this->numVerts == numVerts");

    EXPECT_DEATH(map.setNumVerts(4), "this->vertWeights == nullptr \\|\\| n == this->numVerts");

    InfluenceWeightsMap empty;
    EXPECT_DEATH(empty.reserveInfluenceMappingMemory(2, true), "this->numVerts > 0");
    EXPECT_DEATH(empty.addInfluenceMapping(0), "this->numVerts > 0");
}

// Column indices are checked against the mapped columns, not the reserved capacity of 4, so column
// 2 fails even though storage exists. getVertWeightsEnd requires a pointer between the array start
// and the start of the last row.
TEST(InfluenceWeightsMapDeathTest, AccessContracts) {
    InfluenceWeightsMap map = makeMap(3, {0, 1});
    map.reserveInfluenceMappingMemory(4, true);
    EXPECT_DEATH(map.getVertWeights(3), "vertIndex < this->numVerts");
    EXPECT_DEATH(map.getVertWeights(0, 2), "influence < this->inflPhysicalToLogical.size\\(\\)");
    EXPECT_DEATH(map.getVertWeights(3, 1), "vertIndex < this->numVerts");
    EXPECT_DEATH(map.getVertWeightsEnd(map.getVertWeights() - 1),
                 "start >= this->vertWeights.get\\(\\)");
    EXPECT_DEATH(map.getVertWeightsEnd(map.getVertWeights(2) + 1),
                 "start <= this->vertWeights.get\\(\\) \\+ this->numInfluences \\* "
                 "\\(this->numVerts - 1\\)");
    EXPECT_DEATH(map.vertexWeightSum(3), "vertIndex < this->getNumVerts\\(\\)");

    InfluenceWeightsMap noColumns;
    noColumns.resize(2, 0, false);
    EXPECT_DEATH(noColumns.getVertWeights(0), "this->isInitialized\\(\\)");
    EXPECT_DEATH(noColumns.setInfluenceWeights(0, hostArray({0.0, 0.0})), "isInitialized\\(\\)");
}

// forceWeightCap asserts that every cell is non-negative. initializeParentMapping asserts that
// every child influence has a parent cell, so logical 1, which the parent lacks, fails.
TEST(InfluenceWeightsMapDeathTest, RowContracts) {
    InfluenceWeightsMap map = makeMap(1, {0, 1});
    setRow(map, 0, {0.5f, -0.1f});
    EXPECT_DEATH(map.forceWeightCap(0), "w >= 0");

    InfluenceWeightsMap parent = makeMap(1, {0});
    map.setParentMap(&parent);
    EXPECT_DEATH(map.initializeParentMapping(), "\\*curr != nullptr");
}
#endif

} // namespace
