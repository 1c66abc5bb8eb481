/*
 * Checks the mesh display node on its own. The checks cover its attribute flags, that pulling its
 * output computes and fills the mesh cache from the connected mesh, and that a changed input files
 * a redraw request with the renderer. A failed input read must print an error that names its
 * source place and line, then the host's text, and must leave the cache empty. The fixture looks
 * up the display shape made by the base fixture, and shape() reaches the plug-in's node object
 * behind it. The node's UI class must never report a selection.
 */
#include "core/paintcontext/MeshDisplayNode.h"
#include "core/paintcontext/MeshCache.h"
#include "core/paintcontext/MeshDisplayNodeUI.h"

#include "plugin/core/paintcontext/meshDisplayTest.h"

#include "drawing/GeometryDrawDirty.h"

#include <maya/MDGContext.h>
#include <maya/MEvaluationNode.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using layers_test::nodeNamed;
using layers_test::run;

class MeshDisplayNodeTest : public layers_test::MeshDisplayTest {
protected:
    void SetUp() override {
        MeshDisplayTest::SetUp();
        // Every test works on the display shape that the base fixture creates.
        node = nodeNamed("displayShape");
    }
    void TearDown() override {
        node = MObject();
        MeshDisplayTest::TearDown();
    }

    MeshDisplayNode& shape() {
        // Reaches the plug-in's node object through the function set. The static cast relies on
        // the node being a MeshDisplayNode, whose type name the first test checks.
        return *static_cast<MeshDisplayNode*>(MFnDependencyNode(node).userNode());
    }

    MObject node;
};

TEST_F(MeshDisplayNodeTest, AnInputOnlyMeshAndAnOutputThatIsNeitherWrittenNorStored) {
    MFnDependencyNode fn(node);
    EXPECT_EQ(fn.typeName(), MString("vrdl2MeshDisplay"));
    // The mesh input can only be written and the output can only be read, and neither is storable,
    // so neither is saved with the scene.
    MFnAttribute input(fn.attribute("referenceMesh"));
    EXPECT_FALSE(input.isStorable());
    EXPECT_FALSE(input.isReadable());
    EXPECT_TRUE(input.isWritable());
    MFnAttribute output(fn.attribute("fakeOutput"));
    EXPECT_FALSE(output.isWritable());
    EXPECT_FALSE(output.isStorable());
    EXPECT_TRUE(output.isReadable());
    EXPECT_FALSE(shape().isBounded());
    EXPECT_TRUE(shape().evalNodeAffectsDrawDb(MEvaluationNode(node)));
    EXPECT_EQ(shape().preEvaluation(MDGContext::fsNormal, MEvaluationNode(node)), MS::kSuccess);
}

TEST_F(MeshDisplayNodeTest, ComputingTheOutputFillsTheMeshCacheFromTheInput) {
    run("polyPlane -w 2 -h 2 -sx 2 -sy 1 -n plane");
    run("connectAttr planeShape.outMesh displayShape.referenceMesh");
    // Pulling the output runs compute, which fills the cache; the output's own value stays 0.
    EXPECT_EQ(MPlug(node, MeshDisplayNode::fakeOutput).asInt(), 0);
    // A 2 x 1 plane has 3 x 2 = 6 vertices and 2 quads, so 4 triangles. Its edges are 4 horizontal
    // plus 3 vertical, so 7.
    EXPECT_EQ(MeshCache::current().vertexCount(), 6U);
    EXPECT_TRUE(MeshCache::current().isTopologyValid());
    EXPECT_EQ(MeshCache::current().getTopology().triangles.size(), 4U * 3U);
    EXPECT_EQ(MeshCache::current().getTopology().edges.size(), 7U * 2U);
}

TEST_F(MeshDisplayNodeTest, AChangedInputAsksTheRendererToDrawTheGeometryAgain) {
    run("polyPlane -w 2 -h 2 -sx 1 -sy 1 -n plane");
    run("connectAttr planeShape.outMesh displayShape.referenceMesh");
    // The first pull does the initial compute, and the request it files is then cleared.
    MPlug(node, MeshDisplayNode::fakeOutput).asInt();
    host_viewport::GeometryDrawDirty& requests = host_viewport::GeometryDrawDirty::instance();
    requests.clear();
    // Nothing changed: nothing to draw again.
    MPlug(node, MeshDisplayNode::fakeOutput).asInt();
    EXPECT_EQ(requests.count(), 0U);

    // Vertex 1's new y of 1 lands at float 4 of the flat positions (1 x 3 + 1), which is checked
    // below.
    ASSERT_EQ(MFnMesh(nodeNamed("planeShape")).setPoint(1, MPoint(1, 1, 1)), MS::kSuccess);
    MPlug(node, MeshDisplayNode::fakeOutput).asInt();
    // Exactly one request is filed. It flags a topology change and still refers to a live object.
    ASSERT_EQ(requests.count(), 1U);
    EXPECT_TRUE(requests.latest().back().topologyChanged);
    EXPECT_FALSE(requests.latest().back().object.expired());
    EXPECT_EQ(MeshCache::current().getPositions()[4], 1.0F);
    // Leaves the shared request list empty.
    requests.clear();
}

TEST_F(MeshDisplayNodeTest, AFailedInputReadIsReportedWithItsPlaceAndTheHostsText) {
    // Nothing connected: the input holds no mesh.
    ::testing::internal::CaptureStderr();
    MStatus status;
    MPlug(node, MeshDisplayNode::fakeOutput).asInt(&status);
    const std::string shown = ::testing::internal::GetCapturedStderr();
    const std::string place =
        "\nAPI error detected in source/plugin/core/paintcontext/meshDisplayNode at line ";
    // rfind starting at position 0 can only match at the start of the text, so this is a prefix
    // check.
    EXPECT_EQ(shown.rfind(place, 0), 0U) << shown;
    // The line number, then the host's own text of the failure.
    const std::size_t line = place.size();
    // The prefix must be followed by a digit, then a line end, then more text.
    EXPECT_TRUE(line < shown.size() && std::isdigit(static_cast<unsigned char>(shown[line])))
        << shown;
    EXPECT_NE(shown.find('\n', line), std::string::npos) << shown;
    EXPECT_GT(shown.size(), shown.find('\n', line) + 1) << shown;
    // The failed read leaves the cache without positions.
    EXPECT_FALSE(MeshCache::current().hasPositions());
}

TEST(MeshDisplayNodeUI, NothingOfTheDisplayIsEverSelected) {
    MeshDisplayNodeUI ui;
    MSelectInfo info;
    MSelectionList list;
    MPointArray points;
    // Both select calls refuse, and neither adds anything to the list.
    EXPECT_FALSE(ui.select(info, list, points));
    EXPECT_FALSE(ui.selectVertices(info, list, points));
    EXPECT_EQ(list.length(), 0U);
}

} // namespace
