// A node type's own storage for an array attribute: bulk writes by the node's code, element
// by element access through plugs, modifier undo and dirty propagation as for any value.

#include "graphTestTypes.h"

#include <maya/MDGModifier.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>

#include "graph/Attribute.h"
#include "graph/Node.h"

namespace graph_test {
namespace {

// Each test gets a testDeformer named skin together with the FlatWeights storage behind its weight
// array.
class CustomStorage : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        deformer = create("testDeformer", "skin");
        // A null storage pointer aborts the setup, so the tests may dereference weights freely.
        weights = weightStorageOf(deformer);
        ASSERT_NE(weights, nullptr);
    }
    // Builds the plug weightList[vertex].weights[influence].
    MPlug weightPlug(unsigned int vertex, unsigned int influence) {
        return MPlug(deformer, TestDeformer::weightList)
            .elementByLogicalIndex(vertex)
            .child(TestDeformer::weights)
            .elementByLogicalIndex(influence);
    }
    MObject deformer;
    FlatWeights* weights = nullptr;
};

TEST_F(CustomStorage, BulkRowsReadElementByElement) {
    const float row[3] = {0.5F, 0.25F, 0.25F};
    // v takes only 0 and 3, so exactly those two rows exist, which is why the existing indices are
    // {0, 3}.
    for (unsigned int v = 0; v < 4; v += 3)
        weights->setRow(v, row, 3);
    MPlug list(deformer, TestDeformer::weightList);
    MIntArray vertices;
    list.getExistingArrayAttributeIndices(vertices);
    EXPECT_EQ(vertices, MIntArray(std::vector<int>{0, 3}.data(), 2));
    MPlug influences = list.elementByLogicalIndex(3).child(TestDeformer::weights);
    // Three values per row give three influence elements, and physical element 1 is the row's
    // second value, 0.25.
    EXPECT_EQ(influences.numElements(), 3u);
    EXPECT_FLOAT_EQ(influences.elementByPhysicalIndex(1).asFloat(), 0.25F);
    EXPECT_FLOAT_EQ(weightPlug(3, 0).asFloat(), 0.5F);
    EXPECT_FLOAT_EQ(weightPlug(1, 0).asFloat(), 0.0F); // missing rows read the default
}

TEST_F(CustomStorage, PlugWritesLandInTheFlatRows) {
    MFnDependencyNode fn(deformer);
    // The plug found by name has no array indices yet; selectAncestorLogicalIndex first picks the
    // vertex in weightList, then the influence in weights.
    MPlug plug = fn.findPlug("weights", false);
    for (unsigned int v = 0; v < 3; ++v) {
        ASSERT_TRUE(plug.selectAncestorLogicalIndex(v, TestDeformer::weightList));
        for (unsigned int i : {1u, 4u}) {
            ASSERT_TRUE(plug.selectAncestorLogicalIndex(i));
            // Writes v * 10 + i, so vertex 2 gets 21 at influence 1 and 24 at influence 4.
            ASSERT_TRUE(plug.setFloat(static_cast<float>(v * 10 + i)));
        }
    }
    EXPECT_FLOAT_EQ(weights->row(2)[4], 24.0F);
    EXPECT_FLOAT_EQ(weights->row(2)[1], 21.0F);
    EXPECT_EQ(weightPlug(2, 8).setFloat(1.0F), MS::kInvalidParameter); // beyond the columns
}

TEST_F(CustomStorage, ModifiersUndoExactlyOnCustomStorage) {
    const float row[2] = {1.0F, 0.0F};
    // Row 5 starts with two columns, 1 and 0.
    weights->setRow(5, row, 2);
    MDGModifier modifier;
    modifier.newPlugValueFloat(weightPlug(5, 1), 0.75F);
    modifier.newPlugValueFloat(weightPlug(6, 0), 0.5F);
    // Removing vertex 5 in the same modifier leaves only vertex 6, which the second write created,
    // and so one element.
    modifier.removeMultiInstance(MPlug(deformer, TestDeformer::weightList).elementByLogicalIndex(5),
                                 true);
    ASSERT_TRUE(modifier.doIt());
    EXPECT_EQ(MPlug(deformer, TestDeformer::weightList).numElements(), 1u);
    // Undo must bring row 5 back with its two columns and its original 0 at influence 1, and drop
    // vertex 6 again.
    modifier.undoIt();
    MIntArray vertices;
    MPlug(deformer, TestDeformer::weightList).getExistingArrayAttributeIndices(vertices);
    EXPECT_EQ(vertices, MIntArray(std::vector<int>{5}.data(), 1));
    EXPECT_FLOAT_EQ(weightPlug(5, 1).asFloat(), 0.0F);
    EXPECT_EQ(MPlug(deformer, TestDeformer::weightList)
                  .elementByLogicalIndex(5)
                  .child(TestDeformer::weights)
                  .numElements(),
              2u);
}

TEST_F(CustomStorage, WritesThroughPlugsDirtyTheOutputs) {
    const MObject mesh = createDag("testMesh", "orig");
    MDGModifier modifier;
    // Feeds the mesh into the deformer's first input, so its output geometry depends on the mesh.
    modifier.connect(MFnDependencyNode(mesh).findPlug("outMesh", false),
                     MFnDependencyNode(deformer).findPlug("input[0].inputGeometry", false));
    ASSERT_TRUE(modifier.doIt());
    MPlug(mesh, TestMesh::inMesh).setString("m");
    const MPlug output = MPlug(deformer, TestDeformer::outputGeometry).elementByLogicalIndex(0);
    EXPECT_EQ(output.asString(), MString("m'*0"));
    // A weight written through a plug dirties outputGeometry exactly as a write to any other input
    // does.
    weightPlug(0, 0).setFloat(1.0F);
    host_detail::Node* node = host_detail::nodeOf(deformer);
    EXPECT_TRUE(node->isDirty(host_detail::attributeOf(TestDeformer::outputGeometry)->id));
}

} // namespace
} // namespace graph_test
