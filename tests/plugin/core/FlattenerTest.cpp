/*
 * Tests the flattener, which mixes the layers' rows into the root layer's influence weight list.
 * Most tests write rows directly and then report the change through wholeLayerChanged or
 * vertexRangeChanged inside a FlushUpdates scope. The root row is then read back and compared. The
 * sections cover the blend rule, nested scopes and pending vertex sets, disabled layers,
 * dual-quaternion weights, the influence limit and prune filters, serial and pooled mixing, and
 * the assertion checks on the blend's inputs.
 */
#include "core/Flattener.h"

#include "core/flattenerMixing.h"

#include "layerTestUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

using layers_test::addLayer;
using layers_test::LayerManagerTest;
using layers_test::Row;
using layers_test::rowOf;
using layers_test::rowsNear;
using layers_test::setAllRows;
using layers_test::setRow;

constexpr unsigned int A = 3;
constexpr unsigned int B = 8;
constexpr unsigned int C = 11;

class FlattenerTest : public LayerManagerTest {
protected:
    // The vertices queued for mixing but not yet mixed, together with whether the range is indexed
    // or covers the whole layer.
    const VertexRange& pending() { return manager.getFlattener().getPendingChanges(); }

    // Builds an indexed range from explicit vertices, unlike the whole-layer ranges that
    // wholeLayerChanged and enabling produce.
    static VertexRange indexedRange(const std::vector<unsigned int>& vertices,
                                    unsigned int changeType) {
        VertexRange range;
        range.changeType = changeType;
        for (const unsigned int v : vertices)
            range.addVertex(v);
        return range;
    }
};

// ---- blend rule

struct BlendCase {
    const char* name;
    Row bottom;
    Row top;
    float topOpacity;
    float topMask; // negative: no mask
    Row expected;
};

void PrintTo(const BlendCase& c, std::ostream* os) {
    *os << c.name;
}

class BlendRuleTest : public FlattenerTest, public ::testing::WithParamInterface<BlendCase> {};

// Two sibling leaves under the root, with top added last so it blends over bottom. A given mask
// holds the same value at every vertex.
TEST_P(BlendRuleTest, TopLayerIsBlendedOverTheBottomOne) {
    const BlendCase& c = GetParam();
    SkinLayer* bottom = addLayer(manager, &root(), "bottom");
    SkinLayer* top = addLayer(manager, &root(), "top");
    setAllRows(bottom->influenceWeightList, c.bottom);
    setAllRows(top->influenceWeightList, c.top);
    if (c.topMask >= 0.0f)
        top->mask.resize(vertexCount, c.topMask);
    top->setOpacity(c.topOpacity);

    for (unsigned int v = 0; v < vertexCount; ++v)
        ASSERT_TRUE(rowsNear(rootRow(v), c.expected)) << "vertex " << v;
}

// MaskAndOpacityMultiply: 0.5 opacity times a 0.5 mask gives B 0.25, and A keeps 0.75.
// SharedInfluenceAdds: top takes 0.5, bottom is scaled to a total of 0.5 as {A 0.25, B 0.25}, and
// B then gains 0.5 to reach 0.75. LowerIsNotScaledUp: 0.5 + 0.2 fits under 1, so bottom keeps its
// 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlendRuleTest,
    ::testing::Values(
        BlendCase{"FullTopAtOpacity04", {{A, 1.0f}}, {{B, 1.0f}}, 0.4f, -1, {{A, 0.6f}, {B, 0.4f}}},
        BlendCase{"HalfTop", {{A, 1.0f}}, {{B, 0.5f}}, 1.0f, -1, {{A, 0.5f}, {B, 0.5f}}},
        BlendCase{"FifthTop", {{A, 1.0f}}, {{B, 0.2f}}, 1.0f, -1, {{A, 0.8f}, {B, 0.2f}}},
        BlendCase{"LowerIsNotScaledUp", {{A, 0.5f}}, {{B, 0.2f}}, 1.0f, -1, {{A, 0.5f}, {B, 0.2f}}},
        BlendCase{"FullTopReplaces", {{A, 1.0f}}, {{B, 1.0f}}, 1.0f, -1, {{B, 1.0f}}},
        BlendCase{
            "MaskHalvesTheShare", {{A, 1.0f}}, {{B, 1.0f}}, 1.0f, 0.5f, {{A, 0.5f}, {B, 0.5f}}},
        BlendCase{"MaskAndOpacityMultiply",
                  {{A, 1.0f}},
                  {{B, 1.0f}},
                  0.5f,
                  0.5f,
                  {{A, 0.75f}, {B, 0.25f}}},
        BlendCase{"SharedInfluenceAdds",
                  {{A, 0.5f}, {B, 0.5f}},
                  {{B, 0.5f}},
                  1.0f,
                  -1,
                  {{A, 0.25f}, {B, 0.75f}}},
        BlendCase{"EmptyBottom", {}, {{B, 0.7f}}, 0.5f, -1, {{B, 0.35f}}},
        BlendCase{"TransparentTop", {{A, 0.9f}}, {{B, 1.0f}}, 0.0f, -1, {{A, 0.9f}}}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return info.param.name; });

// inner2's half row over inner1 leaves B at 0.5. The group's own list is written by the mix, and
// the group then blends into the root as one layer.
TEST_F(FlattenerTest, GroupsAreMixedFirstAndBlendedWithTheirOwnOpacity) {
    SkinLayer* base = addLayer(manager, &root(), "base");
    SkinLayer* group = addLayer(manager, &root(), "group");
    SkinLayer* inner1 = addLayer(manager, group, "inner1");
    SkinLayer* inner2 = addLayer(manager, group, "inner2");
    setAllRows(base->influenceWeightList, {{A, 1.0f}});
    setAllRows(inner1->influenceWeightList, {{B, 1.0f}});
    setAllRows(inner2->influenceWeightList, {{5, 0.5f}});
    group->setOpacity(0.5f);

    // group mixes to {B 0.5, 5 0.5}, which takes half of the base.
    EXPECT_TRUE(rowsNear(rowOf(group->influenceWeightList, 0), {{B, 0.5f}, {5, 0.5f}}));
    // The group's full row at opacity 0.5 scales each of its entries to 0.25 and leaves A half of
    // the row.
    EXPECT_TRUE(rowsNear(rootRow(0), {{A, 0.5f}, {B, 0.25f}, {5, 0.25f}}));
}

// ---- scopes and pending changes

TEST_F(FlattenerTest, NestedScopesMixOnceWhenTheOutermostCloses) {
    // Only the outermost scope's close mixes. Inside it the ref count is still 1, the change is
    // pending, the layer is dirty and the root still holds the old A row. Closing it clears all of
    // these.
    SkinLayer* layer = addLayer(manager, &root());
    setAllRows(layer->influenceWeightList, {{A, 1.0f}});
    flush();
    {
        FlushUpdates outer(manager);
        {
            FlushUpdates inner(manager);
            setAllRows(layer->influenceWeightList, {{B, 1.0f}});
            layer->wholeLayerChanged(VertexRange::CHANGE_WEIGHTS);
        }
        EXPECT_EQ(manager.getSuspendState().getRefCount(), 1);
        EXPECT_FALSE(pending().empty());
        EXPECT_TRUE(layer->isDirty());
        EXPECT_TRUE(rowsNear(rootRow(0), {{A, 1.0f}}));
    }
    EXPECT_EQ(manager.getSuspendState().getRefCount(), 0);
    EXPECT_TRUE(pending().empty());
    EXPECT_FALSE(layer->isDirty());
    EXPECT_FALSE(root().isDirty());
    EXPECT_TRUE(rowsNear(rootRow(0), {{B, 1.0f}}));
}

// Every vertex's row changes, but only vertices 2 and 7 are reported. So the rest of the root must
// keep the old A mix rather than be recomputed.
TEST_F(FlattenerTest, OnlyPendingVerticesAreMixed) {
    SkinLayer* layer = addLayer(manager, &root());
    setAllRows(layer->influenceWeightList, {{A, 1.0f}});
    flush();
    setAllRows(layer->influenceWeightList, {{B, 1.0f}});
    {
        FlushUpdates scope(manager);
        layer->vertexRangeChanged(indexedRange({2, 7}, VertexRange::CHANGE_WEIGHTS));
    }
    for (unsigned int v = 0; v < vertexCount; ++v) {
        const Row expected = (v == 2 || v == 7) ? Row{{B, 1.0f}} : Row{{A, 1.0f}};
        EXPECT_TRUE(rowsNear(rootRow(v), expected)) << "vertex " << v;
    }
}

TEST_F(FlattenerTest, CleanGroupsKeepTheirMix) {
    SkinLayer* group = addLayer(manager, &root(), "group");
    SkinLayer* inner = addLayer(manager, group, "inner");
    SkinLayer* top = addLayer(manager, &root(), "top");
    setAllRows(inner->influenceWeightList, {{A, 1.0f}});
    setAllRows(top->influenceWeightList, {{B, 0.5f}});
    flush();

    // Changed without telling: the group's mix is still the old one and is reused.
    setAllRows(inner->influenceWeightList, {{5, 1.0f}});
    setAllRows(top->influenceWeightList, {{B, 0.25f}});
    {
        FlushUpdates scope(manager);
        top->wholeLayerChanged(VertexRange::CHANGE_WEIGHTS);
        EXPECT_FALSE(group->isDirty());
    }
    EXPECT_TRUE(rowsNear(rootRow(0), {{A, 0.75f}, {B, 0.25f}}));
}

// Enabling a layer queues the whole layer: pending covers every vertex and is not indexed.
TEST_F(FlattenerTest, ADisabledLayerContributesNothingUntilReEnabled) {
    SkinLayer* bottom = addLayer(manager, &root());
    SkinLayer* top = addLayer(manager, &root());
    setAllRows(bottom->influenceWeightList, {{A, 1.0f}});
    setAllRows(top->influenceWeightList, {{B, 0.5f}});
    top->setEnabled(false);
    EXPECT_TRUE(rowsNear(rootRow(3), {{A, 1.0f}}));

    {
        FlushUpdates scope(manager);
        top->setEnabled(true);
        EXPECT_EQ(pending().size(), vertexCount);
        EXPECT_FALSE(pending().isIndexed());
    }
    for (unsigned int v = 0; v < vertexCount; ++v)
        EXPECT_TRUE(rowsNear(rootRow(v), {{A, 0.5f}, {B, 0.5f}})) << "vertex " << v;
}

// Influences are collected before and after the mix. So B, which drops to zero at both reported
// vertices, still counts as one to write, next to 5, which appears.
TEST_F(FlattenerTest, InfluencesAboutToDropToZeroAreStillWritten) {
    SkinLayer* layer = addLayer(manager, &root());
    setAllRows(layer->influenceWeightList, {{A, 0.7f}, {B, 0.3f}});
    flush();
    setRow(layer->influenceWeightList, 4, {{A, 1.0f}});
    setRow(layer->influenceWeightList, 9, {{5, 1.0f}});
    {
        FlushUpdates scope(manager);
        layer->vertexRangeChanged(indexedRange({4, 9}, VertexRange::CHANGE_WEIGHTS));
    }
    EXPECT_TRUE(rowsNear(rootRow(4), {{A, 1.0f}}));
    // B is 0 now but was collected before mixing; 5 became non-zero in the mix.
    EXPECT_EQ(manager.getFlattener().getInfluencesToWrite(),
              (std::unordered_set<unsigned int>{A, B, 5}));
}

// Only leaves contribute, each scaled by its opacity and mask, and contributions are summed rather
// than blended. That lets the root value exceed 1.
TEST_F(FlattenerTest, DualQuaternionWeightsOfLeavesAddUpInTheRoot) {
    SkinLayer* bottom = addLayer(manager, &root());
    SkinLayer* top = addLayer(manager, &root());
    SkinLayer* group = addLayer(manager, &root());
    SkinLayer* inner = addLayer(manager, group);
    bottom->dqWeights.resize(vertexCount, 0.5f);
    top->dqWeights.resize(vertexCount, 1.0f);
    top->mask.resize(vertexCount, 0.5f);
    top->setOpacity(0.5f);
    inner->dqWeights.resize(vertexCount, 1.0f);
    // A group's own list is not a leaf's contribution.
    group->dqWeights.resize(vertexCount, 1.0f);
    {
        FlushUpdates scope(manager);
        root().wholeLayerChanged(VertexRange::CHANGE_DQ_WEIGHTS);
    }
    ASSERT_TRUE(root().dqWeights.isInitialized());
    // 0.5 + 1.0 * 0.5 * 0.5 + inner 1.0
    EXPECT_FLOAT_EQ(root().dqWeights.getWeight(0), 1.75f);
    EXPECT_FLOAT_EQ(root().dqWeights.getWeight(vertexCount - 1), 1.75f);

    // Only pending vertices are reset and re-accumulated.
    bottom->dqWeights.setWeight(6, 0.0f);
    {
        FlushUpdates scope(manager);
        bottom->vertexRangeChanged(indexedRange({6}, VertexRange::CHANGE_DQ_WEIGHTS));
    }
    // At vertex 6 bottom now gives 0, so 0 + 0.25 + 1 = 1.25. Vertex 5 was not pending and keeps
    // 1.75.
    EXPECT_FLOAT_EQ(root().dqWeights.getWeight(6), 1.25f);
    EXPECT_FLOAT_EQ(root().dqWeights.getWeight(5), 1.75f);
}

// ---- filters

struct FilterCase {
    const char* name;
    unsigned int limit;
    float pruneThreshold;
    Row expected;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class FilterTest : public FlattenerTest, public ::testing::WithParamInterface<FilterCase> {};

// Both filter settings change inside one scope, so the rows are filtered in the mix when it
// closes.
TEST_P(FilterTest, RootRowsAreFilteredBeforeWriting) {
    const FilterCase& c = GetParam();
    SkinLayer* layer = addLayer(manager, &root());
    setAllRows(layer->influenceWeightList, {{0, 0.5f}, {1, 0.3f}, {2, 0.2f}});
    {
        FlushUpdates scope(manager);
        manager.setInfluenceLimitPerVert(c.limit);
        manager.setPruneWeightsFilterThreshold(c.pruneThreshold);
    }
    for (unsigned int v = 0; v < vertexCount; ++v)
        ASSERT_TRUE(rowsNear(rootRow(v), c.expected)) << "vertex " << v;
}

// LimitTwo keeps the two largest, 0.5 and 0.3, renormalized to 0.625 and 0.375. A limit of 0, or
// one above the count, keeps every influence. Pruning drops weights at or under the threshold,
// including 0.2 exactly, then renormalizes. In LimitThenPrune, 0.375 falls under 0.4 and influence
// 0 is left with 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTest,
    ::testing::Values(FilterCase{"None", 0, 0.0f, {{0, 0.5f}, {1, 0.3f}, {2, 0.2f}}},
                      FilterCase{"LimitTwo", 2, 0.0f, {{0, 0.625f}, {1, 0.375f}}},
                      FilterCase{"LimitOne", 1, 0.0f, {{0, 1.0f}}},
                      FilterCase{"LimitAboveCount", 5, 0.0f, {{0, 0.5f}, {1, 0.3f}, {2, 0.2f}}},
                      FilterCase{"PruneKeepsTheTotal", 0, 0.25f, {{0, 0.625f}, {1, 0.375f}}},
                      FilterCase{"PruneAtTheValue", 0, 0.2f, {{0, 0.625f}, {1, 0.375f}}},
                      FilterCase{"NegativePruneIsOff", 0, -1.0f, {{0, 0.5f}, {1, 0.3f}, {2, 0.2f}}},
                      FilterCase{"LimitThenPrune", 2, 0.4f, {{0, 1.0f}}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

// ---- where the mix runs

// 10 vertices are mixed on the calling thread, 16 on the host pool: without a pool the first
// works and the second is reported.
#ifdef VRDL2_ASSERTIONS
void changeVerticesWithoutPool(unsigned int count) {
    // Runs in a death-test child. It mixes once with a pool so the root starts at A, releases the
    // pool, and reports count vertices changed to B. It exits 0 only if vertex count - 1 got B and
    // vertex count kept A.
    SkinLayerManager manager;
    manager.setMeshVertCount(32);
    SkinLayer* layer = addLayer(manager, manager.getRootLayer());
    setAllRows(layer->influenceWeightList, {{A, 1.0f}});
    MThreadPool::init();
    manager.getFlattener().applyChanges();
    MThreadPool::release();

    setAllRows(layer->influenceWeightList, {{B, 1.0f}});
    VertexRange range;
    range.changeType = VertexRange::CHANGE_WEIGHTS;
    for (unsigned int v = 0; v < count; ++v)
        range.addVertex(v);
    {
        FlushUpdates scope(manager);
        layer->vertexRangeChanged(range);
    }
    const InfluenceWeightsMap& rootWeights = manager.getRootLayer()->influenceWeightList;
    const bool mixed = rowOf(rootWeights, count - 1) == Row{{B, 1.0f}} &&
                       rowOf(rootWeights, count) == Row{{A, 1.0f}};
    std::exit(mixed ? 0 : 1);
}

// Threadsafe style starts each child by running the test binary again rather than forking. Since
// 15 vertices still mix without a pool, the pool is needed from 16 upward.
TEST(FlattenerWithoutPoolDeathTest, SmallChangesMixOnTheCallingThreadLargerOnesOnThePool) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(changeVerticesWithoutPool(10), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(changeVerticesWithoutPool(15), ::testing::ExitedWithCode(0), "");
    EXPECT_DEATH(changeVerticesWithoutPool(16), "MThreadPool::init\\(\\) before a parallel run");
}
#endif

// The mask ramps with v / vertexCount and is set after the flush without being reported. The 10
// serial vertices and the 16 pooled entries, some repeated, together cover vertices 0 to 19. Both
// paths must give A = 1 - share.
TEST_F(FlattenerTest, SerialAndPooledMixesGiveTheSameRows) {
    SkinLayer* bottom = addLayer(manager, &root());
    SkinLayer* top = addLayer(manager, &root());
    setAllRows(bottom->influenceWeightList, {{A, 1.0f}});
    setAllRows(top->influenceWeightList, {{B, 1.0f}});
    top->mask.resize(vertexCount, 0.0f);
    flush();
    for (unsigned int v = 0; v < vertexCount; ++v)
        top->mask.setWeight(v, static_cast<float>(v) / vertexCount);

    const std::vector<unsigned int> serial = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<unsigned int> pooled = {10, 11, 12, 13, 14, 15, 16, 17,
                                              18, 19, 1,  3,  5,  7,  9,  19};
    for (const auto* vertices : {&serial, &pooled}) {
        FlushUpdates scope(manager);
        top->vertexRangeChanged(indexedRange(*vertices, VertexRange::CHANGE_MASK));
    }
    for (unsigned int v = 0; v < vertexCount; ++v) {
        const float share = static_cast<float>(v) / vertexCount;
        EXPECT_TRUE(rowsNear(rootRow(v), {{A, 1.0f - share}, {B, share}})) << "vertex " << v;
    }
}

// A row may sum a little above 1 and still count as normalized; the layer below it then
// keeps nothing, never a negative weight (found by fuzzing a layer file import).
TEST_F(FlattenerTest, ARowALittleAboveOneLeavesTheLayersBelowAtZero) {
    // Top sums to 1.0000003 and still counts as normalized. The bottom's share of what is left
    // must not go negative, so every root weight stays at or above zero and the root equals top
    // alone.
    SkinLayer* bottom = addLayer(manager, &root());
    SkinLayer* top = addLayer(manager, &root());
    setAllRows(bottom->influenceWeightList, {{A, 0.25f}, {B, 0.75f}});
    setAllRows(top->influenceWeightList, {{B, 0.2500003f}, {C, 0.75f}});
    flush();
    for (unsigned int v = 0; v < vertexCount; ++v) {
        const float* row = root().influenceWeightList.getVertWeights(v);
        for (unsigned int c = 0; c < root().influenceWeightList.getNumInfluences(); ++c)
            EXPECT_GE(row[c], 0.0f) << "vertex " << v << " column " << c;
    }
    EXPECT_TRUE(rowsNear(rootRow(0), {{B, 0.2500003f}, {C, 0.75f}}));
}

// ---- contract checks of the blend

#ifdef VRDL2_ASSERTIONS
TEST_F(FlattenerTest, BlendingAnUnnormalizedRowIsAProgrammingError) {
    SkinLayer* layer = addLayer(manager, &root());
    setAllRows(layer->influenceWeightList, {{A, 1.0f}});
    flush();
    *layer->influenceWeightList.getLogicalInfluence(A, 0) = 1.5f;
    // Calls the blend directly for vertex 0 at opacity 1. In an assertion build it dies with a
    // message naming the failed check.
    EXPECT_DEATH(FlattenerMixing::addLayerWeightsToParent(1.0f, layer->influenceWeightList,
                                                          root().influenceWeightList, 0),
                 "isNormalized\\(weightSum\\)");
}

TEST_F(FlattenerTest, BlendingWithoutAValidParentMappingIsAProgrammingError) {
    SkinLayer* layer = addLayer(manager, &root());
    setAllRows(layer->influenceWeightList, {{A, 1.0f}});
    flush();
    // After this the layer has no valid mapping from its columns to the parent's, which the blend
    // checks before mixing.
    layer->influenceWeightList.invalidateParentMapping();
    EXPECT_DEATH(FlattenerMixing::addLayerWeightsToParent(1.0f, layer->influenceWeightList,
                                                          root().influenceWeightList, 0),
                 "selfWeights.isParentMapValid\\(\\)");
}
#endif

} // namespace
