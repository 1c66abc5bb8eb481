/*
 * Checks SkinLayer on a manager whose mesh has three vertices. It covers tree edits (refusing
 * cycles and too deep nesting, child ordering, moving and detaching), properties (opacity and
 * mask, paint target, vertex count growth, text form) and the undoable weight edits. Each undoable
 * edit writes its earlier state into WeightsChange records, and restore() or restoreWeights() puts
 * that state back. Tree and weight edits mark layers dirty and add a vertex range to the
 * flattener's pending changes, which flush() or a closing FlushUpdates scope mixes into the root.
 * A parameterised suite traces mergeDown through worked weight cases.
 */
#include "core/SkinLayer.h"

#include "core/StatusException.h"
#include "core/WeightsChange.h"

#include "layerTestUtils.h"

#include <gtest/gtest.h>

#include <memory>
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

class SkinLayerTest : public LayerManagerTest {
protected:
    // Three vertices, so rows 0 to 2 exist and a whole-layer change has size 3.
    SkinLayerTest() : LayerManagerTest(3) {}
};

// ---- tree

TEST_F(SkinLayerTest, ANewLayerHasTheDocumentedDefaults) {
    // An index of -2 marks a layer with no parent, the same value getChildIndex gives for a layer
    // that is not a child.
    SkinLayer* layer = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_EQ(layer->getIndex(), -2);
    EXPECT_EQ(layer->getName(), "<untitled>");
    EXPECT_EQ(layer->getOpacity(), 1.0f);
    EXPECT_TRUE(layer->isEnabled());
    EXPECT_EQ(layer->getCurrPaintTarget(), PAINT_TARGET_UNDEFINED);
    EXPECT_FALSE(layer->currTargetIsDefined());
    EXPECT_FALSE(layer->isDirty());
    EXPECT_FALSE(layer->mask.isInitialized());
    EXPECT_FALSE(layer->dqWeights.isInitialized());
    EXPECT_EQ(layer->influenceWeightList.getNumVerts(), 3u);
    EXPECT_EQ(layer->getEffects().getMirrorOptions().direction, Transfer::positiveToNegative);
    EXPECT_FALSE(layer->getEffects().isMirrorEnabled());
}

// Both the layer itself and its grandchild are refused with kInvalidParameter, and after each
// refusal the a-b-c chain is unchanged.
TEST_F(SkinLayerTest, ParentingOntoItselfOrADescendantIsRefusedAndChangesNothing) {
    SkinLayer* a = addLayer(manager, &root(), "a");
    SkinLayer* b = addLayer(manager, a, "b");
    SkinLayer* c = addLayer(manager, b, "c");

    for (SkinLayer* newParent : {a, c}) {
        try {
            a->setParent(newParent, -1);
            ADD_FAILURE() << "no exception for parent " << toString(newParent);
        } catch (const StatusException& e) {
            EXPECT_STREQ(e.what(), "Can't create circular dependency");
            EXPECT_EQ(e.getStatus(), MS::kInvalidParameter);
        }
        EXPECT_EQ(a->getParent(), &root());
        EXPECT_EQ(root().getChildren(), std::vector<SkinLayer*>{a});
        EXPECT_EQ(a->getChildren(), std::vector<SkinLayer*>{b});
        EXPECT_EQ(b->getChildren(), std::vector<SkinLayer*>{c});
    }
    // hasParent tests for any ancestor, not only the direct parent, and a layer is not its own
    // ancestor.
    EXPECT_TRUE(c->hasParent(a));
    EXPECT_TRUE(c->hasParent(&root()));
    EXPECT_FALSE(a->hasParent(c));
    EXPECT_FALSE(a->hasParent(a));
}

// Depth counts the layers above, height the levels below; together they bound the tree.
TEST_F(SkinLayerTest, NestingDeeperThanATreeMayBeIsRefusedAndChangesNothing) {
    // Build a chain of MAX_DEPTH layers under the root, so that the last one sits exactly at the
    // deepest level allowed.
    std::vector<SkinLayer*> chain{&root()};
    for (int level = 1; level <= SkinLayer::MAX_DEPTH; ++level)
        chain.push_back(addLayer(manager, chain.back(), "level"));
    EXPECT_EQ(chain.back()->getDepth(), SkinLayer::MAX_DEPTH);
    // chain[1] is at depth 1, with MAX_DEPTH - 1 levels below it.
    EXPECT_EQ(chain[1]->getHeight(), SkinLayer::MAX_DEPTH - 1);

    // A pair (a layer and its child) fits where its child is not pushed past the bottom.
    SkinLayer* pair = addLayer(manager, &root(), "pair");
    addLayer(manager, pair, "pair child");
    // A single layer under the deepest chain layer would land at MAX_DEPTH + 1. The pair under
    // chain[MAX_DEPTH - 1] would push its child to MAX_DEPTH + 1. Under chain[MAX_DEPTH - 2] the
    // child lands exactly at MAX_DEPTH.
    const struct {
        SkinLayer* layer;
        SkinLayer* parent;
        bool refused;
    } cases[] = {
        {addLayer(manager, &root(), "single"), chain[SkinLayer::MAX_DEPTH], true},
        {pair, chain[SkinLayer::MAX_DEPTH - 1], true},
        {pair, chain[SkinLayer::MAX_DEPTH - 2], false},
    };
    for (const auto& c : cases) {
        SkinLayer* before = c.layer->getParent();
        try {
            c.layer->setParent(c.parent, -1);
            EXPECT_FALSE(c.refused);
        } catch (const StatusException& e) {
            EXPECT_TRUE(c.refused);
            EXPECT_STREQ(e.what(), "layers can't be nested more than 128 levels deep");
            EXPECT_EQ(e.getStatus(), MS::kInvalidParameter);
            // A refused move leaves the layer under its previous parent.
            EXPECT_EQ(c.layer->getParent(), before);
        }
    }
    // The accepted move put the pair's child at exactly the deepest allowed level.
    EXPECT_EQ(pair->getChildren().front()->getDepth(), SkinLayer::MAX_DEPTH);
}

// Negative indices and indices at or past the end (3, 99) append the layer. Indices 0 to 2 insert
// it before the child now at that place, and every child's getIndex then matches its new position.
TEST_F(SkinLayerTest, IndexChoosesThePositionAmongTheChildren) {
    struct Case {
        int index;
        std::vector<int> expectedOrder; // 3 is the new layer, 0..2 the existing children
    };
    const Case cases[] = {
        {-1, {0, 1, 2, 3}}, {-2, {0, 1, 2, 3}}, {0, {3, 0, 1, 2}},  {1, {0, 3, 1, 2}},
        {2, {0, 1, 3, 2}},  {3, {0, 1, 2, 3}},  {99, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        // A fresh manager for each case keeps the order of one case from leaking into the next.
        SkinLayerManager local;
        SkinLayer* layers[4];
        for (int i = 0; i < 3; ++i)
            layers[i] = addLayer(local, local.getRootLayer());
        layers[3] = local.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
        layers[3]->setParent(local.getRootLayer(), c.index);

        std::vector<SkinLayer*> expected;
        for (int i : c.expectedOrder)
            expected.push_back(layers[i]);
        EXPECT_EQ(local.getRootLayer()->getChildren(), expected) << "index " << c.index;
        for (int position = 0; position < 4; ++position)
            EXPECT_EQ(expected[position]->getIndex(), position) << "index " << c.index;
    }
}

// Moving a child after a flush dirties the parent it left, its new parent and the root, and queues
// the whole mesh.
TEST_F(SkinLayerTest, MovingALayerTakesItFromItsOldParentAndDirtiesBothParents) {
    SkinLayer* a = addLayer(manager, &root(), "a");
    SkinLayer* b = addLayer(manager, &root(), "b");
    SkinLayer* child = addLayer(manager, a, "child");
    flush();
    ASSERT_FALSE(a->isDirty());

    child->setParent(b, 0);
    EXPECT_TRUE(a->getChildren().empty());
    EXPECT_EQ(b->getChildren(), std::vector<SkinLayer*>{child});
    // -2 means the layer is no longer a child of a.
    EXPECT_EQ(a->getChildIndex(child), -2);
    EXPECT_EQ(b->getChildIndex(child), 0);
    EXPECT_TRUE(a->isDirty());
    EXPECT_TRUE(b->isDirty());
    EXPECT_TRUE(root().isDirty());
    EXPECT_EQ(manager.getFlattener().getPendingChanges().size(), vertexCount);
    // The child's weight list, and the list in its mirrored data, now take b's list as their
    // parent map.
    EXPECT_EQ(child->influenceWeightList.getParentMap(), &b->influenceWeightList);
    EXPECT_EQ(child->getEffects().getMirroredData().influenceWeightList.getParentMap(),
              &b->influenceWeightList);
}

TEST_F(SkinLayerTest, DetachingTheCurrentLayerLeavesNoCurrentLayer) {
    SkinLayer* current = addLayer(manager, &root());
    SkinLayer* other = addLayer(manager, &root());
    manager.setCurrentLayer(current);

    // Detaching another layer keeps the current layer and clears the detached layer's parent map.
    other->setParent(nullptr, -1);
    EXPECT_EQ(manager.getCurrentLayer(), current);
    EXPECT_EQ(other->influenceWeightList.getParentMap(), nullptr);

    // Once the current layer leaves the tree it stops being current, which matches the rule that a
    // current layer must be under the root.
    current->setParent(nullptr, -1);
    EXPECT_EQ(manager.getCurrentLayer(), nullptr);
    EXPECT_TRUE(root().getChildren().empty());
    EXPECT_EQ(current->getIndex(), -2);

    // Detaching a group takes the current layer inside it out of the tree too.
    SkinLayer* group = addLayer(manager, &root());
    // inside is a grandchild of group, so the current layer is cleared even when it leaves the
    // tree through an ancestor.
    SkinLayer* inside = addLayer(manager, addLayer(manager, group));
    manager.setCurrentLayer(inside);
    group->setParent(nullptr, -1);
    EXPECT_EQ(manager.getCurrentLayer(), nullptr);
}

// ---- properties

TEST_F(SkinLayerTest, VertexOpacityIsOpacityTimesTheMask) {
    // With no mask, the vertex opacity is the layer opacity; with a mask it is the opacity times
    // the mask weight, so 0.5 × 0.4 = 0.2.
    SkinLayer* layer = addLayer(manager, &root());
    layer->setOpacity(0.5f);
    EXPECT_FLOAT_EQ(layer->getVertexOpacity(1), 0.5f);

    layer->mask.resize(3, 1.0f);
    layer->mask.setWeight(1, 0.4f);
    EXPECT_FLOAT_EQ(layer->getVertexOpacity(1), 0.2f);
    // Vertex 0 keeps its mask weight of 1.0, so its opacity stays 0.5.
    EXPECT_FLOAT_EQ(layer->getVertexOpacity(0), 0.5f);
}

TEST_F(SkinLayerTest, OpacityAndEnabledChangesMixWhenTheirScopeCloses) {
    SkinLayer* layer = addLayer(manager, &root());
    setAllRows(layer->influenceWeightList, {{4, 1.0f}});
    flush();
    ASSERT_TRUE(rowsNear(rootRow(0), {{4, 1.0f}}));

    // With no scope open, the change is mixed at once, so nothing stays pending and the root row
    // already shows 0.25.
    layer->setOpacity(0.25f);
    EXPECT_TRUE(manager.getFlattener().getPendingChanges().empty());
    EXPECT_TRUE(rowsNear(rootRow(2), {{4, 0.25f}}));

    {
        FlushUpdates outer(manager);
        layer->setEnabled(false);
        // Inside the scope, disabling the layer has not reached the root yet; only the close
        // removes its weights.
        EXPECT_TRUE(rowsNear(rootRow(2), {{4, 0.25f}}));
    }
    EXPECT_TRUE(rowsNear(rootRow(2), {}));
}

TEST_F(SkinLayerTest, AnUnchangedPaintTargetDoesNothingAChangedOneClosesAScope) {
    SkinLayer* layer = addLayer(manager, &root());
    setAllRows(layer->influenceWeightList, {{1, 1.0f}});
    // Left pending on purpose: only a closing scope mixes it.
    layer->wholeLayerChanged(VertexRange::CHANGE_WEIGHTS);

    // Setting the same target again does nothing, so the pending change stays.
    layer->setCurrPaintTarget(PAINT_TARGET_UNDEFINED);
    EXPECT_FALSE(manager.getFlattener().getPendingChanges().empty());

    // A real change of target flushes the pending weights into the root.
    layer->setCurrPaintTarget(PAINT_TARGET_MASK);
    EXPECT_EQ(layer->getCurrPaintTarget(), PAINT_TARGET_MASK);
    EXPECT_TRUE(layer->currTargetIsDefined());
    EXPECT_FALSE(layer->currTargetIsInfluence());
    EXPECT_TRUE(manager.getFlattener().getPendingChanges().empty());
    EXPECT_TRUE(rowsNear(rootRow(0), {{1, 1.0f}}));

    // A non-negative target such as 7 counts as an influence, while the mask and DQ targets are
    // negative constants.
    layer->setCurrPaintTarget(7);
    EXPECT_TRUE(layer->currTargetIsInfluence());
    EXPECT_STREQ(PaintTargetNames::MASK, "mask");
    EXPECT_STREQ(PaintTargetNames::DQ, "dq");
    EXPECT_EQ(PAINT_TARGET_DQ, -3);
}

TEST_F(SkinLayerTest, MeshVertCountGrowsOnlyInitializedLists) {
    SkinLayerManager local;
    SkinLayer* layer = local.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
    // Only the mask is initialised before the count is set. It grows from 2 to 5, keeps 0.7 on the
    // old vertices and gets 0 on the new ones, while the uninitialised DQ weights stay empty.
    layer->mask.resize(2, 0.7f);
    local.setMeshVertCount(5);
    EXPECT_EQ(layer->mask.getSize(), 5u);
    EXPECT_FLOAT_EQ(layer->mask.getWeight(1), 0.7f);
    EXPECT_FLOAT_EQ(layer->mask.getWeight(4), 0.0f);
    EXPECT_FALSE(layer->dqWeights.isInitialized());
    EXPECT_EQ(layer->influenceWeightList.getNumVerts(), 5u);
}

TEST_F(SkinLayerTest, TextFormNamesIdAndName) {
    SkinLayer* layer = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
    layer->setName("Arms");
    // The text form is "{Layer#<id> '<name>'}", and a null layer gives a fixed text.
    EXPECT_EQ(toString(layer), "{Layer#1 'Arms'}");
    EXPECT_EQ(toString(nullptr), "{layer: NULL}");
    EXPECT_EQ(toString(&root()), "{Layer#0 '<root>'}");
}

// ---- undoable edits

TEST_F(SkinLayerTest, TransparencyToMaskTakesTheRowSums) {
    // The mask becomes each row's sum: vertex 0 gives 0.5 + 0.5 = 1.0, vertex 1 gives 0.3 and the
    // empty vertex 2 gives 0. The weights are not changed.
    SkinLayer* layer = addLayer(manager, &root());
    setRow(layer->influenceWeightList, 0, {{0, 0.5f}, {3, 0.5f}});
    setRow(layer->influenceWeightList, 1, {{0, 0.3f}});
    WeightsChange maskChange;

    layer->transparencyToMask(&maskChange);

    ASSERT_TRUE(layer->mask.isInitialized());
    EXPECT_FLOAT_EQ(layer->mask.getWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(layer->mask.getWeight(1), 0.3f);
    EXPECT_FLOAT_EQ(layer->mask.getWeight(2), 0.0f);
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 1), {{0, 0.3f}}));

    // The layer had no mask: undo takes it away again.
    maskChange.restore();
    EXPECT_FALSE(layer->mask.isInitialized());
}

// Without a mask there is nothing to fold in, so the weights are unchanged and both records stay
// empty.
TEST_F(SkinLayerTest, MaskToTransparencyWithoutAMaskChangesAndRecordsNothing) {
    SkinLayer* layer = addLayer(manager, &root());
    setAllRows(layer->influenceWeightList, {{2, 0.8f}});
    WeightsChange weightsChange;
    WeightsChange maskChange;

    layer->maskToTransparency(&weightsChange, &maskChange);
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 0), {{2, 0.8f}}));

    // An empty record restores nothing.
    setAllRows(layer->influenceWeightList, {{2, 0.1f}});
    weightsChange.restore();
    maskChange.restore();
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 0), {{2, 0.1f}}));
    EXPECT_FALSE(layer->mask.isInitialized());
}

TEST_F(SkinLayerTest, MaskToTransparencyScalesRowsReleasesTheMaskAndRestores) {
    SkinLayer* layer = addLayer(manager, &root());
    setAllRows(layer->influenceWeightList, {{2, 0.6f}, {5, 0.4f}});
    // The mask is 0.5, 1.0 and 0.0 on the three vertices.
    layer->mask.resize(3, 0.0f);
    layer->mask.setWeight(0, 0.5f);
    layer->mask.setWeight(1, 1.0f);
    flush();
    WeightsChange weightsChange;
    WeightsChange maskChange;

    // Each row is multiplied by its mask weight: vertex 0 becomes 0.3 and 0.2, vertex 1 is
    // unchanged, vertex 2 is emptied, and the mask is released.
    layer->maskToTransparency(&weightsChange, &maskChange);
    EXPECT_FALSE(layer->mask.isInitialized());
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 0), {{2, 0.3f}, {5, 0.2f}}));
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 1), {{2, 0.6f}, {5, 0.4f}}));
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 2), {}));

    // Restoring both records brings back the mask and the rows.
    layer->restoreWeights(&weightsChange, &maskChange);
    ASSERT_TRUE(layer->mask.isInitialized());
    EXPECT_FLOAT_EQ(layer->mask.getWeight(0), 0.5f);
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 2), {{2, 0.6f}, {5, 0.4f}}));
    // The mask came back, so the whole layer is re-mixed.
    EXPECT_EQ(manager.getFlattener().getPendingChanges().size(), vertexCount);
    EXPECT_FALSE(manager.getFlattener().getPendingChanges().isIndexed());
}

// A random-access record covers only vertices 2 and 0. Restoring it queues an indexed range of
// just those two vertices with CHANGE_ALL and marks the layer dirty.
TEST_F(SkinLayerTest, RestoringARandomAccessRecordReMixesOnlyItsVertices) {
    SkinLayer* layer = addLayer(manager, &root());
    setAllRows(layer->influenceWeightList, {{1, 1.0f}});
    flush();
    // The indices are not sorted; contains still finds both.
    std::unique_ptr<unsigned int[]> indices(new unsigned int[2]{2, 0});
    WeightsChange weightsChange;
    weightsChange.initializeMapRandomAccess(std::move(indices), 2, layer->influenceWeightList);
    // Overwrite every row, so that only the recorded vertices get their old weights back.
    setAllRows(layer->influenceWeightList, {{1, 0.5f}});

    layer->restoreWeights(&weightsChange, nullptr);

    const VertexRange& pending = manager.getFlattener().getPendingChanges();
    EXPECT_TRUE(pending.isIndexed());
    EXPECT_EQ(pending.size(), 2u);
    EXPECT_TRUE(pending.contains(0));
    EXPECT_TRUE(pending.contains(2));
    EXPECT_EQ(pending.changeType, VertexRange::CHANGE_ALL);
    EXPECT_TRUE(layer->isDirty());
}

TEST_F(SkinLayerTest, InitializeWeightsChangesSnapshotsEveryVertex) {
    SkinLayer* layer = addLayer(manager, &root());
    setAllRows(layer->influenceWeightList, {{1, 0.9f}});
    layer->mask.resize(3, 0.25f);
    WeightsChange weightsChange;
    WeightsChange maskChange;
    // Both records span vertices 0 to 2, so any later edit can be undone in full.
    layer->initializeWeightsChanges(&weightsChange, &maskChange);
    EXPECT_EQ(weightsChange.getFirstVert(), 0u);
    EXPECT_EQ(weightsChange.getLastVert(), 2u);

    setAllRows(layer->influenceWeightList, {{1, 0.1f}, {6, 0.2f}});
    layer->mask.setWeight(2, 1.0f);
    weightsChange.restore();
    maskChange.restore();
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 2), {{1, 0.9f}}));
    EXPECT_FLOAT_EQ(layer->mask.getWeight(2), 0.25f);
}

// Only row 1 has weights. Its sum of 0.4 is scaled up to 1, so each weight becomes 0.5; empty rows
// are left alone.
TEST_F(SkinLayerTest, FloodToTransparencyNormalizesWeightedRows) {
    SkinLayer* layer = addLayer(manager, &root());
    setRow(layer->influenceWeightList, 1, {{0, 0.2f}, {1, 0.2f}});
    WeightsChange weightsChange;
    layer->floodToTransparency(&weightsChange);
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 1), {{0, 0.5f}, {1, 0.5f}}));
    weightsChange.restore();
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 1), {{0, 0.2f}, {1, 0.2f}}));
}

// One mergeDown example: below and above are written to every vertex of the two sibling layers,
// and expected is checked on vertex 1.
struct MergeDownCase {
    const char* name;
    Row below;
    Row above;
    float aboveOpacity;
    float aboveMask; // negative: no mask
    Row expected;
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const MergeDownCase& c, std::ostream* os) {
    *os << c.name;
}

class MergeDownTest : public SkinLayerTest, public ::testing::WithParamInterface<MergeDownCase> {};

TEST_P(MergeDownTest, MergesIntoTheSiblingBelow) {
    const MergeDownCase& c = GetParam();
    SkinLayer* below = addLayer(manager, &root(), "below");
    SkinLayer* above = addLayer(manager, &root(), "above");
    // An empty below row is left unwritten, so that layer keeps no weights at all.
    if (!c.below.empty())
        setAllRows(below->influenceWeightList, c.below);
    setAllRows(above->influenceWeightList, c.above);
    above->setOpacity(c.aboveOpacity);
    if (c.aboveMask >= 0.0f)
        above->mask.resize(3, c.aboveMask);
    WeightsChange weightsChange;

    above->mergeDown(&weightsChange);

    EXPECT_TRUE(rowsNear(rowOf(below->influenceWeightList, 1), c.expected));
    // Only weights are merged, and the merged layer stays where it is.
    EXPECT_FALSE(below->mask.isInitialized());
    // The merged layer stays second among the root's children.
    EXPECT_EQ(above->getIndex(), 1);

    // Restoring the record brings back the lower layer's original rows.
    weightsChange.restore();
    EXPECT_TRUE(rowsNear(rowOf(below->influenceWeightList, 1), c.below));
}

// The above share is its row times opacity times mask, and the lower row is scaled down only if
// the total would exceed 1. HalfOverFull: share 0.5, below 1.0 becomes 0.5. SharedInfluence: share
// 0.4 leaves room for 0.6, so 0.5 and 0.5 become 0.3 and 0.3, and 0.3 + 0.4 = 0.7.
// LowerLayerIsNeverScaledUp: 0.3 + 0.2 fits, so 0.3 stays. Empty below: 0.6 × 0.5 = 0.3.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeDownTest,
    ::testing::Values(
        MergeDownCase{
            "HalfOverFull", {{0, 1.0f}}, {{2, 0.5f}}, 1.0f, -1.0f, {{0, 0.5f}, {2, 0.5f}}},
        MergeDownCase{
            "FullAtHalfOpacity", {{0, 1.0f}}, {{2, 1.0f}}, 0.5f, -1.0f, {{0, 0.5f}, {2, 0.5f}}},
        MergeDownCase{
            "MaskScalesTheShare", {{0, 1.0f}}, {{2, 1.0f}}, 1.0f, 0.25f, {{0, 0.75f}, {2, 0.25f}}},
        MergeDownCase{"SharedInfluenceAddsUp",
                      {{0, 0.5f}, {2, 0.5f}},
                      {{2, 0.4f}},
                      1.0f,
                      -1.0f,
                      {{0, 0.3f}, {2, 0.7f}}},
        MergeDownCase{"LowerLayerIsNeverScaledUp",
                      {{0, 0.3f}},
                      {{2, 0.2f}},
                      1.0f,
                      -1.0f,
                      {{0, 0.3f}, {2, 0.2f}}},
        MergeDownCase{"EmptyBelowJustTakesTheWeights", {}, {{4, 0.6f}}, 0.5f, -1.0f, {{4, 0.3f}}}),
    [](const ::testing::TestParamInfo<MergeDownCase>& info) { return info.param.name; });

// The bottom layer has no sibling below it and the detached layer has no parent, so both calls
// leave all weights as they were and accept a null record.
TEST_F(SkinLayerTest, MergeDownOfTheBottomOrADetachedLayerDoesNothing) {
    SkinLayer* bottom = addLayer(manager, &root());
    SkinLayer* top = addLayer(manager, &root());
    setAllRows(bottom->influenceWeightList, {{0, 1.0f}});
    setAllRows(top->influenceWeightList, {{1, 1.0f}});
    SkinLayer* detached = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
    setAllRows(detached->influenceWeightList, {{2, 1.0f}});

    bottom->mergeDown(nullptr);
    detached->mergeDown(nullptr);
    EXPECT_TRUE(rowsNear(rowOf(bottom->influenceWeightList, 0), {{0, 1.0f}}));
    EXPECT_TRUE(rowsNear(rowOf(top->influenceWeightList, 0), {{1, 1.0f}}));

    // A layer without rows has nothing to merge.
    SkinLayer* empty = addLayer(manager, &root());
    // The new empty layer sits just above top, and merging it leaves top's weights unchanged.
    empty->mergeDown(nullptr);
    EXPECT_TRUE(rowsNear(rowOf(top->influenceWeightList, 0), {{1, 1.0f}}));
}

} // namespace
