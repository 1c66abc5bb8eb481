// The two transfer passes on hand-built associations: what each destination vertex takes from
// its sources, how it blends with its own values, and the copies of overlapping sources that
// keep an in-place pass reading values from before it started.

#include "core/transfer/transferPasses.h"

#include "core/vertexrange.h"

#include "layerTestUtils.h"

#include <maya/MThreadPool.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using layers_test::Row;
using layers_test::rowOf;
using layers_test::rowsNear;
using layers_test::setRow;
using Transfer::BlendWeightFunc;
using Transfer::ColumnPairs;
using Transfer::InfluencesMapping;
using Transfer::VertexTransferAssociations;
using Transfer::VertexTransferInfo;
using Transfer::VertexWeight;

// Destination vertex -> its weighted sources.
using Sources = std::vector<std::vector<VertexWeight>>;

// Entry v of the result is the source list of destination vertex v. An empty list leaves that
// vertex with no sources.
VertexTransferAssociations associationsOf(const Sources& sources) {
    VertexTransferAssociations associations;
    associations.resize(static_cast<unsigned int>(sources.size()));
    for (unsigned int v = 0; v < sources.size(); ++v)
        associations.getVertexTransferInfo(v).sources = sources[v];
    return associations;
}

// Pairs are added in order, and a repeated pair is passed on as is; one case below relies on that.
InfluencesMapping mappingOf(const std::vector<std::pair<unsigned int, unsigned int>>& pairs) {
    InfluencesMapping mapping;
    for (const auto& pair : pairs)
        mapping.add(pair.first, pair.second);
    return mapping;
}

// Returns the same blend weight for every vertex, ignoring the vertex's transfer info.
BlendWeightFunc constantBlend(float b) {
    return [b](const VertexTransferInfo&) { return b; };
}

VertexRange allVertices(unsigned int count) {
    VertexRange range;
    range.setToAllVerts(count);
    return range;
}

// Vertices are added in the order given, so tests can pass an unsorted range such as {1, 0}.
VertexRange indexedRange(const std::vector<unsigned int>& vertices) {
    VertexRange range;
    for (const unsigned int v : vertices)
        range.addVertex(v);
    return range;
}

// Builds a map with one vertex per row. An empty row gives a vertex with no weights.
InfluenceWeightsMap weightsOf(const std::vector<Row>& rows) {
    InfluenceWeightsMap map;
    map.setNumVerts(static_cast<unsigned int>(rows.size()));
    for (unsigned int v = 0; v < rows.size(); ++v)
        setRow(map, v, rows[v]);
    for (unsigned int v = 0; v < rows.size(); ++v)
        setRow(map, v, rows[v]);
    return map;
}

// Sizes the list to the values with a zero fill, then writes each value.
SkinLayerWeightList listOf(const std::vector<float>& values) {
    SkinLayerWeightList list;
    list.resize(static_cast<std::uint32_t>(values.size()), 0.0f);
    for (unsigned int v = 0; v < values.size(); ++v)
        list.setWeight(v, values[v]);
    return list;
}

// Copies the raw weights out so whole lists can be compared with EXPECT_EQ.
std::vector<float> valuesOf(const SkinLayerWeightList& list) {
    return std::vector<float>(list.getWeights(), list.getWeights() + list.getSize());
}

class TransferPasses : public ::testing::Test {
protected:
    // The passes are run with the thread pool started here and released in TearDown.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_EQ(MS::kSuccess, MThreadPool::init().statusCode());
    }
    void TearDown() override { MThreadPool::release(); }
};

// ---- influence weights

struct WeightsCase {
    // Shown through SCOPED_TRACE so a failure names its case.
    const char* name;
    // Row of source vertex 0. The association always gives destination vertex 0 a share of 1.0
    // from it.
    Row source;
    // Row the destination blends with. It is a separate map from the destination, which starts
    // empty.
    Row initial;
    // Source-to-destination influence pairs, kept in order and including duplicates.
    std::vector<std::pair<unsigned int, unsigned int>> mapping;
    // Blend weight returned for the one vertex.
    float blend;
    Row expected;
};

TEST_F(TransferPasses, InfluenceRowsTakeMappedSourceColumnsBlendedIntoTheInitialRow) {
    // Cap example: pairs 0→2, 1→2 and 0→3 give 0.5 + 0.5 = 1.0 on column 2 and 0.5 on column 3.
    // The sum 1.5 is scaled by 1/1.5, giving about 0.667 and 0.333. Repeated pair: 0→2 twice gives
    // 2.0, capped to 1.0, and only then blended at 0.5 with the initial {1: 1.0}. Blends of
    // 0.00005 and 0.9995 are expected to snap to the initial row and to the full transfer.
    const std::vector<WeightsCase> cases = {
        {"full blend replaces the row",
         {{0, 0.25f}, {1, 0.75f}},
         {{2, 1.0f}},
         {{0, 0}, {1, 1}},
         1.0f,
         {{0, 0.25f}, {1, 0.75f}}},
        {"columns are translated",
         {{0, 0.25f}, {1, 0.75f}},
         {},
         {{0, 1}, {1, 0}},
         1.0f,
         {{1, 0.25f}, {0, 0.75f}}},
        {"two pairs onto one column add up",
         {{0, 0.5f}, {1, 0.5f}},
         {},
         {{0, 2}, {1, 2}},
         1.0f,
         {{2, 1.0f}}},
        {"a sum over 1 is capped",
         {{0, 0.5f}, {1, 0.5f}},
         {},
         {{0, 2}, {1, 2}, {0, 3}},
         1.0f,
         {{2, 1.0f / 1.5f}, {3, 0.5f / 1.5f}}},
        {"an unmapped source influence contributes nothing",
         {{0, 0.5f}, {1, 0.5f}},
         {},
         {{0, 0}},
         1.0f,
         {{0, 0.5f}}},
        {"half blend mixes with the initial row",
         {{1, 1.0f}},
         {{0, 1.0f}},
         {{1, 1}},
         0.5f,
         {{0, 0.5f}, {1, 0.5f}}},
        {"blend 0.00005 keeps the initial row",
         {{1, 1.0f}},
         {{0, 0.4f}, {3, 0.6f}},
         {{1, 1}},
         0.00005f,
         {{0, 0.4f}, {3, 0.6f}}},
        {"blend 0.9995 counts as full", {{1, 1.0f}}, {{0, 1.0f}}, {{1, 1}}, 0.9995f, {{1, 1.0f}}},
        {"a repeated pair is capped before it is blended",
         {{0, 1.0f}},
         {{1, 1.0f}},
         {{0, 2}, {0, 2}},
         0.5f,
         {{1, 0.5f}, {2, 0.5f}}},
        {"a mapped influence the source lacks adds nothing",
         {{0, 1.0f}},
         {},
         {{5, 6}, {0, 0}},
         1.0f,
         {{0, 1.0f}}},
    };
    for (const WeightsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const InfluenceWeightsMap source = weightsOf({c.source});
        const InfluenceWeightsMap initial = weightsOf({c.initial});
        InfluenceWeightsMap destination = weightsOf({{}});
        Transfer::transferInfluenceWeights(source, destination, initial,
                                           associationsOf({{{0, 1.0f}}}), mappingOf(c.mapping),
                                           allVertices(1), constantBlend(c.blend), nullptr);
        EXPECT_TRUE(rowsNear(rowOf(destination, 0), c.expected));
    }
}

// Destination doubles as the initial, and its empty row contributes nothing at blend 1. Shares
// 0.25 and 0.75 scale rows {0: 1} and {1: 1}, giving 0.25 on influence 0 and 0.75 on influence 1.
TEST_F(TransferPasses, SourceSharesWeighTheirRows) {
    const InfluenceWeightsMap source = weightsOf({{{0, 1.0f}}, {{1, 1.0f}}});
    InfluenceWeightsMap destination = weightsOf({{}});
    Transfer::transferInfluenceWeights(
        source, destination, destination, associationsOf({{{0, 0.25f}, {1, 0.75f}}}),
        mappingOf({{0, 0}, {1, 1}}), allVertices(1), constantBlend(1.0f), nullptr);
    EXPECT_TRUE(rowsNear(rowOf(destination, 0), {{0, 0.25f}, {1, 0.75f}}));
}

// A vertex the association left out (its position unusable) keeps its initial values, in
// both passes.
TEST_F(TransferPasses, VerticesWithoutSourcesKeepTheirInitialValues) {
    // Vertex 1 has no sources. Both the map and the list should keep its initial value.
    const InfluenceWeightsMap source = weightsOf({{{0, 1.0f}}, {{0, 1.0f}}});
    const InfluenceWeightsMap initial = weightsOf({{{1, 0.5f}}, {{1, 0.5f}}});
    InfluenceWeightsMap destination = weightsOf({{}, {}});
    const VertexTransferAssociations associations = associationsOf({{{0, 1.0f}}, {}});
    Transfer::transferInfluenceWeights(source, destination, initial, associations,
                                       mappingOf({{0, 0}}), allVertices(2), constantBlend(1.0f),
                                       nullptr);
    EXPECT_TRUE(rowsNear(rowOf(destination, 0), {{0, 1.0f}}));
    EXPECT_TRUE(rowsNear(rowOf(destination, 1), {{1, 0.5f}}));

    // The list pass gets an empty mapping. Vertex 0 takes 0.8 from its source and vertex 1 keeps
    // its initial 0.2.
    const SkinLayerWeightList sourceList = listOf({0.8f, 0.8f});
    const SkinLayerWeightList initialList = listOf({0.2f, 0.2f});
    SkinLayerWeightList destinationList;
    Transfer::transferWeightList(sourceList, initialList, destinationList, associations,
                                 mappingOf({}), allVertices(2), constantBlend(1.0f), nullptr);
    EXPECT_EQ(valuesOf(destinationList), (std::vector<float>{0.8f, 0.2f}));
}

// A layer none of whose influences is mapped gives a destination without columns: nothing is
// written, and nothing stops.
TEST_F(TransferPasses, AMappingNamingNoSourceInfluenceWritesNothing) {
    // The source has only influence 1, and every mapping below names only influences 0, 2 or 5. So
    // no destination column comes into being.
    const InfluenceWeightsMap source = weightsOf({{{1, 1.0f}}});
    InfluenceWeightsMap destination;
    destination.setNumVerts(1);
    for (const auto& pairs : std::vector<std::vector<std::pair<unsigned int, unsigned int>>>{
             {{0, 2}, {2, 0}}, {{0, 0}}, {{5, 0}}}) {
        Transfer::transferInfluenceWeights(source, destination, destination,
                                           associationsOf({{{0, 1.0f}}}), mappingOf(pairs),
                                           allVertices(1), constantBlend(1.0f), nullptr);
        // Checked after each mapping, with the destination also serving as the initial.
        EXPECT_FALSE(destination.isInitialized());
    }
}

// Pair 7→8 is dropped because the source lacks 7, and column 8 must not be added. Source column 0
// mapped twice gives two pairs, one to the destination's column for 2 and one to its existing
// column for 4.
TEST_F(TransferPasses, MappingPairsOfMissingSourceInfluencesDoNotAddDestinationColumns) {
    const InfluenceWeightsMap source = weightsOf({{{0, 1.0f}}});
    InfluenceWeightsMap destination = weightsOf({{{4, 1.0f}}});
    ColumnPairs pairs;
    Transfer::calcPhysicalInfluencesMappings_byTransferInfo(
        source, destination, mappingOf({{7, 8}, {0, 2}, {0, 4}}), pairs);
    EXPECT_FALSE(destination.hasLogicalInfluence(8));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], std::make_pair(0u, unsigned(destination.getPhysicalIndex(2))));
    EXPECT_EQ(pairs[1], std::make_pair(0u, unsigned(destination.getPhysicalIndex(4))));
}

// Pairs each destination column with the initial's column of the same logical influence.
// Influences found only in the initial are appended to the destination.
TEST_F(TransferPasses, InitialPairsCoverEveryDestinationColumn) {
    const InfluenceWeightsMap initial = weightsOf({{{3, 0.5f}, {1, 0.5f}}});
    InfluenceWeightsMap destination = weightsOf({{{9, 1.0f}}});
    ColumnPairs pairs;
    Transfer::calcPhysicalInfluencesMappings_byLogicalIndex(initial, destination, pairs);
    // The destination's own column first, then the initial influences in their column order.
    EXPECT_EQ(destination.inflPhysicalToLogical, (std::vector<unsigned int>{9, 1, 3}));
    // Column 9 has no counterpart in the initial, so it pairs with UNDEFINED_PHYSICAL_INFLUENCE.
    const ColumnPairs expected = {
        {InfluenceWeightsMap::UNDEFINED_PHYSICAL_INFLUENCE, 0},
        {unsigned(initial.getPhysicalIndex(1)), 1},
        {unsigned(initial.getPhysicalIndex(3)), 2},
    };
    EXPECT_EQ(pairs, expected);
}

// Mirror in place: 0 <-> 1 and 2 <-> 3 exchange their rows with influences 0 and 1 swapped.
// Vertex 1 is written after vertex 0 read it, and vertex 0 before vertex 1 reads it: both must
// see the values from before the pass.
TEST_F(TransferPasses, InPlaceFlipReadsEveryRowFromBeforeThePass) {
    // Traces under the swapped mapping: vertex 0 takes vertex 1's {1: .5, 2: .5} as {0: .5, 2:
    // .5}. Vertex 2 takes vertex 3's {1: .2} as {0: .2}, which is not scaled up to 1. Vertex 3
    // takes {0: .3, 2: .7} as {1: .3, 2: .7}.
    const std::vector<Row> before = {
        {{0, 1.0f}}, {{1, 0.5f}, {2, 0.5f}}, {{0, 0.3f}, {2, 0.7f}}, {{1, 0.2f}}};
    InfluenceWeightsMap weights = weightsOf(before);
    const VertexTransferAssociations associations =
        associationsOf({{{1, 1.0f}}, {{0, 1.0f}}, {{3, 1.0f}}, {{2, 1.0f}}});
    // One map serves as source, destination and initial.
    Transfer::transferInfluenceWeights(weights, weights, weights, associations,
                                       mappingOf({{0, 1}, {1, 0}, {2, 2}}), allVertices(4),
                                       constantBlend(1.0f), nullptr);
    EXPECT_TRUE(rowsNear(rowOf(weights, 0), {{0, 0.5f}, {2, 0.5f}}));
    EXPECT_TRUE(rowsNear(rowOf(weights, 1), {{1, 1.0f}}));
    EXPECT_TRUE(rowsNear(rowOf(weights, 2), {{0, 0.2f}}));
    EXPECT_TRUE(rowsNear(rowOf(weights, 3), {{1, 0.3f}, {2, 0.7f}}));
}

TEST_F(TransferPasses, OnlyTheRangeIsWrittenAndSourcesOutsideItAreReadLive) {
    // With range {1, 0}, vertex 1 becomes 0.25 from vertex 2. Vertex 0 still gets 0.5, vertex 1's
    // value before the pass. Vertex 2 is outside the range and unchanged.
    InfluenceWeightsMap weights = weightsOf({{{0, 1.0f}}, {{0, 0.5f}}, {{0, 0.25f}}});
    // 0 takes 1 (in the range, cached), 1 takes 2 (outside, read live).
    const VertexTransferAssociations associations =
        associationsOf({{{1, 1.0f}}, {{2, 1.0f}}, {{0, 1.0f}}});
    Transfer::transferInfluenceWeights(weights, weights, weights, associations, mappingOf({{0, 0}}),
                                       indexedRange({1, 0}), constantBlend(1.0f), nullptr);
    EXPECT_TRUE(rowsNear(rowOf(weights, 0), {{0, 0.5f}}));
    EXPECT_TRUE(rowsNear(rowOf(weights, 1), {{0, 0.25f}}));
    EXPECT_TRUE(rowsNear(rowOf(weights, 2), {{0, 0.25f}}));
}

TEST_F(TransferPasses, OverlapCacheHoldsOnlySourcesInsideTheRange) {
    // Range {0, 2}: vertex 0 reads from 1 and 3, and vertex 2 reads from 0. Only vertex 0 is a
    // source inside the range, so exactly one vertex is cached.
    const InfluenceWeightsMap weights = weightsOf({{{0, 1.0f}}, {{0, 0.5f}}, {{0, 0.25f}}, {}});
    const VertexTransferAssociations associations =
        associationsOf({{{1, 0.5f}, {3, 0.5f}}, {{2, 1.0f}}, {{0, 1.0f}}, {{0, 1.0f}}});
    Transfer::BufferedWeightsMap buffered(&weights);
    Transfer::cacheOverlappingWeights(indexedRange({0, 2}), associations, buffered);
    buffered.finishBuildingCache();
    EXPECT_EQ(buffered.numCachedVertices(), 1u);
    EXPECT_TRUE(buffered.isCached(0));
    EXPECT_FALSE(buffered.isCached(1));

    // Range {0, 1, 2} contains sources 1, 2 and 0, so three are cached. Vertex 3 lies outside the
    // range, is not cached, and is still read from the list itself.
    const SkinLayerWeightList list = listOf({0.1f, 0.2f, 0.3f, 0.4f});
    Transfer::BufferedWeightsList bufferedList(&list);
    Transfer::cacheOverlappingWeights(indexedRange({0, 1, 2}), associations, bufferedList);
    EXPECT_EQ(bufferedList.numCachedVertices(), 3u);
    EXPECT_FALSE(bufferedList.isCached(3));
    EXPECT_FLOAT_EQ(bufferedList.getVertWeight(3), 0.4f);
}

// The undo record observes the map before the pass that swaps rows 0 and 1. Undo must restore all
// three rows, including untouched vertex 2.
TEST_F(TransferPasses, UndoRecordRestoresTheRowsWritten) {
    const std::vector<Row> before = {{{0, 1.0f}}, {{1, 1.0f}}, {{2, 1.0f}}};
    InfluenceWeightsMap weights = weightsOf(before);
    Transfer::WeightsUndoRecord undo;
    undo.observed(&weights);
    Transfer::transferInfluenceWeights(
        weights, weights, weights, associationsOf({{{1, 1.0f}}, {{0, 1.0f}}, {{2, 1.0f}}}),
        mappingOf({{0, 0}, {1, 1}}), indexedRange({0, 1}), constantBlend(1.0f), &undo);
    EXPECT_TRUE(rowsNear(rowOf(weights, 0), {{1, 1.0f}}));
    undo.undo();
    for (unsigned int v = 0; v < before.size(); ++v)
        EXPECT_TRUE(rowsNear(rowOf(weights, v), before[v])) << v;
}

// Enough vertices to run in many slices, from an indexed range without a sorted cache.
TEST_F(TransferPasses, LargeIndexedRangesRunInSlicesWithTheSameResult) {
    // Vertex v holds influence v % 4 and takes source vertex COUNT-1-v. For example, v = 0 reads
    // 1999 and expects influence 1999 % 4 = 3.
    constexpr unsigned int COUNT = 2000;
    InfluenceWeightsMap weights;
    weights.resize(COUNT, 4, false);
    // Logical influences 0-3 are registered so the rows written below have columns.
    for (unsigned int logical = 0; logical < 4; ++logical)
        weights.addInfluenceMapping(logical);
    Sources sources(COUNT);
    for (unsigned int v = 0; v < COUNT; ++v) {
        *weights.getVertWeights(v, v % 4) = 1.0f;
        sources[v] = {{COUNT - 1 - v, 1.0f}};
    }
    VertexRange range;
    // Adds vertices from 1999 down to 0, giving a reversed indexed range.
    for (unsigned int v = COUNT; v-- > 0;)
        range.addVertex(v);
    Transfer::transferInfluenceWeights(weights, weights, weights, associationsOf(sources),
                                       mappingOf({{0, 0}, {1, 1}, {2, 2}, {3, 3}}), range,
                                       constantBlend(1.0f), nullptr);
    for (unsigned int v = 0; v < COUNT; ++v)
        ASSERT_TRUE(rowsNear(rowOf(weights, v), {{(COUNT - 1 - v) % 4, 1.0f}})) << v;
}

// A whole-mesh range long enough for the blend weights to be computed up front: one half takes
// the other's rows, a seam in the middle blends both, and seam vertices read each other.
TEST_F(TransferPasses, WholeRangesWithASeamReadEveryRowFromBeforeThePass) {
    // Each vertex's axis position is its index. Blend is 1 below 2992, 0.5 in [2992, 3008), and 0
    // from 3008. Worked seam case: v = 2995 has own influence 3 and reads vertex 3004, whose
    // influence is 0, so it expects {3: .5, 0: .5}. Vertex 3004 is rewritten in the same pass.
    constexpr unsigned int COUNT = 6000;
    constexpr unsigned int HALF = COUNT / 2;
    InfluenceWeightsMap weights;
    weights.resize(COUNT, 4, false);
    for (unsigned int logical = 0; logical < 4; ++logical)
        weights.addInfluenceMapping(logical);
    VertexTransferAssociations associations;
    associations.resize(COUNT);
    for (unsigned int v = 0; v < COUNT; ++v) {
        *weights.getVertWeights(v, v % 4) = 1.0f;
        associations.getVertexTransferInfo(v).sources = {{COUNT - 1 - v, 1.0f}};
        associations.getVertexTransferInfo(v).axisPosition = v;
    }
    const BlendWeightFunc blend = [](const VertexTransferInfo& info) {
        // The position is compared as a double against the unsigned bounds HALF ± 8.
        const double p = info.axisPosition;
        return p < HALF - 8 ? 1.0f : p < HALF + 8 ? 0.5f : 0.0f;
    };
    Transfer::transferInfluenceWeights(weights, weights, weights, associations,
                                       mappingOf({{0, 0}, {1, 1}, {2, 2}, {3, 3}}),
                                       allVertices(COUNT), blend, nullptr);
    for (unsigned int v = 0; v < COUNT; ++v) {
        const unsigned int own = v % 4;
        const unsigned int mirrored = (COUNT - 1 - v) % 4;
        Row expected;
        if (v < HALF - 8)
            expected = {{mirrored, 1.0f}};
        else if (v >= HALF + 8)
            expected = {{own, 1.0f}};
        else if (own == mirrored)
            expected = {{own, 1.0f}};
        else
            expected = {{own, 0.5f}, {mirrored, 0.5f}};
        ASSERT_TRUE(rowsNear(rowOf(weights, v), expected)) << v;
    }
}

// ---- scalar lists

TEST_F(TransferPasses, ListValuesBlendWithoutThresholdOrCap) {
    // Initial 0.2 and transferred 0.8 give 0.2 + blend × 0.6 for every blend. Unlike influence
    // rows, 0.00005 is not snapped back to the initial, and there is no cap.
    struct Case {
        float blend;
        float expected;
    };
    // Initial 0.2, transferred 0.8.
    for (const Case& c : {Case{0.5f, 0.5f}, Case{1.0f, 0.8f}, Case{0.0f, 0.2f},
                          Case{0.00005f, 0.2f + 0.6f * 0.00005f}}) {
        const SkinLayerWeightList source = listOf({0.8f});
        const SkinLayerWeightList initial = listOf({0.2f});
        // The destination's own 0.9 is overwritten; only the separate initial list is blended.
        SkinLayerWeightList destination = listOf({0.9f});
        Transfer::transferWeightList(source, initial, destination, associationsOf({{{0, 1.0f}}}),
                                     InfluencesMapping(), allVertices(1), constantBlend(c.blend),
                                     nullptr);
        EXPECT_FLOAT_EQ(destination.getWeight(0), c.expected) << c.blend;
    }
}

// Vertex 0: 0.5 × 0.4 + 0.5 × 0.8 = 0.6. Vertex 1 takes 0.8. Vertex 2 has no sources and keeps the
// zero its newly created initial value holds.
TEST_F(TransferPasses, ListSourcesAddTheirShares) {
    const SkinLayerWeightList source = listOf({0.4f, 0.8f});
    SkinLayerWeightList destination;
    Transfer::transferWeightList(source, destination, destination,
                                 associationsOf({{{0, 0.5f}, {1, 0.5f}}, {{1, 1.0f}}, {}}),
                                 InfluencesMapping(), allVertices(3), constantBlend(1.0f), nullptr);
    // The destination list did not exist: it is created for every destination vertex.
    EXPECT_EQ(valuesOf(destination), (std::vector<float>{0.6f, 0.8f, 0.0f}));
}

// Vertices 0 and 1 swap in place while 2 reads itself. The undo record, observed beforehand,
// brings back the original values.
TEST_F(TransferPasses, InPlaceListFlipAndItsUndo) {
    SkinLayerWeightList list = listOf({0.1f, 0.9f, 0.5f});
    Transfer::ListUndoRecord undo;
    undo.observed(&list);
    Transfer::transferWeightList(list, list, list,
                                 associationsOf({{{1, 1.0f}}, {{0, 1.0f}}, {{2, 1.0f}}}),
                                 InfluencesMapping(), allVertices(3), constantBlend(1.0f), &undo);
    EXPECT_EQ(valuesOf(list), (std::vector<float>{0.9f, 0.1f, 0.5f}));
    undo.undo();
    EXPECT_EQ(valuesOf(list), (std::vector<float>{0.1f, 0.9f, 0.5f}));
}

// The list did not exist before the pass, so undo takes it back to uninitialized rather than to
// zeros.
TEST_F(TransferPasses, UndoOfACreatedListRemovesIt) {
    const SkinLayerWeightList source = listOf({0.4f});
    SkinLayerWeightList destination;
    Transfer::ListUndoRecord undo;
    undo.observed(&destination);
    Transfer::transferWeightList(source, destination, destination, associationsOf({{{0, 1.0f}}}),
                                 InfluencesMapping(), allVertices(1), constantBlend(1.0f), &undo);
    ASSERT_TRUE(destination.isInitialized());
    undo.undo();
    EXPECT_FALSE(destination.isInitialized());
}

// ---- contract checks

#ifdef VRDL2_ASSERTIONS
TEST_F(TransferPasses, BrokenInvariantsStopThePass) {
    // Runs only with VRDL2_ASSERTIONS. Each call breaks one rule and must die with the text of the
    // matching assertion.
    const InfluenceWeightsMap source = weightsOf({{{0, 1.0f}}});
    InfluenceWeightsMap destination = weightsOf({{}});
    const InfluencesMapping mapping = mappingOf({{0, 0}});
    // A share of -0.01 is below the -0.0001 the assertion allows.
    EXPECT_DEATH(Transfer::transferInfluenceWeights(source, destination, destination,
                                                    associationsOf({{{0, -0.01f}}}), mapping,
                                                    allVertices(1), constantBlend(1.0f), nullptr),
                 "vmiVert->weight >= -0.0001");
    // A blend of 1.5 exceeds the allowed maximum.
    EXPECT_DEATH(Transfer::transferInfluenceWeights(source, destination, destination,
                                                    associationsOf({{{0, 1.0f}}}), mapping,
                                                    allVertices(1), constantBlend(1.5f), nullptr),
                 "value <= max");

    // The row sums to 1.8, over 1 plus the small tolerance.
    InfluenceWeightsMap heavy = weightsOf({{{0, 0.9f}, {1, 0.9f}}});
    // The heavy map used as the source trips the source-sum check.
    EXPECT_DEATH(Transfer::transferInfluenceWeights(heavy, destination, destination,
                                                    associationsOf({{{0, 1.0f}}}), mapping,
                                                    allVertices(1), constantBlend(1.0f), nullptr),
                 "transferData.sourceWeights.vertexWeightSum\\(vmiVert->vertexId\\) <= 1.0 \\+ "
                 "SMALL_NUMBER_LAMBDA");
    // The heavy map as destination and initial trips the destination-sum check.
    EXPECT_DEATH(Transfer::transferInfluenceWeights(source, heavy, heavy,
                                                    associationsOf({{{0, 1.0f}}}), mapping,
                                                    allVertices(1), constantBlend(1.0f), nullptr),
                 "destination.vertexWeightSum\\(vertexId\\) <= 1.0 \\+ SMALL_NUMBER_LAMBDA");

    // An initial with one vertex against a two-vertex destination breaks the equal vertex count
    // rule.
    const InfluenceWeightsMap shortInitial = weightsOf({{{0, 1.0f}}});
    InfluenceWeightsMap twoRows = weightsOf({{}, {}});
    EXPECT_DEATH(Transfer::transferInfluenceWeights(
                     source, twoRows, shortInitial, associationsOf({{{0, 1.0f}}, {{0, 1.0f}}}),
                     mapping, allVertices(2), constantBlend(1.0f), nullptr),
                 "transferData.initialWeights->getNumVerts\\(\\) == "
                 "transferData.destination->getNumVerts\\(\\)");
}
#endif

} // namespace
