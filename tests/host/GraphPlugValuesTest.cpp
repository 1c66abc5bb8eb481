// Values through plugs: numbers and their conversions, strings, data objects, sparse arrays,
// compound children and plug addressing.

#include "graphTestTypes.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnStringData.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MVector.h>

namespace graph_test {
namespace {

class PlugValues : public GraphTest {
protected:
    // Every test starts from one fresh testNode named "n".
    void SetUp() override {
        GraphTest::SetUp();
        node = create("testNode", "n");
    }
    // For an array attribute this gives the whole array plug. Element and child plugs are reached
    // from it.
    MPlug plug(const MObject& attribute) { return MPlug(node, attribute); }
    MObject node;
};

TEST_F(PlugValues, UnsetValuesReadAsTheDefaults) {
    EXPECT_DOUBLE_EQ(plug(TestNode::a).asDouble(), 1.5);
    EXPECT_EQ(plug(TestNode::b).asInt(), 2);
    EXPECT_TRUE(plug(TestNode::flag).asBool());
    EXPECT_EQ(plug(TestNode::label).asString(), MString(""));
    // Index 7 was never written, yet it reads the element default of -1.0 and the array stays
    // empty.
    EXPECT_DOUBLE_EQ(plug(TestNode::list).elementByLogicalIndex(7).asDouble(), -1.0);
}

TEST_F(PlugValues, NumbersAreStoredAsTheAttributeTypeHoldsThem) {
    struct Case {
        const MObject* attribute;
        double written;
        double readBack;
    };
    // Each case writes a double through setDouble and reads it back through asDouble. The
    // difference shows how the attribute type stores the value; for example, 1e12 on the int
    // attribute reads back as 2147483647.
    const Case cases[] = {
        {&TestNode::b, 2.9, 2},           // ints truncate
        {&TestNode::b, -2.9, -2},         // toward zero
        {&TestNode::flag, 0.2, 1},        // booleans become 0 or 1
        {&TestNode::a, 0.1, 0.1},         // doubles stay exact
        {&TestNode::b, 1e12, 2147483647}, // saturates at the int range
    };
    for (const Case& c : cases) {
        MPlug p = plug(*c.attribute);
        ASSERT_TRUE(p.setDouble(c.written));
        EXPECT_DOUBLE_EQ(p.asDouble(), c.readBack) << p.name() << " written " << c.written;
    }
    // itemValue is a float child, so 0.1 is stored in single precision and widened again on
    // reading. The read-back value is therefore compared exactly with 0.1F widened.
    MPlug value = plug(TestNode::items).elementByLogicalIndex(0).child(TestNode::itemValue);
    ASSERT_TRUE(value.setDouble(0.1));
    EXPECT_EQ(value.asDouble(), static_cast<double>(0.1F)); // floats round to single precision
}

TEST_F(PlugValues, StringsAndNumbersDoNotMix) {
    MStatus status;
    // Reading a number from a string plug reports kInvalidParameter through the status argument
    // and does not throw.
    plug(TestNode::label).asDouble(&status);
    EXPECT_EQ(status, MS::kInvalidParameter);
    EXPECT_EQ(plug(TestNode::a).setString("x"), MS::kInvalidParameter);
    ASSERT_TRUE(plug(TestNode::label).setString("hello"));
    EXPECT_EQ(plug(TestNode::label).asString(), MString("hello"));
    // asMObject on a string plug returns a string data object holding the same text.
    MFnStringData fn(plug(TestNode::label).asMObject());
    EXPECT_EQ(fn.string(), MString("hello"));
}

TEST_F(PlugValues, DataObjectsAreCopiedWhenStored) {
    MFnStringData fn;
    MObject data = fn.create("first");
    ASSERT_TRUE(plug(TestNode::label).setMObject(data));
    // Changing the source data after storing it does not reach the plug, so the plug holds its own
    // copy.
    fn.set("changed afterwards");
    EXPECT_EQ(plug(TestNode::label).asString(), MString("first"));
    MFnMatrixData matrixFn;
    // Matrix data does not match the string attribute's type and is refused.
    EXPECT_EQ(plug(TestNode::label).setMObject(matrixFn.create(MMatrix())), MS::kInvalidParameter);
}

TEST_F(PlugValues, SparseArraysKeepLogicalIndicesInOrder) {
    MPlug list = plug(TestNode::list);
    for (unsigned int index : {9u, 2u, 500u, 3u})
        ASSERT_TRUE(list.elementByLogicalIndex(index).setDouble(index * 10.0));
    EXPECT_EQ(list.numElements(), 4u);
    MIntArray indices;
    EXPECT_EQ(list.getExistingArrayAttributeIndices(indices), 4u);
    EXPECT_EQ(indices, MIntArray(std::vector<int>{2, 3, 9, 500}.data(), 4));
    // Physical indices follow the sorted logical ones (2, 3, 9, 500), so physical 2 is logical 9
    // with the value 90.
    const MPlug third = list.elementByPhysicalIndex(2);
    EXPECT_EQ(third.logicalIndex(), 9u);
    EXPECT_DOUBLE_EQ(third.asDouble(), 90.0);
    MStatus status;
    // Only physical indices 0 to 3 exist, so 4 is out of range.
    list.elementByPhysicalIndex(4, &status);
    EXPECT_EQ(status, MS::kInvalidParameter);
    // Reading an element does not make it exist.
    list.elementByLogicalIndex(1000).asDouble();
    EXPECT_EQ(list.numElements(), 4u);
}

TEST_F(PlugValues, PlugStructureOfArraysAndCompounds) {
    const MPlug items = plug(TestNode::items);
    EXPECT_TRUE(items.isArray());
    EXPECT_FALSE(items.isElement());
    // The array plug of a compound attribute is not itself compound; only its elements are.
    EXPECT_FALSE(items.isCompound());
    const MPlug element = items.elementByLogicalIndex(4);
    EXPECT_TRUE(element.isElement());
    EXPECT_TRUE(element.isCompound());
    EXPECT_EQ(element.numChildren(), 2u);
    const MPlug name = element.child(0);
    EXPECT_TRUE(name == TestNode::itemName);
    EXPECT_TRUE(name.isChild());
    EXPECT_EQ(name.parent(), element);
    EXPECT_EQ(element.array(), items);
    EXPECT_EQ(name.name(), MString("n.items[4].itemName"));
    // The default partial name uses short names without the node, giving "it[4].in". With the
    // first argument (node name) and the sixth (long names) set, the result matches name().
    EXPECT_EQ(name.partialName(), MString("it[4].in"));
    EXPECT_EQ(name.partialName(true, false, false, false, false, true),
              MString("n.items[4].itemName"));
    EXPECT_EQ(plug(TestNode::pointX).name(), MString("n.pointX"));
    // The fifth argument asks for the full attribute path, so the parent compound's short name
    // "pt" comes before "ptx".
    EXPECT_EQ(plug(TestNode::pointX).partialName(false, false, false, false, true),
              MString("pt.ptx"));
}

TEST_F(PlugValues, CompoundChildrenOfElementsAreIndependent) {
    MPlug items = plug(TestNode::items);
    items.elementByLogicalIndex(1).child(TestNode::itemName).setString("one");
    items.elementByLogicalIndex(5).child(TestNode::itemValue).setFloat(5.5F);
    // Writing any child creates its element, so indices 1 and 5 give exactly two elements.
    EXPECT_EQ(items.numElements(), 2u);
    EXPECT_EQ(items.elementByLogicalIndex(1).child(TestNode::itemName).asString(), MString("one"));
    // itemValue was never written for element 1, so it reads the default of 0.25 while its sibling
    // holds "one".
    EXPECT_FLOAT_EQ(items.elementByLogicalIndex(1).child(TestNode::itemValue).asFloat(), 0.25F);
    EXPECT_EQ(items.elementByLogicalIndex(5).child(TestNode::itemName).asString(), MString(""));
    EXPECT_FLOAT_EQ(items.elementByLogicalIndex(5).child(TestNode::itemValue).asFloat(), 5.5F);
}

TEST_F(PlugValues, SelectAncestorLogicalIndexRepositionsAChildPlug) {
    MFnDependencyNode fn(node);
    // A child plug found by name alone has no index for its array ancestor. Reading it fails until
    // one is selected.
    MPlug value = fn.findPlug("itemValue", false);
    ASSERT_FALSE(value.isNull());
    MStatus status;
    value.asFloat(&status);
    EXPECT_EQ(status, MS::kInvalidParameter); // no index for items yet
    ASSERT_TRUE(value.selectAncestorLogicalIndex(3, TestNode::items));
    ASSERT_TRUE(value.setFloat(3.0F));
    ASSERT_TRUE(value.selectAncestorLogicalIndex(8, TestNode::items));
    ASSERT_TRUE(value.setFloat(8.0F));
    EXPECT_EQ(value.name(), MString("n.items[8].itemValue"));
    EXPECT_FLOAT_EQ(fn.findPlug("items[3].itemValue", false).asFloat(), 3.0F);
    // a is not an ancestor of itemValue, so there is nothing to select.
    EXPECT_EQ(value.selectAncestorLogicalIndex(1, TestNode::a), MS::kInvalidParameter);
    MPlug list = plug(TestNode::list);
    // Without an attribute argument, the index applies to the array plug itself.
    ASSERT_TRUE(list.selectAncestorLogicalIndex(6));
    EXPECT_EQ(list.logicalIndex(), 6u);
}

TEST_F(PlugValues, NumericCompoundsReadAndWriteAsTuples) {
    MFnNumericData fn;
    MObject data = fn.create(MFnNumericData::k3Double);
    fn.setData(1.0, 2.0, 3.0);
    // A three-double data object sets the whole point compound at once. Each child then holds one
    // component, which pointX shows.
    ASSERT_TRUE(plug(TestNode::point).setMObject(data));
    EXPECT_DOUBLE_EQ(plug(TestNode::pointX).asDouble(), 1.0);
    double x = 0, y = 0, z = 0;
    MFnNumericData back(plug(TestNode::point).asMObject());
    ASSERT_TRUE(back.getData(x, y, z));
    EXPECT_EQ(MVector(x, y, z), MVector(1, 2, 3));
}

TEST_F(PlugValues, MessageAndWholeArrayPlugsHoldNoSingleValue) {
    MFnDependencyNode fn(node);
    EXPECT_EQ(fn.findPlug("message", false).setInt(1), MS::kInvalidParameter);
    EXPECT_EQ(plug(TestNode::list).setDouble(1.0), MS::kInvalidParameter);
    // Writing a computed output fails with kFailure, while the type mismatches above fail with
    // kInvalidParameter.
    EXPECT_EQ(plug(TestNode::sum).setDouble(1.0), MS::kFailure); // not writable
}

TEST_F(PlugValues, FindPlugByNamesAndPaths) {
    MFnDependencyNode fn(node);
    // The long name "inputA" and the short name "a" find the same plug.
    EXPECT_EQ(fn.findPlug("inputA", false), plug(TestNode::a));
    EXPECT_EQ(fn.findPlug("a", false), plug(TestNode::a));
    EXPECT_EQ(fn.findPlug("list[3]", false), plug(TestNode::list).elementByLogicalIndex(3));
    MStatus status;
    EXPECT_TRUE(fn.findPlug("nothing", false, &status).isNull());
    EXPECT_EQ(status, MS::kInvalidParameter);
    // hasAttribute also accepts the short name of the built-in message attribute.
    EXPECT_TRUE(fn.hasAttribute("msg"));
    EXPECT_FALSE(fn.hasAttribute("nothing"));
}

} // namespace
} // namespace graph_test
