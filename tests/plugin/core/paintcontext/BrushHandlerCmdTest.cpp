/*
 * Drives vrdl2BrushHandlerCmd through MEL, the way scripted strokes would: -bst begins a stroke on
 * a skin cluster, each -stm -vts stamp paints around a list of vertices, and -est ends the stroke.
 * Weights are read back with skinPercent, and undo, redo and undoInfo check that a whole stroke
 * forms one undo step. Other cases check the status code and error text of refused stamps and
 * begins. Brush settings live in the shared PaintSettings::global, so each test sets them in SetUp
 * and TearDown restores them for the tests that follow.
 */
#include "core/paintcontext/brushHandlerCmd.h"

#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/paintcontext/PaintSettings.h"

#include "plugin/core/toolsTestScene.h"

#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MString.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Weights = std::vector<std::vector<double>>;

// Scripted strokes on the 5 x 5 sheet (vertex j*5+i at x = i - 2, z = 2 - j; weights fall
// from the left joint to the right one), painting influence 0 of its base layer.
class BrushHandlerCmdTest : public layers_test::ToolsSceneTest {
protected:
    void SetUp() override {
        ToolsSceneTest::SetUp();
        buildSheet();
        // flushUndo empties the queue after the setup commands, so undo in a test can only reach
        // the stroke itself.
        runAll({"vrdl2Layers -cl 1 sheetSkin", "vrdl2Layers -pt 0 sheetSkin", "flushUndo"});
        useMode(PAINT_MODE_REPLACE, 1.0F, 1.0);
    }
    // PaintSettings::global outlives the test, so the mode and its settings are put back to their
    // defaults here.
    void TearDown() override {
        PaintSettings::global.modeSettings.clear();
        PaintSettings::global.currentPaintMode = PAINT_MODE_REPLACE;
        PaintSettings::global.sharedSettings = PaintModeSettings();
        ToolsSceneTest::TearDown();
    }

    // Sets the current mode and the intensity and radius stored for that mode; only the settings
    // of the current mode matter to a stroke.
    static void useMode(std::int32_t mode, float intensity, double radius) {
        PaintSettings::global.currentPaintMode = mode;
        PaintModeSettings& settings = PaintSettings::global.getSettingsForMode(mode);
        settings.intensity = intensity;
        settings.brushRadius = radius;
    }
    // Runs with display off and undo on, so the command lands in the undo queue that undoName and
    // undo read.
    static MStatus brush(const std::string& arguments) {
        return MGlobal::executeCommand(MString(("vrdl2BrushHandlerCmd " + arguments).c_str()),
                                       false, true);
    }
    // Returns one row of per-influence values for each of the 25 vertices of the 5 x 5 sheet.
    static Weights weightsOf(const std::string& skin, const std::string& mesh) {
        Weights rows;
        for (int v = 0; v < 25; ++v) {
            MDoubleArray values;
            EXPECT_EQ(MGlobal::executeCommand(MString(("skinPercent -q -v " + skin + " " + mesh +
                                                       ".vtx[" + std::to_string(v) + "]")
                                                          .c_str()),
                                              values),
                      MS::kSuccess);
            rows.emplace_back(values.begin(), values.end());
        }
        return rows;
    }
    static Weights sheetWeights() { return weightsOf("sheetSkin", "sheet"); }
    // Names the entry that undo would revert next, or an empty string when there is none.
    static std::string undoName() {
        MString text;
        MGlobal::executeCommand("undoInfo -q -undoName", text);
        return text.asChar();
    }
};

// The stamps at 6, 7 and 8 each reach their four grid neighbours, giving vertices 1, 2, 3, 5, 6,
// 7, 8, 9, 11, 12 and 13. Replace at intensity 1 turns each of these into {1, 0}.
TEST_F(BrushHandlerCmdTest, AThreeStampStrokeUndoesAndRedoesAsOneStep) {
    const Weights before = sheetWeights();
    ASSERT_EQ(brush("-bst sheetSkin"), MS::kSuccess);
    // Radius 1: each stamp paints its vertex and the four next to it.
    for (const char* verts : {"\"6\"", "\"7\"", "\"8\""})
        ASSERT_EQ(brush(std::string("-stm -vts ") + verts + " sheet"), MS::kSuccess);
    ASSERT_EQ(brush("-est sheetSkin"), MS::kSuccess);
    const Weights painted = sheetWeights();
    for (const int v : {1, 2, 3, 5, 6, 7, 8, 9, 11, 12, 13})
        EXPECT_EQ(painted[v], (std::vector<double>{1.0, 0.0})) << v;
    for (const int v : {0, 4, 10, 14, 16, 24})
        EXPECT_EQ(painted[v], before[v]) << v;

    // The undo entry carries the name of the begin command, so all three stamps and the end undo
    // as one step.
    EXPECT_EQ(undoName(), "vrdl2BrushHandlerCmd -bst sheetSkin");
    run("undo");
    EXPECT_EQ(sheetWeights(), before);
    run("redo");
    EXPECT_EQ(sheetWeights(), painted);
}

// The stroke must keep painting after its begin entry has been flushed from the undo queue.
TEST_F(BrushHandlerCmdTest, StampsAfterTheUndoQueueIsFlushedStillPaint) {
    ASSERT_EQ(brush("-bst sheetSkin"), MS::kSuccess);
    run("flushUndo");
    ASSERT_EQ(brush("-stm -vts \"12\" sheetSkin"), MS::kSuccess);
    EXPECT_EQ(sheetWeights()[12], (std::vector<double>{1.0, 0.0}));
}

// Only vertex 0, the first listed, is the centre. Vertex 1 and vertex 5 lie at distance 1 and are
// painted, while diagonal vertex 6 lies at about 1.41 and is not. Seed 24 lies outside the radius
// and stays as it was.
TEST_F(BrushHandlerCmdTest, ListedVerticesAreSeedsAndTheFirstIsTheCentre) {
    const Weights before = sheetWeights();
    ASSERT_EQ(brush("-bst sheetSkin"), MS::kSuccess);
    // Vertex 24 lies far outside the radius around vertex 0; pieces that are no integers are
    // ignored.
    ASSERT_EQ(brush("-stm -vts \"0, x, 24, 2.5\" sheet"), MS::kSuccess);
    const Weights painted = sheetWeights();
    for (const int v : {0, 1, 5})
        EXPECT_EQ(painted[v], (std::vector<double>{1.0, 0.0})) << v;
    EXPECT_EQ(painted[24], before[24]);
    EXPECT_EQ(painted[6], before[6]);
}

// A second skinned plane checks that a stamp aimed at another skin cluster leaves both meshes
// unchanged.
TEST_F(BrushHandlerCmdTest, RefusedStampsChangeNothing) {
    runAll({"polyPlane -w 4 -h 4 -sx 4 -sy 4 -n other", "select -cl", "joint -p 0 0 0 -n solo",
            "skinCluster -tsb -n otherSkin solo other", "select -cl"});
    addLayers("otherSkin");
    const Weights before = sheetWeights();
    const Weights otherBefore = weightsOf("otherSkin", "other");
    ASSERT_EQ(brush("-bst sheetSkin"), MS::kSuccess);
    struct Case {
        std::string arguments;
        MStatus::MStatusCode code;
        std::string message;
    };
    // Each refusal has its own status and message. A vertex past the last index, a negative one,
    // and one too long for an integer are parameter errors. A stamp on another skin or on an
    // object without layer data fails. Arguments without the stamp flag point to -beginStroke.
    const Case cases[] = {
        {"-stm -vts \"12\" otherSkin", MS::kFailure, "another skin cluster"},
        {"-stm -vts \"12,25\" sheet", MS::kInvalidParameter, "no vertex 25"},
        {"-stm -vts \"-1\" sheet", MS::kInvalidParameter, "no vertex -1"},
        {"-stm -vts \"99999999999999999999\" sheet", MS::kInvalidParameter, "no vertex"},
        {"-stm -vts \"12\" left", MS::kFailure, "no layer data"},
        {"sheet", MS::kInvalidParameter, "-beginStroke"},
    };
    for (const Case& c : cases) {
        const MStatus status = brush(c.arguments);
        EXPECT_EQ(status, c.code) << c.arguments;
        EXPECT_NE(std::string(status.errorString().asChar()).find(c.message), std::string::npos)
            << c.arguments << ": " << status.errorString().asChar();
    }
    // Nothing listed, nothing stamped.
    EXPECT_EQ(brush("-stm -vts \"a,b\" sheet"), MS::kSuccess);
    EXPECT_EQ(brush("-stm sheet"), MS::kSuccess);
    EXPECT_EQ(sheetWeights(), before);
    EXPECT_EQ(weightsOf("otherSkin", "other"), otherBefore);
}

// A stamp outside a stroke still succeeds but prints a warning. Both streams are captured so the
// test can find the warning text, whichever stream it goes to.
TEST_F(BrushHandlerCmdTest, AStampBeforeAnyStrokeWarnsAndPaintsNothing) {
    const Weights before = sheetWeights();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const MStatus status = brush("-stm -vts \"12\" sheet");
    const std::string shown =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, MS::kSuccess);
    EXPECT_NE(shown.find("no stroke has begun"), std::string::npos) << shown;
    EXPECT_EQ(sheetWeights(), before);
}

// A begin that fails on "left" must end the stroke started before it, so the following stamp only
// warns and paints nothing. Capturing stdout hides that warning.
TEST_F(BrushHandlerCmdTest, AFailedBeginEndsTheStrokeBefore) {
    ASSERT_EQ(brush("-bst sheetSkin"), MS::kSuccess);
    EXPECT_EQ(brush("-bst left"), MS::kFailure);
    const Weights before = sheetWeights();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(brush("-stm -vts \"12\" sheet"), MS::kSuccess);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(sheetWeights(), before);
}

// A paint target of -1 in add mode still lets the stroke begin. The stamp then changes nothing,
// and neither does undoing it.
TEST_F(BrushHandlerCmdTest, AnUndefinedTargetInAddModeBeginsButPaintsNothing) {
    run("vrdl2Layers -pt \"-1\" sheetSkin");
    useMode(PAINT_MODE_ADD, 0.5F, 2.0);
    const Weights before = sheetWeights();
    ASSERT_EQ(brush("-bst sheetSkin"), MS::kSuccess);
    ASSERT_EQ(brush("-stm -vts \"12\" sheet"), MS::kSuccess);
    EXPECT_EQ(sheetWeights(), before);
    run("undo");
    EXPECT_EQ(sheetWeights(), before);
}

// A group's influence weights are the mix of its layers: painting them would be undone by the
// next mix, so only the group's mask can be painted.
TEST_F(BrushHandlerCmdTest, AGroupPaintsOnlyItsMask) {
    // Adds a layer named group, moves layer 1 under it and makes it current, then flushes undo so
    // the test starts from this state.
    runAll({"vrdl2Layers -add -n group -fe true sheetSkin", "vrdl2Layers -id 1 -p 2 sheetSkin",
            "vrdl2Layers -cl 2 sheetSkin", "flushUndo"});
    const Weights before = sheetWeights();
    // Targets 0 and dq are refused on a group with a parameter error. A stamp after such a refused
    // begin only warns and paints nothing.
    for (const char* target : {"0", "dq"}) {
        run(std::string("vrdl2Layers -pt ") + target + " sheetSkin");
        const MStatus status = brush("-bst sheetSkin");
        EXPECT_EQ(status, MS::kInvalidParameter) << target;
        EXPECT_NE(std::string(status.errorString().asChar()).find("only its mask"),
                  std::string::npos);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(brush("-stm -vts \"12\" sheet"), MS::kSuccess);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(sheetWeights(), before) << target;
    }
    // The mask target is accepted, and the stamp sets mask weight 1 at vertex 12.
    run("vrdl2Layers -pt mask sheetSkin");
    ASSERT_EQ(brush("-bst sheetSkin"), MS::kSuccess);
    ASSERT_EQ(brush("-stm -vts \"12\" sheet"), MS::kSuccess);
    const SkinLayer* group = managerOf("sheetSkin").getCurrentLayer();
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->mask.isInitialized());
    EXPECT_EQ(group->mask.getWeight(12), 1.0F);
}

// Layer data attached with no layer created leaves nothing current, so the begin fails and leaves
// no undo entry.
TEST_F(BrushHandlerCmdTest, LayerDataWithoutLayersHasNoStroke) {
    runAll({"polyPlane -w 4 -h 4 -sx 4 -sy 4 -n bare", "select -cl", "joint -p 0 0 0 -n solo",
            "skinCluster -tsb -n bareSkin solo bare", "select -cl",
            "vrdl2Layers -layerDataAttach bareSkin", "flushUndo"});
    const MStatus status = brush("-bst bareSkin");
    EXPECT_EQ(status, MS::kFailure);
    EXPECT_NE(std::string(status.errorString().asChar()).find("no current layer"),
              std::string::npos);
    EXPECT_EQ(undoName(), "");
}

} // namespace
