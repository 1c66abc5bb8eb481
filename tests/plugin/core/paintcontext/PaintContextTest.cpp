/*
 * Runs the paint tool context inside the host scene and checks how it follows the selection,
 * paints, picks influences and moves the camera. The fixture puts a top-down camera over a 5 x 5
 * skinned sheet, creates the pctx context once per process and makes it the current tool. Tests
 * drive the tool with viewEvent mouse commands and the vrdl2Hotkey and vrdl2PaintSettingsCmd
 * commands, then read weights back through vrdl2Layers queries. TearDown leaves the tool and
 * resets the static PaintSettings::global, whose state would otherwise carry into later tests. The
 * last tests call DrawInfluences, PaintContextToolCommand and calcBufferCenter directly, without
 * the tool.
 */
#include "core/paintcontext/PaintContext.h"

#include "core/paintcontext/LayersDisplay.h"

#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/paintcontext/PaintContextToolCommand.h"
#include "core/paintcontext/PaintSettings.h"
#include "core/paintcontext/calcCenterOfInterest.h"

#include "plugin/core/toolsTestScene.h"

#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MString.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The paint tool on the 5 x 5 sheet (vertex j*5+i at x = i - 2, z = 2 - j) under a camera
// looking straight down: ground point (X, 0, Z) is at window (200 + 20 X, 200 - 20 Z), so the
// sheet covers the window square 160..240 and its centre vertex 12 is at (200, 200).
class PaintContextTest : public layers_test::ToolsSceneTest {
protected:
    void SetUp() override {
        ToolsSceneTest::SetUp();
        run("viewCamera -eye 0 10 0 -center 0 0 0 -up 0 0 -1 -fov 90 -size 400 400");
        buildSheet();
        // flushUndo empties the undo queue, so an undo in a test can reach only what that test
        // did.
        runAll({"vrdl2Layers -cl 1 sheetSkin", "vrdl2Layers -pt 0 sheetSkin", "flushUndo"});
        // Contexts outlive the plug-in's registrations in this process (the host deletes them
        // only when the plug-in library itself is unloaded).
        int exists = 0;
        MGlobal::executeCommand("contextInfo -exists pctx", exists);
        if (exists == 0)
            run("vrdl2PaintContext pctx");
        run("setToolTo pctx");
    }
    // The tool is switched off before the base TearDown, and the global paint settings are reset
    // to the replace mode with default shared settings, since tests change them through
    // vrdl2PaintSettingsCmd.
    void TearDown() override {
        run("setToolTo selectSuperContext");
        PaintSettings::global.modeSettings.clear();
        PaintSettings::global.currentPaintMode = PAINT_MODE_REPLACE;
        PaintSettings::global.sharedSettings = PaintModeSettings();
        ToolsSceneTest::TearDown();
    }

    // Reads the static currentInstance, which the first test shows is cleared once another tool is
    // set.
    static PaintContext& tool() {
        EXPECT_NE(PaintContext::currentInstance, nullptr);
        return *PaintContext::currentInstance;
    }
    static SkinLayer& baseLayer() { return *managerOf("sheetSkin").getCurrentLayer(); }
    // Weights of layer 1 for one paint target (an influence index or "mask"), one value per sheet
    // vertex, so 25 values.
    static std::vector<double> column(const std::string& target) {
        MDoubleArray values;
        EXPECT_EQ(
            MGlobal::executeCommand(
                MString(("vrdl2Layers -q -id 1 -pt " + target + " -w sheetSkin").c_str()), values),
            MS::kSuccess);
        return std::vector<double>(values.begin(), values.end());
    }
    // 25 comma-separated copies of the value for a vrdl2Layers -w argument; std::to_string gives
    // six decimals, e.g. "0.700000".
    static std::string joined(double value) {
        std::string text;
        for (int v = 0; v < 25; ++v)
            text += (v > 0 ? "," : "") + std::to_string(value);
        return text;
    }
    // Gives the origin when the query does not return exactly three values.
    static MPoint eye() {
        MDoubleArray values;
        MGlobal::executeCommand("viewCamera -q -eye", values);
        return values.length() == 3 ? MPoint(values[0], values[1], values[2]) : MPoint();
    }
    // World position of a vertex as the deformed skin shows it.
    static MPoint shown(int vertex) {
        MDoubleArray values;
        MGlobal::executeCommand(
            MString(("pointPosition -w sheet.vtx[" + std::to_string(vertex) + "]").c_str()),
            values);
        return values.length() == 3 ? MPoint(values[0], values[1], values[2]) : MPoint();
    }
    static double centerOfInterest() {
        double value = 0.0;
        MGlobal::executeCommand("getAttr perspShape.centerOfInterest", value);
        return value;
    }
};

TEST_F(PaintContextTest, TheToolIsTheActivePaintToolWhileItRuns) {
    // With nothing selected yet the tool is active but has no layer manager.
    EXPECT_EQ(ActivePaintTool::current(), &tool());
    EXPECT_EQ(tool().stringClassName(), MString("vrdl2PaintContext"));
    EXPECT_EQ(tool().layerManager(), nullptr);
    run("setToolTo selectSuperContext");
    EXPECT_EQ(PaintContext::currentInstance, nullptr);
    EXPECT_EQ(ActivePaintTool::current(), nullptr);
    run("setToolTo pctx");
}

// A selection naming both sheet and left gives no manager; selecting the skinCluster node
// sheetSkin itself gives the sheet's manager, as selecting the mesh does.
TEST_F(PaintContextTest, TheToolFollowsTheSelection) {
    SkinLayerManager* sheet = &managerOf("sheetSkin");
    run("select -r sheet");
    EXPECT_EQ(tool().layerManager(), sheet);
    run("select -r sheet left");
    EXPECT_EQ(tool().layerManager(), nullptr);
    run("select -r sheetSkin");
    EXPECT_EQ(tool().layerManager(), sheet);
    run("select -r left");
    EXPECT_EQ(tool().layerManager(), nullptr);
}

// The picker's influence list is rebuilt on each selection change: two for the sheet, three for
// the arm, none after clearing.
TEST_F(PaintContextTest, SwitchingStraightToAnotherMeshGivesThePickerItsInfluences) {
    buildArm();
    run("select -r sheet");
    EXPECT_EQ(tool().getInfluencePicker().getInfluences().size(), 2U);
    run("select -r arm");
    EXPECT_EQ(tool().layerManager(), &managerOf("armSkin"));
    EXPECT_EQ(tool().getInfluencePicker().getInfluences().size(), 3U);
    run("select -cl");
    EXPECT_TRUE(tool().getInfluencePicker().getInfluences().empty());
}

// The display mode reaches the sheet's display only while the tool runs; the last command puts
// mode 0 back.
TEST_F(PaintContextTest, DisplaySettingsReachThePaintedMeshWhileTheToolRuns) {
    run("select -r sheet");
    LayersDisplay& display = managerOf("sheetSkin").getDisplay();
    EXPECT_EQ(display.vertexCount(), 25U);
    run("vrdl2PaintSettingsCmd -wdm 2");
    EXPECT_EQ(display.getSettings().weightsDisplayMode, 2);
    run("setToolTo selectSuperContext");
    run("vrdl2PaintSettingsCmd -wdm 1");
    EXPECT_EQ(display.getSettings().weightsDisplayMode, 2);
    run("setToolTo pctx");
    run("vrdl2PaintSettingsCmd -wdm 0");
}

TEST_F(PaintContextTest, AStrokeCutShortByANewSelectionIsStillOneUndoStep) {
    run("select -r sheet");
    const std::vector<double> before = column("0");
    run("vrdl2PaintSettingsCmd -cpm 1 -bri 0.25 -brr 0.5");
    // Window (200, 200) is vertex 12, so the stroke starts there.
    run("viewEvent -press 200 200");
    run("select -cl");
    EXPECT_FALSE(tool().getInput().isStrokeActive());
    MString name;
    MGlobal::executeCommand("undoInfo -q -undoName", name);
    // The selection change ended the stroke, which then entered the undo queue.
    EXPECT_EQ(name, MString("Vardel paint"));
    // The release after the stroke has ended adds no paint: vertex 12 holds the single 0.25 dab.
    run("viewEvent -release 200 200");
    EXPECT_NEAR(column("0")[12], 0.25, 1e-6);
    run("undo");
    EXPECT_EQ(column("0"), before);
}

// Each new component selection of the same mesh replaces the per-vertex selection weights;
// selecting the whole mesh marks all vertices selected.
TEST_F(PaintContextTest, OtherPartsOfTheSameMeshGiveNewSelectionWeights) {
    run("select -r sheet.vtx[3]");
    ASSERT_FALSE(tool().selectionWeight().allVerts());
    EXPECT_EQ(tool().selectionWeight().vertWeight(3), 1.0F);
    EXPECT_EQ(tool().selectionWeight().vertWeight(4), 0.0F);
    run("select -r sheet.vtx[4]");
    EXPECT_EQ(tool().selectionWeight().vertWeight(3), 0.0F);
    EXPECT_EQ(tool().selectionWeight().vertWeight(4), 1.0F);
    run("select -r sheet");
    EXPECT_TRUE(tool().selectionWeight().allVerts());
}

TEST_F(PaintContextTest, MouseEventsWithoutAMeshPaintNothingAndRecordNothing) {
    const std::vector<double> before = column("0");
    runAll({"viewEvent -press 200 200", "viewEvent -drag 210 200", "viewEvent -release 210 200"});
    EXPECT_EQ(column("0"), before);
    EXPECT_FALSE(tool().getInput().isStrokeActive());
}

// While a stroke runs, the brush-size and sample-influence hotkeys are ignored; after release the
// brush-size hotkey works and holding it leaves the default paint mode.
TEST_F(PaintContextTest, AStrokeHoldsTheHotkeyActionsOff) {
    run("select -r sheet");
    run("viewEvent -press 200 200");
    EXPECT_TRUE(tool().getInput().isStrokeActive());
    runAll({"vrdl2Hotkey -pbs true", "vrdl2Hotkey -psi true"});
    EXPECT_FALSE(tool().getInput().isBrushSizeActive());
    EXPECT_FALSE(tool().getInfluencePicker().isSamplingActive());
    run("viewEvent -release 200 200");
    EXPECT_FALSE(tool().getInput().isStrokeActive());
    run("vrdl2Hotkey -pbs true");
    EXPECT_TRUE(tool().getInput().isBrushSizeActive());
    EXPECT_FALSE(tool().isDefaultPaintMode());
    run("vrdl2Hotkey -pbs false");
    EXPECT_TRUE(tool().isDefaultPaintMode());
}

TEST_F(PaintContextTest, ThePressTakesTheMouseRayHitOnTheMesh) {
    run("select -r sheet");
    // Window (210, 190) maps to ground X = (210 - 200) / 20 = 0.5 and Z = (200 - 190) / 20 = 0.5,
    // inside the sheet.
    run("viewEvent -move 210 190");
    const MouseInfo& info = tool().getCurrentMouseInfo();
    ASSERT_TRUE(info.hit);
    EXPECT_NEAR(info.hitPoint.x, 0.5F, 1e-5F);
    EXPECT_NEAR(info.hitPoint.y, 0.0F, 1e-5F);
    EXPECT_NEAR(info.hitPoint.z, 0.5F, 1e-5F);
    EXPECT_NEAR(std::abs(info.normal.y), 1.0F, 1e-6F);
    // Window (20, 20) maps to X = -9, far off the sheet, so the ray misses.
    run("viewEvent -move 20 20");
    EXPECT_FALSE(tool().getCurrentMouseInfo().hit);
}

// Brush-size drags: press, drag, release with the brush-size hotkey held.
struct BrushSizeCase {
    // Brush projection used for the drag: only that projection's radius changes, the other keeps
    // its default (50 on screen, 2.0 on the surface).
    int projection;
    const char* press;
    const char* drag;
    double screenRadius; // expected, or the default when unchanged
    double surfaceRadius;
};

class BrushSizeDragTest : public PaintContextTest,
                          public ::testing::WithParamInterface<BrushSizeCase> {};

// The drag runs with the brush-size hotkey held, and both radii are then read from the stored
// replace-mode settings.
TEST_P(BrushSizeDragTest, TheDragSetsTheRadiusOfItsProjection) {
    const BrushSizeCase& c = GetParam();
    run("select -r sheet");
    run("vrdl2PaintSettingsCmd -cpm 1 -bpm " + std::to_string(c.projection));
    const std::vector<double> before = column("0");
    run("vrdl2Hotkey -pbs true");
    run(std::string("viewEvent -press ") + c.press);
    run(std::string("viewEvent -drag ") + c.drag);
    run(std::string("viewEvent -release ") + c.drag);
    run("vrdl2Hotkey -pbs false");
    const PaintModeSettings& stored = PaintSettings::global.getSettingsForMode(PAINT_MODE_REPLACE);
    EXPECT_NEAR(stored.brushRadiusScreen, c.screenRadius, 1e-5);
    EXPECT_NEAR(stored.brushRadius, c.surfaceRadius, 1e-5);
    // The drag paints nothing.
    EXPECT_EQ(column("0"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Projections, BrushSizeDragTest,
    ::testing::Values(
        // 40 pixels to the right.
        BrushSizeCase{BRUSH_PROJECTION_SCREEN, "100 100", "140 100", 40.0, 2.0},
        BrushSizeCase{BRUSH_PROJECTION_SCREEN, "100 100", "70 140", 50.0, 2.0},
        // From vertex 12 to the ray from the eye (0, 10, 0) through ground point (1.5, 0, 0):
        // 1.5 * 10 / sqrt(10^2 + 1.5^2).
        BrushSizeCase{BRUSH_PROJECTION_SURFACE, "200 200", "230 200", 50.0, 1.4834045293024},
        // Pressed off the mesh: nothing to measure from.
        BrushSizeCase{BRUSH_PROJECTION_SURFACE, "20 20", "60 20", 50.0, 2.0}));

// Joints beside the sheet for the picker: "near" at x = 2.6 and "next" at x = 2.9 lie within
// the 10-pixel pick circle of window point (253, 200) (ground x = 2.65), off the mesh.
class InfluencePickingTest : public PaintContextTest {
protected:
    void SetUp() override {
        PaintContextTest::SetUp();
        // "next" is added before "near", so next becomes influence 2 and near influence 3 after
        // the sheet's influences 0 and 1.
        runAll({"select -cl", "joint -p 2.9 0 0 -n next", "select -cl", "joint -p 2.6 0 0 -n near",
                "skinCluster -e -ai next sheetSkin", "skinCluster -e -ai near sheetSkin",
                "select -r sheet", "flushUndo"});
    }
    static SelectInfluenceContext& picker() { return tool().getInfluencePicker(); }
};

// Sampling picks the first candidate on move; each click then steps to the next candidate and
// wraps, 3 to 2 to 3.
TEST_F(InfluencePickingTest, JointsUnderTheMouseComeNearestFirstAndClicksCycleThroughThem) {
    run("vrdl2Hotkey -psi true");
    run("viewEvent -move 253 200");
    EXPECT_EQ(picker().getCandidates(), (std::vector<std::uint32_t>{3, 2}));
    EXPECT_EQ(baseLayer().getCurrPaintTarget(), 3);
    runAll({"viewEvent -press 253 200", "viewEvent -release 253 200"});
    EXPECT_EQ(baseLayer().getCurrPaintTarget(), 2);
    runAll({"viewEvent -press 253 200", "viewEvent -release 253 200"});
    EXPECT_EQ(baseLayer().getCurrPaintTarget(), 3);
}

// Influence 0 holds 0.7 and 1 holds 0.3 at every vertex; the target is set to 1 first so the pick
// of 0 shows as a change.
TEST_F(InfluencePickingTest, WeightsUnderTheMouseComeHeaviestFirstAndTheFirstMayBeInfluenceZero) {
    run("vrdl2Layers -e -id 1 -pt 0 -w \"" + joined(0.7) + "\" sheetSkin");
    run("vrdl2Layers -e -id 1 -pt 1 -w \"" + joined(0.3) + "\" sheetSkin");
    run("vrdl2Layers -pt 1 sheetSkin");
    run("vrdl2Hotkey -psi true");
    run("viewEvent -move 200 200");
    EXPECT_EQ(picker().getCandidates(), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(baseLayer().getCurrPaintTarget(), 0);
    runAll({"viewEvent -press 200 200", "viewEvent -release 200 200"});
    EXPECT_EQ(baseLayer().getCurrPaintTarget(), 1);
}

// Window x 181 is ground x -0.95, on the sheet, and x 253 lies between the joints; with sampling
// off none of these moves changes the target.
TEST_F(InfluencePickingTest, WithoutSamplingMovesNeverChangeTheTarget) {
    run("vrdl2Layers -pt mask sheetSkin");
    for (const char* at : {"253 200", "200 200", "181 200"}) {
        run(std::string("viewEvent -move ") + at);
        EXPECT_EQ(baseLayer().getCurrPaintTarget(), PAINT_TARGET_MASK) << at;
    }
}

// With sampling on, a move one pixel over finds the same candidates and sets the nearest again,
// undoing the change to the mask.
TEST_F(InfluencePickingTest, ATargetChangedElsewhereIsPickedAgain) {
    run("vrdl2Hotkey -psi true");
    run("viewEvent -move 253 200");
    ASSERT_EQ(baseLayer().getCurrPaintTarget(), 3);
    run("vrdl2Layers -pt mask sheetSkin");
    run("viewEvent -move 252 200");
    EXPECT_EQ(baseLayer().getCurrPaintTarget(), 3);
}

// With -sjs the stroke start samples influence 1, the heaviest at vertex 12; -cpm 2 with intensity
// 0.1 then raises its 0.8 there to 0.9.
TEST_F(InfluencePickingTest, SamplingAtTheStrokeStartPaintsTheInfluenceUnderTheMouse) {
    run("vrdl2Layers -e -id 1 -pt 1 -w \"" + joined(0.8) + "\" sheetSkin");
    run("vrdl2PaintSettingsCmd -sjs true -cpm 2 -bri 0.1 -brr 0.5");
    runAll({"viewEvent -press 200 200", "viewEvent -release 200 200"});
    EXPECT_EQ(baseLayer().getCurrPaintTarget(), 1);
    EXPECT_NEAR(column("1")[12], 0.9, 1e-6);
}

// The eye keeps its height of 10 and moves to x = 1, the pivot of influence 1, with the centre of
// interest still 10 below.
TEST_F(PaintContextTest, FocusingOnAnInfluenceMovesTheCameraSidewaysOntoItsPivot) {
    run("select -r sheet");
    run("vrdl2Layers -pt 1 sheetSkin");
    run("vrdl2Hotkey -pvf true");
    const MPoint moved = eye();
    EXPECT_NEAR(moved.x, 1.0, 1e-9);
    EXPECT_NEAR(moved.y, 10.0, 1e-9);
    EXPECT_NEAR(moved.z, 0.0, 1e-9);
    EXPECT_NEAR(centerOfInterest(), 10.0, 1e-9);
}

TEST_F(PaintContextTest, FocusingOnAMaskLooksAtItsPaintedVertices) {
    run("select -r sheet");
    run("vrdl2Layers -pt mask sheetSkin");
    // No mask yet, then an all-zero one: nothing to look at.
    run("vrdl2Hotkey -pvf true");
    EXPECT_NEAR(eye().x, 0.0, 1e-9);
    std::string zeros = joined(0.0);
    run("vrdl2Layers -e -id 1 -pt mask -w \"" + zeros + "\" sheetSkin");
    run("vrdl2Hotkey -pvf true");
    EXPECT_NEAR(eye().x, 0.0, 1e-9);
    // Vertices 0 and 6 as the skin shows them: the mask lets the layer, the only one, give
    // them only part of their weight, which draws them towards the origin.
    std::string values = "1,0,0,0,0,0,0.5";
    for (int v = 7; v < 25; ++v)
        values += ",0";
    run("vrdl2Layers -e -id 1 -pt mask -w \"" + values + "\" sheetSkin");
    // Vertex 0 has mask 1 and vertex 6 mask 0.5; the focus point is the mean of their shown
    // positions.
    const MPoint expected = (shown(0) + shown(6)) * 0.5;
    run("vrdl2Hotkey -pvf true");
    const MPoint moved = eye();
    EXPECT_NEAR(moved.x, expected.x, 1e-6);
    EXPECT_NEAR(moved.y, 10.0, 1e-6);
    EXPECT_NEAR(moved.z, expected.z, 1e-6);
    EXPECT_NEAR(centerOfInterest(), 10.0, 1e-6);
}

// With no DAG path, influenceName falls back to the stored name.
TEST(DrawInfluencesTest, AnInfluenceWithoutADagPathIsNamedByItsStoredName) {
    SkinClusterInfo::Influence influence;
    influence.name = "disconnected";
    EXPECT_EQ(DrawInfluences::influenceName(influence), MString("disconnected"));
}

// A default-built command has no layer, reports itself not undoable, and still returns success
// from doIt, undoIt and redoIt.
TEST(PaintContextToolCommandTest, ACommandWithoutALayerIsNotUndoable) {
    PaintContextToolCommand command;
    EXPECT_FALSE(command.isUndoable());
    EXPECT_EQ(command.doIt(MArgList()), MS::kSuccess);
    EXPECT_EQ(command.undoIt(), MS::kSuccess);
    EXPECT_EQ(command.redoIt(), MS::kSuccess);
}

// Per-vertex buffer values, whether a centre should be found, and the centre expected when one is.
struct BufferCentreCase {
    std::vector<float> values;
    bool found;
    MPoint centre;
};

class BufferCentreTest : public ::testing::TestWithParam<BufferCentreCase> {};

TEST_P(BufferCentreTest, AveragesThePositionsOfReachedVertices) {
    // Vertices at x = 0, 1, 2, 3 on the x axis, and one at (0, 4, 0).
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 0, 4, 0};
    const BufferCentreCase& c = GetParam();
    // Starts at -7 so that any written value is seen; the centre is only checked when found is
    // expected.
    MPoint centre(-7.0, -7.0, -7.0);
    // Called with the value count and the vertex count 15 / 3 = 5.
    EXPECT_EQ(calcBufferCenter(c.values.data(), c.values.size(), positions.data(),
                               positions.size() / 3, centre),
              c.found);
    if (c.found) {
        EXPECT_NEAR(centre.x, c.centre.x, 1e-9);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-9);
        EXPECT_NEAR(centre.z, c.centre.z, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, BufferCentreTest,
    ::testing::Values(BufferCentreCase{{}, false, MPoint()},
                      BufferCentreCase{{0, 0.0009F, 0, 0, 0}, false, MPoint()},
                      // 0.001 counts; the value itself does not weigh the position.
                      BufferCentreCase{{0, 0.001F, 0, 1, 0}, true, MPoint(2, 0, 0)},
                      BufferCentreCase{{1, 0, 0, 0, 0.5F}, true, MPoint(0, 2, 0)},
                      // Values beyond the positions are ignored.
                      BufferCentreCase{{0, 0, 0, 0, 0, 1, 1}, false, MPoint()}));

} // namespace
