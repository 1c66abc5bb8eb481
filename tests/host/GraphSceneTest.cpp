// The scene: unique names, lookup by name and path, iteration order, reset.

#include "graphTestTypes.h"

#include <maya/MDGModifier.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MObjectHandle.h>

#include "graph/Scene.h"

namespace graph_test {
namespace {

// Adds nothing to GraphTest; it only gives the naming tests their own group name.
class SceneNames : public GraphTest {};

// The requested name's trailing digits are dropped to form a base, and the smallest free number
// for that base is appended when the name is taken. For example, "foo1" is taken, so base "foo"
// with 1 and 2 also taken gives foo3, and a second "bar7" gives bar1, not bar8. An empty request
// uses the type name, a leading digit gets an underscore, and spaces and bars become underscores.
TEST_F(SceneNames, TakenNamesGetTheNextFreeNumber) {
    struct Case {
        const char* requested;
        const char* given;
    };
    // In order: each line sees the nodes the lines above made.
    const Case cases[] = {
        {"", "testNode1"},     {"", "testNode2"},  {"foo", "foo"},      {"foo", "foo1"},
        {"foo", "foo2"},       {"foo1", "foo3"},   {"bar7", "bar7"},    {"bar7", "bar1"},
        {"9lives", "_9lives"}, {"a b|c", "a_b_c"}, {"world", "world1"}, {"testNode1", "testNode3"},
    };
    // The cases must run in table order, because every expected name depends on the nodes the
    // earlier cases left behind.
    for (const Case& c : cases)
        EXPECT_EQ(MFnDependencyNode(create("testNode", c.requested)).name(), MString(c.given))
            << "requested " << c.requested;
}

TEST_F(SceneNames, RenamingKeepsNamesUnique) {
    const MObject a = create("testNode", "a");
    const MObject b = create("testNode", "b");
    MFnDependencyNode fn(b);
    // Renaming to a taken name gets the next free number, just as creating a node does, so "a"
    // becomes "a1".
    EXPECT_EQ(fn.setName("a"), MString("a1"));
    EXPECT_EQ(fn.setName("b"), MString("b"));
    // Renaming back to "b" releases "a1", so a lookup of the old name finds nothing.
    EXPECT_EQ(host_detail::Scene::instance().find("a1"), nullptr);
    EXPECT_EQ(host_detail::Scene::instance().find("b")->handle(), b);
    EXPECT_EQ(MFnDependencyNode(a).absoluteName(), MString(":a"));
}

TEST_F(SceneNames, FreedNamesAreUsedAgain) {
    create("testNode", "n1");
    const MObject second = create("testNode", "n2");
    MDGModifier modifier;
    modifier.deleteNode(second);
    ASSERT_TRUE(modifier.doIt());
    EXPECT_EQ(MFnDependencyNode(create("testNode", "n2")).name(), MString("n2"));
    // Undoing the deletion finds the name taken and picks another.
    modifier.undoIt();
    EXPECT_EQ(MFnDependencyNode(second).name(), MString("n3"));
}

// Numbers freed anywhere below the last one given are found again, while making many nodes
// of one type does not search every taken number each time (that was quadratic).
TEST_F(SceneNames, ManyNodesOfOneTypeStillGetTheSmallestFreeNumber) {
    // Node i + 1 is named testNode(i + 1), because numbering for an empty request starts at 1.
    std::vector<MObject> nodes;
    for (int i = 0; i < 50000; ++i)
        nodes.push_back(create("testNode"));
    EXPECT_EQ(MFnDependencyNode(nodes.back()).name(), MString("testNode50000"));
    // Number 7 is freed before 3, so the next creation must still find the lower gap first rather
    // than the most recently freed one.
    for (const int freed : {7, 3}) {
        MDGModifier modifier;
        modifier.deleteNode(nodes[static_cast<std::size_t>(freed - 1)]);
        ASSERT_TRUE(modifier.doIt());
    }
    EXPECT_EQ(MFnDependencyNode(create("testNode")).name(), MString("testNode3"));
    EXPECT_EQ(MFnDependencyNode(create("testNode")).name(), MString("testNode7"));
    // Renaming frees number 10 as well, so renames and deletes both return numbers to the free
    // pool.
    MFnDependencyNode(nodes[9]).setName("other");
    EXPECT_EQ(MFnDependencyNode(create("testNode")).name(), MString("testNode10"));
    // Once every gap is filled, numbering carries on past the highest number given.
    EXPECT_EQ(MFnDependencyNode(create("testNode")).name(), MString("testNode50001"));
}

TEST_F(SceneNames, DagNodesAreFoundByFullAndPartialPaths) {
    const MObject top = createDag("testTransform", "top");
    const MObject mid = createDag("testTransform", "mid", top);
    const MObject leaf = createDag("testMesh", "leaf", mid);
    host_detail::Scene& scene = host_detail::Scene::instance();
    EXPECT_EQ(scene.findPath("|top|mid|leaf")->handle(), leaf);
    EXPECT_EQ(scene.findPath("mid|leaf")->handle(), leaf);
    EXPECT_EQ(scene.findPath("leaf")->handle(), leaf);
    // A leading bar anchors the path at a top-level node, and each bar-separated part must be the
    // direct child of the part before it. For these reasons "|mid|leaf" and "top|leaf" fail, and a
    // trailing bar leaves an empty last part.
    EXPECT_EQ(scene.findPath("|mid|leaf"), nullptr);
    EXPECT_EQ(scene.findPath("top|leaf"), nullptr);
    EXPECT_EQ(scene.findPath("|top|"), nullptr);
    EXPECT_EQ(MFnDagNode(leaf).fullPathName(), MString("|top|mid|leaf"));
    // Top-level DAG nodes report the world node as their parent.
    EXPECT_EQ(MFnDagNode(top).parent(0), scene.world().handle());
    EXPECT_TRUE(scene.world().handle().hasFn(MFn::kWorld));
}

TEST_F(SceneNames, ClearingTheSceneLeavesHandlesAliveButInvalid) {
    const MObject node = create("testNode", "kept");
    const MObject shape = createDag("testMesh", "shape");
    host_detail::Scene::instance().clear();
    EXPECT_EQ(host_detail::Scene::instance().addedNodeCount(), 0u);
    // Clearing the scene invalidates every node, yet held MObjects keep handles alive rather than
    // dangling.
    EXPECT_TRUE(MObjectHandle(node).isAlive());
    EXPECT_FALSE(MObjectHandle(node).isValid());
    // Only the default camera is left below the world.
    EXPECT_EQ(host_detail::Scene::instance().world().children.size(), 1u);
    // Clearing also frees the names, so "kept" is given again unchanged.
    EXPECT_EQ(MFnDependencyNode(create("testNode", "kept")).name(), MString("kept"));
    MObjectHandle weak(shape);
    const MObject copy = shape;
    EXPECT_TRUE(weak.isAlive());
}

TEST_F(SceneNames, NodesIterateInCreationOrder) {
    for (const char* name : {"c", "a", "b"})
        create("testNode", name);
    std::string order;
    for (const auto& node : host_detail::Scene::instance().nodes())
        order += node->isDefault ? std::string() : node->name;
    EXPECT_EQ(order, "cab");
}

} // namespace
} // namespace graph_test
