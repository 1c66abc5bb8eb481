/*
 * Tests the undoable layer edits built by SkinLayerChanges on a small layer manager. The fixture
 * stacks bottom {0: 1}, middle {1: 0.5} and top {2: 0.25} under the root and flushes the stack, so
 * each root row starts as {0: 0.375, 1: 0.375, 2: 0.25}: each layer covers the share its row sums
 * to and scales what lies below by the rest. A test builds a change, gives it the manager,
 * executes it, then undoes and redoes it. Along the way it checks the layer tree, the current
 * layer, a layer's own weights and the root mix. Refused changes must throw StatusException and
 * leave everything as it was.
 */
#include "core/SkinLayerChanges.h"

#include "core/StatusException.h"
#include "layerTestUtils.h"

#include <maya/MDoubleArray.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace layers_test;
using namespace SkinLayerChanges;

namespace {

// A stack of three layers under the root, each with its own weights, and a group holding the
// top one, so that changes can be checked against what is mixed into the root.
class SkinLayerChangesTest : public LayerManagerTest {
protected:
    // The base fixture is given 6, and the weight-refusal cases use 5 and 7 as the counts that do
    // not match.
    SkinLayerChangesTest() : LayerManagerTest(6) {}

    void SetUp() override {
        LayerManagerTest::SetUp();
        bottom = addLayer(manager, &root(), "bottom");
        middle = addLayer(manager, &root(), "middle");
        top = addLayer(manager, &root(), "top");
        setAllRows(bottom->influenceWeightList, {{0, 1.0f}});
        setAllRows(middle->influenceWeightList, {{1, 0.5f}});
        setAllRows(top->influenceWeightList, {{2, 0.25f}});
        // Flushes so that every test starts from the mixed root rows.
        flush();
    }

    // Runs the change as a command does.
    ChangePtr run(ChangePtr change) {
        change->manager = &manager;
        change->execute();
        return change;
    }

    std::vector<std::string> childNames(const SkinLayer& parent) const {
        std::vector<std::string> names;
        for (const SkinLayer* child : parent.getChildren())
            names.push_back(child->getName());
        return names;
    }

    // One value per vertex, in the form setLayerWeights takes.
    MDoubleArray column(unsigned int count, double value) const {
        return MDoubleArray(count, value);
    }

    SkinLayer* bottom = nullptr;
    SkinLayer* middle = nullptr;
    SkinLayer* top = nullptr;
};

using Names = std::vector<std::string>;

// ---- tree edits

TEST_F(SkinLayerChangesTest, AddLayerAppendsUnderItsParentAndUndoDetachesIt) {
    // The change keeps a pointer to the layer it created, so undo and redo work on the same object
    // and id.
    ChangePtr change = run(addLayer("new", middle, false));
    auto& add = static_cast<AddLayer&>(*change);
    SkinLayer* added = add.getCreatedLayer();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getName(), "new");
    EXPECT_EQ(added->getParent(), middle);
    EXPECT_TRUE(added->influenceWeightList.getNumMappedInfluences() == 0)
        << "only the first layer of a stack starts from the skin cluster";

    // Undone, the layer is out of the manager altogether: no lookup or save meets it.
    const std::int32_t id = added->getId();
    // Undo takes the layer out of the parent's children and out of the id map, which is why the id
    // is saved before undoing.
    change->undo();
    EXPECT_EQ(added->getParent(), nullptr);
    EXPECT_TRUE(middle->getChildren().empty());
    EXPECT_EQ(manager.getLayers().count(id), 0u);
    EXPECT_EQ(manager.getLayerByID(id), nullptr);
    change->redo();
    EXPECT_EQ(added->getParent(), middle);
    EXPECT_EQ(manager.getLayerByID(id), added);
}

TEST_F(SkinLayerChangesTest, AnAddedLayerRefusedByItsParentLeavesNoLayerBehind) {
    SkinLayer* parent = top;
    // Grows a chain under top until the depth reaches MAX_DEPTH, so one more level must be
    // refused.
    for (int level = parent->getDepth(); level < SkinLayer::MAX_DEPTH; ++level)
        parent = addLayer(manager, parent, "level");
    const std::size_t layerCount = manager.getLayers().size();
    const std::int32_t nextId = manager.getNextLayerId();
    ChangePtr change = addLayer("too deep", parent, false);
    change->manager = &manager;
    try {
        change->execute();
        ADD_FAILURE() << "added";
    } catch (const StatusException& e) {
        EXPECT_STREQ(e.what(), "layers can't be nested more than 128 levels deep");
    }
    // The refused add leaves no layer behind: the layer count is unchanged and the next id was
    // never registered.
    EXPECT_EQ(manager.getLayers().size(), layerCount);
    EXPECT_TRUE(parent->getChildren().empty());
    EXPECT_EQ(manager.getLayers().count(nextId), 0u);
}

TEST_F(SkinLayerChangesTest, RemoveLayerKeepsTheLayerForUndoAtItsFormerPlace) {
    // Without middle, vertex 0 becomes {0: 0.75, 2: 0.25}, which differs from the saved mix.
    const Row before = rootRow(0);
    ChangePtr change = run(removeLayer(*middle));
    EXPECT_EQ(manager.getLayerByID(2), nullptr);
    EXPECT_EQ(childNames(root()), (Names{"bottom", "top"}));
    EXPECT_FALSE(rowsNear(rootRow(0), before));

    change->undo();
    // Id 2 is middle, and undo restores it both by id and in its former place between bottom and
    // top.
    SkinLayer* restored = manager.getLayerByID(2);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->getName(), "middle");
    EXPECT_EQ(childNames(root()), (Names{"bottom", "middle", "top"}));
    EXPECT_TRUE(rowsNear(rootRow(0), before));
}

TEST_F(SkinLayerChangesTest, RemovingAGroupTakesItsSubtreeAlongUntilUndo) {
    // Puts top under middle and makes top current, so removing middle must also take top and move
    // the current layer elsewhere.
    ChangePtr first = run(changeLayerParent(*top, *middle));
    manager.setCurrentLayer(top);
    {
        ChangePtr change = run(removeLayer(*middle));
        EXPECT_EQ(manager.getLayerByID(top->getId()), nullptr) << "no layer is left orphaned";
        // With top gone along with middle, bottom becomes the current layer.
        EXPECT_EQ(manager.getCurrentLayer(), bottom);
        change->undo();
        EXPECT_EQ(manager.getLayerByID(top->getId()), top);
        EXPECT_EQ(top->getParent(), middle);
        EXPECT_EQ(childNames(root()), (Names{"bottom", "middle"}));
        change->redo();
    }
    // The change died with the group and its child; the manager holds no layer pointing at them.
    for (const auto& entry : manager.getLayers())
        EXPECT_TRUE(entry.second.get() == &root() || entry.second->hasParent(&root()))
            << entry.second->getName();
}

TEST_F(SkinLayerChangesTest, TheRootIsNeverRemoved) {
    // Removing the root is a no-op, and undoing that no-op leaves the root in place.
    ChangePtr change = run(removeLayer(root()));
    EXPECT_EQ(manager.getLayerByID(0), &root());
    EXPECT_EQ(childNames(root()), (Names{"bottom", "middle", "top"}));
    change->undo();
    EXPECT_EQ(manager.getLayerByID(0), &root());
}

TEST_F(SkinLayerChangesTest, RemovingAnUnknownLayerDoesNothing) {
    // No layer has id 42, so both execute and undo leave the tree unchanged.
    RemoveLayer change(manager, 42);
    change.manager = &manager;
    change.execute();
    change.undo();
    EXPECT_EQ(childNames(root()), (Names{"bottom", "middle", "top"}));
}

// A removal that cannot be undone is not kept by the host, but earlier changes of the layer
// are: their undo must still find the layer alive, and must not bring it back into the mix.
TEST_F(SkinLayerChangesTest, ALayerRemovedForGoodStaysAliveForEarlierChanges) {
    ChangePtr opacity = run(changeLayerOpacity(*top, 0.5f));
    ChangePtr removal = removeLayer(*top);
    // A removal that cannot be undone drops the layer from lookups, yet keeps it in the layer map
    // so that the earlier opacity change still finds it.
    removal->undoable = false;
    run(std::move(removal));
    const std::int32_t id = top->getId();
    EXPECT_EQ(manager.getLayerByID(id), nullptr);
    EXPECT_EQ(manager.getLayers().count(id), 1u);
    EXPECT_EQ(childNames(root()), (Names{"bottom", "middle"}));
    const Row mixed = rootRow(0);

    // Undoing the opacity restores it to 1 on the removed layer without mixing that layer back
    // into the root.
    opacity->undo();
    flush();
    EXPECT_EQ(top->getOpacity(), 1.0f);
    EXPECT_EQ(manager.getLayerByID(id), nullptr);
    EXPECT_TRUE(rowsNear(rootRow(0), mixed));
}

struct IndexCase {
    int requested;
    Names expected;
};

TEST_F(SkinLayerChangesTest, LayerIndexIsClampedAndNegativeMeansLast) {
    // Index 0 moves middle to the front, 1 keeps it in place, 99 is clamped to the last place and
    // -1 means last.
    const std::vector<IndexCase> cases = {
        {0, {"middle", "bottom", "top"}},
        {1, {"bottom", "middle", "top"}},
        {99, {"bottom", "top", "middle"}},
        {-1, {"bottom", "top", "middle"}},
    };
    for (const IndexCase& c : cases) {
        ChangePtr change = run(changeLayerIndex(*middle, c.requested));
        EXPECT_EQ(childNames(root()), c.expected) << "index " << c.requested;
        change->undo();
        EXPECT_EQ(childNames(root()), (Names{"bottom", "middle", "top"})) << c.requested;
    }
}

TEST_F(SkinLayerChangesTest, ReparentingShowsTheNewParentsMaskAndUndoRestoresBoth) {
    // The new parent shows its mask as its paint target, and undo sets that target back to
    // undefined.
    ChangePtr change = run(changeLayerParent(*top, *bottom));
    EXPECT_EQ(top->getParent(), bottom);
    EXPECT_EQ(bottom->getCurrPaintTarget(), PAINT_TARGET_MASK);
    EXPECT_EQ(childNames(root()), (Names{"bottom", "middle"}));

    change->undo();
    EXPECT_EQ(top->getParent(), &root());
    EXPECT_EQ(bottom->getCurrPaintTarget(), PAINT_TARGET_UNDEFINED);
    EXPECT_EQ(childNames(root()), (Names{"bottom", "middle", "top"}));
}

TEST_F(SkinLayerChangesTest, ALeafThatBecameAGroupGetsItsOwnWeightsBackOnUndo) {
    // When top is put under middle, middle turns into a group whose row becomes top's {2: 0.25};
    // undo must give middle back its own row.
    const Row own = rowOf(middle->influenceWeightList, 0);
    ChangePtr reparent = run(changeLayerParent(*top, *middle));
    EXPECT_TRUE(rowsNear(rowOf(middle->influenceWeightList, 0), {{2, 0.25f}}))
        << "a group holds the mix of its children";
    reparent->undo();
    EXPECT_TRUE(rowsNear(rowOf(middle->influenceWeightList, 0), own));

    // Adding a child to bottom and undoing that leaves bottom with its own {0: 1} and the root at
    // the fixture mix.
    ChangePtr add = run(addLayer("child", bottom, true));
    add->undo();
    EXPECT_TRUE(rowsNear(rowOf(bottom->influenceWeightList, 0), {{0, 1.0f}}));
    EXPECT_TRUE(rowsNear(rootRow(0), {{0, 0.375f}, {1, 0.375f}, {2, 0.25f}}));
}

TEST_F(SkinLayerChangesTest, TheFirstLayerOfAStackBecomesCurrent) {
    // A manager with no layers yet: the first layer added to it becomes current.
    SkinLayerManager fresh;
    fresh.setMeshVertCount(vertexCount);
    AddLayer change("first", fresh.getRootLayer(), false);
    change.manager = &fresh;
    change.execute();
    EXPECT_EQ(fresh.getCurrentLayer(), change.getCreatedLayer());
}

TEST_F(SkinLayerChangesTest, ACircularParentIsRefusedAndChangesNothing) {
    // Top now lies under bottom, so putting bottom under top would close a loop.
    ChangePtr first = run(changeLayerParent(*top, *bottom));
    auto change = changeLayerParent(*bottom, *top);
    change->manager = &manager;
    try {
        change->execute();
        FAIL() << "expected a refusal";
    } catch (const StatusException& error) {
        EXPECT_STREQ(error.what(), "Can't create circular dependency");
    }
    EXPECT_EQ(bottom->getParent(), &root());
    // The refused change did not switch top to show its mask.
    EXPECT_EQ(top->getCurrPaintTarget(), PAINT_TARGET_UNDEFINED);
}

TEST_F(SkinLayerChangesTest, CurrentLayerChangeUndoes) {
    manager.setCurrentLayer(bottom);
    ChangePtr change = run(changeCurrentLayer(top));
    EXPECT_EQ(manager.getCurrentLayer(), top);
    change->undo();
    EXPECT_EQ(manager.getCurrentLayer(), bottom);
    change->redo();
    EXPECT_EQ(manager.getCurrentLayer(), top);
}

// ---- properties

TEST_F(SkinLayerChangesTest, PropertyChangesRemixAndUndoToThePreviousValue) {
    const Row before = rootRow(0);
    // At opacity 0 middle drops out of the mix, leaving bottom 0.75 and top 0.25.
    ChangePtr opacity = run(changeLayerOpacity(*middle, 0.0f));
    EXPECT_TRUE(rowsNear(rootRow(0), {{0, 0.75f}, {2, 0.25f}}));
    opacity->undo();
    EXPECT_TRUE(rowsNear(rootRow(0), before));

    // With top disabled, the root is bottom and middle alone, half on each.
    ChangePtr enabled = run(changeLayerEnabled(*top, false));
    EXPECT_TRUE(rowsNear(rootRow(0), {{0, 0.5f}, {1, 0.5f}}));
    enabled->undo();
    EXPECT_TRUE(rowsNear(rootRow(0), before));

    ChangePtr name = run(changeLayerName(*top, "renamed"));
    EXPECT_EQ(top->getName(), "renamed");
    name->undo();
    EXPECT_EQ(top->getName(), "top");

    // Paint target 2 on top, undone back to undefined.
    ChangePtr target = run(std::make_unique<ChangeCurrentInfluence>(*top, 2));
    EXPECT_EQ(top->getCurrPaintTarget(), 2);
    target->undo();
    EXPECT_EQ(top->getCurrPaintTarget(), PAINT_TARGET_UNDEFINED);
}

TEST_F(SkinLayerChangesTest, ManagerFiltersUndoToTheirPreviousValues) {
    // The influence limit starts at 0 and the prune threshold at 0.0, and undo returns each to
    // that value.
    ChangePtr limit = run(std::make_unique<SetMaxInfluencesPerVert>(1));
    EXPECT_EQ(manager.getInfluenceLimitPerVert(), 1u);
    limit->undo();
    EXPECT_EQ(manager.getInfluenceLimitPerVert(), 0u);

    ChangePtr prune = run(std::make_unique<SetPruneFilterValue>(0.3f));
    EXPECT_FLOAT_EQ(manager.getPruneWeightsFilterThreshold(), 0.3f);
    prune->undo();
    EXPECT_FLOAT_EQ(manager.getPruneWeightsFilterThreshold(), 0.0f);
}

// ---- weights

TEST_F(SkinLayerChangesTest, SetWeightsClampsAndMakesRoomInTheRow) {
    // Vertex 0 asks for 1.7, which is clamped to 1.0 and so leaves no room for influence 1; vertex
    // 1 asks for -0.5, which becomes 0 and leaves the row alone; the other vertices keep 0.5 on
    // influence 1 and add 0.5 on influence 3.
    MDoubleArray values = column(vertexCount, 0.5);
    values[0] = 1.7;
    values[1] = -0.5;
    ChangePtr change = run(setLayerWeights(*middle, values, 3));
    EXPECT_TRUE(rowsNear(rowOf(middle->influenceWeightList, 0), {{3, 1.0f}}));
    EXPECT_TRUE(rowsNear(rowOf(middle->influenceWeightList, 1), {{1, 0.5f}}));
    EXPECT_TRUE(rowsNear(rowOf(middle->influenceWeightList, 2), {{1, 0.5f}, {3, 0.5f}}));
    change->undo();
    for (unsigned int v = 0; v < vertexCount; ++v)
        EXPECT_TRUE(rowsNear(rowOf(middle->influenceWeightList, v), {{1, 0.5f}})) << v;
    change->redo();
    EXPECT_TRUE(rowsNear(rowOf(middle->influenceWeightList, 0), {{3, 1.0f}}));
}

TEST_F(SkinLayerChangesTest, SetWeightsOfTheMaskAndReleasingIt) {
    const Row before = rootRow(0);
    // A mask of zeros hides top, so the root becomes bottom and middle at half each.
    ChangePtr set = run(setLayerWeights(*top, column(vertexCount, 0.0), PAINT_TARGET_MASK));
    EXPECT_TRUE(top->mask.isInitialized());
    EXPECT_TRUE(rowsNear(rootRow(0), {{0, 0.5f}, {1, 0.5f}}));

    // An empty array releases the mask and brings the fixture mix back.
    ChangePtr release = run(setLayerWeights(*top, MDoubleArray(), PAINT_TARGET_MASK));
    EXPECT_FALSE(top->mask.isInitialized());
    EXPECT_TRUE(rowsNear(rootRow(0), before));
    release->undo();
    EXPECT_TRUE(top->mask.isInitialized());
    set->undo();
    EXPECT_FALSE(top->mask.isInitialized());
}

TEST_F(SkinLayerChangesTest, SetWeightsOfBlendWeightsUndoesToNone) {
    // Sets the DQ blend weights, which were uninitialised, and undo leaves them uninitialised
    // again.
    ChangePtr change = run(setLayerWeights(*top, column(vertexCount, 0.25), PAINT_TARGET_DQ));
    ASSERT_TRUE(top->dqWeights.isInitialized());
    EXPECT_FLOAT_EQ(top->dqWeights.getWeights()[3], 0.25f);
    change->undo();
    EXPECT_FALSE(top->dqWeights.isInitialized());
}

struct RefusedWeights {
    std::string name;
    unsigned int count;
    std::int32_t target;
    std::string message;
};

TEST_F(SkinLayerChangesTest, SetWeightsRefusals) {
    // An empty list for influence 1 is refused here, while an empty list for the mask releases it;
    // lists of 5 or 7 values do not match the vertex count.
    const std::vector<RefusedWeights> cases = {
        {"empty influence", 0, 1, "Cannot unset weights for an influence"},
        {"short list", 5, 1, "Invalid vertex count"},
        {"long mask", 7, PAINT_TARGET_MASK, "Invalid vertex count"},
    };
    for (const RefusedWeights& c : cases) {
        auto change = setLayerWeights(*middle, column(c.count, 0.5), c.target);
        change->manager = &manager;
        try {
            change->execute();
            ADD_FAILURE() << c.name << ": expected a refusal";
        } catch (const StatusException& error) {
            EXPECT_EQ(error.getMessage(), MString(c.message.c_str())) << c.name;
            EXPECT_EQ(error.getStatus().statusCode(), MS::kInvalidParameter) << c.name;
        }
        // After each refusal middle still holds its fixture row.
        EXPECT_TRUE(rowsNear(rowOf(middle->influenceWeightList, 0), {{1, 0.5f}})) << c.name;
    }
}

TEST_F(SkinLayerChangesTest, TransparencyToMaskAndBackUndo) {
    const Row before = rootRow(0);
    // Middle's row sum of 0.5 becomes its mask value, and its weights are rescaled to sum to 1, so
    // the mix does not change.
    ChangePtr toMask = run(std::make_unique<TransparencyToMask>(*middle));
    ASSERT_TRUE(middle->mask.isInitialized());
    EXPECT_FLOAT_EQ(middle->mask.getWeights()[0], 0.5f);
    EXPECT_NEAR(middle->influenceWeightList.vertexWeightSum(0), 1.0f, 1e-6f);
    EXPECT_TRUE(rowsNear(rootRow(0), before)) << "the mix is the same either way";

    // Folding the mask back into the weights returns middle to {1: 0.5} with no mask.
    ChangePtr back = run(std::make_unique<MaskToTransparency>(*middle));
    EXPECT_FALSE(middle->mask.isInitialized());
    EXPECT_TRUE(rowsNear(rowOf(middle->influenceWeightList, 0), {{1, 0.5f}}));

    back->undo();
    EXPECT_TRUE(middle->mask.isInitialized());
    toMask->undo();
    EXPECT_FALSE(middle->mask.isInitialized());
    EXPECT_TRUE(rowsNear(rowOf(middle->influenceWeightList, 0), {{1, 0.5f}}));
    EXPECT_TRUE(rowsNear(rootRow(0), before));
}

TEST_F(SkinLayerChangesTest, MergeDownMovesWeightsIntoTheLayerBelowAndUndoes) {
    const Row bottomBefore = rowOf(bottom->influenceWeightList, 0);
    // Merging middle down turns bottom into {0: 0.5, 1: 0.5}, the mix of the two.
    ChangePtr change = run(std::make_unique<MergeLayerChange>(*middle));
    EXPECT_TRUE(rowsNear(rowOf(bottom->influenceWeightList, 0), {{0, 0.5f}, {1, 0.5f}}));
    change->undo();
    EXPECT_TRUE(rowsNear(rowOf(bottom->influenceWeightList, 0), bottomBefore));
}

TEST_F(SkinLayerChangesTest, PruneRemovesSmallWeightsAndMaskValues) {
    // Influence 4 at 0.05 and the mask values of 0.02 both fall below the 0.1 threshold.
    setRow(middle->influenceWeightList, 0, {{1, 0.5f}, {4, 0.05f}});
    middle->mask.resize(vertexCount, 0.02f);
    ChangePtr change = run(std::make_unique<PruneWeightsChange>(*middle, 0.1f, true, true));
    EXPECT_EQ(rowOf(middle->influenceWeightList, 0).count(4), 0u);
    EXPECT_FLOAT_EQ(middle->mask.getWeights()[0], 0.0f);
    change->undo();
    EXPECT_TRUE(rowsNear(rowOf(middle->influenceWeightList, 0), {{1, 0.5f}, {4, 0.05f}}));
    EXPECT_FLOAT_EQ(middle->mask.getWeights()[0], 0.02f);
}

TEST_F(SkinLayerChangesTest, SnapshotUndoesLaterEditsAndRedoReturnsThem) {
    // The snapshot records middle's state; the painting that follows is not a change of its own,
    // so only the snapshot's undo can revert it.
    ChangePtr snapshot = run(createLayerWeightsSnapshot(*middle));
    // Painting after the snapshot, outside any undoable change.
    setAllRows(middle->influenceWeightList, {{3, 0.75f}});
    middle->mask.resize(vertexCount, 0.5f);
    middle->wholeLayerChanged(VertexRange::CHANGE_ALL);
    flush();
    const Row painted = rootRow(0);

    // Undo goes back to the snapshot state (fixture row, no mask) and redo restores the painted
    // state along with its root mix.
    snapshot->undo();
    EXPECT_TRUE(rowsNear(rowOf(middle->influenceWeightList, 0), {{1, 0.5f}}));
    EXPECT_FALSE(middle->mask.isInitialized());
    snapshot->redo();
    EXPECT_TRUE(rowsNear(rowOf(middle->influenceWeightList, 0), {{3, 0.75f}}));
    EXPECT_TRUE(middle->mask.isInitialized());
    EXPECT_TRUE(rowsNear(rootRow(0), painted));
}

TEST_F(SkinLayerChangesTest, MirrorEffectOptionsUndo) {
    Transfer::MirrorOptions options;
    options.mirrorMask = true;
    // The options are compared field by field after undo.
    const Transfer::MirrorOptions before = middle->getEffects().getMirrorOptions();
    ChangePtr change = run(setLayerMirrorEffectOptions(*middle, options));
    EXPECT_TRUE(middle->getEffects().getMirrorOptions().mirrorMask);
    change->undo();
    EXPECT_EQ(middle->getEffects().getMirrorOptions().mirrorMask, before.mirrorMask);
    EXPECT_EQ(middle->getEffects().getMirrorOptions().direction, before.direction);
}

TEST_F(SkinLayerChangesTest, UpdatesWaitWhileTheManagerIsSuspended) {
    const Row before = rootRow(0);
    // While the suspend count is held, executing a change leaves the root mix as it was; dropping
    // the count applies the held update.
    manager.getSuspendState().addRef();
    ChangePtr change = run(setLayerWeights(*top, column(vertexCount, 0.0), PAINT_TARGET_MASK));
    EXPECT_TRUE(rowsNear(rootRow(0), before));
    manager.getSuspendState().removeRef();
    EXPECT_TRUE(rowsNear(rootRow(0), {{0, 0.5f}, {1, 0.5f}}));
}

#ifdef VRDL2_ASSERTIONS
// Built only with assertions on: a missing manager or an undefined target aborts execute with the
// condition text.
TEST_F(SkinLayerChangesTest, SetWeightsNeedsAManagerAndATarget) {
    auto noManager = setLayerWeights(*middle, column(vertexCount, 0.5), 1);
    EXPECT_DEATH(noManager->execute(), "this->manager != NULL");
    auto noTarget = setLayerWeights(*middle, column(vertexCount, 0.5), PAINT_TARGET_UNDEFINED);
    noTarget->manager = &manager;
    EXPECT_DEATH(noTarget->execute(), "target != PAINT_TARGET_UNDEFINED");
}
#endif

} // namespace
