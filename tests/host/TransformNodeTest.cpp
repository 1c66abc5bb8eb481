// Transforms and joints: local matrices from translate, rotate (degrees, x then y then z) and
// scale, world matrices through the DAG, joints placed at world positions.

#include "graphTestTypes.h"

#include "graph/BaseTypes.h"
#include "graph/Scene.h"
#include "nodes/JointNode.h"
#include "nodes/TransformNode.h"
#include "skinning/createJoint.h"

#include <maya/MDagModifier.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnTransform.h>
#include <maya/MPlug.h>

#include <cmath>

using namespace host_detail;

namespace {

// Used to turn the degree values written to the rotate plugs into radians for the expected
// matrices.
constexpr double kPi = 3.14159265358979323846;

// Builds a rotation for row vectors (point times matrix) about axis 0, 1 or 2. It fills the block
// of the other two axes, a = (axis + 1) % 3 and b = (axis + 2) % 3. For axis 2 at 90 degrees, a =
// 0 and b = 1, so row (1, 0, 0) maps to (0, 1, 0).
MMatrix rotationAbout(int axis, double radians) {
    MMatrix m;
    const double c = std::cos(radians), s = std::sin(radians);
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    m[a][a] = c;
    m[a][b] = s;
    m[b][a] = -s;
    m[b][b] = c;
    return m;
}

// The origin taken through the inclusive matrix of the first path found to the node is its world
// position.
MPoint worldPosition(const MObject& node) {
    MDagPath path;
    MDagPath::getAPathTo(node, path);
    return MPoint::origin * path.inclusiveMatrix();
}

// An ASSERT failure inside this void helper only leaves the helper, so the calling test carries on
// with the remaining writes skipped.
void setTriple(const MObject& node, const MObject* children[3], double x, double y, double z) {
    const double values[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(MPlug(node, *children[i]).setDouble(values[i]));
}

// The three child plugs of each compound attribute are listed in x, y, z order for setTriple.
const MObject* kRotate[3] = {&TransformAttributes::rotateX, &TransformAttributes::rotateY,
                             &TransformAttributes::rotateZ};
const MObject* kTranslate[3] = {&TransformAttributes::translateX, &TransformAttributes::translateY,
                                &TransformAttributes::translateZ};
const MObject* kScale[3] = {&TransformAttributes::scaleX, &TransformAttributes::scaleY,
                            &TransformAttributes::scaleZ};

using TransformNodeTest = graph_test::GraphTest;

// Points multiply on the left, so the expected product S * Rx * Ry * Rz * T scales first, then
// rotates about x, y and z in turn, then translates.
TEST_F(TransformNodeTest, LocalMatrixIsScaleThenRotationXYZThenTranslation) {
    struct Case {
        double t[3], r[3], s[3];
    };
    const Case cases[] = {
        {{0, 0, 0}, {90, 0, 0}, {1, 1, 1}},
        {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
        {{0, 0, 0}, {0, 0, 90}, {2, 3, 4}},
        {{-1, 5, 2}, {30, -45, 60}, {1, 0.5, 2}},
    };
    for (const Case& c : cases) {
        const MObject node = createDag("transform");
        setTriple(node, kTranslate, c.t[0], c.t[1], c.t[2]);
        setTriple(node, kRotate, c.r[0], c.r[1], c.r[2]);
        setTriple(node, kScale, c.s[0], c.s[1], c.s[2]);
        MMatrix expected;
        for (int i = 0; i < 3; ++i)
            expected[i][i] = c.s[i];
        for (int axis = 0; axis < 3; ++axis)
            expected = expected * rotationAbout(axis, c.r[axis] * kPi / 180);
        MMatrix translation;
        for (int i = 0; i < 3; ++i)
            translation[3][i] = c.t[i];
        expected = expected * translation;
        const MMatrix local = MFnTransform(node).transformation();
        EXPECT_TRUE(local.isEquivalent(expected, 1e-12)) << local << "\n" << expected;
    }
}

TEST_F(TransformNodeTest, DefaultsAreIdentityAndRotationTurnsAxes) {
    const MObject node = createDag("transform");
    EXPECT_EQ(MFnTransform(node).transformation(), MMatrix::identity);
    setTriple(node, kRotate, 0, 0, 90);
    const MPoint turned = MPoint(1, 0, 0) * MFnTransform(node).transformation();
    EXPECT_TRUE(turned.isEquivalent(MPoint(0, 1, 0), 1e-12)) << turned;
}

// The parent's 90 degree turn about z carries the child's offset (1, 0, 0) to (0, 1, 0), and the
// parent's translate then adds (0, 0, 5). The result is read from the child's worldMatrix[0] plug,
// not from the DAG path.
TEST_F(TransformNodeTest, WorldMatrixFollowsTheParentsThroughPlugs) {
    const MObject parent = createDag("transform", "parent");
    const MObject child = createDag("transform", "child", parent);
    setTriple(child, kTranslate, 1, 0, 0);
    EXPECT_TRUE(worldPosition(child).isEquivalent(MPoint(1, 0, 0)));
    setTriple(parent, kRotate, 0, 0, 90);
    setTriple(parent, kTranslate, 0, 0, 5);
    const MObject world =
        MPlug(child, BaseAttributes::worldMatrix).elementByLogicalIndex(0).asMObject();
    const MPoint moved = MPoint::origin * MFnMatrixData(world).matrix();
    EXPECT_TRUE(moved.isEquivalent(MPoint(0, 1, 5), 1e-12)) << moved;
}

// Under a parent turned 90 degrees about z, the local x axis points along world y. A world
// translation of (0, 3, 0) is therefore stored locally as (3, 0, 0).
TEST_F(TransformNodeTest, SetsWorldTranslationUnderATurnedParent) {
    const MObject parent = createDag("transform", "parent");
    const MObject child = createDag("transform", "child", parent);
    setTriple(parent, kRotate, 0, 0, 90);
    MFnTransform fn(child);
    ASSERT_TRUE(fn.setTranslation(MVector(0, 3, 0), MSpace::kWorld));
    EXPECT_TRUE(MPoint(fn.getTranslation(MSpace::kTransform)).isEquivalent(MPoint(3, 0, 0), 1e-12));
    EXPECT_TRUE(MPoint(fn.getTranslation(MSpace::kWorld)).isEquivalent(MPoint(0, 3, 0), 1e-12));
}

// A joint is both a joint and a transform. Its side and type labels start at 0 and otherType
// starts empty. A value written through the plug found by name reads back through the attribute
// object.
TEST_F(TransformNodeTest, JointsAreTransformsWithLabels) {
    const MObject joint = createDag("joint", "hip");
    EXPECT_TRUE(joint.hasFn(MFn::kJoint));
    EXPECT_TRUE(joint.hasFn(MFn::kTransform));
    MFnDependencyNode fn(joint);
    EXPECT_EQ(fn.findPlug("side").asInt(), 0);
    EXPECT_EQ(fn.findPlug("type").asInt(), 0);
    EXPECT_EQ(fn.findPlug("otherType").asString(), MString());
    ASSERT_TRUE(fn.findPlug("otherType").setString("Wrist"));
    EXPECT_EQ(MPlug(joint, JointAttributes::otherType).asString(), MString("Wrist"));
    setTriple(joint, kTranslate, 0, 4, 0);
    EXPECT_TRUE(worldPosition(joint).isEquivalent(MPoint(0, 4, 0)));
}

// An unnamed root is named joint1. The tip is placed at world (1, 5, 0) even though its parent is
// rotated. Undoing removes the tip from the scene, and redoing puts it back at the same world
// position.
TEST_F(TransformNodeTest, CreateJointPlacesChildrenAtWorldPositionsAndUndoes) {
    MDagModifier first, second;
    CreateJointOptions options;
    options.position = MPoint(0, 2, 0);
    MObject root, tip;
    ASSERT_TRUE(createJoint(first, options, root));
    setTriple(root, kRotate, 0, 0, 90);
    options.position = MPoint(1, 5, 0);
    options.parent = root;
    options.name = "tip";
    ASSERT_TRUE(createJoint(second, options, tip));
    EXPECT_EQ(MFnDependencyNode(root).name(), MString("joint1"));
    EXPECT_EQ(MFnDependencyNode(tip).name(), MString("tip"));
    EXPECT_TRUE(worldPosition(tip).isEquivalent(MPoint(1, 5, 0), 1e-12)) << worldPosition(tip);

    ASSERT_TRUE(second.undoIt());
    EXPECT_EQ(Scene::instance().find("tip"), nullptr);
    ASSERT_TRUE(second.doIt());
    EXPECT_TRUE(worldPosition(tip).isEquivalent(MPoint(1, 5, 0), 1e-12));

    MDagModifier third;
    // The new parent is a mesh shape under a transform, and creating a joint under it is refused.
    options.parent = createDag("mesh", "shape", createDag("transform"));
    MObject refused;
    EXPECT_FALSE(createJoint(third, options, refused));
}

} // namespace
