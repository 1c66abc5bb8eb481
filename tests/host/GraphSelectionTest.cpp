// Selection lists by name (objects, plugs, components, patterns), the active selection and
// the host's messages.

#include "graphTestTypes.h"

#include <maya/MDGModifier.h>
#include <maya/MDagPath.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

namespace graph_test {
namespace {

// Every test starts from a transform pCylinder1 holding the mesh pCylinderShape1, plus a plain
// dependency node named settings.
class Selection : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        transform = createDag("testTransform", "pCylinder1");
        shape = createDag("testMesh", "pCylinderShape1", transform);
        node = create("testNode", "settings");
    }
    // Joins the list's selection strings with single spaces. An empty list gives "", and one item
    // that prints as several strings shows each of them.
    static std::string strings(const MSelectionList& list) {
        MStringArray texts;
        list.getSelectionStrings(texts);
        std::string joined;
        for (const MString& text : texts)
            joined += (joined.empty() ? "" : " ") + text.str();
        return joined;
    }
    MObject transform, shape, node;
};

TEST_F(Selection, NamesOfObjectsPlugsAndComponents) {
    MSelectionList list;
    ASSERT_TRUE(list.add("settings"));
    ASSERT_TRUE(list.add("|pCylinder1"));
    ASSERT_TRUE(list.add("settings.items[2].itemValue"));
    ASSERT_TRUE(list.add("pCylinder1.vtx[3:5]"));
    ASSERT_TRUE(list.add("pCylinder1.vtx[9]")); // merges into the vertices above
    ASSERT_TRUE(list.add("pCylinderShape1.f[2]"));
    ASSERT_TRUE(list.add("settings")); // listed once
    // Five items: the plain node, the transform, the plug, one merged vertex component and the
    // face component. The component still prints as two strings, vtx[3:5] and vtx[9].
    EXPECT_EQ(list.length(), 5u);
    // A face given on the shape is printed under its transform's name.
    EXPECT_EQ(strings(list), "settings pCylinder1 settings.items[2].itemValue "
                             "pCylinder1.vtx[3:5] pCylinder1.vtx[9] pCylinder1.f[2]");

    MObject object;
    ASSERT_TRUE(list.getDependNode(0, object));
    EXPECT_EQ(object, node);
    MDagPath path;
    MObject component;
    // Item 0 is not a DAG node, so asking for its DAG path fails.
    EXPECT_EQ(list.getDagPath(0, path), MS::kFailure);
    // The component was named on the transform, but its DAG path ends at the mesh shape below it.
    ASSERT_TRUE(list.getDagPath(3, path, component));
    EXPECT_EQ(path.node(), shape);
    EXPECT_TRUE(component.hasFn(MFn::kMeshVertComponent));
    MIntArray elements;
    MFnSingleIndexedComponent(component).getElements(elements);
    EXPECT_EQ(elements, MIntArray(std::vector<int>{3, 4, 5, 9}.data(), 4));
    MPlug plug;
    ASSERT_TRUE(list.getPlug(2, plug));
    EXPECT_EQ(plug.name(), MString("settings.items[2].itemValue"));
    // A whole node is not a plug, so item 0 has no plug to give.
    EXPECT_EQ(list.getPlug(0, plug), MS::kFailure);
}

TEST_F(Selection, BadNamesFailWithoutAddingAnything) {
    MSelectionList list;
    // The bad names include a missing attribute, an unclosed bracket, a reversed range, a vertex
    // on a non-mesh node, a negative or overflowing index, a pattern matching nothing, a path
    // through a non-DAG node, an empty name and an empty attribute name.
    for (const char* name :
         {"nothing", "settings.nothing", "settings.a[2]", "pCylinder1.vtx[", "pCylinder1.vtx[7:3]",
          "settings.vtx[1]", "pCylinder1.vtx[-1]", "pCylinder1.vtx[99999999999]", "nothing*",
          "|settings|x", "", "settings..a"}) {
        EXPECT_EQ(list.add(name), MS::kInvalidParameter) << name;
    }
    // A failed add leaves the list as it was.
    EXPECT_EQ(list.length(), 0u);
}

TEST_F(Selection, PatternsMatchNodeNames) {
    MSelectionList list;
    // A star matches any run of characters, and matches come in scene creation order.
    ASSERT_TRUE(list.add("pCyl*"));
    EXPECT_EQ(strings(list), "pCylinder1 pCylinderShape1");
    list.clear();
    // A question mark matches exactly one character.
    ASSERT_TRUE(list.add("setting?"));
    EXPECT_EQ(strings(list), "settings");
}

TEST_F(Selection, MergeStrategies) {
    MSelectionList a, b;
    a.add("settings");
    a.add("pCylinder1");
    b.add("pCylinder1");
    b.add("pCylinderShape1");
    MSelectionList x = a;
    // XOR keeps only the items found in exactly one of the two lists.
    x.merge(b, MSelectionList::kXORWithList);
    EXPECT_EQ(strings(x), "settings pCylinderShape1");
    MSelectionList r = a;
    r.merge(b, MSelectionList::kRemoveFromList);
    EXPECT_EQ(strings(r), "settings");
    MSelectionList n = a;
    // The default merge appends b's items that a lacks and skips the duplicate pCylinder1.
    n.merge(b);
    EXPECT_EQ(strings(n), "settings pCylinder1 pCylinderShape1");
    // Removing item 0 drops settings but leaves the transform in the list.
    ASSERT_TRUE(n.remove(0));
    EXPECT_TRUE(n.hasItem(transform));
    EXPECT_FALSE(n.hasItem(node));
}

TEST_F(Selection, TheActiveSelectionForgetsDeletedNodes) {
    ASSERT_TRUE(MGlobal::selectByName("settings", MGlobal::kReplaceList));
    ASSERT_TRUE(MGlobal::selectByName("pCylinder1.vtx[1]", MGlobal::kAddToList));
    MSelectionList active;
    MGlobal::getActiveSelectionList(active);
    EXPECT_EQ(strings(active), "settings pCylinder1.vtx[1]");
    MDGModifier modifier;
    modifier.deleteNode(node);
    ASSERT_TRUE(modifier.doIt());
    MGlobal::getActiveSelectionList(active);
    // Deleting a node removes it from the active selection, while the other items stay in their
    // order.
    EXPECT_EQ(strings(active), "pCylinder1.vtx[1]");
    MGlobal::clearSelectionList();
    MGlobal::getActiveSelectionList(active);
    EXPECT_EQ(active.length(), 0u);
    MSelectionList byName;
    // An unknown name fails with the same status that MSelectionList::add gives.
    EXPECT_EQ(MGlobal::getSelectionListByName("nothing", byName), MS::kInvalidParameter);
}

TEST_F(Selection, MessagesGoToTheDisplaySink) {
    MGlobal::displayInfo("plain");
    MGlobal::displayWarning("careful");
    MGlobal::displayError("broken");
    ASSERT_EQ(messages.size(), 3u);
    // Info lines pass through as they are, while warnings and errors are wrapped as "// Kind: text
    // //".
    EXPECT_EQ(host_detail::displayLine(messages[0].first, messages[0].second), "plain");
    EXPECT_EQ(host_detail::displayLine(messages[1].first, messages[1].second),
              "// Warning: careful //");
    EXPECT_EQ(host_detail::displayLine(messages[2].first, messages[2].second),
              "// Error: broken //");
}

} // namespace
} // namespace graph_test
