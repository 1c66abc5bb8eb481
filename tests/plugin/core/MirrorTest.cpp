// Mirroring layers across the x = 0 plane: the seam blend weight, the choice of source side,
// which parts are written and reported, undo, the mirror effect that the flattener keeps up to
// date, and the layers command's mirror configuration. The vertex mirror association is built
// by hand (the exact counterpart of each vertex of a symmetric ring), which is what the
// configuration would build for these meshes.

#include "core/LayerWeightsChange.h"
#include "core/SkinLayerChanges.h"
#include "core/transfer/transfer.h"
#include "core/vdSkinLayerDataNode.h"

#include "boundCylinder.h"
#include "layerTestUtils.h"
#include "pluginFixture.h"

#include <maya/MDGModifier.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MStringArray.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using layers_test::Row;
using layers_test::rowOf;
using layers_test::rowsNear;
using layers_test::setRow;
using Transfer::MirrorOptions;

// Drives the layer mirror across the x = 0 plane through its blend-weight function, the mirror
// change, the direct mirror call, the layer's mirror effect and the layers command, and checks
// rows against hand-computed values. The ring helpers treat vertex v as side v % 8 of ring v / 8,
// and they are applied both to the 8-vertex fixture and to the bound cylinder's vertices.
// MirrorRing fills one layer with the positive rows, a 0 and 1 swap with 2 kept, and width 0
// before each test; tests that mirror more than once reset those rows themselves. MirrorCommand
// binds a cylinder, attaches a data node so its manager can be found, and marks a hand-built
// association with axisPosition 42 so tests can tell whether a command kept it.
constexpr unsigned int SIDES = 8;

// Vertex (ring, side) of rings of SIDES vertices at angle 2 pi side / SIDES: x = cos(angle).
// Its mirror image across x = 0 is side (SIDES / 2 - side) of the same ring.
unsigned int counterpart(unsigned int vertex) {
    const unsigned int ring = vertex / SIDES;
    const unsigned int side = vertex % SIDES;
    // Adding SIDES before subtracting keeps the unsigned arithmetic from wrapping: side 7 gives (8
    // + 4 - 7) % 8 = 5, side 0 gives 4, and the plane sides 2 and 6 map to themselves.
    return ring * SIDES + (SIDES + SIDES / 2 - side) % SIDES;
}

double xOf(unsigned int vertex) {
    // cos(pi / 2) comes out near 6e-17 rather than 0; snapping it to exactly 0 matters because at
    // width 0 a point a hair above the plane already counts as positive, as the 1e-9 blend cases
    // show.
    const double x = std::cos(2.0 * M_PI * (vertex % SIDES) / SIDES);
    // The sides at 90 and 270 degrees lie on the plane.
    return std::abs(x) < 1e-9 ? 0.0 : x;
}

// Fills a one-to-one association: each vertex reads only from its counterpart with weight 1,
// writes only to it, and records its x, which the seam blend and the side guess are checked
// against.
void buildRingMirror(Transfer::VertexTransferAssociations& associations, unsigned int count) {
    associations.resize(count);
    for (unsigned int v = 0; v < count; ++v) {
        Transfer::VertexTransferInfo& info = associations.getVertexTransferInfo(v);
        info.sources = {{counterpart(v), 1.0f}};
        info.destinations = {counterpart(v)};
        info.axisPosition = xOf(v);
    }
}

// Mask and DQ mirroring stay off unless asked for, so most tests mirror weights alone.
MirrorOptions optionsOf(std::int32_t direction, bool weights, bool mask = false, bool dq = false) {
    MirrorOptions options;
    options.direction = direction;
    options.mirrorWeights = weights;
    options.mirrorMask = mask;
    options.mirrorDq = dq;
    return options;
}

// Adds the given vertices one by one, unlike setToAllVerts, so a test controls exactly which
// vertices are the mirror's input.
VertexRange indexedRange(const std::vector<unsigned int>& vertices) {
    VertexRange range;
    for (const unsigned int v : vertices)
        range.addVertex(v);
    return range;
}

// ---- seam blend weight

TEST(MirrorBlendWeight, SeamZoneIsHalfTheWidthAroundThePlane) {
    // Each case gives the expected share of the mirrored value at p; the plain cases follow 0.5 -
    // 2p / width with a positive source and 0.5 + 2p / width otherwise, clamped to [0, 1], so the
    // blend spans |p| <= width / 4, e.g. p = -0.0125, width 0.1 gives 0.5 + 0.25 = 0.75.
    struct Case {
        bool flip;
        bool positiveIsSource;
        double width;
        double p;
        float expected;
    };
    // Both flip cases expect 1 on either side; a NaN width is judged by side alone (p = 0.5 gives
    // 0, p = -0.5 gives 1), while a NaN p, or infinite p over infinite width, lands on 0.5.
    const std::vector<Case> cases = {
        {false, true, 0.1, -0.05, 1.0f},
        {false, true, 0.1, -0.025, 1.0f},
        {false, true, 0.1, 0.0, 0.5f},
        {false, true, 0.1, 0.025, 0.0f},
        {false, true, 0.1, 0.05, 0.0f},
        {false, true, 0.1, -0.0125, 0.75f},
        {false, false, 0.1, -0.05, 0.0f},
        {false, false, 0.1, 0.05, 1.0f},
        {false, false, 0.1, 0.0125, 0.75f},
        // Width 0: the plane itself belongs to the negative side.
        {false, true, 0.0, 0.0, 1.0f},
        {false, false, 0.0, 0.0, 0.0f},
        {false, true, 0.0, 1e-9, 0.0f},
        {false, false, 0.0, 1e-9, 1.0f},
        {true, true, 0.1, 0.05, 1.0f},
        {true, false, 0.0, -3.0, 1.0f},
        // Widths or positions that are not numbers never give NaN.
        {false, true, std::nan(""), 0.5, 0.0f},
        {false, true, std::nan(""), -0.5, 1.0f},
        {false, true, 0.1, std::nan(""), 0.5f},
        {false, true, INFINITY, INFINITY, 0.5f},
    };
    for (const Case& c : cases) {
        // Streaming the inputs names the failing case, since every case reports from this same
        // line.
        EXPECT_FLOAT_EQ(Transfer::mirrorBlendWeight(c.flip, c.positiveIsSource, c.width, c.p),
                        c.expected)
            << "flip " << c.flip << " positive source " << c.positiveIsSource << " width "
            << c.width << " p " << c.p;
    }
}

// ---- mirroring a layer of a ring of 8 vertices

// Influences 0 and 1 are a left/right pair, 2 a centre influence. The positive side (vertices
// 0, 1, 7) holds distinct rows, the negative side (3, 4, 5) and the plane (2, 6) only 2.
class MirrorRing : public layers_test::LayerManagerTest {
protected:
    // The base fixture is sized to one ring of SIDES vertices, matching the association built in
    // SetUp.
    MirrorRing() : LayerManagerTest(SIDES) {}

    void SetUp() override {
        LayerManagerTest::SetUp();
        layer = layers_test::addLayer(manager, &root(), "painted");
        for (unsigned int v = 0; v < SIDES; ++v)
            setRow(layer->influenceWeightList, v, positiveRows()[v]);
        // Influences 0 and 1 map to each other and 2 to itself; width 0 turns off seam blending so
        // each vertex takes either its own or its counterpart's row exactly.
        Transfer::LocalMirrorConfiguration& configuration = manager.getMirrorConfiguration();
        configuration.influencesMapping.add(0, 1);
        configuration.influencesMapping.add(1, 0);
        configuration.influencesMapping.add(2, 2);
        configuration.mirrorWidth = 0.0;
        // Filled by hand because this manager has no mesh to build it from, as
        // WithoutMappingOrMeshNothingChanges shows.
        buildRingMirror(configuration.vertexMapping, SIDES);
        // Flushing makes the root mix reflect the starting rows before any test compares rootRow.
        flush();
    }

    // Indexed by vertex: vertices 0, 1 and 7 hold influence 0 at 1, 0.5 and 0.25; every other
    // vertex holds influence 2 alone.
    static std::vector<Row> positiveRows() {
        return {{{0, 1.0f}}, {{0, 0.5f}, {2, 0.5f}},
                {{2, 1.0f}}, {{2, 1.0f}},
                {{2, 1.0f}}, {{2, 1.0f}},
                {{2, 1.0f}}, {{0, 0.25f}, {2, 0.75f}}};
    }
    // The positive rows copied onto the negative side with 0 and 1 exchanged.
    static std::vector<Row> mirroredRows() {
        // Vertex 3 takes vertex 1's row with 0 renamed 1, 4 takes vertex 0's, 5 takes vertex 7's;
        // the plane vertices 2 and 6 are their own counterparts and influence 2 maps to itself, so
        // they keep {2: 1}.
        return {{{0, 1.0f}}, {{0, 0.5f}, {2, 0.5f}},   {{2, 1.0f}}, {{1, 0.5f}, {2, 0.5f}},
                {{1, 1.0f}}, {{1, 0.25f}, {2, 0.75f}}, {{2, 1.0f}}, {{0, 0.25f}, {2, 0.75f}}};
    }

    ::testing::AssertionResult layerRowsAre(const std::vector<Row>& expected) const {
        // Stops at the first differing vertex and prefixes its index to rowsNear's message.
        for (unsigned int v = 0; v < SIDES; ++v) {
            const ::testing::AssertionResult same =
                rowsNear(rowOf(layer->influenceWeightList, v), expected[v]);
            if (!same)
                return ::testing::AssertionFailure() << "vertex " << v << ": " << same.message();
        }
        return ::testing::AssertionSuccess();
    }

    // Set in SetUp; null before it runs.
    SkinLayer* layer = nullptr;
};

TEST_F(MirrorRing, MirrorChangeCopiesThePositiveSideAndUndoesExactly) {
    auto change =
        SkinLayerChanges::mirrorLayer(*layer, optionsOf(Transfer::positiveToNegative, true));
    // Executing writes the negative side (vertices 3, 4, 5) and leaves the source side as it was.
    change->execute();
    EXPECT_TRUE(layerRowsAre(mirroredRows()));
    // The mix shows it at once.
    EXPECT_TRUE(rowsNear(rootRow(4), {{1, 1.0f}}));

    // Undo restores both the layer's rows and the mix, so vertex 4 is back to influence 2 alone.
    change->undo();
    EXPECT_TRUE(layerRowsAre(positiveRows()));
    EXPECT_TRUE(rowsNear(rootRow(4), {{2, 1.0f}}));
    change->redo();
    EXPECT_TRUE(layerRowsAre(mirroredRows()));
}

TEST_F(MirrorRing, NegativeToPositiveCopiesTheOtherWay) {
    Transfer::mirrorLayer(*layer, indexedRange({4}), nullptr,
                          optionsOf(Transfer::negativeToPositive, true));
    // Vertex 4 is the source; its counterpart 0 takes its row, and 4 itself (on the source
    // side) keeps its own.
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 0), {{2, 1.0f}}));
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 4), {{2, 1.0f}}));
    // Vertices outside the range and its counterparts are untouched.
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 1), {{0, 0.5f}, {2, 0.5f}}));
}

TEST_F(MirrorRing, GuessTakesTheSideOfMostGivenVerticesATieMeaningPositive) {
    struct Case {
        std::vector<unsigned int> range;
        bool positiveIsSource;
    };
    // The ranges count positive (0, 1) and negative (3, 4) vertices: 2 against 2 is a tie and goes
    // positive, 1 against 2 goes negative, and a single vertex picks its own side.
    for (const Case& c :
         {Case{{0, 1, 3, 4}, true}, Case{{0, 3, 4}, false}, Case{{0}, true}, Case{{4}, false}}) {
        // Rows are reset each pass because the previous pass's mirror rewrote one side.
        for (unsigned int v = 0; v < SIDES; ++v)
            setRow(layer->influenceWeightList, v, positiveRows()[v]);
        Transfer::mirrorLayer(*layer, indexedRange(c.range), nullptr,
                              optionsOf(Transfer::guess, true));
        const Row zero = rowOf(layer->influenceWeightList, 0);
        // Positive source: vertex 0 keeps its own row; negative source: it takes vertex 4's.
        EXPECT_TRUE(rowsNear(zero, c.positiveIsSource ? Row{{0, 1.0f}} : Row{{2, 1.0f}}))
            << c.range.size() << " vertices from " << c.range.front();
    }
}

TEST_F(MirrorRing, FlipExchangesTheSidesUsingValuesFromBeforeTheMirror) {
    VertexRange all;
    all.setToAllVerts(SIDES);
    // All vertices are given, so each is both source and destination; the expected rows read
    // before[counterpart(v)], which catches a mirror that reads an already-overwritten row.
    Transfer::mirrorLayer(*layer, all, nullptr, optionsOf(Transfer::flip, true));
    const std::vector<Row> before = positiveRows();
    for (unsigned int v = 0; v < SIDES; ++v) {
        Row expected;
        for (const auto& entry : before[counterpart(v)])
            expected[entry.first == 2 ? 2 : 1 - entry.first] = entry.second;
        EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, v), expected)) << v;
    }
}

TEST_F(MirrorRing, SeamVerticesBlendTheirOwnAndTheMirroredRow) {
    // Width 4: vertex 3 at x = -0.707 takes 1 - (0.5 - 2 * 0.707 / 4) of the mirrored row.
    manager.getMirrorConfiguration().mirrorWidth = 4.0;
    Transfer::mirrorLayer(*layer, indexedRange({1}), nullptr,
                          optionsOf(Transfer::positiveToNegative, true));
    // xOf(3) is about -0.707, so b = 1 - (0.5 - 0.354), about 0.854: vertex 3 keeps about 0.146 of
    // its own {2: 1} row, though only vertex 1 was given.
    const float b = 1.0f - static_cast<float>(0.5 + 2.0 * xOf(3) / 4.0);
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 3),
                         {{1, 0.5f * b}, {2, 0.5f * b + (1.0f - b)}}));
    // The source side vertex in the seam zone takes a little of its own mirror image.
    const float own = 1.0f - static_cast<float>(0.5 + 2.0 * xOf(1) / 4.0);
    // Vertex 1 at x = 0.707 gives own of about 0.146, the share of vertex 3's original {2: 1}
    // mixed into its {0: 0.5, 2: 0.5}.
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 1),
                         {{0, 0.5f * (1.0f - own)}, {2, 0.5f * (1.0f - own) + own}}));
}

TEST_F(MirrorRing, OnlyTheRequestedPartsAreWrittenAndReported) {
    SkinLayerWeightList& mask = layer->mask;
    SkinLayerWeightList& dq = layer->dqWeights;
    // Mask and DQ start at 0 everywhere with a distinct value at vertex 0, so the value found at
    // vertex 4 shows which parts were copied.
    mask.resize(SIDES, 0.0f);
    dq.resize(SIDES, 0.0f);
    mask.setWeight(0, 0.75f);
    dq.setWeight(0, 0.25f);

    struct Case {
        MirrorOptions options;
        unsigned int changeType;
        bool weights, mask, dq;
    };
    // Each case requests a different subset, and the reported change type must name exactly that
    // subset even though the input range says CHANGE_ALL.
    const std::vector<Case> cases = {
        {optionsOf(Transfer::positiveToNegative, false, true, false), VertexRange::CHANGE_MASK,
         false, true, false},
        {optionsOf(Transfer::positiveToNegative, false, false, true),
         VertexRange::CHANGE_DQ_WEIGHTS, false, false, true},
        {optionsOf(Transfer::positiveToNegative, true, true, true), VertexRange::CHANGE_ALL, true,
         true, true},
    };
    for (const Case& c : cases) {
        for (unsigned int v = 0; v < SIDES; ++v)
            setRow(layer->influenceWeightList, v, positiveRows()[v]);
        // Vertex 4's mask and DQ go back to 0 and the rows are reset, so a write from an earlier
        // case cannot make a later one pass.
        mask.setWeight(4, 0.0f);
        dq.setWeight(4, 0.0f);
        VertexRange out;
        VertexRange range = indexedRange({0});
        range.changeType = VertexRange::CHANGE_ALL;
        Transfer::mirrorLayer(*layer, *layer, *layer, manager.getMirrorConfiguration(), range,
                              nullptr, c.options, out);
        SCOPED_TRACE(c.changeType);
        EXPECT_EQ(out.changeType, c.changeType);
        // The output lists the given vertex 0 and its counterpart 4 and nothing else.
        EXPECT_TRUE(out.contains(0) && out.contains(4));
        EXPECT_EQ(out.size(), 2u);
        // Vertex 4 gets vertex 0's {0: 1} as {1: 1} only when weights are requested; otherwise it
        // keeps {2: 1}.
        EXPECT_EQ(static_cast<bool>(rowsNear(rowOf(layer->influenceWeightList, 4), {{1, 1.0f}})),
                  c.weights);
        EXPECT_EQ(mask.getWeight(4) == 0.75f, c.mask);
        EXPECT_EQ(dq.getWeight(4) == 0.25f, c.dq);
    }
}

TEST_F(MirrorRing, WithoutMappingOrMeshNothingChanges) {
    Transfer::LocalMirrorConfiguration& configuration = manager.getMirrorConfiguration();
    auto mirrorAll = [&] {
        VertexRange all;
        all.setToAllVerts(SIDES);
        VertexRange out;
        Transfer::mirrorLayer(*layer, *layer, *layer, configuration, all, nullptr,
                              optionsOf(Transfer::positiveToNegative, true), out);
        return out;
    };
    // The mapping is copied into a separate object through copyFrom before it is cleared, so the
    // second half can put it back.
    const Transfer::InfluencesMapping mapping = [&] {
        Transfer::InfluencesMapping copy;
        copy.copyFrom(configuration.influencesMapping);
        return copy;
    }();
    // With no influence mapping the output range is empty and the rows stay as they were.
    configuration.influencesMapping.clear();
    EXPECT_TRUE(mirrorAll().empty());
    EXPECT_TRUE(layerRowsAre(positiveRows()));

    // This manager has no mesh: the association cannot be built, and nothing is mirrored.
    configuration.influencesMapping.copyFrom(mapping);
    // Dropping the cache forces a rebuild, which this meshless manager cannot do, so the
    // association stays uninitialized and the mirror reports nothing.
    configuration.vertexMapping.dropCache();
    EXPECT_TRUE(mirrorAll().empty());
    EXPECT_FALSE(configuration.vertexMapping.isInitialized());
    EXPECT_TRUE(layerRowsAre(positiveRows()));
}

// ---- mirror effect

TEST_F(MirrorRing, MirrorEffectMixesTheMirroredLayerAndFollowsLaterEdits) {
    // The effect leaves the layer's rows alone; flush is needed before the root mix shows the
    // mirrored result.
    layer->getEffects().setMirrorOptions(optionsOf(Transfer::positiveToNegative, true));
    flush();
    // The layer keeps its own rows; the mix sees the mirrored ones.
    EXPECT_TRUE(layerRowsAre(positiveRows()));
    const std::vector<Row> mirrored = mirroredRows();
    for (unsigned int v = 0; v < SIDES; ++v)
        EXPECT_TRUE(rowsNear(rootRow(v), mirrored[v])) << v;

    {
        // The edit is reported through vertexRangeChanged; the checks after the block expect the
        // mix to be updated once the scope ends.
        FlushUpdates scope(manager);
        setRow(layer->influenceWeightList, 1, {{0, 0.2f}, {2, 0.8f}});
        VertexRange changed = indexedRange({1});
        changed.changeType = VertexRange::CHANGE_WEIGHTS;
        layer->vertexRangeChanged(changed);
    }
    EXPECT_TRUE(rowsNear(rootRow(1), {{0, 0.2f}, {2, 0.8f}}));
    // Vertex 1 is on the source side, so its new row is used as is and copied with 0 renamed 1
    // onto counterpart 3.
    EXPECT_TRUE(rowsNear(rootRow(3), {{1, 0.2f}, {2, 0.8f}}));
}

TEST_F(MirrorRing, MirrorEffectWithoutMappingMixesTheLayerAsItIs) {
    // With no influence mapping the effect passes the layer's rows through unchanged.
    manager.getMirrorConfiguration().influencesMapping.clear();
    layer->getEffects().setMirrorOptions(optionsOf(Transfer::positiveToNegative, true));
    flush();
    const std::vector<Row> own = positiveRows();
    for (unsigned int v = 0; v < SIDES; ++v)
        EXPECT_TRUE(rowsNear(rootRow(v), own[v])) << v;
}

TEST_F(MirrorRing, MirrorEffectMaskAndDqFollowTheLayersOwnLists) {
    // Mask is 1 everywhere except 0.5 at vertex 0, and weights are not mirrored, so only the
    // mask's copy at vertex 4 can differ.
    layer->mask.resize(SIDES, 1.0f);
    layer->mask.setWeight(0, 0.5f);
    layer->getEffects().setMirrorOptions(optionsOf(Transfer::positiveToNegative, false, true));
    flush();
    // The mirrored mask lives in the effect's own data, apart from the layer's mask checked below.
    const SkinLayerWeightList& mirroredMask = layer->getEffects().getMirroredData().mask;
    ASSERT_TRUE(mirroredMask.isInitialized());
    EXPECT_FLOAT_EQ(mirroredMask.getWeight(4), 0.5f);
    EXPECT_FLOAT_EQ(layer->mask.getWeight(4), 1.0f);
    // The layer has no blend weights, so neither has its mirror.
    EXPECT_FALSE(layer->getEffects().getMirroredData().dqWeights.isInitialized());
    // The mix uses the mirrored mask: half of vertex 4's row comes from below (nothing).
    EXPECT_TRUE(rowsNear(rootRow(4), {{2, 0.5f}}));
}

// ---- the layers command

class MirrorCommand : public layers_test::PluginLoadedTest {
protected:
    void SetUp() override {
        PluginLoadedTest::SetUp();
        cylinder = std::make_unique<layers_test::BoundCylinder>();
        // Every vertex starts fully on influence 2.
        for (unsigned int v = 0; v < VERTICES; ++v)
            cylinder->setWeight(v, 2, 1.0);
        MDGModifier modifier;
        // The data node is committed first, then linked to the skin cluster's message plug in a
        // second modifier; findManager is called only after both succeed.
        const MObject dataNode = modifier.createNode(vdSkinLayerDataNode::NODEID);
        ASSERT_EQ(modifier.doIt(), MS::kSuccess);
        MDGModifier connect;
        connect.connect(layers_test::BoundCylinder::plug(cylinder->skinCluster, "message"),
                        MPlug(dataNode, vdSkinLayerDataNode::attrSkinCluster));
        ASSERT_EQ(connect.doIt(), MS::kSuccess);
        skin = MFnDependencyNode(cylinder->skinCluster).name().asChar();
        manager = SkinLayerManager::findManager(cylinder->skinCluster);
        ASSERT_NE(manager, nullptr);
        // The cylinder's vertices are treated as rings of SIDES, the layout counterpart and xOf
        // assume.
        buildRingMirror(manager->getMirrorConfiguration().vertexMapping, VERTICES);
        // Marks the hand-built association, to tell it from a rebuilt one.
        manager->getMirrorConfiguration().vertexMapping.getVertexTransferInfo(0).axisPosition = 42;
    }
    void TearDown() override {
        // Undo history is flushed before the cylinder goes, so no queued command from this test is
        // left for the next one.
        MGlobal::executeCommand("flushUndo");
        cylinder.reset();
        PluginLoadedTest::TearDown();
    }

    static MStatus run(const std::string& flags) {
        // Passing false, true runs the command without echoing it and with undo enabled, which the
        // undo and redo checks rely on.
        return MGlobal::executeCommand(MString(("vrdl2Layers " + flags).c_str()), false, true);
    }
    bool associationKept() const {
        const Transfer::VertexTransferAssociations& mapping =
            manager->getMirrorConfiguration().vertexMapping;
        // A dropped association fails isInitialized; one replaced by a rebuild is told apart by
        // the 42 marker.
        return mapping.isInitialized() && mapping.getVertexTransferInfo(0).axisPosition == 42;
    }
    // Influence 0 on the positive side of every ring (sides 0, 1, 7), 2 elsewhere.
    void paintPositiveSide() {
        std::string weights;
        for (unsigned int v = 0; v < VERTICES; ++v) {
            const unsigned int side = v % SIDES;
            // Values are comma-separated, one per vertex, with no leading comma, so the first ring
            // reads 1,1,0,0,0,0,0,1.
            weights += (v == 0 ? "" : ",");
            weights += side == 0 || side == 1 || side == 7 ? "1" : "0";
        }
        ASSERT_EQ(run("-id 1 -pt 0 -w \"" + weights + "\" " + skin), MS::kSuccess);
    }

    static constexpr unsigned int VERTICES = layers_test::BoundCylinder::VERTEX_COUNT;
    std::unique_ptr<layers_test::BoundCylinder> cylinder;
    std::string skin;
    SkinLayerManager* manager = nullptr;
};

TEST_F(MirrorCommand, OnlyAChangedAxisOrModeDropsTheVertexAssociation) {
    // These settings do not count as an axis or mode change, since the hand-built association
    // survives them.
    ASSERT_EQ(run("-cmm -ma X -vtm closestPoint -mw 0.3 -im \"0,1,1,0\" " + skin), MS::kSuccess);
    EXPECT_TRUE(associationKept());
    ASSERT_EQ(run("-cmm -ma z " + skin), MS::kSuccess);
    EXPECT_FALSE(manager->getMirrorConfiguration().vertexMapping.isInitialized());

    // Rebuilt and marked again so the mode change is tested on its own.
    buildRingMirror(manager->getMirrorConfiguration().vertexMapping, VERTICES);
    manager->getMirrorConfiguration().vertexMapping.getVertexTransferInfo(0).axisPosition = 42;
    ASSERT_EQ(run("-cmm -vtm uvSpace " + skin), MS::kSuccess);
    EXPECT_FALSE(manager->getMirrorConfiguration().vertexMapping.isInitialized());
}

TEST_F(MirrorCommand, MirrorFlagsMirrorTheLayerUndoably) {
    ASSERT_EQ(run("-cmm -im \"0,1,1,0,2,2\" -mw 0 " + skin), MS::kSuccess);
    ASSERT_EQ(run("-add -n base " + skin), MS::kSuccess);
    paintPositiveSide();
    // Side 3 is the mirror image of side 1.
    EXPECT_DOUBLE_EQ(cylinder->weight(3, 1), 0.0);
    // Direction 1 copies positive to negative: side 3 takes side 1's influence 0 as influence 1,
    // and side 1 keeps its own.
    ASSERT_EQ(run("-id 1 -mlw true -md 1 " + skin), MS::kSuccess);
    EXPECT_NEAR(cylinder->weight(3, 1), 1.0, 1e-6);
    EXPECT_NEAR(cylinder->weight(1, 0), 1.0, 1e-6);
    // The mirror ran through the undoable command, so undo and redo remove and reapply vertex 3's
    // change.
    ASSERT_EQ(MGlobal::executeCommand("undo"), MS::kSuccess);
    EXPECT_NEAR(cylinder->weight(3, 1), 0.0, 1e-6);
    ASSERT_EQ(MGlobal::executeCommand("redo"), MS::kSuccess);
    EXPECT_NEAR(cylinder->weight(3, 1), 1.0, 1e-6);

    // Direction 0 means negative to positive: side 1 takes side 3's (now influence 1) row.
    ASSERT_EQ(run("-id 1 -mlw true -md 0 " + skin), MS::kSuccess);
    EXPECT_NEAR(cylinder->weight(1, 0), 1.0, 1e-6);
    // A width flag in the same call as -mlw is rejected with kInvalidParameter rather than
    // applied.
    EXPECT_EQ(run("-id 1 -mlw true -mw 0.2 " + skin), MS::kInvalidParameter);
}

TEST_F(MirrorCommand, WidthAloneKeepsTheAssociationButReMirrorsEffects) {
    ASSERT_EQ(run("-cmm -im \"0,1,1,0,2,2\" -mw 0 " + skin), MS::kSuccess);
    ASSERT_EQ(run("-add -n base " + skin), MS::kSuccess);
    paintPositiveSide();
    // With -cme the mirror is kept as an effect, so the later width change alters vertex 3 with no
    // new mirror call.
    ASSERT_EQ(run("-id 1 -cme -mlw true " + skin), MS::kSuccess);
    EXPECT_NEAR(cylinder->weight(3, 1), 1.0, 1e-6);
    // A seam of width 4 reaches side 3 at x = -0.707: it keeps part of its own row now.
    ASSERT_EQ(run("-cmm -mw 4 " + skin), MS::kSuccess);
    EXPECT_TRUE(associationKept());
    // b is about 0.854, so vertex 3 keeps about 0.146 on influence 2.
    const double b = 1.0 - (0.5 + 2.0 * xOf(3) / 4.0);
    EXPECT_NEAR(cylinder->weight(3, 1), b, 1e-5);
    EXPECT_NEAR(cylinder->weight(3, 2), 1.0 - b, 1e-5);
}

TEST_F(MirrorCommand, AMappingIsAskedForOnlyWhileNoneIsConfigured) {
    // Reads back what pythonLog recorded, where the manager's mapping request is expected to
    // appear.
    auto pythonLog = [] {
        MStringArray texts;
        EXPECT_EQ(MGlobal::executeCommand("pythonLog -q", texts), MS::kSuccess);
        return texts;
    };
    ASSERT_EQ(MGlobal::executeCommand("pythonLog -clear"), MS::kSuccess);
    // With no influence mapping configured, the request logs one Python call naming the target
    // mesh's absolute name.
    manager->getMirrorConfiguration().requestInfluencesMapping();
    const MStringArray asked = pythonLog();
    ASSERT_EQ(asked.length(), 1u);
    const std::string expected =
        std::string("from Vardel2 import pluginCallbacks; "
                    "pluginCallbacks.initializeInfluencesMirrorMapping(\"") +
        MFnDependencyNode(manager->getTargetMesh()).absoluteName().asChar() + "\")";
    EXPECT_EQ(std::string(asked[0].asChar()), expected);

    ASSERT_EQ(run("-cmm -im \"0,1,1,0\" " + skin), MS::kSuccess);
    // Once -im configures a mapping, the request logs nothing more, so the count stays 1.
    manager->getMirrorConfiguration().requestInfluencesMapping();
    EXPECT_EQ(pythonLog().length(), 1u);
}

} // namespace
