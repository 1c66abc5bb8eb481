/*
 * Tests for BrushHandler strokes on an eight-vertex line mesh, with vertices 2, 3 and 4 used as a
 * neighbourhood. The fixture gives every vertex half of influences 0 and 1 and starts the tool on
 * a line neighbour cloud. Each test then calls beginStroke with settings, a layer, a target and a
 * LayerWeightsChange, and applies one or more stamps. Each stamp clears the stamp range, raises
 * the touched vertices and stamps. Results are checked row by row or on the mask and
 * dual-quaternion lists, and undoing the change must restore the rows that were there before.
 */
#include "core/paintcontext/brushHandler.h"

#include "core/LayerWeightsChange.h"
#include "core/SkinLayer.h"
#include "core/paintcontext/SurfaceNeighbourPointCloud.h"
#include "core/paintcontext/paintModeFormulas.h"

#include "plugin/core/layerTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using layers_test::addLayer;
using layers_test::LayerManagerTest;
using layers_test::LayerState;
using layers_test::Row;
using layers_test::rowOf;
using layers_test::rowsNear;
using layers_test::setRow;
using layers_test::stateOf;

// Vertices on a line one unit apart, each joined to the next: an inner vertex's two neighbours
// weigh 0.5 each, an end vertex's single neighbour 1.
std::shared_ptr<SurfaceNeighbourPointCloud> lineCloud(unsigned int count) {
    std::vector<float> positions;
    std::vector<std::pair<unsigned int, unsigned int>> edges;
    for (unsigned int v = 0; v < count; ++v) {
        // The x coordinate equals the index, so neighbours sit one unit apart.
        positions.insert(positions.end(), {static_cast<float>(v), 0.0F, 0.0F});
        // The last vertex adds no forward edge, so count vertices get count - 1 edges, and a count
        // of 0 or 1 gets none.
        if (v + 1 < count)
            edges.emplace_back(v, v + 1);
    }
    auto cloud = std::make_shared<SurfaceNeighbourPointCloud>();
    // The positions go in as one flat xyz array of 3 * count floats.
    cloud->calcNeighbours(count, positions.data(), edges);
    return cloud;
}

// The tests pass the same number as each touch's value, so stroke intensity and stamped value
// agree.
PaintModeSettings settingsFor(std::int32_t mode, float intensity) {
    PaintModeSettings settings;
    buildDefaultSettings(settings, mode);
    settings.intensity = intensity;
    return settings;
}

// One stamp: (vertex, value, opacity), raised into the stroke cache as a brush raises it.
struct Touch {
    unsigned int vertex;
    float value;
    float opacity;
};

class BrushHandlerTest : public LayerManagerTest {
protected:
    // The base fixture is built for an eight-vertex mesh, which is what the line cloud and the
    // loops over vertexCount use.
    BrushHandlerTest() : LayerManagerTest(8) {}

    void SetUp() override {
        LayerManagerTest::SetUp();
        layer = addLayer(manager, &root(), "painted");
        for (unsigned int v = 0; v < vertexCount; ++v)
            setRow(layer->influenceWeightList, v, {{0, 0.5F}, {1, 0.5F}});
        flush();
        // startTool runs once per test, before any beginStroke, and binds the handler to this
        // manager and neighbour cloud.
        handler.startTool(manager, lineCloud(vertexCount));
    }

    void stamp(const std::vector<Touch>& touches) {
        // Clearing first keeps each stamp to its own touches, so a vertex raised in an earlier
        // stamp is not stamped again.
        handler.clearStampRange();
        for (const Touch& t : touches)
            handler.raiseStampVertex(t.vertex, t.value, t.opacity);
        handler.stamp();
    }
    Row row(unsigned int vertex) const { return rowOf(layer->influenceWeightList, vertex); }

    SkinLayer* layer = nullptr;
    // Tests that never undo share this change; tests that undo per case make their own.
    LayerWeightsChange change;
    BrushHandler handler;
};

// ---- influence weights: one vertex, exact values

struct InfluenceCase {
    // A label printed with failures.
    std::string name;
    Row before;
    PaintModeSettings settings;
    // The influence the stroke paints; the cases use 0, 1, 3 and 4.
    std::int32_t target;
    // Each inner vector is one stamp, applied in order within a single stroke.
    std::vector<std::vector<Touch>> stamps;
    Row after;
};

PaintModeSettings with(PaintModeSettings settings, bool redistribute, bool fixed = false,
                       unsigned int limit = 0) {
    settings.redistributeRemovedWeight = redistribute;
    settings.fixedInfluencesPerVertex = fixed;
    settings.influencesLimit = limit;
    return settings;
}

// Sharpen at full strength sends influence 0 of the row (0.25, 0.75) to this value, and influence
// 1 takes the rest of the row's sum.
const float SHARPENED_QUARTER = PaintModeFormulas::remapOnCos(PaintModeFormulas::remapOnCos(0.25F));

TEST_F(BrushHandlerTest, InfluenceModesOnOneVertex) {
    const PaintModeSettings replace = settingsFor(PAINT_MODE_REPLACE, 1.0F);
    const PaintModeSettings erase = settingsFor(PAINT_MODE_REPLACE, 0.0F);
    // Replace blends from the row as it stood when the stroke began, at the largest opacity
    // stamped so far. At opacity 0.5 that gives 0.2 + (1 - 0.2) * 0.5 = 0.6, and influence 1 is
    // rescaled to 0.4. A later 0.3 pass changes nothing, while a 0.8 pass gives 0.2 + 0.8 * 0.8 =
    // 0.84, not 0.6 + 0.4 * 0.8. In the limit case, adding 0.1 to influence 3 scales the rest by
    // 0.9 to (0.45, 0.27, 0.18, 0.1). The two largest are kept and renormalised to sum 1: 0.45 /
    // 0.72 = 0.625. Scale leaves influence 1 alone, so that row sums to 0.75.
    const InfluenceCase cases[] = {
        {"replace at half opacity",
         {{0, 0.2F}, {1, 0.8F}},
         replace,
         0,
         {{{3, 1.0F, 0.5F}}},
         {{0, 0.6F}, {1, 0.4F}}},
        {"replace again weaker keeps the stronger pass",
         {{0, 0.2F}, {1, 0.8F}},
         replace,
         0,
         {{{3, 1.0F, 0.5F}}, {{3, 1.0F, 0.3F}}},
         {{0, 0.6F}, {1, 0.4F}}},
        {"replace again stronger",
         {{0, 0.2F}, {1, 0.8F}},
         replace,
         0,
         {{{3, 1.0F, 0.5F}}, {{3, 1.0F, 0.8F}}},
         {{0, 0.84F}, {1, 0.16F}}},
        {"add",
         {{0, 0.5F}, {1, 0.5F}},
         settingsFor(PAINT_MODE_ADD, 0.1F),
         0,
         {{{3, 0.1F, 1.0F}}},
         {{0, 0.6F}, {1, 0.4F}}},
        {"scale",
         {{0, 0.5F}, {1, 0.5F}},
         settingsFor(PAINT_MODE_SCALE, 0.5F),
         0,
         {{{3, 0.5F, 1.0F}}},
         {{0, 0.25F}, {1, 0.5F}}},
        {"erase, redistributed",
         {{0, 0.5F}, {1, 0.5F}},
         with(erase, true),
         0,
         {{{3, 0.0F, 1.0F}}},
         {{1, 1.0F}}},
        {"erase, not redistributed",
         {{0, 0.5F}, {1, 0.5F}},
         with(erase, false),
         0,
         {{{3, 0.0F, 1.0F}}},
         {{1, 0.5F}}},
        {"reducing a full weight with nowhere to go",
         {{0, 1.0F}},
         with(settingsFor(PAINT_MODE_REPLACE, 0.3F), true),
         0,
         {{{3, 0.3F, 1.0F}}},
         {{0, 1.0F}}},
        {"a new influence caps the others",
         {{0, 0.5F}, {1, 0.5F}},
         replace,
         4,
         {{{3, 1.0F, 0.25F}}},
         {{0, 0.375F}, {1, 0.375F}, {4, 0.25F}}},
        {"sharpen",
         {{0, 0.25F}, {1, 0.75F}},
         settingsFor(PAINT_MODE_SHARPEN, 1.0F),
         0,
         {{{3, 1.0F, 1.0F}}},
         {{0, SHARPENED_QUARTER}, {1, 1.0F - SHARPENED_QUARTER}}},
        // Beyond full strength the blend would overshoot the sharpened row into negative
        // weights; it paints as full strength, and a negative strength as none.
        {"sharpen at intensity 10",
         {{0, 0.25F}, {1, 0.75F}},
         settingsFor(PAINT_MODE_SHARPEN, 10.0F),
         0,
         {{{3, 10.0F, 1.0F}}},
         {{0, SHARPENED_QUARTER}, {1, 1.0F - SHARPENED_QUARTER}}},
        {"sharpen at an infinite intensity",
         {{0, 0.25F}, {1, 0.75F}},
         settingsFor(PAINT_MODE_SHARPEN, INFINITY),
         0,
         {{{3, INFINITY, 1.0F}}},
         {{0, SHARPENED_QUARTER}, {1, 1.0F - SHARPENED_QUARTER}}},
        {"sharpen at intensity -5",
         {{0, 0.3F}, {1, 0.7F}},
         settingsFor(PAINT_MODE_SHARPEN, -5.0F),
         0,
         {{{3, -5.0F, 1.0F}}},
         {{0, 0.3F}, {1, 0.7F}}},
        // 0 * inf is not a number: the painted weight stays 0 rather than spoiling the row.
        {"scale by an infinite intensity where the influence is unweighted",
         {{0, 1.0F}},
         settingsFor(PAINT_MODE_SCALE, INFINITY),
         1,
         {{{3, INFINITY, 1.0F}}},
         {{0, 1.0F}}},
        {"add an infinite intensity",
         {{0, 0.5F}, {1, 0.5F}},
         settingsFor(PAINT_MODE_ADD, INFINITY),
         0,
         {{{3, INFINITY, 1.0F}}},
         {{0, 1.0F}}},
        {"sharpen keeps the empty share",
         {{0, 0.5F}},
         settingsFor(PAINT_MODE_SHARPEN, 1.0F),
         0,
         {{{3, 1.0F, 1.0F}}},
         {{0, 0.5F}}},
        {"limit 2 keeps the two largest with the row's sum",
         {{0, 0.5F}, {1, 0.3F}, {2, 0.2F}},
         with(settingsFor(PAINT_MODE_ADD, 0.1F), false, false, 2),
         3,
         {{{3, 0.1F, 1.0F}}},
         {{0, 0.625F}, {1, 0.375F}}},
    };
    for (const InfluenceCase& c : cases) {
        // Each case reseeds vertex 3, because the previous case's undo only returned it to that
        // case's own starting row.
        setRow(layer->influenceWeightList, 3, c.before);
        // A fresh change per case makes undo revert only this case's stroke.
        LayerWeightsChange caseChange;
        handler.beginStroke(caseChange, c.settings, *layer, c.target);
        for (const auto& touches : c.stamps)
            stamp(touches);
        EXPECT_TRUE(rowsNear(row(3), c.after)) << c.name;
        // Vertex 2 is never touched and must keep the fixture's even split.
        EXPECT_TRUE(rowsNear(row(2), {{0, 0.5F}, {1, 0.5F}})) << c.name << ": a vertex not stamped";
        caseChange.undo();
        // Undo must restore the row exactly, not just within tolerance.
        EXPECT_EQ(row(3), c.before) << c.name << ": undo";
    }
}

// ---- smoothing on the line: vertex 3 between 2 and 4

TEST_F(BrushHandlerTest, SmoothBlendsTowardTheNeighbourAverage) {
    struct SmoothCase {
        std::string name;
        bool fixed;
        Row after;
    };
    const SmoothCase cases[] = {
        // The neighbours average (0, 0.5, 0.5); at opacity 0.5 the row goes halfway there.
        {"free", false, {{0, 0.375F}, {1, 0.375F}, {2, 0.25F}}},
        // Influence 2 is unused at the vertex: the average keeps only influence 1, at the
        // average's sum.
        {"fixed influences", true, {{0, 0.375F}, {1, 0.625F}}},
    };
    for (const SmoothCase& c : cases) {
        // The rows are reset each pass; vertices 2 and 4 differ from vertex 3, so the neighbour
        // average pulls it toward new influences.
        setRow(layer->influenceWeightList, 2, {{1, 1.0F}});
        setRow(layer->influenceWeightList, 3, {{0, 0.75F}, {1, 0.25F}});
        setRow(layer->influenceWeightList, 4, {{2, 1.0F}});
        PaintModeSettings settings = with(settingsFor(PAINT_MODE_SMOOTH, 1.0F), false, c.fixed);
        LayerWeightsChange caseChange;
        // Smooth works over all influences, so it paints with no target influence.
        handler.beginStroke(caseChange, settings, *layer, PAINT_TARGET_UNDEFINED);
        stamp({{3, 1.0F, 0.5F}});
        EXPECT_TRUE(rowsNear(row(3), c.after)) << c.name;
        // Smoothing reads neighbours; vertex 2 must come out bit for bit unchanged.
        EXPECT_EQ(row(2), (Row{{1, 1.0F}})) << c.name << ": a neighbour is only read";
        caseChange.undo();
    }
}

TEST_F(BrushHandlerTest, SmoothBeyondFullStrengthStopsAtTheNeighbourAverage) {
    // The neighbours average (0, 0.5, 0.5); intensity times opacity past 1 would overshoot it.
    const float strengths[] = {2.0F, 10.0F, INFINITY};
    for (const float strength : strengths) {
        setRow(layer->influenceWeightList, 2, {{1, 1.0F}});
        setRow(layer->influenceWeightList, 3, {{0, 0.75F}, {1, 0.25F}});
        setRow(layer->influenceWeightList, 4, {{2, 1.0F}});
        LayerWeightsChange caseChange;
        handler.beginStroke(caseChange, settingsFor(PAINT_MODE_SMOOTH, strength), *layer,
                            PAINT_TARGET_UNDEFINED);
        stamp({{3, strength, 1.0F}});
        // At any strength of 1 or more, vertex 3 lands exactly on the average, and influence 0
        // drops out.
        EXPECT_TRUE(rowsNear(row(3), {{1, 0.5F}, {2, 0.5F}})) << strength;
        caseChange.undo();
    }
}

TEST_F(BrushHandlerTest, SmoothIterationsReadTheRowsOfTheIterationBefore) {
    setRow(layer->influenceWeightList, 2, {{1, 1.0F}});
    setRow(layer->influenceWeightList, 3, {{1, 1.0F}});
    setRow(layer->influenceWeightList, 4, {{0, 1.0F}});
    PaintModeSettings settings = settingsFor(PAINT_MODE_SMOOTH, 1.0F);
    settings.iterations = 2;
    // Two iterations in one stamp; without the per-iteration snapshot, v3 in iteration 1 would
    // read v2's new row.
    handler.beginStroke(change, settings, *layer, 0);
    stamp({{2, 1.0F, 1.0F}, {3, 1.0F, 1.0F}});
    // Iteration 1: v2 <- avg(v1, v3) = (0.25, 0.75) (v1 is (0.5, 0.5)); v3 <- avg(v2, v4) =
    // (0.5, 0.5). Iteration 2: v2 <- avg((0.5, 0.5), (0.5, 0.5)); v3 <- avg((0.25, 0.75),
    // (1, 0)).
    EXPECT_TRUE(rowsNear(row(2), {{0, 0.5F}, {1, 0.5F}}));
    // (0.25 + 1) / 2 = 0.625 and (0.75 + 0) / 2 = 0.375.
    EXPECT_TRUE(rowsNear(row(3), {{0, 0.625F}, {1, 0.375F}}));
}

// ---- strokes that paint nothing

TEST_F(BrushHandlerTest, UndefinedTargetAddsNothingButSmoothsAllInfluences) {
    const LayerState before = stateOf(*layer, vertexCount);
    handler.beginStroke(change, settingsFor(PAINT_MODE_ADD, 0.5F), *layer, PAINT_TARGET_UNDEFINED);
    // Add needs a target influence, so the stroke is reported invalid and its stamps leave the
    // layer and the change empty.
    EXPECT_FALSE(handler.isStrokeValid());
    stamp({{3, 0.5F, 1.0F}});
    EXPECT_EQ(stateOf(*layer, vertexCount), before);
    EXPECT_EQ(change.weights.numChanges(), 0U);

    // With vertex 4 now all influence 1 and vertex 2 at (0.5, 0.5), the average is (0.25, 0.75),
    // and full strength at opacity 1 lands on it.
    setRow(layer->influenceWeightList, 4, {{1, 1.0F}});
    LayerWeightsChange smoothChange;
    handler.beginStroke(smoothChange, settingsFor(PAINT_MODE_SMOOTH, 1.0F), *layer,
                        PAINT_TARGET_UNDEFINED);
    stamp({{3, 1.0F, 1.0F}});
    EXPECT_TRUE(rowsNear(row(3), {{0, 0.25F}, {1, 0.75F}}));
}

TEST_F(BrushHandlerTest, ModesOutsideTheFiveAndForeignLayersAreRefused) {
    const LayerState before = stateOf(*layer, vertexCount);
    PaintModeSettings unknown = settingsFor(PAINT_MODE_REPLACE, 1.0F);
    // A mode number outside the five modes the handler knows; the next stroke keeps a known mode
    // but gives an out-of-range negative target.
    unknown.mode = 9;
    handler.beginStroke(change, unknown, *layer, 0);
    stamp({{3, 1.0F, 1.0F}});
    handler.beginStroke(change, settingsFor(PAINT_MODE_REPLACE, 1.0F), *layer, -7);
    stamp({{3, 1.0F, 1.0F}});

    // A second manager that the handler was never started with; its layer must stay untouched by a
    // stroke begun on it.
    SkinLayerManager other;
    other.setMeshVertCount(vertexCount);
    SkinLayer* foreign = addLayer(other, other.getRootLayer());
    setRow(foreign->influenceWeightList, 3, {{0, 1.0F}});
    LayerWeightsChange foreignChange;
    handler.beginStroke(foreignChange, settingsFor(PAINT_MODE_REPLACE, 0.0F), *foreign, 0);
    stamp({{3, 0.0F, 1.0F}});
    EXPECT_EQ(rowOf(foreign->influenceWeightList, 3), (Row{{0, 1.0F}}));
    // None of the three refused strokes wrote to the fixture layer.
    EXPECT_EQ(stateOf(*layer, vertexCount), before);
}

TEST_F(BrushHandlerTest, AStrokeWhoseLayerLeftTheTreePaintsNothing) {
    handler.beginStroke(change, settingsFor(PAINT_MODE_REPLACE, 1.0F), *layer, 0);
    std::unique_ptr<SkinLayer> removed = manager.removeLayer(layer->getId());
    // Detaching the removed layer from its parent makes it unreachable from the tree that the
    // stroke was begun in.
    removed->setParent(nullptr, -1);
    const LayerState before = stateOf(*removed, vertexCount);
    stamp({{3, 1.0F, 1.0F}});
    EXPECT_EQ(stateOf(*removed, vertexCount), before);
}

// ---- mask and dual-quaternion weights

TEST_F(BrushHandlerTest, AMaskNeverMadeIsCreatedByReplaceAndLeftAloneByScale) {
    // Scale multiplies an existing mask, so with no mask there is nothing to scale and none is
    // created.
    handler.beginStroke(change, settingsFor(PAINT_MODE_SCALE, 0.5F), *layer, PAINT_TARGET_MASK);
    stamp({{3, 0.5F, 1.0F}});
    EXPECT_FALSE(layer->mask.isInitialized());

    handler.beginStroke(change, settingsFor(PAINT_MODE_REPLACE, 0.7F), *layer, PAINT_TARGET_MASK);
    // Replace creates the mask, zero everywhere except the stamped vertex.
    stamp({{3, 0.7F, 1.0F}});
    ASSERT_TRUE(layer->mask.isInitialized());
    std::vector<float> expected(vertexCount, 0.0F);
    expected[3] = 0.7F;
    EXPECT_EQ(std::vector<float>(layer->mask.getWeights(), layer->mask.getWeights() + vertexCount),
              expected);
    // The scale stroke recorded nothing, so undoing the shared change takes the mask back to never
    // made, and redo makes it again.
    change.undo();
    EXPECT_FALSE(layer->mask.isInitialized());
    change.redo();
    EXPECT_FLOAT_EQ(layer->mask.getWeight(3), 0.7F);
}

struct ListCase {
    std::string name;
    std::int32_t target;
    PaintModeSettings settings;
    // The value at vertex 3 before the stroke; every other vertex holds 0.2.
    float before;
    std::vector<Touch> touches;
    float after;
};

TEST_F(BrushHandlerTest, ListModesAndTheirUndo) {
    // Mask replace gives 0.2 + (1 - 0.2) * 0.5 = 0.6, and mask add gives 0.8 + 0.5, which is
    // clamped to 1. DQ scale gives 0.8 * 0.5 = 0.4, and zero opacity leaves the value unchanged.
    const ListCase cases[] = {
        {"mask replace",
         PAINT_TARGET_MASK,
         settingsFor(PAINT_MODE_REPLACE, 1.0F),
         0.2F,
         {{3, 1.0F, 0.5F}},
         0.6F},
        {"mask add clamps",
         PAINT_TARGET_MASK,
         settingsFor(PAINT_MODE_ADD, 0.5F),
         0.8F,
         {{3, 0.5F, 1.0F}},
         1.0F},
        {"dq scale",
         PAINT_TARGET_DQ,
         settingsFor(PAINT_MODE_SCALE, 0.5F),
         0.8F,
         {{3, 0.5F, 1.0F}},
         0.4F},
        {"dq sharpen",
         PAINT_TARGET_DQ,
         settingsFor(PAINT_MODE_SHARPEN, 1.0F),
         0.25F,
         {{3, 1.0F, 1.0F}},
         SHARPENED_QUARTER},
        // Neighbours 2 and 4 hold 0.2: halfway from 0.6 to 0.2.
        {"dq smooth",
         PAINT_TARGET_DQ,
         settingsFor(PAINT_MODE_SMOOTH, 1.0F),
         0.6F,
         {{3, 1.0F, 0.5F}},
         0.4F},
        {"no opacity, no change",
         PAINT_TARGET_MASK,
         settingsFor(PAINT_MODE_REPLACE, 1.0F),
         0.3F,
         {{3, 1.0F, 0.0F}},
         0.3F},
    };
    for (const ListCase& c : cases) {
        // Only the mask and dual-quaternion targets appear in these cases, so any other target is
        // read as dual-quaternion here.
        SkinLayerWeightList& list = c.target == PAINT_TARGET_MASK ? layer->mask : layer->dqWeights;
        list.resize(vertexCount, 0.0F);
        for (unsigned int v = 0; v < vertexCount; ++v)
            list.setWeight(v, 0.2F);
        list.setWeight(3, c.before);
        // The snapshot is taken after seeding, so undo is checked against the seeded list.
        const LayerState before = stateOf(*layer, vertexCount);
        LayerWeightsChange caseChange;
        handler.beginStroke(caseChange, c.settings, *layer, c.target);
        stamp(c.touches);
        EXPECT_NEAR(list.getWeight(3), c.after, 1e-6F) << c.name;
        caseChange.undo();
        EXPECT_EQ(stateOf(*layer, vertexCount), before) << c.name << ": undo";
        caseChange.redo();
        EXPECT_NEAR(list.getWeight(3), c.after, 1e-6F) << c.name << ": redo";
        // The last undo leaves the layer as seeded for the next case.
        caseChange.undo();
    }
}

TEST(StampChangeTypeTest, ByTarget) {
    // DQ and mask targets get their own change types; every other target, undefined or an
    // influence index such as 3, counts as a weights change.
    EXPECT_EQ(calcStampChangeType(PAINT_TARGET_DQ), VertexRange::CHANGE_DQ_WEIGHTS);
    EXPECT_EQ(calcStampChangeType(PAINT_TARGET_MASK), VertexRange::CHANGE_MASK);
    EXPECT_EQ(calcStampChangeType(PAINT_TARGET_UNDEFINED), VertexRange::CHANGE_WEIGHTS);
    EXPECT_EQ(calcStampChangeType(3), VertexRange::CHANGE_WEIGHTS);
}

} // namespace
