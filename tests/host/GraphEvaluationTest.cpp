// Computing and dirty propagation: attributeAffects inside a node, connections between nodes,
// world matrices down the DAG.

#include "graphTestTypes.h"

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MMatrix.h>
#include <maya/MPlug.h>

#include "graph/Graph.h"
#include "graph/Node.h"
#include "graph/Scene.h"

#include <pthread.h>

namespace graph_test {
namespace {

class Evaluation : public GraphTest {
protected:
    // Test nodes named prefix0, prefix1, ..., each one's "a" fed by the one before, the first
    // set to 7. Named, so that making each node does not search for a free default name.
    std::vector<MObject> chain(const std::string& prefix, int length);
};

MPlug plugOf(const MObject& node, const MObject& attribute) {
    return MPlug(node, attribute);
}

MStatus connect(const MPlug& src, const MPlug& dst) {
    EXPECT_FALSE(src.isNull());
    EXPECT_FALSE(dst.isNull());
    if (src.isNull() || dst.isNull())
        return MS::kInvalidParameter;
    return host_detail::connect(*host_detail::nodeOf(src.node()), src.path(),
                                *host_detail::nodeOf(dst.node()), dst.path());
}

TEST_F(Evaluation, ComputesOnceUntilAnInputChanges) {
    const MObject node = create("testNode");
    EXPECT_DOUBLE_EQ(plugOf(node, TestNode::sum).asDouble(), 3.5);
    EXPECT_DOUBLE_EQ(plugOf(node, TestNode::sum).asDouble(), 3.5);
    EXPECT_EQ(TestNode::computeCount, 1);
    plugOf(node, TestNode::b).setInt(10);
    EXPECT_EQ(TestNode::computeCount, 1); // dirty, not computed yet
    EXPECT_DOUBLE_EQ(plugOf(node, TestNode::sum).asDouble(), 11.5);
    EXPECT_EQ(TestNode::computeCount, 2);
    plugOf(node, TestNode::label).setString("unrelated");
    plugOf(node, TestNode::sum).asDouble();
    EXPECT_EQ(TestNode::computeCount, 2);
}

TEST_F(Evaluation, DestinationsTakeTheirSourcesValue) {
    const MObject first = create("testNode");
    const MObject second = create("testNode");
    ASSERT_TRUE(connect(plugOf(first, TestNode::sum), plugOf(second, TestNode::a)));
    EXPECT_DOUBLE_EQ(plugOf(second, TestNode::sum).asDouble(), 3.5 + 2);
    plugOf(first, TestNode::a).setDouble(100);
    EXPECT_DOUBLE_EQ(plugOf(second, TestNode::a).asDouble(), 102);
    EXPECT_DOUBLE_EQ(plugOf(second, TestNode::sum).asDouble(), 104);
    EXPECT_EQ(plugOf(second, TestNode::a).setDouble(1), MS::kFailure);
}

TEST_F(Evaluation, ChangesReachComputedValuesDownAChainOfNodes) {
    const MObject n1 = create("testNode");
    const MObject n2 = create("testNode");
    const MObject n3 = create("testNode");
    connect(plugOf(n1, TestNode::sum), plugOf(n2, TestNode::a));
    connect(plugOf(n2, TestNode::sum), plugOf(n3, TestNode::a));
    EXPECT_DOUBLE_EQ(plugOf(n3, TestNode::sum).asDouble(), 1.5 + 2 + 2 + 2);
    EXPECT_EQ(TestNode::computeCount, 3);
    // The whole chain is clean now; one change upstream dirties all of it again.
    plugOf(n1, TestNode::b).setInt(0);
    EXPECT_DOUBLE_EQ(plugOf(n3, TestNode::sum).asDouble(), 1.5 + 0 + 2 + 2);
    EXPECT_EQ(TestNode::computeCount, 6);
    // A second change before any read stops at already-dirty plugs and still arrives.
    plugOf(n1, TestNode::b).setInt(1);
    plugOf(n1, TestNode::b).setInt(2);
    EXPECT_DOUBLE_EQ(plugOf(n3, TestNode::sum).asDouble(), 1.5 + 2 + 2 + 2);
}

TEST_F(Evaluation, ACycleOfConnectionsEndsAtTheStoredValue) {
    const MObject first = create("testNode");
    const MObject second = create("testNode");
    ASSERT_TRUE(connect(plugOf(first, TestNode::sum), plugOf(second, TestNode::a)));
    ASSERT_TRUE(connect(plugOf(second, TestNode::sum), plugOf(first, TestNode::a)));
    MStatus status;
    const double sum = plugOf(first, TestNode::sum).asDouble(&status);
    EXPECT_TRUE(status);
    // first.a comes from second.sum, whose a comes back to first.sum: stored 0 there.
    EXPECT_DOUBLE_EQ(sum, 0 + 2 + 2);
    // Changes go round the cycle once and stop at plugs that are dirty already.
    plugOf(first, TestNode::b).setInt(5);
    plugOf(second, TestNode::sum).asDouble(&status);
    EXPECT_TRUE(status);
}

std::vector<MObject> Evaluation::chain(const std::string& prefix, int length) {
    std::vector<MObject> nodes{create("testNode", (prefix + "0").c_str())};
    for (int i = 1; i < length; ++i) {
        nodes.push_back(create("testNode", (prefix + std::to_string(i)).c_str()));
        EXPECT_TRUE(connect(plugOf(nodes[i - 1], TestNode::a), plugOf(nodes[i], TestNode::a)));
    }
    plugOf(nodes.front(), TestNode::a).setDouble(7);
    return nodes;
}

// A chain of connections as long as a file may make it: pulling its end must fail, not
// overflow the stack; a chain within the bound still evaluates.
TEST_F(Evaluation, ChainsTooLongToEvaluateFailInsteadOfOverflowingTheStack) {
    const std::vector<MObject> nodes = chain("n", 50000);
    MStatus status;
    plugOf(nodes.back(), TestNode::a).asDouble(&status);
    EXPECT_FALSE(status);
    EXPECT_NE(std::string(status.errorString().asChar()).find("plugs deep"), std::string::npos);
    EXPECT_DOUBLE_EQ(plugOf(nodes[1000], TestNode::a).asDouble(), 7);
}

// A thread with a small stack cannot reach the depth bound: its evaluation fails when it has
// used most of that stack.
TEST_F(Evaluation, ChainsFailInsteadOfOverflowingASmallThreadStack) {
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer's runtime takes much of a small thread stack for itself.
    GTEST_SKIP() << "small thread stacks under the thread sanitizer";
#endif
    const std::vector<MObject> nodes = chain("s", 3900);
    struct Run {
        MPlug last;
        MStatus status;
        static void* evaluate(void* data) {
            Run& run = *static_cast<Run*>(data);
            run.last.asDouble(&run.status);
            return nullptr;
        }
    } run{plugOf(nodes.back(), TestNode::a), MStatus()};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, &Run::evaluate, &run), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
    EXPECT_FALSE(run.status);
    EXPECT_NE(std::string(run.status.errorString().asChar()).find("plugs deep"), std::string::npos);
}

// DAG nesting is bounded for the same reason: world matrices are evaluated parent by parent.
TEST_F(Evaluation, DagNodesNestOnlyDownToTheDepthBound) {
    MObject parent = createDag("transform", "level1");
    for (std::size_t depth = 2; depth <= host_detail::Scene::kMaxDagDepth; ++depth)
        parent = createDag("transform", ("level" + std::to_string(depth)).c_str(), parent);
    MStatus status;
    MFnDagNode().create("transform", parent, &status);
    EXPECT_EQ(status.statusCode(), MS::kInvalidParameter);
    EXPECT_NE(std::string(status.errorString().asChar()).find("more than 1000 levels"),
              std::string::npos);
    // Nor can a deep subtree be moved below it.
    MObject other = createDag("transform", "other");
    createDag("transform", "otherChild", other);
    EXPECT_FALSE(MFnDagNode(MFnDagNode(parent).parent(0)).addChild(other));
    MDagPath deepest;
    ASSERT_TRUE(MDagPath::getAPathTo(parent, deepest));
    EXPECT_TRUE(deepest.inclusiveMatrix(&status).isEquivalent(MMatrix::identity));
    EXPECT_TRUE(status);
}

TEST_F(Evaluation, ArrayElementsConnectIndividually) {
    const MObject source = create("testNode");
    const MObject target = create("testNode");
    MPlug element = plugOf(target, TestNode::list).elementByLogicalIndex(4);
    ASSERT_TRUE(connect(plugOf(source, TestNode::sum), element));
    EXPECT_EQ(plugOf(target, TestNode::list).numElements(), 1u); // connecting makes it exist
    EXPECT_DOUBLE_EQ(element.asDouble(), 3.5);
    EXPECT_TRUE(plugOf(target, TestNode::list).elementByLogicalIndex(5).setDouble(1));
    EXPECT_EQ(element.setDouble(1), MS::kFailure);
}

TEST_F(Evaluation, DisconnectingKeepsTheLastValue) {
    const MObject source = create("testNode");
    const MObject target = create("testNode");
    connect(plugOf(source, TestNode::a), plugOf(target, TestNode::a));
    plugOf(source, TestNode::a).setDouble(7);
    ASSERT_TRUE(
        host_detail::disconnect(*host_detail::nodeOf(source), plugOf(source, TestNode::a).path(),
                                *host_detail::nodeOf(target), plugOf(target, TestNode::a).path()));
    plugOf(source, TestNode::a).setDouble(8);
    EXPECT_DOUBLE_EQ(plugOf(target, TestNode::a).asDouble(), 7);
    EXPECT_TRUE(plugOf(target, TestNode::a).setDouble(9));
}

TEST_F(Evaluation, ComputeReadsArraysThroughTheDataBlock) {
    const MObject mesh = createDag("testMesh");
    const MObject deformer = create("testDeformer");
    MDagPath meshPath;
    MDagPath::getAPathTo(mesh, meshPath);
    ASSERT_TRUE(meshPath.extendToShape());
    const MObject shape = meshPath.node();
    plugOf(shape, TestMesh::inMesh).setString("geo");
    MPlug inputGeometry = plugOf(deformer, TestDeformer::input).elementByLogicalIndex(2).child(0);
    ASSERT_TRUE(connect(plugOf(shape, TestMesh::outMesh), inputGeometry));
    const MPlug output = plugOf(deformer, TestDeformer::outputGeometry).elementByLogicalIndex(2);
    EXPECT_EQ(output.asString(), MString("geo'*0"));
    // Connecting influences makes their matrix elements exist.
    const MObject j1 = createDag("testTransform");
    const MObject j2 = createDag("testTransform");
    MFnDependencyNode j1Fn(j1);
    connect(j1Fn.findPlug("worldMatrix[0]", false),
            plugOf(deformer, TestDeformer::matrix).elementByLogicalIndex(0));
    connect(MFnDependencyNode(j2).findPlug("worldMatrix[0]", false),
            plugOf(deformer, TestDeformer::matrix).elementByLogicalIndex(3));
    EXPECT_EQ(output.asString(), MString("geo'*2"));
    plugOf(shape, TestMesh::inMesh).setString("moved");
    EXPECT_EQ(output.asString(), MString("moved'*2"));
}

TEST_F(Evaluation, ElementsOfAComputedArrayAreCleanedOneByOne) {
    const MObject deformer = create("testDeformer");
    MPlug input = plugOf(deformer, TestDeformer::input);
    for (unsigned int i = 0; i < 2; ++i)
        input.elementByLogicalIndex(i).child(0).setString(i == 0 ? "a" : "b");
    const MPlug output = plugOf(deformer, TestDeformer::outputGeometry);
    TestDeformer::computedOutputs = 0;
    EXPECT_EQ(output.elementByLogicalIndex(0).asString(), MString("a*0"));
    EXPECT_EQ(output.elementByLogicalIndex(1).asString(), MString("b*0"));
    EXPECT_EQ(output.elementByLogicalIndex(0).asString(), MString("a*0"));
    EXPECT_EQ(TestDeformer::computedOutputs, 2);
    // A change after some elements were computed makes all of them dirty again.
    input.elementByLogicalIndex(1).child(0).setString("c");
    input.elementByLogicalIndex(0).child(0).setString("d");
    EXPECT_EQ(output.elementByLogicalIndex(1).asString(), MString("c*0"));
    EXPECT_EQ(output.elementByLogicalIndex(0).asString(), MString("d*0"));
    EXPECT_EQ(TestDeformer::computedOutputs, 4);
}

TEST_F(Evaluation, WorldMatricesFollowTheParents) {
    const MObject parent = createDag("testTransform", "parent");
    const MObject child = createDag("testTransform", "child", parent);
    MPlug parentT = plugOf(parent, TestTransform::translate);
    MPlug childT = plugOf(child, TestTransform::translate);
    parentT.child(0).setDouble(1);
    childT.child(1).setDouble(2);
    MDagPath path;
    MDagPath::getAPathTo(child, path);
    EXPECT_EQ(path.inclusiveMatrix()[3][0], 1);
    EXPECT_EQ(path.inclusiveMatrix()[3][1], 2);
    EXPECT_EQ(path.exclusiveMatrix()[3][1], 0);
    parentT.child(0).setDouble(5);
    EXPECT_EQ(path.inclusiveMatrix()[3][0], 5);
    // A destination connected to the world matrix hears about changes of the parent.
    const MObject deformer = create("testDeformer");
    const MPlug matrixIn = plugOf(deformer, TestDeformer::matrix).elementByLogicalIndex(0);
    connect(MFnDependencyNode(child).findPlug("worldMatrix[0]", false), matrixIn);
    parentT.child(2).setDouble(3);
    MFnDagNode fn(child);
    EXPECT_EQ(path.inclusiveMatrix()[3][2], 3);
    EXPECT_EQ(fn.transformationMatrix()[3][1], 2);
}

TEST_F(Evaluation, ReparentingChangesTheWorldMatrix) {
    const MObject a = createDag("testTransform", "a");
    const MObject b = createDag("testTransform", "b");
    plugOf(a, TestTransform::translate).child(0).setDouble(4);
    MDagPath path;
    MDagPath::getAPathTo(b, path);
    EXPECT_EQ(path.inclusiveMatrix()[3][0], 0);
    MFnDagNode aFn(a);
    MObject bObject = b;
    ASSERT_TRUE(aFn.addChild(bObject));
    MDagPath::getAPathTo(b, path);
    EXPECT_EQ(path.fullPathName(), MString("|a|b"));
    EXPECT_EQ(path.inclusiveMatrix()[3][0], 4);
    MFnDagNode bFn(b);
    MObject aObject = a;
    EXPECT_EQ(bFn.addChild(aObject), MS::kInvalidParameter); // a cycle
}

} // namespace
} // namespace graph_test
