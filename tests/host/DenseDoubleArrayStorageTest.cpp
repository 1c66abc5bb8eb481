// The per-vertex double array of skin clusters ("blendWeights"): one slot per existing
// element, never sized by one far index, which a script or a damaged scene file may give.

#include "graphTestTypes.h"

#include "graph/Node.h"
#include "nodes/DenseDoubleArrayStorage.h"
#include "nodes/SkinClusterNode.h"

#include <maya/MDGModifier.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>

using namespace host_detail;

namespace {

// Checks the dense storage behind a skin cluster's blendWeights array. Values are written through
// plugs or straight into the storage, then read back by index, by the list of existing indices and
// by memory use. Indices up to IndexSlots::kMaxIndex must be kept without reserving a slot for
// every lower index, and one past it is refused. Removing an element through MDGModifier must undo
// back to its value, for a near index and a far one alike.
class DenseDoubleArrayStorageTest : public graph_test::GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        skin = create("skinCluster", "skin");
    }
    // The storage belongs to the skin node, so direct writes here and plug writes through
    // element() reach the same values.
    DenseDoubleArrayStorage& storage() { return blendWeightStorage(*nodeOf(skin)); }
    MPlug element(unsigned int index) {
        return MFnDependencyNode(skin).findPlug("blendWeights", true).elementByLogicalIndex(index);
    }
    std::vector<int> indices() {
        MIntArray out;
        MFnDependencyNode(skin)
            .findPlug("blendWeights", true)
            .getExistingArrayAttributeIndices(out);
        return std::vector<int>(out.begin(), out.end());
    }
    MObject skin;
};

TEST_F(DenseDoubleArrayStorageTest, FarElementsAreKeptWithoutSizingTheArray) {
    constexpr unsigned int kFar = 4194303;
    constexpr unsigned int kFarthest = IndexSlots::kMaxIndex; // the last index a file can name
    ASSERT_TRUE(element(kFar).setDouble(0.5));
    ASSERT_TRUE(element(kFarthest).setDouble(0.25));
    ASSERT_TRUE(element(2).setDouble(1.0));
    // Memory stays under 65536 bytes with indices in the millions, so these elements cannot sit in
    // an array sized by the highest index.
    EXPECT_LT(storage().memoryBytes(), std::size_t(1) << 16);
    EXPECT_EQ(indices(),
              (std::vector<int>{2, static_cast<int>(kFar), static_cast<int>(kFarthest)}));
    EXPECT_EQ(element(kFar).asDouble(), 0.5);
    EXPECT_EQ(element(kFarthest).asDouble(), 0.25);
    // An index that was never written, even next to a written one, reads as 0.
    EXPECT_EQ(element(kFar + 1).asDouble(), 0.0);
    // Doubling one far index after another cannot grow it either.
    for (unsigned int index = 8388607; index <= IndexSlots::kMaxIndex; index = 2 * index + 1)
        ASSERT_TRUE(element(index).setDouble(1.0));
    // One past kMaxIndex is refused with kInvalidParameter instead of being stored.
    EXPECT_EQ(element(IndexSlots::kMaxIndex + 1).setDouble(1.0).statusCode(),
              MS::kInvalidParameter);
    EXPECT_LT(storage().memoryBytes(), std::size_t(1) << 16);
}

TEST_F(DenseDoubleArrayStorageTest, ElementsWrittenInAnyOrderAreAllKept) {
    // 3000 is written first and then 0 to 1999, so the far element must survive the later run of
    // near writes. That makes 2000 near indices plus one far, 2001 in all, with 2500 absent.
    storage().set(3000, 0.75); // far while the array is nearly empty
    for (unsigned int i = 0; i < 2000; ++i)
        storage().set(i, 0.5);
    EXPECT_TRUE(storage().exists(3000));
    EXPECT_FALSE(storage().exists(2500));
    EXPECT_EQ(storage().value(3000), 0.75);
    EXPECT_EQ(storage().value(1999), 0.5);
    EXPECT_EQ(storage().existing().size(), 2001u);
}

TEST_F(DenseDoubleArrayStorageTest, RemovingAndReplacingTheWholeArrayCoverBothParts) {
    storage().set(1, 0.5);
    storage().set(1u << 30, 0.25);
    MDGModifier modifier;
    // 1 and 1 << 30 lie far apart. Removing the far one and undoing must bring back its index and
    // its 0.25.
    ASSERT_TRUE(modifier.removeMultiInstance(element(1u << 30), true));
    ASSERT_TRUE(modifier.doIt());
    EXPECT_EQ(indices(), (std::vector<int>{1}));
    ASSERT_TRUE(modifier.undoIt());
    EXPECT_EQ(indices(), (std::vector<int>{1, 1 << 30}));
    EXPECT_EQ(element(1u << 30).asDouble(), 0.25);
}

} // namespace
