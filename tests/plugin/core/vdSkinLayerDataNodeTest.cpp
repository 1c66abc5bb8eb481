/*
 * Exercises the Maya node that stores skin layer data, inside a fixture that has the plugin
 * loaded. The fixture's helpers create the node through an MDGModifier and wire a skin cluster's
 * "message" plug into the node's skinCluster attribute, which is what binds the node's
 * SkinLayerManager. They also round-trip the "layerData" plug through writeBinary and a fresh
 * SkinLayerData value, the way a scene save and load would. The tests check identity and
 * attributes, binding and lookups, data set before a connection, data kept for a mesh of another
 * size, and rebinding after a rewire and its undo.
 */
#include "core/vdSkinLayerDataNode.h"

#include "boundCylinder.h"
#include "core/SkinLayerData.h"
#include "layerDataTestUtils.h"
#include "layerTestUtils.h"
#include "pluginFixture.h"

#include <maya/MDGModifier.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTransform.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using layers_test::addLayer;
using layers_test::BoundCylinder;
using layers_test::Bytes;
using layers_test::capturedDisplay;
using layers_test::rowOf;
using layers_test::rowsNear;
using layers_test::setAllRows;

class LayerDataNodeTest : public layers_test::PluginLoadedTest {
protected:
    // The create goes through an MDGModifier, as a scene edit would. A failed doIt is only a
    // non-fatal expectation here, so the test carries on with whatever object came back.
    static MObject createNode() {
        MDGModifier modifier;
        const MObject node = modifier.createNode(vdSkinLayerDataNode::NODEID);
        EXPECT_EQ(modifier.doIt(), MS::kSuccess);
        return node;
    }
    // The message connection is the only binding step the tests use. ASSERT_EQ inside this void
    // helper ends the helper on failure, not the calling test.
    static void attach(const MObject& node, const MObject& skinCluster) {
        MDGModifier modifier;
        modifier.connect(BoundCylinder::plug(skinCluster, "message"),
                         MPlug(node, vdSkinLayerDataNode::attrSkinCluster));
        ASSERT_EQ(modifier.doIt(), MS::kSuccess);
    }
    // Returns the plugin object behind the Maya node. The dynamic_cast gives nullptr when the node
    // belongs to another type, which the identity test checks for.
    static vdSkinLayerDataNode* userNode(const MObject& node) {
        return dynamic_cast<vdSkinLayerDataNode*>(MFnDependencyNode(node).userNode());
    }
    // What a scene save writes for the node's "layerData".
    static Bytes save(const MObject& node) {
        // Reads the plug's value, checks that it carries the SkinLayerData type id, then
        // serialises it with writeBinary into a string. Two saves with no edits in between must
        // therefore give identical bytes.
        MObject value = MPlug(node, vdSkinLayerDataNode::attrData).asMObject();
        MFnPluginData fn(value);
        EXPECT_EQ(fn.typeId(), SkinLayerData::id);
        std::ostringstream out;
        EXPECT_EQ(fn.data()->writeBinary(out), MS::kSuccess);
        return out.str();
    }
    // What a scene load does: a new value read from the bytes, set on the plug.
    static std::string load(const MObject& node, const Bytes& record) {
        // Returns the text displayed while a new SkinLayerData is filled from the record and set
        // on the plug. An empty result is how the tests check that a load produced no warning.
        return capturedDisplay([&] {
            MFnPluginData fn;
            MObject value = fn.create(SkinLayerData::id);
            ASSERT_EQ(layers_test::readRecord(*static_cast<SkinLayerData*>(fn.data()), record),
                      MS::kSuccess);
            ASSERT_EQ(MPlug(node, vdSkinLayerDataNode::attrData).setMObject(value), MS::kSuccess);
        });
    }
};

// Both the long and the short name of each of the three attributes must resolve. The two
// existWithout flags let the node live with no connections at all.
TEST_F(LayerDataNodeTest, NodeTypeAttributesAndIdentity) {
    const MObject node = createNode();
    const MFnDependencyNode fn(node);
    EXPECT_EQ(fn.typeName(), MString("vrdl2SkinLayerData"));
    EXPECT_EQ(fn.typeId(), MTypeId(0x115A84));
    vdSkinLayerDataNode* user = userNode(node);
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(user->existWithoutInConnections());
    EXPECT_TRUE(user->existWithoutOutConnections());
    for (const char* name :
         {"layerData", "ld", "influenceMappingOptions", "imo", "skinCluster", "sc"}) {
        MStatus status;
        fn.findPlug(name, false, &status);
        EXPECT_EQ(status, MS::kSuccess) << name;
    }
    EXPECT_EQ(MPlug(node, vdSkinLayerDataNode::attrInfluenceMappingOptions).asString(),
              MString(""));
}

// The manager exists before any connection, unbound and with 0 vertices. After attach, the same
// pointer is bound to the cylinder's skin cluster, its shape and its vertex count, so binding
// happens in place and does not replace the manager.
TEST_F(LayerDataNodeTest, AnUnconnectedNodeHasAnUnboundManagerThatBindsOnceConnected) {
    BoundCylinder cylinder;
    const MObject node = createNode();
    SkinLayerManager* manager = userNode(node)->getManager();
    EXPECT_FALSE(manager->hasSkinCluster());
    EXPECT_EQ(manager->getMeshVertCount(), 0u);
    EXPECT_EQ(vdSkinLayerDataNode::getNodeForSkinCluster(cylinder.skinCluster), nullptr);

    attach(node, cylinder.skinCluster);
    EXPECT_EQ(userNode(node)->getManager(), manager);
    EXPECT_TRUE(manager->hasSkinCluster());
    EXPECT_EQ(manager->getSkinCluster(), cylinder.skinCluster);
    EXPECT_EQ(manager->getTargetMesh(), cylinder.shape);
    EXPECT_EQ(manager->getMeshVertCount(), BoundCylinder::VERTEX_COUNT);
}

// The lookup resolves from the skin cluster, the mesh shape or its transform, while a joint finds
// nothing. In the selection of joint, unlayered transform and layered transform, a second argument
// of 1 yields no skin cluster, and both 2 and 99 yield the unlayered cylinder's skin cluster.
TEST_F(LayerDataNodeTest, LookupsFromTheSkinClusterTheMeshAndItsTransform) {
    BoundCylinder cylinder;
    BoundCylinder unlayered;
    const MObject first = createNode();
    const MObject second = createNode();
    attach(first, cylinder.skinCluster);
    attach(second, cylinder.skinCluster);
    // Two nodes on one skin cluster: the first one found counts.
    EXPECT_EQ(vdSkinLayerDataNode::getNodeForSkinCluster(cylinder.skinCluster), userNode(first));
    for (const MObject& object : {cylinder.skinCluster, cylinder.shape, cylinder.transform}) {
        EXPECT_EQ(vdSkinLayerDataNode::getNodeFromObject(object), userNode(first));
        EXPECT_EQ(SkinLayerManager::findManager(object), userNode(first)->getManager());
    }
    EXPECT_EQ(vdSkinLayerDataNode::getNodeFromObject(unlayered.transform), nullptr);
    EXPECT_EQ(SkinLayerManager::findManager(unlayered.transform), nullptr);
    EXPECT_EQ(vdSkinLayerDataNode::getNodeFromObject(cylinder.joints[0]), nullptr);

    MSelectionList selection;
    selection.add(cylinder.joints[0]);
    selection.add(unlayered.transform);
    selection.add(cylinder.transform);
    EXPECT_TRUE(vdSkinLayerDataNode::findCandidateSkinCluster(selection, 1).isNull());
    EXPECT_EQ(vdSkinLayerDataNode::findCandidateSkinCluster(selection, 2), unlayered.skinCluster);
    EXPECT_EQ(vdSkinLayerDataNode::findCandidateSkinCluster(selection, 99), unlayered.skinCluster);
}

// The other cylinder's mesh is re-fed from outputGeometry[1] of the first skin cluster, so that
// skin cluster drives two meshes and the node must stay unbound.
TEST_F(LayerDataNodeTest, ASkinClusterWithTwoOutputGeometriesIsNotBound) {
    BoundCylinder cylinder;
    BoundCylinder other;
    MDGModifier modifier;
    modifier.disconnect(BoundCylinder::plug(other.skinCluster, "outputGeometry[0]"),
                        BoundCylinder::plug(other.shape, "inMesh"));
    modifier.connect(BoundCylinder::plug(cylinder.skinCluster, "outputGeometry[1]"),
                     BoundCylinder::plug(other.shape, "inMesh"));
    ASSERT_EQ(modifier.doIt(), MS::kSuccess);
    const MObject node = createNode();
    attach(node, cylinder.skinCluster);
    EXPECT_FALSE(userNode(node)->getManager()->hasSkinCluster());
}

// The stack is built inside a FlushUpdates scope: "base" splits each row 0.5/0.5 over influences 0
// and 1, and "top" puts 1.0 on influence 2 at opacity 0.5. Saved bytes must not depend on how many
// saves came before.
TEST_F(LayerDataNodeTest, SavingTwiceWithoutEditsWritesTheSameAndLoadingAppliesOnce) {
    BoundCylinder cylinder;
    const MObject node = createNode();
    attach(node, cylinder.skinCluster);
    SkinLayerManager& manager = *userNode(node)->getManager();
    {
        FlushUpdates scope(manager);
        SkinLayer* base = addLayer(manager, manager.getRootLayer(), "base");
        setAllRows(base->influenceWeightList, {{0, 0.5f}, {1, 0.5f}});
        SkinLayer* top = addLayer(manager, manager.getRootLayer(), "top");
        setAllRows(top->influenceWeightList, {{2, 1.0f}});
        top->setOpacity(0.5f);
    }
    const Bytes saved = save(node);
    EXPECT_EQ(save(node), saved);

    // A second skinned cylinder in the loaded scene; its node gets the stored bytes before
    // it is connected, as a scene file sets values before it connects. The layers wait for
    // the skin cluster, and meanwhile save as they came.
    BoundCylinder loadedCylinder;
    const MObject loadedNode = createNode();
    EXPECT_EQ(load(loadedNode, saved), "");
    // While the data is deferred, the manager lists a single layer, yet a save returns the stored
    // bytes unchanged.
    EXPECT_TRUE(userNode(loadedNode)->hasDeferredData());
    EXPECT_EQ(userNode(loadedNode)->getManager()->getLayers().size(), 1u);
    EXPECT_EQ(save(loadedNode), saved);

    attach(loadedNode, loadedCylinder.skinCluster);
    SkinLayerManager& loaded = *userNode(loadedNode)->getManager();
    EXPECT_TRUE(loaded.hasSkinCluster());
    EXPECT_FALSE(userNode(loadedNode)->hasDeferredData());
    // After binding, the three layers are the root plus "base" and "top". The root's row for
    // vertex 7 must match the source scene, so the blended result arrived along with the layers.
    ASSERT_EQ(loaded.getLayers().size(), 3u);
    EXPECT_EQ(loaded.getLayerByID(2)->getName(), "top");
    EXPECT_TRUE(rowsNear(rowOf(loaded.getRootLayer()->influenceWeightList, 7),
                         rowOf(manager.getRootLayer()->influenceWeightList, 7)));
    EXPECT_EQ(save(loadedNode), saved);
    EXPECT_EQ(userNode(loadedNode)->getManager()->getLayers().size(), 3u);
}

TEST_F(LayerDataNodeTest, StoredDataForAnotherMeshIsKeptAndSavedUnchanged) {
    BoundCylinder cylinder;
    const MObject node = createNode();
    attach(node, cylinder.skinCluster);
    SkinLayerManager small;
    small.setMeshVertCount(2);
    addLayer(small, small.getRootLayer(), "L");
    // The record wraps a payload made for a 2-vertex mesh, while the bound cylinder has 40
    // vertices.
    const Bytes record = layers_test::recordOf(14, layers_test::payloadOf(small));
    const std::string shown = load(node, record);
    EXPECT_NE(shown.find("// Warning: the stored skin layers were made for a mesh of 2 vertices, "
                         "but the mesh has 40 vertices"),
              std::string::npos)
        << shown;
    EXPECT_EQ(userNode(node)->getManager()->getLayers().size(), 1u);
    // The mismatched data is held as retained data rather than dropped, and the next save writes
    // the original record byte for byte.
    EXPECT_TRUE(userNode(node)->getRetainedData().held);
    EXPECT_EQ(save(node), record);
}

// A scene file connects after it sets values: the mismatch shows when the node binds.
TEST_F(LayerDataNodeTest, StoredDataForAnotherMeshSetBeforeTheConnectionIsKept) {
    // The load prints nothing while the node is unconnected. The warning is captured around the
    // first getManager call after attach, so that is where the stored data meets the mesh.
    BoundCylinder cylinder;
    const MObject node = createNode();
    SkinLayerManager small;
    small.setMeshVertCount(2);
    addLayer(small, small.getRootLayer(), "L");
    const Bytes record = layers_test::recordOf(14, layers_test::payloadOf(small));
    EXPECT_EQ(load(node, record), "");

    attach(node, cylinder.skinCluster);
    SkinLayerManager* bound = nullptr;
    const std::string shown = capturedDisplay([&] { bound = userNode(node)->getManager(); });
    SkinLayerManager& manager = *bound;
    EXPECT_NE(shown.find("made for a mesh of 2 vertices, but the mesh has 40 vertices"),
              std::string::npos)
        << shown;
    EXPECT_TRUE(manager.hasSkinCluster());
    EXPECT_EQ(manager.getLayers().size(), 1u);
    EXPECT_EQ(save(node), record);
}

// Re-wired to another skin cluster, the manager follows at once: the new skin cluster shows
// the stack, the old one keeps what it had, and the layers stay with the node.
TEST_F(LayerDataNodeTest, TheBindingFollowsARewiredConnection) {
    // The second cylinder starts with 0.5 on influences 0 and 2 at every vertex, so any value the
    // stack leaves untouched would still show 0.5 after the rewire.
    BoundCylinder first;
    BoundCylinder second;
    for (unsigned int v = 0; v < BoundCylinder::VERTEX_COUNT; ++v) {
        second.setWeight(v, 0, 0.5);
        second.setWeight(v, 2, 0.5);
    }
    const MObject node = createNode();
    attach(node, first.skinCluster);
    SkinLayerManager& manager = *userNode(node)->getManager();
    {
        FlushUpdates scope(manager);
        SkinLayer* layer = addLayer(manager, manager.getRootLayer(), "base");
        setAllRows(layer->influenceWeightList, {{1, 1.0f}});
    }
    // Vertex 3 on the first cylinder reads 1.0 on influence 1 once the scope has closed.
    ASSERT_EQ(first.weight(3, 1), 1.0);

    // The disconnect and the connect sit in one modifier, so a single undoIt reverts both.
    MDGModifier rewire;
    rewire.disconnect(BoundCylinder::plug(first.skinCluster, "message"),
                      MPlug(node, vdSkinLayerDataNode::attrSkinCluster));
    rewire.connect(BoundCylinder::plug(second.skinCluster, "message"),
                   MPlug(node, vdSkinLayerDataNode::attrSkinCluster));
    ASSERT_EQ(rewire.doIt(), MS::kSuccess);
    EXPECT_EQ(manager.getSkinCluster(), second.skinCluster);
    // Every influence of the new skin cluster is written, those the stack leaves at 0 too.
    EXPECT_EQ(second.weight(3, 0), 0.0);
    EXPECT_EQ(second.weight(3, 1), 1.0);
    EXPECT_EQ(second.weight(3, 2), 0.0);
    EXPECT_EQ(SkinLayerManager::findManager(second.skinCluster), &manager);
    EXPECT_EQ(SkinLayerManager::findManager(first.skinCluster), nullptr);

    // Undone, the connection and the binding go back.
    ASSERT_EQ(rewire.undoIt(), MS::kSuccess);
    EXPECT_EQ(manager.getSkinCluster(), first.skinCluster);
    // Two layers remain after the undo, the root and "base", because the layers belong to the node
    // and not to either skin cluster.
    EXPECT_EQ(manager.getLayers().size(), 2u);
}

} // namespace
