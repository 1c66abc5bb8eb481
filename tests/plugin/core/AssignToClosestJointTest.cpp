/*
 * Tests the closest-joint assignment. The first test checks the point-to-segment distance that
 * influences are ranked by. The others run the whole operation on the arm and sheet scenes that
 * the fixture builds. Each operation test takes the layer with ID 1 as its base and binds the
 * shared LayerWeightsChange to it before assigning. It then compares rows read back from the
 * layer's influence weight list, or weights queried from the skin cluster with skinPercent. The
 * change object records what the operation wrote, so undo and redo are driven from it afterwards.
 */
#include "core/tools/assignToClosestJoint.h"

#include "core/LayerWeightsChange.h"
#include "core/SelectionWeight.h"
#include "core/tools/InfluenceSegment.h"
#include "layerTestUtils.h"
#include "toolsTestScene.h"

#include <maya/MDoubleArray.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using layers_test::Row;
using layers_test::rowOf;
using layers_test::rowsNear;

// ---- distances

TEST(InfluenceSegmentDistance, MeasuresFromStartBeforeAndBeyondTheSegment) {
    // A bone two units long along +y from the origin, which the checks below expect not to be a
    // point with length 2.
    const InfluenceSegment bone(0, MPoint(0, 0, 0), MPoint(0, 2, 0));
    // Only 0.0005 long, under the 0.001 limit named in the last case, so distances to it are
    // measured to its start as to a point.
    const InfluenceSegment point(1, MPoint(0, 0, 0), MPoint(0, 0.0005, 0));
    struct Case {
        const InfluenceSegment* segment;
        float point[3];
        float expected;
    };
    // Beyond the end the expected value is not the straight distance to the tip. For (1, 3, 0)
    // that would be about 1.41, but the case expects 3 along the bone plus 1 across, which is 4.
    const Case cases[] = {
        {&bone, {1, 1, 0}, 1.0f},  // beside: the perpendicular
        {&bone, {0, -1, 1}, 2.0f}, // before the start: |t| + perpendicular
        {&bone, {1, 3, 0}, 4.0f},  // beyond the end: t from the start + perpendicular
        {&bone, {0, 2, 0}, 2.0f},  // at the end itself: t
        {&point, {3, 4, 0}, 5.0f}, // shorter than 0.001: plain distance to the start
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(distanceToSegment(c.point, *c.segment), c.expected)
            << c.point[0] << " " << c.point[1] << " " << c.point[2];
    EXPECT_FALSE(bone.isPoint);
    EXPECT_TRUE(point.isPoint);
    EXPECT_FLOAT_EQ(bone.length, 2.0f);
}

// ---- the tool's operation

class AssignToClosestJointTest : public layers_test::ToolsSceneTest {
protected:
    // Binding the change to the layer here makes every later assign, undo and redo in the test act
    // on this same layer.
    SkinLayer& baseLayer(const std::string& skin) {
        SkinLayer* layer = managerOf(skin).getLayerByID(1);
        EXPECT_NE(layer, nullptr);
        change.setLayer(*layer);
        return *layer;
    }
    MStatus assign(SkinLayer& layer, const std::vector<unsigned int>& influences) {
        return assignToClosestJoint(layer, change, influences, selection);
    }
    // Copies the row of every vertex in the layer, so a snapshot taken before an operation can be
    // compared whole with one taken after.
    static std::vector<Row> rows(const SkinLayer& layer) {
        std::vector<Row> result;
        for (unsigned int v = 0; v < layer.influenceWeightList.getNumVerts(); ++v)
            result.push_back(rowOf(layer.influenceWeightList, v));
        return result;
    }
    // Reads what the skin cluster holds for one vertex, with one value per skin influence, rather
    // than the layer's own rows.
    static std::vector<double> skinWeights(const std::string& skin, const std::string& vertex) {
        MDoubleArray values;
        EXPECT_EQ(MGlobal::executeCommand(
                      MString(("skinPercent -q -v " + skin + " " + vertex).c_str()), values),
                  MS::kSuccess);
        return std::vector<double>(values.begin(), values.end());
    }

    LayerWeightsChange change;
    SelectionWeight selection;
};

// The arm has 20 vertices in five rings of four, and v / 4 picks the ring. So vertices 8 to 11,
// the elbow ring, must go fully to influence 1.
TEST_F(AssignToClosestJointTest, AVertexBeyondABoneTipGoesToTheChildBone) {
    buildArm();
    SkinLayer& layer = baseLayer("armSkin");
    ASSERT_EQ(assign(layer, {0, 1, 2}), MS::kSuccess);
    // Rings at y = -2 .. 2. The elbow ring is at the shoulder bone's tip: measured from the
    // shoulder it is 2 + 1 away, from the elbow bone's start 1. The wrist has no child joint
    // and is a point.
    const unsigned int expected[] = {0, 0, 1, 1, 2};
    for (unsigned int v = 0; v < 20; ++v)
        EXPECT_TRUE(rowsNear(rowOf(layer.influenceWeightList, v), {{expected[v / 4], 1.0f}}))
            << "vertex " << v;
}

// The cases list the same two influences in both orders and once with a duplicate. Columns 0 to 1
// always go to influence 0 and columns 3 to 4 to influence 1. The equidistant middle column goes
// to whichever influence is listed first.
TEST_F(AssignToClosestJointTest, LeafInfluencesSplitByDistanceAndTiesGoToTheFirstListed) {
    buildSheet();
    // Bind-time positions count, not where the joints are now.
    run("setAttr left.translateX 5");
    SkinLayer& layer = baseLayer("sheetSkin");
    struct Case {
        std::vector<unsigned int> influences;
        unsigned int middleColumn;
    };
    const Case cases[] = {{{0, 1}, 0}, {{1, 0}, 1}, {{1, 0, 1}, 1}};
    for (const Case& c : cases) {
        ASSERT_EQ(assign(layer, c.influences), MS::kSuccess);
        for (unsigned int v = 0; v < 25; ++v) {
            const unsigned int column = v % 5;
            // For example, vertex 12 is in column 2, so in the {1, 0} case it must land on
            // influence 1.
            const unsigned int winner = column < 2 ? 0 : column > 2 ? 1 : c.middleColumn;
            EXPECT_TRUE(rowsNear(rowOf(layer.influenceWeightList, v), {{winner, 1.0f}}))
                << "vertex " << v << ", first listed " << c.influences.front();
        }
    }
}

// Only vertex 4 gets a selection weight, 0.5. It moves half way from its old row {0: 1} to the
// winner's {1: 1}, while every vertex at weight 0 must keep its row exactly.
TEST_F(AssignToClosestJointTest, TheSelectionWeightBlendsTowardTheWinner) {
    buildSheet();
    SkinLayer& layer = baseLayer("sheetSkin");
    // Vertex 4 (x = 2) is nearest to the right joint; it starts fully on the left one.
    layers_test::setRow(layer.influenceWeightList, 4, {{0, 1.0f}});
    const std::vector<Row> before = rows(layer);
    selection.weights.resize(25);
    selection.weights.setValues(0.0f);
    selection.weights.set(4, 0.5f);

    ASSERT_EQ(assign(layer, {0, 1}), MS::kSuccess);
    std::vector<Row> expected = before;
    expected[4] = {{0, 0.5f}, {1, 0.5f}};
    const std::vector<Row> after = rows(layer);
    for (unsigned int v = 0; v < 25; ++v)
        EXPECT_TRUE(rowsNear(after[v], expected[v])) << "vertex " << v;
}

// Vertex 6 is in column 1, so the assignment sends it fully to influence 0. Undo and redo run for
// two rounds, and both the layer rows and the skin cluster's weights must follow each step.
TEST_F(AssignToClosestJointTest, UndoAndRedoRestoreTheLayerAndTheSkinWeights) {
    buildSheet();
    SkinLayer& layer = baseLayer("sheetSkin");
    const std::vector<Row> before = rows(layer);
    const std::vector<double> skinBefore = skinWeights("sheetSkin", "sheet.vtx[6]");
    ASSERT_EQ(assign(layer, {0, 1}), MS::kSuccess);
    const std::vector<Row> assigned = rows(layer);
    EXPECT_EQ(skinWeights("sheetSkin", "sheet.vtx[6]"), (std::vector<double>{1.0, 0.0}));

    for (int round = 0; round < 2; ++round) {
        change.undo();
        EXPECT_EQ(rows(layer), before);
        EXPECT_EQ(skinWeights("sheetSkin", "sheet.vtx[6]"), skinBefore);
        change.redo();
        EXPECT_EQ(rows(layer), assigned);
        EXPECT_EQ(skinWeights("sheetSkin", "sheet.vtx[6]"), (std::vector<double>{1.0, 0.0}));
    }
}

TEST_F(AssignToClosestJointTest, AnEmptyLayerGetsItsInfluencesAndUndoEmptiesItAgain) {
    buildSheet();
    run("vrdl2Layers -add -n empty -fe true sheetSkin");
    // The added layer is fetched by ID 2. Its rows start empty, and undo must return them to that
    // state after the assign fills them.
    SkinLayer* layer = managerOf("sheetSkin").getLayerByID(2);
    ASSERT_NE(layer, nullptr);
    change.setLayer(*layer);
    ASSERT_EQ(assign(*layer, {1}), MS::kSuccess);
    EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 0), {{1, 1.0f}}));
    change.undo();
    for (unsigned int v = 0; v < 25; ++v)
        EXPECT_TRUE(rowOf(layer->influenceWeightList, v).empty()) << v;
}

// Three lists are rejected with kInvalidParameter: an empty list, a valid 0 next to an index 7 the
// sheet lacks, and an index far out of range. Afterwards no row may differ, the change must hold
// no recorded weights, and the logical-to-physical map must not have grown past two entries.
TEST_F(AssignToClosestJointTest, InfluencesTheSkinClusterLacksAreRefusedBeforeAnyChange) {
    buildSheet();
    SkinLayer& layer = baseLayer("sheetSkin");
    const std::vector<Row> before = rows(layer);
    const std::vector<std::vector<unsigned int>> refused = {{}, {0, 7}, {4000000000u}};
    for (const std::vector<unsigned int>& influences : refused)
        EXPECT_EQ(assign(layer, influences), MS::kInvalidParameter);
    EXPECT_EQ(rows(layer), before);
    EXPECT_EQ(change.weights.numChanges(), 0u);
    EXPECT_LE(layer.influenceWeightList.getLogicalToPhysical().size(), 2u);
}

} // namespace
