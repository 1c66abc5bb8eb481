/*
 * Checks that LayerEffects hands out the source layer's weights, mask and dq lists until the
 * mirror options mirror a part, after which only that part's getter returns the mirrored copy. It
 * also checks when the changed callback fires, and that a layer with a mirror effect mixes into
 * the root from its effective data, with edits reported through vertexRangeChanged reaching the
 * mirrored data.
 */
#include "core/LayerEffects.h"

#include "core/transfer/transfer.h"

#include "layerTestUtils.h"

#include <gtest/gtest.h>

namespace {

using layers_test::addLayer;
using layers_test::LayerManagerTest;
using layers_test::rowOf;
using layers_test::rowsNear;
using layers_test::setAllRows;
using layers_test::setRow;

TEST(LayerEffects, ReadsTheSourceUntilAPartIsMirrored) {
    LayerWeightData source;
    LayerEffects effects(source);
    // The effects start with direction positiveToNegative, while a default-built MirrorOptions has
    // guess, so the two defaults are checked separately.
    EXPECT_EQ(effects.getMirrorOptions().direction, Transfer::positiveToNegative);
    EXPECT_EQ(Transfer::MirrorOptions().direction, Transfer::guess);
    EXPECT_EQ(&effects.getEffectiveInfluenceWeights(), &source.influenceWeightList);
    EXPECT_EQ(&effects.getEffectiveMask(), &source.mask);
    EXPECT_EQ(&effects.getEffectiveDq(), &source.dqWeights);

    // Each single-part case shows one getter switching to the mirrored copy while the other two
    // stay on the source; the last case switches all three.
    struct Case {
        bool weights, mask, dq;
    };
    for (const Case c : {Case{true, false, false}, Case{false, true, false},
                         Case{false, false, true}, Case{true, true, true}}) {
        Transfer::MirrorOptions options;
        options.direction = Transfer::flip;
        options.mirrorWeights = c.weights;
        options.mirrorMask = c.mask;
        options.mirrorDq = c.dq;
        effects.setMirrorOptions(options);
        LayerWeightData& mirrored = effects.getMirroredData();
        EXPECT_EQ(&effects.getEffectiveInfluenceWeights(),
                  c.weights ? &mirrored.influenceWeightList : &source.influenceWeightList);
        EXPECT_EQ(&effects.getEffectiveMask(), c.mask ? &mirrored.mask : &source.mask);
        EXPECT_EQ(&effects.getEffectiveDq(), c.dq ? &mirrored.dqWeights : &source.dqWeights);
        EXPECT_EQ(effects.getMirrorOptions().direction, Transfer::flip);
    }
}

TEST(LayerEffects, OptionsAlwaysReportOtherInputsOnlyWhenSomethingIsMirrored) {
    LayerWeightData source;
    LayerEffects effects(source);
    int calls = 0;
    effects.setChangedCallback([&calls] { ++calls; });

    // While nothing is mirrored, other inputs changing notifies nobody, but every setMirrorOptions
    // call notifies, even when it repeats the same options.
    effects.otherInputsToMirrorChanged();
    EXPECT_EQ(calls, 0);
    effects.setMirrorOptions(Transfer::MirrorOptions());
    EXPECT_EQ(calls, 1);
    effects.setMirrorOptions(Transfer::MirrorOptions());
    EXPECT_EQ(calls, 2);

    Transfer::MirrorOptions options;
    options.mirrorDq = true;
    // With dq mirrored, both the options change and the other-inputs notice fire, taking the count
    // from 2 to 4.
    effects.setMirrorOptions(options);
    effects.otherInputsToMirrorChanged();
    EXPECT_EQ(calls, 4);
}

class MirrorEffectMixTest : public LayerManagerTest {};

// Until the mirror computation exists a mirror effect maps every vertex onto itself, so a layer
// mixes the same with or without one.
TEST_F(MirrorEffectMixTest, AMirroredLayerMixesAsItsEffectiveData) {
    SkinLayer* bottom = addLayer(manager, &root());
    SkinLayer* top = addLayer(manager, &root());
    setAllRows(bottom->influenceWeightList, {{1, 1.0f}});
    setAllRows(top->influenceWeightList, {{2, 0.5f}});
    top->mask.resize(vertexCount, 0.5f);
    flush();
    // Top's row sum 0.5 at mask 0.5 gives it 0.25 of influence 2, and bottom keeps (1 - 0.25) / 1
    // = 0.75 of influence 1.
    ASSERT_TRUE(rowsNear(rootRow(0), {{1, 0.75f}, {2, 0.25f}}));

    Transfer::MirrorOptions options;
    options.mirrorWeights = true;
    options.mirrorMask = true;
    top->getEffects().setMirrorOptions(options);
    EXPECT_TRUE(
        rowsNear(rowOf(top->getEffects().getMirroredData().influenceWeightList, 3), {{2, 0.5f}}));
    EXPECT_FLOAT_EQ(top->getEffects().getMirroredData().mask.getWeight(3), 0.5f);
    EXPECT_TRUE(rowsNear(rootRow(0), {{1, 0.75f}, {2, 0.25f}}));

    // Edits of the layer reach the mirrored data through the flattener.
    setRow(top->influenceWeightList, 5, {{7, 1.0f}});
    {
        // The range is reported inside a FlushUpdates scope so the queued updates are flushed
        // before the checks below.
        FlushUpdates scope(manager);
        VertexRange range;
        range.changeType = VertexRange::CHANGE_WEIGHTS;
        range.addVertex(5);
        top->vertexRangeChanged(range);
    }
    EXPECT_TRUE(
        rowsNear(rowOf(top->getEffects().getMirroredData().influenceWeightList, 5), {{7, 1.0f}}));
    // At vertex 5 top now has sum 1 at mask 0.5, so it takes 0.5 and bottom is scaled to 0.5;
    // vertex 4 was not in the range and keeps the old mix.
    EXPECT_TRUE(rowsNear(rootRow(5), {{1, 0.5f}, {7, 0.5f}}));
    EXPECT_TRUE(rowsNear(rootRow(4), {{1, 0.75f}, {2, 0.25f}}));
}

} // namespace
