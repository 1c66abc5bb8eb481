/*
 * Checks SkinLayerManager, which owns the layer tree: the defaults of a fresh manager, how layer
 * ids are handed out, lookups that see only layers reachable from the root, and how the mesh
 * vertex count reaches every layer. It also checks how mirror influence pairs are parsed and the
 * rules for the current layer. The fixture tests use the manager, root(), flush(), rootRow() and
 * vertexCount from LayerManagerTest. Within an open FlushUpdates scope, settings change at once
 * but mixing waits in the flattener's pending changes until the scope closes. The death tests run
 * only when VRDL2_ASSERTIONS is defined.
 */
#include "core/SkinLayerManager.h"

#include "layerTestUtils.h"

#include <maya/MIntArray.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

using layers_test::addLayer;
using layers_test::LayerManagerTest;
using layers_test::Row;
using layers_test::rowsNear;
using layers_test::setAllRows;
using layers_test::setRow;

// Only the root exists, with id 0, and the first id handed out is 1; no current layer, skin
// cluster or vertex count is set yet, and the mirror configuration starts with a width of 0.1 on
// the X axis.
TEST(SkinLayerManager, StartsWithARootLayerOnly) {
    SkinLayerManager manager;
    ASSERT_EQ(manager.getLayers().size(), 1u);
    SkinLayer* root = manager.getRootLayer();
    EXPECT_EQ(root->getId(), 0);
    EXPECT_EQ(root->getName(), "<root>");
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(manager.getLayerByID(0), root);
    EXPECT_EQ(manager.getNextLayerId(), 1);
    EXPECT_EQ(manager.getCurrentLayer(), nullptr);
    EXPECT_EQ(manager.getMeshVertCount(), 0u);
    EXPECT_EQ(manager.getInfluenceLimitPerVert(), 0u);
    EXPECT_EQ(manager.getPruneWeightsFilterThreshold(), 0.0f);
    EXPECT_FALSE(manager.hasSkinCluster());
    EXPECT_FALSE(manager.isDqBlendMode());
    EXPECT_TRUE(manager.getFlattener().isWriteViaPlugs());
    EXPECT_EQ(manager.getSuspendState().getRefCount(), 0);
    EXPECT_DOUBLE_EQ(manager.getMirrorConfiguration().mirrorWidth, 0.1);
    EXPECT_EQ(manager.getMirrorConfiguration().axis, VardelGlobal::AXIS_X);
    EXPECT_EQ(manager.getMirrorConfiguration().vertexTransferMode, Transfer::closestPoint);
    EXPECT_FALSE(manager.getMirrorConfiguration().influencesMapping.isInitialized());
}

// Taken from the cases: a requested id is used only if it is not below the next free id, and
// otherwise the next id is given. So 0 becomes 1, then 2; 10 is used and moves the counter to 11;
// an undefined request gets 11; and 5 gets 12 even though 5 was never used.
TEST(SkinLayerManager, LayerIdsFollowTheRequestsButAreNeverReused) {
    SkinLayerManager manager;
    const std::vector<std::pair<int, int>> requestedAndGiven = {
        {0, 1}, {0, 2}, {10, 10}, {SkinLayer::UNDEFINED_LAYER_ID, 11}, {5, 12}};
    for (const auto& step : requestedAndGiven) {
        SkinLayer* layer = manager.createLayer(step.first);
        EXPECT_EQ(layer->getId(), step.second) << "requested " << step.first;
        EXPECT_EQ(manager.getLayers().at(step.second).get(), layer);
        EXPECT_EQ(layer->getParent(), nullptr);
    }
    // Ids 3 to 9, skipped by the jump to 10, stay unused.
    EXPECT_EQ(manager.getNextLayerId(), 13);
    EXPECT_EQ(manager.getLayers().count(3), 0u);

    // A removed layer's id stays taken.
    std::unique_ptr<SkinLayer> removed = manager.removeLayer(12);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(manager.getLayers().count(12), 0u);
    // Although 12 was just removed, the counter has moved on, so the new layer gets 13.
    EXPECT_EQ(manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID)->getId(), 13);
    // An unknown id returns null rather than failing.
    EXPECT_EQ(manager.removeLayer(99), nullptr);

    // Keep the raw pointer before the move, because the unique_ptr is empty afterwards.
    SkinLayer* back = removed.get();
    // addLayer puts the layer back under its own id, 12, not under a newly assigned one.
    manager.addLayer(std::move(removed));
    EXPECT_EQ(manager.getLayers().at(12).get(), back);
}

// Lookups by id see the tree only: a layer out of it (created and not attached yet, or detached
// by an undone addition) is nobody's to edit until it is back.
TEST(SkinLayerManager, LookupsByIdFindLayersInTheTreeOnly) {
    SkinLayerManager manager;
    EXPECT_EQ(manager.getLayerByID(0), manager.getRootLayer());
    SkinLayer* group = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
    SkinLayer* child = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
    child->setParent(group, -1);
    // The child has a parent, but the group is not under the root, so neither layer can be reached
    // from the tree.
    EXPECT_EQ(manager.getLayerByID(1), nullptr);
    EXPECT_EQ(manager.getLayerByID(2), nullptr);
    // hasLayers counts only the tree, so the two created layers do not count.
    EXPECT_FALSE(manager.hasLayers());

    group->setParent(manager.getRootLayer(), -1);
    EXPECT_EQ(manager.getLayerByID(1), group);
    EXPECT_EQ(manager.getLayerByID(2), child);
    EXPECT_TRUE(manager.isInTree(*child));
    EXPECT_TRUE(manager.hasLayers());

    // Detaching the group also takes its child out of the tree, because lookups walk down from the
    // root.
    group->setParent(nullptr, SkinLayer::NO_INDEX);
    EXPECT_EQ(manager.getLayerByID(1), nullptr);
    EXPECT_EQ(manager.getLayerByID(2), nullptr);
    EXPECT_FALSE(manager.isInTree(*child));
    EXPECT_EQ(manager.getLayerByID(99), nullptr);
}

TEST(SkinLayerManager, LayersLearnTheMeshVertexCount) {
    SkinLayerManager manager;
    SkinLayer* before = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
    // The layer created before this call is resized too, so the count reaches existing layers as
    // well as later ones.
    manager.setMeshVertCount(7);
    SkinLayer* after = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
    EXPECT_EQ(manager.getRootLayer()->influenceWeightList.getNumVerts(), 7u);
    EXPECT_EQ(before->influenceWeightList.getNumVerts(), 7u);
    EXPECT_EQ(after->influenceWeightList.getNumVerts(), 7u);
    // Setting the same count again is allowed.
    manager.setMeshVertCount(7);
}

// Values are read two at a time as key and value. With five values the odd trailing 5 is dropped,
// a single value gives an empty map, and each call replaces the previous map.
TEST(SkinLayerManager, MirrorInfluenceAssociationsAreReadAsPairs) {
    SkinLayerManager manager;
    const int values[] = {1, 2, 3, 4, 5};
    manager.setMirrorInfluenceAssociations(MIntArray(values, 5));
    EXPECT_EQ(manager.getMirrorInfluenceAssociations(),
              (std::map<std::int32_t, std::int32_t>{{1, 2}, {3, 4}}));

    manager.setMirrorInfluenceAssociations(MIntArray(values, 1));
    EXPECT_TRUE(manager.getMirrorInfluenceAssociations().empty());
    const int swapped[] = {4, 3, 4, 9};
    // Key 4 appears twice and the later pair wins, so {4,3},{4,9} leaves only {4,9}.
    manager.setMirrorInfluenceAssociations(MIntArray(swapped, 4));
    EXPECT_EQ(manager.getMirrorInfluenceAssociations(),
              (std::map<std::int32_t, std::int32_t>{{4, 9}}));
}

class ManagerTreeTest : public LayerManagerTest {};

// Asking for the root as current layer gives null, not the root.
TEST_F(ManagerTreeTest, CurrentLayerIsNeverTheRoot) {
    SkinLayer* bottom = addLayer(manager, &root());
    SkinLayer* top = addLayer(manager, &root());
    manager.setCurrentLayer(top);
    EXPECT_EQ(manager.getCurrentLayer(), top);
    manager.setCurrentLayer(&root());
    EXPECT_EQ(manager.getCurrentLayer(), nullptr);

    // With no current layer, the first child added under the root (bottom) is chosen.
    manager.findDefaultCurrentLayer();
    EXPECT_EQ(manager.getCurrentLayer(), bottom);
    // An existing current layer is kept.
    manager.setCurrentLayer(top);
    manager.findDefaultCurrentLayer();
    EXPECT_EQ(manager.getCurrentLayer(), top);
}

TEST_F(ManagerTreeTest, FindDefaultCurrentLayerWithoutLayersLeavesNone) {
    manager.findDefaultCurrentLayer();
    EXPECT_EQ(manager.getCurrentLayer(), nullptr);
}

// One row is 0.5, 0.3, 0.2 and the limit is 2. The smallest weight is dropped and the rest are
// renormalised by their sum 0.8, giving 0.625 and 0.375. Inside the scope only the pending range
// over all vertices shows the change.
TEST_F(ManagerTreeTest, InfluenceLimitWaitsForTheEnclosingScope) {
    SkinLayer* layer = addLayer(manager, &root());
    setAllRows(layer->influenceWeightList, {{0, 0.5f}, {1, 0.3f}, {2, 0.2f}});
    flush();
    {
        FlushUpdates scope(manager);
        manager.setInfluenceLimitPerVert(2);
        EXPECT_EQ(manager.getInfluenceLimitPerVert(), 2u);
        EXPECT_TRUE(rowsNear(rootRow(4), {{0, 0.5f}, {1, 0.3f}, {2, 0.2f}}));
        EXPECT_EQ(manager.getFlattener().getPendingChanges().size(), vertexCount);
        EXPECT_EQ(manager.getFlattener().getPendingChanges().changeType,
                  VertexRange::CHANGE_WEIGHTS);
    }
    EXPECT_TRUE(rowsNear(rootRow(4), {{0, 0.625f}, {1, 0.375f}}));
    // The filter applies to the written result only; the layer keeps its weights.
    EXPECT_TRUE(rowsNear(layers_test::rowOf(layer->influenceWeightList, 4),
                         {{0, 0.5f}, {1, 0.3f}, {2, 0.2f}}));
}

// A mirror configuration change dirties only layers whose effects mirror, and re-mixes them with
// CHANGE_ALL, since mirrored data may move across vertices.
TEST_F(ManagerTreeTest, MirrorConfigurationChangesReMixOnlyLayersWithMirrorEffects) {
    SkinLayer* plain = addLayer(manager, &root());
    SkinLayer* mirrored = addLayer(manager, &root());
    flush();

    // No layer mirrors yet, so nothing is dirtied, not even the root.
    manager.mirrorConfigurationChanged();
    EXPECT_FALSE(root().isDirty());

    Transfer::MirrorOptions options;
    options.mirrorMask = true;
    {
        FlushUpdates scope(manager);
        mirrored->getEffects().setMirrorOptions(options);
        EXPECT_TRUE(mirrored->isDirty());
        EXPECT_FALSE(plain->isDirty());
    }
    // Closing the scope mixed the layer and cleared its dirty flag.
    EXPECT_FALSE(mirrored->isDirty());
    {
        FlushUpdates scope(manager);
        manager.mirrorConfigurationChanged();
        EXPECT_TRUE(mirrored->isDirty());
        EXPECT_FALSE(plain->isDirty());
        EXPECT_EQ(manager.getFlattener().getPendingChanges().changeType, VertexRange::CHANGE_ALL);
    }
}

#ifdef VRDL2_ASSERTIONS
TEST(SkinLayerManagerDeathTest, TheVertexCountIsFixedOnceSet) {
    // The threadsafe style re-runs the test binary for each death check, which avoids forking a
    // process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SkinLayerManager manager;
    manager.setMeshVertCount(4);
    // Once set, the count may be repeated but never changed; the pattern escapes the assertion's
    // regex characters.
    EXPECT_DEATH(manager.setMeshVertCount(5), "meshVertCount == 0 \\|\\| meshVertCount == count");
}

TEST(SkinLayerManagerDeathTest, ADetachedLayerCannotBeCurrent) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SkinLayerManager manager;
    SkinLayer* detached = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
    // A current layer must be null or below the root, so a created but unattached layer is
    // refused.
    EXPECT_DEATH(manager.setCurrentLayer(detached),
                 "layer == NULL \\|\\| layer->hasParent\\(rootLayer\\)");
}

TEST(SkinLayerManagerDeathTest, ClosingMoreScopesThanWereOpenedIsAnError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SkinLayerManager manager;
    // removeRef asserts that the count is above zero, so closing a scope that was never opened
    // aborts.
    EXPECT_DEATH(manager.getSuspendState().removeRef(), "refCount > 0");
}
#endif

} // namespace
