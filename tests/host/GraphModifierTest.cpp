// Modifiers: edits apply on doIt and revert exactly on undoIt, and apply again on the next
// doIt.

#include "graphTestTypes.h"

#include <maya/MDGModifier.h>
#include <maya/MDagModifier.h>
#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MObjectHandle.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>

#include "graph/Scene.h"

#include <set>
#include <sstream>

namespace graph_test {
namespace {

class Modifier : public GraphTest {
protected:
    // Everything observable about the scene: nodes in order with their DAG parents,
    // connections, and the values of the test nodes' plugs.
    std::string snapshot() {
        // Each line holds the node name and its DAG parent, or "-" at the top. Tests compare whole
        // strings, so any change in node order, parenting, connections or test-node values makes
        // two snapshots differ.
        std::ostringstream out;
        for (const auto& node : host_detail::Scene::instance().nodes()) {
            out << node->name << "<" << (node->parent ? node->parent->name : "-") << ">";
            MFnDependencyNode fn(node->handle());
            MPlugArray plugs;
            fn.getConnections(plugs);
            // A std::set sorts the connection texts, so the line does not depend on the order
            // getConnections reports plugs in.
            std::set<std::string> connections;
            for (const MPlug& plug : plugs) {
                MPlugArray sources;
                // Asking only for sources, with the plug as destination, records each connection
                // once, on the line of the node it feeds.
                plug.connectedTo(sources, true, false);
                for (const MPlug& source : sources)
                    connections.insert((source.name() + "->" + plug.name()).str());
            }
            for (const std::string& connection : connections)
                out << " " << connection;
            if (node->type.name == "testNode") {
                out << " a=" << MPlug(node->handle(), TestNode::a).asDouble();
                MPlug list(node->handle(), TestNode::list);
                MIntArray indices;
                // Only elements that exist are printed. An element added by an edit, such as
                // list[7], therefore shows up as an extra entry.
                list.getExistingArrayAttributeIndices(indices);
                for (int i : indices)
                    out << " list[" << i << "]=" << list.elementByLogicalIndex(i).asDouble();
                out << " label=" << MPlug(node->handle(), TestNode::label).asString();
            }
            out << "\n";
        }
        return out.str();
    }
};

TEST_F(Modifier, CreatedNodesJoinTheSceneOnDoIt) {
    MDGModifier modifier;
    MStatus status;
    // The returned object already exists and already has a name made from its type plus 1. It is
    // not valid until doIt puts it in the scene.
    const MObject node = modifier.createNode("testNode", &status);
    ASSERT_TRUE(status);
    EXPECT_FALSE(MObjectHandle(node).isValid());
    EXPECT_EQ(MFnDependencyNode(node).name(), MString("testNode1"));
    modifier.renameNode(node, "renamed");
    ASSERT_TRUE(modifier.doIt());
    EXPECT_TRUE(MObjectHandle(node).isValid());
    EXPECT_EQ(MFnDependencyNode(node).name(), MString("renamed"));
    modifier.undoIt();
    EXPECT_FALSE(MObjectHandle(node).isValid());
    // After undo the object is still alive but not valid. A later doIt can put the same node back,
    // and the handle held here sees it again.
    EXPECT_TRUE(MObjectHandle(node).isAlive());
    EXPECT_EQ(host_detail::Scene::instance().find("renamed"), nullptr);
    ASSERT_TRUE(modifier.doIt());
    EXPECT_NE(host_detail::Scene::instance().find("renamed"), nullptr);
}

TEST_F(Modifier, CreateNodeRefusesUnknownAbstractAndDagTypes) {
    MDGModifier modifier;
    // The three failing cases are an unknown name, an abstract type and a DAG type. A DAG type
    // needs MDagModifier; plain MDGModifier refuses it.
    for (const char* type : {"noSuchType", "dependNode", "testTransform"}) {
        MStatus status;
        EXPECT_TRUE(modifier.createNode(type, &status).isNull()) << type;
        EXPECT_FALSE(status) << type;
    }
    MStatus status;
    EXPECT_FALSE(modifier.createNode(MTypeId(0x7e570001), &status).isNull());
    EXPECT_TRUE(status);
}

TEST_F(Modifier, EveryEditRevertsExactly) {
    const MObject a = create("testNode", "a");
    const MObject b = create("testNode", "b");
    // These two values are set directly, outside the modifier. They are part of the state that
    // undo must bring back.
    MPlug(a, TestNode::list).elementByLogicalIndex(2).setDouble(20);
    MPlug(b, TestNode::label).setString("before");
    const std::string before = snapshot();

    MDGModifier modifier;
    modifier.connect(MPlug(a, TestNode::sum), MPlug(b, TestNode::a));
    modifier.connect(MPlug(a, TestNode::a), MPlug(b, TestNode::list).elementByLogicalIndex(4));
    modifier.newPlugValueDouble(MPlug(a, TestNode::list).elementByLogicalIndex(7), 70);
    // Edits apply in queue order. list[2] is first set to 21, then removed by the edit on the line
    // with removeMultiInstance.
    modifier.newPlugValueDouble(MPlug(a, TestNode::list).elementByLogicalIndex(2), 21);
    modifier.newPlugValueString(MPlug(b, TestNode::label), "after");
    modifier.newPlugValueDouble(MPlug(a, TestNode::a), 9);
    modifier.renameNode(b, "c");
    modifier.removeMultiInstance(MPlug(a, TestNode::list).elementByLogicalIndex(2), true);
    ASSERT_TRUE(modifier.doIt());
    const std::string after = snapshot();
    EXPECT_NE(after, before);
    // b.a now reads a.sum through the queued connection, computed from a's values after the edits.
    EXPECT_DOUBLE_EQ(MPlug(b, TestNode::a).asDouble(), 11);
    // Of list[2], list[4] and list[7], only list[7] remains on a. list[2] was removed, and list[4]
    // belongs to b.
    EXPECT_EQ(MPlug(a, TestNode::list).numElements(), 1u);

    modifier.undoIt();
    EXPECT_EQ(snapshot(), before);
    // Redo must reproduce the exact post-edit state, including the rename of b to c.
    modifier.doIt();
    EXPECT_EQ(snapshot(), after);
}

TEST_F(Modifier, DeletingRestoresNodesConnectionsAndValuesOnUndo) {
    const MObject top = createDag("testTransform", "top");
    const MObject child = createDag("testTransform", "child", top);
    const MObject other = createDag("testTransform", "other");
    const MObject deformer = create("testDeformer", "def");
    MFnDependencyNode childFn(child);
    MDGModifier connections;
    connections.connect(childFn.findPlug("worldMatrix[0]", false),
                        MPlug(deformer, TestDeformer::matrix).elementByLogicalIndex(1));
    // This message connection joins two nodes that both survive the delete. The snapshot must show
    // it unchanged before and after undo.
    connections.connect(MFnDependencyNode(other).findPlug("message", false),
                        MFnDependencyNode(deformer).findPlug("message", false));
    ASSERT_TRUE(connections.doIt());
    // Setting translate x to 3 lets the test check, after undo, that the child's values came back.
    // With row vectors, row 3 of the matrix holds the translation, so inclusiveMatrix()[3][0] must
    // read 3.
    MPlug(child, TestTransform::translate).child(0).setDouble(3);
    const std::string before = snapshot();

    MDGModifier modifier;
    modifier.deleteNode(top);
    ASSERT_TRUE(modifier.doIt());
    // Deleting top also removes its child, and with it the child's connection into the deformer.
    EXPECT_EQ(host_detail::Scene::instance().find("child"), nullptr);
    EXPECT_FALSE(MPlug(deformer, TestDeformer::matrix).elementByLogicalIndex(1).isConnected());

    modifier.undoIt();
    EXPECT_EQ(snapshot(), before);
    MDagPath path;
    MDagPath::getAPathTo(child, path);
    EXPECT_EQ(path.fullPathName(), MString("|top|child"));
    EXPECT_EQ(path.inclusiveMatrix()[3][0], 3);
    EXPECT_TRUE(MPlug(deformer, TestDeformer::matrix).elementByLogicalIndex(1).isDestination());
}

TEST_F(Modifier, RedoingByQueuingTheEditsAgainAppliesThemOnce) {
    const MObject skin = create("testDeformer", "skin");
    MDGModifier modifier;
    auto queueAttach = [&] {
        const MObject data = modifier.createNode("testNode");
        modifier.renameNode(data, "data_skin");
        modifier.connect(MFnDependencyNode(skin).findPlug("message", false),
                         MFnDependencyNode(data).findPlug("message", false));
        return data;
    };
    // Creates a testNode, renames it, and connects the skin to it, all queued on the same
    // modifier.
    queueAttach();
    ASSERT_TRUE(modifier.doIt());
    modifier.undoIt();
    const MObject again = queueAttach();
    ASSERT_TRUE(modifier.doIt());
    // After undo plus newly queued edits, doIt leaves the same count as one attach. The undone
    // node also no longer holds "data_skin", so the new node gets that name without a suffix.
    EXPECT_EQ(host_detail::Scene::instance().addedNodeCount(), 2u);
    EXPECT_EQ(MFnDependencyNode(again).name(), MString("data_skin"));
    // Without new edits, doIt after undoIt runs the same edits again.
    modifier.undoIt();
    ASSERT_TRUE(modifier.doIt());
    EXPECT_EQ(host_detail::Scene::instance().addedNodeCount(), 2u);
}

TEST_F(Modifier, AFailedEditStopsDoItAndUndoRevertsWhatRan) {
    const MObject a = create("testNode", "a");
    const MObject b = create("testNode", "b");
    const std::string before = snapshot();
    MDGModifier modifier;
    modifier.newPlugValueDouble(MPlug(a, TestNode::a), 5);
    modifier.connect(MPlug(a, TestNode::label), MPlug(b, TestNode::a)); // string to number
    modifier.newPlugValueDouble(MPlug(b, TestNode::a), 6);
    // doIt stops at the first failing edit and returns its status. The earlier value edit stays
    // applied, so a.a reads 5, while the later one never runs, so b.a keeps its default of 1.5.
    EXPECT_EQ(modifier.doIt(), MS::kInvalidParameter);
    EXPECT_DOUBLE_EQ(MPlug(a, TestNode::a).asDouble(), 5);
    EXPECT_DOUBLE_EQ(MPlug(b, TestNode::a).asDouble(), 1.5);
    // Undo reverts only the edits that ran, which here is the single value change.
    modifier.undoIt();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Modifier, ConnectRefusesATakenDestination) {
    const MObject a = create("testNode", "a");
    const MObject b = create("testNode", "b");
    MDGModifier first;
    first.connect(a, TestNode::sum, b, TestNode::a);
    ASSERT_TRUE(first.doIt());
    MDGModifier second;
    second.connect(b, TestNode::sum, b, TestNode::a);
    // The destination b.a is already fed by a.sum. The connect fails with kFailure instead of
    // replacing the existing source.
    EXPECT_EQ(second.doIt(), MS::kFailure);
    MDGModifier third;
    third.disconnect(a, TestNode::sum, b, TestNode::a);
    ASSERT_TRUE(third.doIt());
    EXPECT_FALSE(MPlug(b, TestNode::a).isConnected());
    // Undoing the disconnect puts back the original source plug, not merely some connection.
    third.undoIt();
    EXPECT_EQ(MPlug(b, TestNode::a).source(), MPlug(a, TestNode::sum));
}

TEST_F(Modifier, DagModifierParentsAndReparents) {
    MDagModifier modifier;
    MStatus status;
    // A null parent makes a top-level node. Names come from the type plus a counter, so the
    // transforms become testTransform1 and testTransform2.
    const MObject group = modifier.createNode("testTransform", MObject(), &status);
    ASSERT_TRUE(status);
    const MObject shape = modifier.createNode("testMesh", group, &status);
    ASSERT_TRUE(status);
    const MObject loose = modifier.createNode("testTransform", MObject(), &status);
    ASSERT_TRUE(modifier.doIt());
    MDagPath path;
    MDagPath::getAPathTo(shape, path);
    EXPECT_EQ(path.fullPathName(), MString("|testTransform1|testMesh1"));

    MDagModifier move;
    move.reparentNode(loose, group);
    ASSERT_TRUE(move.doIt());
    EXPECT_EQ(MFnDagNode(loose).fullPathName(), MString("|testTransform1|testTransform2"));
    // Reparenting appends loose after the mesh, making it the group's second child at index 1.
    EXPECT_EQ(MFnDagNode(group).child(1), loose);
    // The two modifiers are undone in reverse order of their doIts. Afterwards none of the three
    // created nodes remain counted.
    move.undoIt();
    EXPECT_EQ(MFnDagNode(loose).fullPathName(), MString("|testTransform2"));
    modifier.undoIt();
    EXPECT_EQ(host_detail::Scene::instance().addedNodeCount(), 0u);
}

} // namespace
} // namespace graph_test
