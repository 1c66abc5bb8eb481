// Walking the graph up- and downstream with filters, orders, pruning and plug level.

#include "graphTestTypes.h"

#include <maya/MDGModifier.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MPlug.h>

#include <string>

namespace graph_test {
namespace {

// joint1, joint2 (testTransform) --worldMatrix--> deformer.matrix[0..1]
// origShape.outMesh --> deformer.input[0].inputGeometry
// deformer.outputGeometry[0] --> shape.inMesh
// n1.sum --> n2.a, n1.label --> n3.label (label affects nothing)
class Iteration : public GraphTest {
protected:
    // The connections are queued on one modifier and applied by a single doIt, so the ASSERT stops
    // every test in this fixture if any connect fails. Besides the links in the class comment,
    // shape.outMesh also feeds n1.label, which ties the deformer chain to n1 and n3.
    void SetUp() override {
        GraphTest::SetUp();
        joint1 = createDag("testTransform", "joint1");
        joint2 = createDag("testTransform", "joint2");
        orig = createDag("testMesh", "origShape");
        shape = createDag("testMesh", "shape");
        deformer = create("testDeformer", "deformer");
        n1 = create("testNode", "n1");
        n2 = create("testNode", "n2");
        n3 = create("testNode", "n3");
        MDGModifier modifier;
        modifier.connect(plug(joint1, "worldMatrix[0]"), plug(deformer, "matrix[0]"));
        modifier.connect(plug(joint2, "worldMatrix[0]"), plug(deformer, "matrix[1]"));
        modifier.connect(plug(orig, "outMesh"), plug(deformer, "input[0].inputGeometry"));
        modifier.connect(plug(deformer, "outputGeometry[0]"), plug(shape, "inMesh"));
        modifier.connect(plug(shape, "outMesh"), plug(n1, "label"));
        modifier.connect(plug(n1, "sum"), plug(n2, "a"));
        modifier.connect(plug(n1, "label"), plug(n3, "label"));
        ASSERT_TRUE(modifier.doIt());
    }

    // Names may carry indices and child paths, such as "input[0].inputGeometry". EXPECT rather
    // than ASSERT reports the failing name and still returns, so the caller gets a null plug and
    // the test goes on.
    static MPlug plug(const MObject& node, const char* name) {
        MStatus status;
        MPlug result = MFnDependencyNode(node).findPlug(name, false, &status);
        EXPECT_TRUE(status) << name;
        return result;
    }

    // Consumes the iterator from its current position and joins node names with single spaces and
    // no trailing space. The root counts as an item when it passes the filter, and an empty walk
    // gives "".
    static std::string walk(MItDependencyGraph& it) {
        std::string names;
        for (; !it.isDone(); it.next())
            names += (names.empty() ? "" : " ") + MFnDependencyNode(it.currentItem()).name().str();
        return names;
    }

    MObject joint1, joint2, orig, shape, deformer, n1, n2, n3;
};

// Breadth-first from shape.inMesh, the root shape comes first. Next comes deformer, one step away,
// and then its three sources, all two steps away, in the order the expectation lists them.
TEST_F(Iteration, UpstreamFromAPlugFindsWhatFeedsIt) {
    MItDependencyGraph it(plug(shape, "inMesh"), MFn::kInvalid, MItDependencyGraph::kUpstream,
                          MItDependencyGraph::kBreadthFirst);
    EXPECT_EQ(walk(it), "shape deformer joint1 joint2 origShape");
}

TEST_F(Iteration, TheFilterSkipsItemsButTheWalkGoesThroughThem) {
    // Neither the root shape nor anything else before the deformer passes this filter, so the
    // deformer must be the first item the test expects the iterator to stop on.
    MItDependencyGraph it(plug(shape, "inMesh"), MFn::kSkinClusterFilter,
                          MItDependencyGraph::kUpstream);
    ASSERT_FALSE(it.isDone());
    EXPECT_EQ(it.currentItem(), deformer);
    MItDependencyGraph meshes(plug(deformer, "outputGeometry"), MFn::kMesh,
                              MItDependencyGraph::kDownstream);
    EXPECT_EQ(walk(meshes), "shape");
    // n3.label is fed through n1.label, which the joints reach through the mesh; n2 is fed
    // through n1.sum, which nothing upstream affects.
    MItDependencyGraph transforms(n3, MFn::kTransform, MItDependencyGraph::kUpstream);
    EXPECT_EQ(walk(transforms), "joint1 joint2");
    MItDependencyGraph none(n2, MFn::kTransform, MItDependencyGraph::kUpstream);
    EXPECT_EQ(walk(none), "");
}

TEST_F(Iteration, PruningOnTheFilterStopsAtItemsThatFail) {
    // Without pruning, the filter only hides items. Pruning also refuses to walk past an item that
    // fails the filter.
    MItDependencyGraph it(n2, MFn::kTransform, MItDependencyGraph::kUpstream);
    it.enablePruningOnFilter();
    // The constructor has already placed the walk on its first item, so reset restarts it under
    // the new pruning setting.
    it.reset();
    EXPECT_TRUE(it.isDone()); // n1 is not a transform: nothing behind it is reached
    MItDependencyGraph all(n2, MFn::kInvalid, MItDependencyGraph::kUpstream);
    ASSERT_EQ(all.currentItem(), n2);
    all.next();
    ASSERT_EQ(all.currentItem(), n1);
    // Pruning at n1 drops everything behind it, which is shape and the deformer chain. The
    // following next therefore has nothing left to visit.
    all.prune();
    all.next();
    EXPECT_TRUE(all.isDone());
}

TEST_F(Iteration, DownstreamFollowsOnlyWhatTheArrivingPlugAffects) {
    // n1 is reached through label, which affects nothing: n2 (fed by sum) is not downstream.
    MItDependencyGraph it(plug(orig, "outMesh"), MFn::kInvalid, MItDependencyGraph::kDownstream,
                          MItDependencyGraph::kDepthFirst);
    EXPECT_EQ(walk(it), "origShape deformer shape n1 n3");
    // Starting from the node rather than from a plug, all of n1's outputs are followed. That makes
    // n2 reachable, and n2 and n3 both sit one step from n1.
    MItDependencyGraph fromNode(n1, MFn::kInvalid, MItDependencyGraph::kDownstream,
                                MItDependencyGraph::kBreadthFirst);
    EXPECT_EQ(walk(fromNode), "n1 n2 n3");
}

TEST_F(Iteration, PlugLevelReportsTheArrivalPlugs) {
    MItDependencyGraph it(deformer, MFn::kInvalid, MItDependencyGraph::kUpstream,
                          MItDependencyGraph::kBreadthFirst, MItDependencyGraph::kPlugLevel);
    std::string plugs;
    // The first next skips the root deformer, which arrives through no plug. Each name is appended
    // with a space, so the expected string ends in one.
    for (it.next(); !it.isDone(); it.next())
        plugs += it.thisPlug().name().str() + " ";
    EXPECT_EQ(plugs, "joint1.worldMatrix[0] joint2.worldMatrix[0] origShape.outMesh ");
}

} // namespace
} // namespace graph_test
