// Attributes and node types: flags, compound trees, and the rules for adding them to a type.

#include "graphTestTypes.h"

#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPxNode.h>

#include "graph/Registry.h"

namespace graph_test {
namespace {

class Attributes : public GraphTest {};

// A freshly created numeric attribute starts readable, writable, connectable and storable, and
// starts neither keyable, hidden, array nor internal.
TEST_F(Attributes, FlagsStartAsTheHostDefaults) {
    MFnNumericAttribute fn;
    const MObject attr = fn.create("weight", "w", MFnNumericData::kFloat, 0.5);
    EXPECT_TRUE(attr.hasFn(MFn::kNumericAttribute));
    EXPECT_TRUE(attr.hasFn(MFn::kAttribute));
    EXPECT_TRUE(fn.isReadable() && fn.isWritable() && fn.isConnectable() && fn.isStorable());
    EXPECT_FALSE(fn.isKeyable() || fn.isHidden() || fn.isArray() || fn.isInternal());
    fn.setInternal(true);
    fn.setKeyable(true);
    // A second function set made on the same MObject sees the flag set through fn, so flags belong
    // to the attribute and not to the function set that set them.
    EXPECT_TRUE(MFnAttribute(attr).isInternal());
    EXPECT_EQ(MFnAttribute(attr).name(), MString("weight"));
    EXPECT_EQ(MFnAttribute(attr).shortName(), MString("w"));
    double value = 0;
    // Reads back as a double the 0.5 default that create was given for a float attribute.
    fn.getDefault(value);
    EXPECT_DOUBLE_EQ(value, 0.5);
    MStatus status;
    // A typed function set cannot bind to a numeric attribute, and it reports that through status.
    MFnTypedAttribute typed(attr, &status);
    EXPECT_EQ(status, MS::kInvalidParameter);
}

TEST_F(Attributes, KindsOfAttributes) {
    MFnTypedAttribute typed;
    EXPECT_TRUE(typed.create("text", "tx", MFnData::kString).hasFn(MFn::kTypedAttribute));
    EXPECT_EQ(typed.attrType(), MFnData::kString);
    MFnMatrixAttribute matrix;
    EXPECT_TRUE(matrix.create("m", "m").hasFn(MFn::kMatrixAttribute));
    MFnMessageAttribute message;
    EXPECT_TRUE(message.create("msg", "msg").hasFn(MFn::kMessageAttribute));
    MFnNumericAttribute numeric;
    // createPoint makes a compound with three double children named by appending X, Y and Z to the
    // long name, so child 2 is "positionZ".
    const MObject point = numeric.createPoint("position", "p");
    EXPECT_TRUE(point.hasFn(MFn::kAttribute3Double));
    EXPECT_TRUE(point.hasFn(MFn::kCompoundAttribute));
    EXPECT_EQ(MFnCompoundAttribute(point).numChildren(), 3u);
    EXPECT_EQ(MFnAttribute(MFnCompoundAttribute(point).child(2)).name(), MString("positionZ"));
    MStatus status;
    // An empty name gives a null object and kInvalidParameter, not an attribute.
    EXPECT_TRUE(numeric.create("", "", MFnNumericData::kDouble, 0, &status).isNull());
    EXPECT_EQ(status, MS::kInvalidParameter);
}

TEST_F(Attributes, CompoundTreesRefuseCyclesSharingAndDepth) {
    MFnCompoundAttribute outer;
    const MObject outerAttr = outer.create("outer", "o");
    MFnCompoundAttribute inner;
    const MObject innerAttr = inner.create("inner", "i");
    ASSERT_TRUE(outer.addChild(innerAttr));
    // inner is already outer's child, so making outer a child of inner would close a loop.
    EXPECT_EQ(inner.addChild(outerAttr), MS::kInvalidParameter); // a cycle
    MFnCompoundAttribute other;
    other.create("other", "ot");
    // An attribute has one parent, so the second addChild is refused and parent() still reports
    // outer.
    EXPECT_EQ(other.addChild(innerAttr), MS::kInvalidParameter); // already has a parent
    EXPECT_EQ(MFnAttribute(innerAttr).parent(), outerAttr);
    MObject deepest = innerAttr;
    MStatus status = MS::kSuccess;
    // Each pass hangs one more compound under the deepest one, and the loop stops at the first
    // refusal; outer and inner already make two levels, so the depth bound must be hit within ten
    // more.
    for (int level = 0; level < 10 && status; ++level) {
        MFnCompoundAttribute fn;
        const MObject next = fn.create(MString("level") + level, MString("l") + level);
        status = MFnCompoundAttribute(deepest).addChild(next);
        deepest = next;
    }
    EXPECT_EQ(status, MS::kInvalidParameter);
}

TEST_F(Attributes, TypesRefuseTakenNamesAndForeignAttributes) {
    // Static so that the capture-less initializer can fill them in and the test body can still
    // inspect first after registration.
    static MObject first, clash, foreign;
    auto initialize = []() -> MStatus {
        MFnNumericAttribute fn;
        first = fn.create("alpha", "al", MFnNumericData::kInt);
        // clash reuses first's short name "al", so adding it after first must be refused.
        clash = fn.create("beta", "al", MFnNumericData::kInt);
        MStatus status = MPxNode::addAttribute(first);
        if (!status)
            return status;
        if (MPxNode::addAttribute(clash) != MS::kInvalidParameter)
            return MS::kFailure;
        // TestNode::a is already owned by testNode, so a second type may not add it.
        if (MPxNode::addAttribute(TestNode::a) != MS::kInvalidParameter)
            return MS::kFailure; // belongs to testNode
        // TestNode::sum is not on this type, so it cannot be named in attributeAffects.
        if (MPxNode::attributeAffects(first, TestNode::sum) != MS::kInvalidParameter)
            return MS::kFailure;
        // Inherited attributes are there from the start.
        return MPxNode::addAttribute(MFnMessageAttribute().create("message", "msg")) ==
                       MS::kInvalidParameter
                   ? MStatus()
                   : MStatus(MS::kFailure);
    };
    host_detail::NodeTypeDefinition definition;
    definition.name = "testAttributeRules";
    definition.id = MTypeId(0x7e570010);
    definition.initialize = initialize;
    // initialize returns success only when every refusal above happened as expected, so a
    // successful definition proves all of those checks.
    ASSERT_TRUE(host_detail::Registry::instance().defineNodeType(definition));
    // Once the type owns first, its shape is fixed and it can no longer become an array.
    EXPECT_EQ(MFnNumericAttribute(first).setArray(true), MS::kFailure); // owned: shape fixed
    // Defining the same type a second time is refused.
    EXPECT_EQ(host_detail::Registry::instance().defineNodeType(definition), MS::kFailure);
}

TEST_F(Attributes, InheritedAttributesKeepTheirIds) {
    host_detail::Registry& registry = host_detail::Registry::instance();
    const host_detail::NodeType* dag = registry.findNodeType("dagNode");
    const host_detail::NodeType* transform = registry.findNodeType("testTransform");
    const host_detail::NodeType* mesh = registry.findNodeType("testMesh");
    ASSERT_TRUE(dag && transform && mesh);
    // For each index below dagNode's attribute count, both derived types hold the same attribute
    // there, so inherited attributes keep their ids in every descendant.
    for (std::size_t id = 0; id < dag->flat.size(); ++id) {
        EXPECT_EQ(transform->flat[id], dag->flat[id]);
        EXPECT_EQ(mesh->flat[id], dag->flat[id]);
    }
    // isA takes either a type name or a NodeType; testMesh derives from shape and testTransform
    // does not.
    EXPECT_TRUE(mesh->isA("shape"));
    EXPECT_TRUE(mesh->isA(*dag));
    EXPECT_FALSE(transform->isA("shape"));
}

} // namespace
} // namespace graph_test
