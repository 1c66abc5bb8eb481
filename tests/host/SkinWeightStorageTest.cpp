// The flat weight storage of skin clusters: columns handed out per logical influence in the
// order they appear, rows growing with vertices, element existence at both levels, the Value
// trees plugs and undo exchange, and row snapshots.

#include "graphTestTypes.h"

#include "graph/Attribute.h"
#include "graph/Node.h"
#include "nodes/DenseDoubleArrayStorage.h"
#include "nodes/SkinClusterNode.h"
#include "nodes/SkinWeightStorage.h"

#include <maya/MDGModifier.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>

using namespace host_detail;

namespace {

class SkinWeightStorageTest : public graph_test::GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        skin = create("skinCluster", "skin");
    }
    SkinWeightStorage& storage() { return skinWeightStorage(*nodeOf(skin)); }
    MPlug plug(const std::string& path) {
        MStatus status;
        const MPlug found = MFnDependencyNode(skin).findPlug(path.c_str(), &status);
        EXPECT_TRUE(status) << path;
        return found;
    }
    static std::vector<int> indices(const MPlug& array) {
        MIntArray out;
        array.getExistingArrayAttributeIndices(out);
        return std::vector<int>(out.begin(), out.end());
    }
    MObject skin;
};

TEST_F(SkinWeightStorageTest, ColumnsKeepTheirValuesWhenTheRowsWiden) {
    // 70 influences in a scattered order: two words of existence bits, several relayouts.
    for (unsigned int k = 0; k < 70; ++k) {
        const unsigned int logical = (k * 37) % 70 + 1000;
        storage().setWeight(3, logical, logical * 0.001);
        storage().setWeight(0, logical, -1.0 * logical);
    }
    EXPECT_EQ(storage().columnCount(), 70u);
    EXPECT_GE(storage().stride(), 70u);
    EXPECT_EQ(storage().wordsPerRow(), 2u);
    for (unsigned int logical = 1000; logical < 1070; ++logical) {
        EXPECT_DOUBLE_EQ(storage().weight(3, logical), logical * 0.001);
        EXPECT_DOUBLE_EQ(storage().weight(0, logical), -1.0 * logical);
    }
    EXPECT_EQ(storage().weight(1, 1000), 0.0);
    EXPECT_EQ(storage().weight(3, 999), 0.0);
    // Plugs list the logical indices ascending, whatever the column order.
    const std::vector<int> listed = indices(plug("weightList[3].weights"));
    ASSERT_EQ(listed.size(), 70u);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(indices(plug("weightList")), (std::vector<int>{0, 3}));
}

TEST_F(SkinWeightStorageTest, ElementsExistOnlyWhereWrittenOrConnected) {
    ASSERT_TRUE(plug("weightList[2].weights[5]").setDouble(0.5));
    EXPECT_EQ(indices(plug("weightList")), (std::vector<int>{2}));
    EXPECT_EQ(indices(plug("weightList[2].weights")), (std::vector<int>{5}));
    EXPECT_EQ(indices(plug("weightList[1].weights")), (std::vector<int>{}));
    EXPECT_EQ(plug("weightList[1].weights[5]").asDouble(), 0.0);
    EXPECT_TRUE(storage().rowExists(2));
    EXPECT_FALSE(storage().rowExists(1));

    // A removed element reads 0 and is not listed; writing it again brings it back.
    MDGModifier modifier;
    ASSERT_TRUE(modifier.removeMultiInstance(plug("weightList[2].weights[5]"), false));
    ASSERT_TRUE(modifier.doIt());
    EXPECT_EQ(indices(plug("weightList[2].weights")), (std::vector<int>{}));
    EXPECT_EQ(storage().weight(2, 5), 0.0);
    ASSERT_TRUE(modifier.undoIt());
    EXPECT_EQ(storage().weight(2, 5), 0.5);
}

TEST_F(SkinWeightStorageTest, WholeRowsAndListsTravelAsValueTreesThroughUndo) {
    for (unsigned int v = 0; v < 4; ++v) {
        for (unsigned int k = 0; k < 3; ++k)
            storage().setWeight(v, k * 2, v + k / 10.0);
    }
    // Removing a whole row through a modifier and undoing it restores every element.
    MDGModifier modifier;
    ASSERT_TRUE(modifier.removeMultiInstance(plug("weightList[1]"), false));
    ASSERT_TRUE(modifier.doIt());
    EXPECT_EQ(indices(plug("weightList")), (std::vector<int>{0, 2, 3}));
    ASSERT_TRUE(modifier.undoIt());
    EXPECT_EQ(indices(plug("weightList")), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(indices(plug("weightList[1].weights")), (std::vector<int>{0, 2, 4}));
    EXPECT_DOUBLE_EQ(storage().weight(1, 4), 1.2);

    // A plug value write is undone to the previous value.
    MDGModifier write;
    ASSERT_TRUE(write.newPlugValueDouble(plug("weightList[3].weights[2]"), 0.0625));
    ASSERT_TRUE(write.doIt());
    EXPECT_EQ(storage().weight(3, 2), 0.0625);
    ASSERT_TRUE(write.undoIt());
    EXPECT_DOUBLE_EQ(storage().weight(3, 2), 3.1);
}

TEST_F(SkinWeightStorageTest, SnapshotsPutRowsBackAsTheyWere) {
    storage().setWeight(0, 1, 0.25);
    storage().setWeight(2, 1, 0.75);
    SkinWeightStorage::RowSnapshot snapshot;
    storage().capture({0, 2, 6}, snapshot);
    storage().setWeight(0, 1, 0.0);
    storage().setWeight(0, 9, 1.0); // a column made after the capture
    storage().setWeight(6, 1, 0.5); // a row made after the capture
    storage().removeElement(2, static_cast<unsigned int>(storage().columnOf(1)));
    storage().restore(snapshot);
    EXPECT_EQ(storage().weight(0, 1), 0.25);
    EXPECT_EQ(storage().weight(0, 9), 0.0);
    EXPECT_EQ(indices(plug("weightList[0].weights")), (std::vector<int>{1}));
    EXPECT_EQ(storage().weight(2, 1), 0.75);
    EXPECT_FALSE(storage().rowExists(6));
}

// Rows and blend weights at far vertex indices cost what they hold: a row each, not a table
// reaching up to the index.
const unsigned int kFarIndices[] = {4194303u, 2000000000u, IndexSlots::kMaxIndex};

TEST_F(SkinWeightStorageTest, FarRowsCostOneRowEach) {
    for (const unsigned int vertex : kFarIndices) {
        MPlug element = plug("weightList[0].weights[0]");
        ASSERT_TRUE(element.selectAncestorLogicalIndex(vertex, SkinClusterAttributes::weightList));
        for (unsigned int logical = 0; logical < 100; ++logical) {
            ASSERT_TRUE(
                element.selectAncestorLogicalIndex(logical, SkinClusterAttributes::weights));
            ASSERT_TRUE(element.setDouble(logical / 100.0));
        }
        MPlug blend = plug("blendWeights[0]");
        ASSERT_TRUE(blend.selectAncestorLogicalIndex(vertex));
        ASSERT_TRUE(blend.setDouble(0.5));
    }
    EXPECT_EQ(storage().rowCount(), 3u);
    EXPECT_EQ(indices(plug("weightList")),
              (std::vector<int>{4194303, 2000000000, static_cast<int>(IndexSlots::kMaxIndex)}));
    EXPECT_DOUBLE_EQ(storage().weight(2000000000u, 42), 0.42);
    EXPECT_LT(storage().memoryBytes(), std::size_t(1) << 20);
    EXPECT_LT(blendWeightStorage(*nodeOf(skin)).memoryBytes(), std::size_t(1) << 20);
    EXPECT_EQ(plug("blendWeights").numElements(), 3u);

    // Beyond that, nothing is made.
    MPlug beyond = plug("weightList[0].weights[0]");
    ASSERT_TRUE(beyond.selectAncestorLogicalIndex(IndexSlots::kMaxIndex + 1,
                                                  SkinClusterAttributes::weightList));
    EXPECT_EQ(beyond.setDouble(1.0).statusCode(), MS::kInvalidParameter);
    MPlug beyondBlend = plug("blendWeights[0]");
    ASSERT_TRUE(beyondBlend.selectAncestorLogicalIndex(IndexSlots::kMaxIndex + 1));
    EXPECT_EQ(beyondBlend.setDouble(1.0).statusCode(), MS::kInvalidParameter);
    EXPECT_EQ(storage().rowCount(), 3u);
}

TEST_F(SkinWeightStorageTest, RemovedRowsFreeTheirSlotForTheNextRow) {
    storage().setWeight(7, 1, 0.5);
    storage().setWeight(9, 1, 0.25);
    MDGModifier modifier;
    ASSERT_TRUE(modifier.removeMultiInstance(plug("weightList[7]"), false));
    ASSERT_TRUE(modifier.doIt());
    storage().setWeight(1000000, 2, 0.75);
    // The new row starts empty, whatever the freed one held.
    EXPECT_EQ(indices(plug("weightList[1000000].weights")), (std::vector<int>{2}));
    EXPECT_EQ(storage().weight(1000000, 1), 0.0);
    EXPECT_EQ(storage().weight(9, 1), 0.25);
    EXPECT_EQ(indices(plug("weightList")), (std::vector<int>{9, 1000000}));
}

// Walking arrays by physical index visits what the index list names, in order, at both
// levels of the weights and in the blend weights.
TEST_F(SkinWeightStorageTest, PhysicalIndicesFollowTheExistingElements) {
    for (const unsigned int vertex : {5u, 0u, 3000000u, 2u}) {
        for (const unsigned int logical : {9u, 1u, 100000u})
            storage().setWeight(vertex, logical + vertex % 2, 0.1);
    }
    ASSERT_TRUE(plug("blendWeights[6]").setDouble(0.5));
    ASSERT_TRUE(plug("blendWeights[1]").setDouble(0.25));
    for (const char* array :
         {"weightList", "weightList[5].weights", "weightList[2].weights", "blendWeights"}) {
        const MPlug arrayPlug = plug(array);
        const std::vector<int> listed = indices(arrayPlug);
        ASSERT_EQ(arrayPlug.numElements(), listed.size()) << array;
        for (unsigned int i = 0; i < listed.size(); ++i)
            EXPECT_EQ(arrayPlug.elementByPhysicalIndex(i).logicalIndex(),
                      static_cast<unsigned int>(listed[i]))
                << array << " " << i;
        MStatus status;
        arrayPlug.elementByPhysicalIndex(static_cast<unsigned int>(listed.size()), &status);
        EXPECT_EQ(status.statusCode(), MS::kInvalidParameter) << array;
    }
    EXPECT_EQ(indices(plug("weightList[5].weights")), (std::vector<int>{2, 10, 100001}));
}

} // namespace
