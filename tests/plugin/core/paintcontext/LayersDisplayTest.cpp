/*
 * Tests the display colour rules and how LayersDisplay keeps per-vertex colours current. The ramp
 * and mask colour functions are checked as pure functions of a weight. The rest goes through a
 * fixture with a four-vertex mesh and one current layer. Vertices are marked dirty by markAll,
 * markRange, resizing, settings or layer-model changes, and recalcDirtyRange then recolours only
 * the marked ones and clears the marks. paintMarker fills the colours with a sentinel, so a test
 * can tell which vertices a recalculation left alone, and the refresh callback counts redraws.
 */
#include "core/paintcontext/LayersDisplay.h"

#include "core/FlushUpdates.h"
#include "core/paintcontext/DisplayColors.h"
#include "core/paintcontext/displayColorRules.h"

#include "plugin/core/layerTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

using rgba = LayersDisplay::rgba;

// Printed by gtest in failures.
inline std::ostream& operator<<(std::ostream& out, const rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

namespace {

using layers_test::addLayer;
using layers_test::LayerManagerTest;
using layers_test::setRow;

::testing::AssertionResult colorNear(const rgba& actual, const rgba& expected) {
    // The tolerance is absolute and per channel, including alpha.
    const float tolerance = 1e-5F;
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance &&
        std::abs(actual.a - expected.a) <= tolerance)
        return ::testing::AssertionSuccess();
    // The message carries both colours, written with the stream operator above.
    return ::testing::AssertionFailure() << actual << ", expected " << expected;
}

TEST(DisplayColorRampTest, ValuesAlongTheRamp) {
    struct Case {
        float w;
        rgba expected;
    };
    // The ramp passes through blue just above 0, green at 0.25, yellow at 0.5 and red near 1, so
    // 0.125 lies halfway between blue and green. Zero, tiny, negative and NaN weights are black,
    // and weights from just under 1 upward are white.
    const Case cases[] = {
        {0.0F, {0, 0, 0, 1}},         {0.000005F, {0, 0, 0, 1}},
        {-0.5F, {0, 0, 0, 1}},        {std::numeric_limits<float>::quiet_NaN(), {0, 0, 0, 1}},
        {0.125F, {0, 0.5F, 0.5F, 1}}, {0.25F, {0, 1, 0, 1}},
        {0.5F, {1, 1, 0, 1}},         {0.75F, {1, 0.5F, 0, 1}},
        {0.875F, {1, 0.25F, 0, 1}},   {0.999999F, {1, 1, 1, 1}},
        {1.0F, {1, 1, 1, 1}},         {2.0F, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        // Labels each failure with the weight being checked.
        SCOPED_TRACE(c.w);
        EXPECT_TRUE(colorNear(DisplayColorRules::displayColorRamp(c.w), c.expected));
    }
    // Just inside the ends: nearly blue and nearly red, not black and white.
    const rgba low = DisplayColorRules::displayColorRamp(0.00002F);
    EXPECT_GT(low.b, 0.99F);
    EXPECT_LT(low.g, 0.01F);
    const rgba high = DisplayColorRules::displayColorRamp(0.99998F);
    EXPECT_GT(high.r, 0.99F);
    EXPECT_LT(high.g, 0.01F);
}

TEST(DisplayColorRampTest, MaskColours) {
    // A weight of 1 is white whether selected or not; below that, a selected vertex is grey with
    // blue reduced to 0.3 at 0.5, and an unselected one keeps only red.
    EXPECT_TRUE(colorNear(DisplayColorRules::maskColor(1.0F, true), {1, 1, 1, 1}));
    EXPECT_TRUE(colorNear(DisplayColorRules::maskColor(0.995F, true), {0.995F, 0.995F, 0.995F, 1}));
    EXPECT_TRUE(colorNear(DisplayColorRules::maskColor(0.5F, true), {0.5F, 0.5F, 0.3F, 1}));
    EXPECT_TRUE(colorNear(DisplayColorRules::maskColor(0.5F, false), {0.5F, 0, 0, 1}));
}

// A small mesh, one layer as the current one, and a display of the mesh's size.
class LayersDisplayTest : public LayerManagerTest {
protected:
    LayersDisplayTest() : LayerManagerTest(4) {}

    void SetUp() override {
        LayerManagerTest::SetUp();
        layer = addLayer(manager, manager.getRootLayer());
        manager.setCurrentLayer(layer);
        display().resize(vertexCount);
        // Counts redraw requests, so tests can check how many times the display asked to be
        // redrawn.
        display().setRefreshFunction([this] { ++redraws; });
    }

    LayersDisplay& display() { return manager.getDisplay(); }

    void setMode(std::int32_t mode) {
        // Copying the current settings changes only the mode; the others stay as they were.
        LayersDisplay::Settings settings = display().getSettings();
        settings.weightsDisplayMode = mode;
        display().setSettings(settings);
    }

    // Fills every colour with a marker, so that colours left alone show.
    void paintMarker() {
        display().markAll();
        // Recomputing with no layer clears every mark, so after the marker fill nothing is dirty
        // and only later marks trigger work.
        display().recalcDirtyRange(nullptr);
        for (unsigned int v = 0; v < display().vertexCount(); ++v)
            const_cast<rgba*>(display().getColors().get())[v] = MARKER;
    }

    rgba colorAt(unsigned int v) { return display().getColors().get()[v]; }

    rgba recalcAndGet(unsigned int v) {
        // Marking everything first makes sure the colour read back is freshly computed.
        display().markAll();
        display().recalcDirtyRange(layer);
        return colorAt(v);
    }

    // This colour does not match any colour these tests expect from the rules, so seeing it means
    // the vertex was not recomputed.
    static constexpr rgba MARKER{0.25F, 0.5F, 0.75F, 0.5F};

    SkinLayer* layer = nullptr;
    int redraws = 0;
};

TEST_F(LayersDisplayTest, MaskRuleFollowsMaskAndWeights) {
    layer->setCurrPaintTarget(PAINT_TARGET_MASK);
    // Without a mask list the layer is flat blue.
    EXPECT_TRUE(colorNear(recalcAndGet(0), DisplayColors::emptyMaskColor));
    EXPECT_TRUE(colorNear(DisplayColors::emptyMaskColor,
                          {34.0F / 255.0F, 159.0F / 255.0F, 211.0F / 255.0F, 1.0F}));

    // Every vertex is masked at 0.5 except vertex 0, which is masked fully.
    layer->mask.resize(vertexCount, 0.5F);
    layer->mask.setWeight(0, 1.0F);
    // No weights at all: red marks every masked vertex.
    EXPECT_TRUE(colorNear(recalcAndGet(1), {0.5F, 0, 0, 1}));

    setRow(layer->influenceWeightList, 0, {{1, 1.0F}});
    setRow(layer->influenceWeightList, 1, {{1, 0.5F}, {2, 0.5F}});
    setRow(layer->influenceWeightList, 2, {{1, 1e-7F}});
    display().markAll();
    display().recalcDirtyRange(layer);
    // Vertex 0 is fully masked and weighted, so it is white; vertex 1 is weighted at mask 0.5,
    // giving maskColor(0.5, true). Vertex 2's 1e-7 counts as unweighted, and vertex 3 has no row.
    EXPECT_TRUE(colorNear(colorAt(0), {1, 1, 1, 1}));
    EXPECT_TRUE(colorNear(colorAt(1), {0.5F, 0.5F, 0.3F, 1}));
    EXPECT_TRUE(colorNear(colorAt(2), {0.5F, 0, 0, 1}));
    EXPECT_TRUE(colorNear(colorAt(3), {0.5F, 0, 0, 1}));
}

TEST_F(LayersDisplayTest, DualQuaternionTargetIsAGreyRampOrFlatBlue) {
    layer->setCurrPaintTarget(PAINT_TARGET_DQ);
    // With no dual-quaternion list, the layer shows the same flat blue as a missing mask.
    EXPECT_TRUE(colorNear(recalcAndGet(2), DisplayColors::emptyMaskColor));
    // Once the list exists, each vertex is grey at its own weight.
    layer->dqWeights.resize(vertexCount, 0.25F);
    EXPECT_TRUE(colorNear(recalcAndGet(2), {0.25F, 0.25F, 0.25F, 1}));
}

TEST_F(LayersDisplayTest, AllInfluencesTakeTheirColumnsTemplateColour) {
    // Eleven influences, logical indices 10..20; vertex v is fully in column v % 11 for the
    // first four columns, the last vertex in the eleventh.
    for (unsigned int i = 0; i < 11; ++i)
        layer->influenceWeightList.addInfluenceMapping(10 + i);
    setRow(layer->influenceWeightList, 0, {{10, 1.0F}});
    setRow(layer->influenceWeightList, 1, {{11, 1.0F}});
    setRow(layer->influenceWeightList, 2, {{12, 0.5F}, {13, 0.5F}});
    setRow(layer->influenceWeightList, 3, {{20, 1.0F}});

    layer->setCurrPaintTarget(11);
    // No markAll is needed: a new paint target marks every vertex, as
    // TheLayerModelMarksWhatChanged checks.
    display().recalcDirtyRange(layer);
    EXPECT_TRUE(colorNear(colorAt(0), {1, 0, 0, 1}));
    EXPECT_TRUE(colorNear(colorAt(1), DisplayColors::currentInfluenceColor));
    // Blue and orange, half each.
    EXPECT_TRUE(colorNear(colorAt(2), {0.5F, 0.25F, 0.5F, 1}));
    // The eleventh column wraps to the first colour.
    EXPECT_TRUE(colorNear(colorAt(3), {1, 0, 0, 1}));

    // A current influence the layer lacks: no column is white.
    layer->setCurrPaintTarget(99);
    display().recalcDirtyRange(layer);
    EXPECT_TRUE(colorNear(colorAt(1), {0, 1, 0, 1}));
}

TEST_F(LayersDisplayTest, AllInfluencesSkipTinyWeights) {
    // Five columns: the mix takes four at a time and the fifth on its own.
    for (unsigned int i = 0; i < 5; ++i)
        layer->influenceWeightList.addInfluenceMapping(i);
    setRow(layer->influenceWeightList, 0, {{0, 0.0005F}, {1, 0.9995F}});
    setRow(layer->influenceWeightList, 1, {{0, 0.001F}, {1, 0.5F}});
    setRow(layer->influenceWeightList, 3, {{4, 0.0005F}, {1, 0.9995F}});
    // 5 is not one of the mapped influences 0 to 4, so no column is drawn as the current one.
    layer->setCurrPaintTarget(5);
    display().recalcDirtyRange(layer);
    // Only the 0.0005 weight is dropped; green stays at 0.9995 and is not renormalised.
    EXPECT_TRUE(colorNear(colorAt(0), {0, 0.9995F, 0, 1}));
    // 0.001 itself is skipped too.
    EXPECT_TRUE(colorNear(colorAt(1), {0, 0.5F, 0, 1}));
    // Vertex 2 has no weights, so it is black.
    EXPECT_TRUE(colorNear(colorAt(2), {0, 0, 0, 1}));
    // The fifth column goes down its own path and skips tiny weights there too.
    EXPECT_TRUE(colorNear(colorAt(3), {0, 0.9995F, 0, 1}));
}

TEST_F(LayersDisplayTest, VerticesTheLayerHasNoRowForAreUnknown) {
    setRow(layer->influenceWeightList, 0, {{0, 1.0F}});
    // Resizing marks every colour stale, and the two new vertices lie past the layer's rows.
    display().resize(vertexCount + 2);
    display().recalcDirtyRange(layer);
    EXPECT_TRUE(colorNear(colorAt(0), {1, 0, 0, 1}));
    EXPECT_TRUE(colorNear(colorAt(vertexCount + 1), DisplayColors::colorUnknownVertice));
}

TEST_F(LayersDisplayTest, SingleInfluenceModesRampTheCurrentColumn) {
    setRow(layer->influenceWeightList, 0, {{3, 0.5F}});
    setRow(layer->influenceWeightList, 1, {{3, 0.125F}});
    layer->setCurrPaintTarget(3);

    setMode(1);
    display().recalcDirtyRange(layer);
    // Mode 1 greys the current column by weight: 0.5 gives mid-grey, and a vertex without the
    // influence is black.
    EXPECT_TRUE(colorNear(colorAt(0), {0.5F, 0.5F, 0.5F, 1}));
    EXPECT_TRUE(colorNear(colorAt(2), {0, 0, 0, 1}));

    setMode(2);
    display().recalcDirtyRange(layer);
    // Mode 2 runs the current column through the colour ramp: 0.5 is yellow and 0.125 is
    // blue-green. A zero weight gets the ramp's own zero colour rather than black.
    EXPECT_TRUE(colorNear(colorAt(0), {1, 1, 0, 1}));
    EXPECT_TRUE(colorNear(colorAt(1), {0, 0.5F, 0.5F, 1}));
    EXPECT_TRUE(colorNear(colorAt(2), DisplayColors::rampAbsoluteZero));

    // An influence without a column is flat black, in either mode.
    layer->setCurrPaintTarget(4);
    for (const std::int32_t mode : {1, 2}) {
        setMode(mode);
        paintMarker();
        // The marker fill cleared the marks, so everything is marked again to force a recompute.
        display().markAll();
        display().recalcDirtyRange(layer);
        EXPECT_TRUE(colorNear(colorAt(0), DisplayColors::emptyInfluenceColor)) << mode;
    }
}

TEST_F(LayersDisplayTest, AnUnknownModeLeavesTheColours) {
    setRow(layer->influenceWeightList, 0, {{0, 1.0F}});
    setMode(7);
    paintMarker();
    display().markAll();
    display().recalcDirtyRange(layer);
    EXPECT_TRUE(colorNear(colorAt(0), MARKER));
    // An unknown mode writes no colours but still clears the marks.
    EXPECT_FALSE(display().hasDirtyVertices());
}

TEST_F(LayersDisplayTest, WithoutACurrentLayerEverythingIsBlack) {
    setRow(layer->influenceWeightList, 0, {{0, 1.0F}});
    paintMarker();
    display().markAll();
    display().recalcDirtyRange(nullptr);
    for (unsigned int v = 0; v < vertexCount; ++v)
        EXPECT_TRUE(colorNear(colorAt(v), DisplayColors::emptyInfluenceColor)) << v;
}

TEST_F(LayersDisplayTest, OnlyMarkedVerticesAreRecomputed) {
    setRow(layer->influenceWeightList, 0, {{0, 1.0F}});
    setRow(layer->influenceWeightList, 2, {{0, 1.0F}});
    // Resizing in SetUp left everything marked, so this recalculation colours every vertex and
    // clears the marks.
    display().recalcDirtyRange(layer);
    paintMarker();

    VertexRange range;
    range.addVertex(2);
    // Beyond the colours: ignored.
    range.addVertex(100);
    display().markRange(range);
    display().recalcDirtyRange(layer);
    EXPECT_TRUE(colorNear(colorAt(0), MARKER));
    EXPECT_TRUE(colorNear(colorAt(2), {1, 0, 0, 1}));
    EXPECT_FALSE(display().hasDirtyVertices());

    // Nothing marked: nothing recomputed.
    paintMarker();
    display().recalcDirtyRange(layer);
    // The marker survives because nothing is dirty after paintMarker.
    EXPECT_TRUE(colorNear(colorAt(2), MARKER));

    // An interval over the whole mesh counts as all.
    VertexRange whole;
    whole.setToAllVerts(vertexCount);
    display().markRange(whole);
    display().recalcDirtyRange(layer);
    EXPECT_TRUE(colorNear(colorAt(0), {1, 0, 0, 1}));
}

TEST_F(LayersDisplayTest, SameSettingsTwiceRedrawOnce) {
    LayersDisplay::Settings settings;
    settings.layerEffectsDisplay = true;
    display().setSettings(settings);
    // The identical second call neither redraws nor changes anything.
    display().setSettings(settings);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(display().hasDirtyVertices());
    // Going back to defaults is a change, so it redraws a second time.
    display().setSettings(LayersDisplay::Settings());
    EXPECT_EQ(redraws, 2);
}

TEST_F(LayersDisplayTest, TheLayerModelMarksWhatChanged) {
    setRow(layer->influenceWeightList, 1, {{0, 1.0F}});
    flush();
    // The flush above may mark vertices; clearing them here lets the checks below see only new
    // marks.
    display().recalcDirtyRange(layer);
    ASSERT_FALSE(display().hasDirtyVertices());
    redraws = 0;

    // A mix marks the vertices it mixed, and the end of the outermost scope redraws once.
    {
        FlushUpdates outer(manager);
        {
            FlushUpdates inner(manager);
            VertexRange range;
            range.addVertex(1);
            range.changeType = VertexRange::CHANGE_WEIGHTS;
            layer->vertexRangeChanged(range);
        }
        // The inner scope's end does not redraw while the outer scope is still open.
        EXPECT_EQ(redraws, 0);
    }
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(display().hasDirtyVertices());
    paintMarker();
    VertexRange range;
    range.addVertex(1);
    range.changeType = VertexRange::CHANGE_WEIGHTS;
    {
        FlushUpdates scope(manager);
        layer->vertexRangeChanged(range);
    }
    display().recalcDirtyRange(layer);
    EXPECT_TRUE(colorNear(colorAt(0), MARKER));
    EXPECT_TRUE(colorNear(colorAt(1), {1, 0, 0, 1}));

    // A new paint target and a new current layer re-colour everything.
    for (const auto& change :
         {std::function<void()>([this] { layer->setCurrPaintTarget(PAINT_TARGET_MASK); }),
          std::function<void()>([this] { manager.setCurrentLayer(nullptr); })}) {
        display().recalcDirtyRange(layer);
        ASSERT_FALSE(display().hasDirtyVertices());
        change();
        EXPECT_TRUE(display().hasDirtyVertices());
    }
}

TEST_F(LayersDisplayTest, LosingOrFindingTheCurrentLayerRecoloursEverything) {
    manager.setCurrentLayer(nullptr);
    display().recalcDirtyRange(nullptr);
    // Finding a current layer again marks every vertex.
    manager.findDefaultCurrentLayer();
    ASSERT_EQ(manager.getCurrentLayer(), layer);
    EXPECT_TRUE(display().hasDirtyVertices());

    display().recalcDirtyRange(layer);
    std::unique_ptr<SkinLayer> removed = manager.removeLayer(layer->getId());
    EXPECT_EQ(manager.getCurrentLayer(), nullptr);
    EXPECT_TRUE(display().hasDirtyVertices());
    // The layer is still its parent's child; it goes back before the manager is torn down.
    manager.addLayer(std::move(removed));
}

TEST_F(LayersDisplayTest, WithoutColoursMarksAreNotKept) {
    display().resize(0);
    VertexRange range;
    range.addVertex(1);
    display().markRange(range);
    // With zero colours, a vertex mark has nowhere to go and is dropped.
    EXPECT_FALSE(display().hasDirtyVertices());
    display().recalcDirtyRange(layer);
    // Sizing the colours makes them all stale.
    display().resize(vertexCount);
    EXPECT_TRUE(display().hasDirtyVertices());
}

} // namespace
