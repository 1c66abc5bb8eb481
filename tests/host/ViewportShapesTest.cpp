/*
 * Drives the test display shape, registered from viewShapeTestTypes, through whole viewport
 * redraws run as script commands. The fixture registers the plugin types, captures display output
 * and resets the shared knobs, the call log and the counters of overrides made and deleted before
 * each test. Tests compare the logged override calls, the redraw record and its JSON form, and
 * counts of override creation and deletion across selection, hiding, deletion, undo, scene changes
 * and creator deregistration. ViewportShapesCapture adds a fixed 40 x 30 camera and reads pixels
 * back from a PNG capture.
 */
#include "viewShapeTestTypes.h"

#include "pngDecoding.h"

#include "commands/CommandEngine.h"
#include "drawing/DrawRegistry.h"
#include "drawing/GeometryDrawDirty.h"
#include "drawing/ShapeOverrides.h"
#include "graph/Display.h"
#include "graph/NodeType.h"
#include "graph/ObjectImpl.h"
#include "graph/Registry.h"
#include "graph/Scene.h"
#include "viewport/EventAccess.h"
#include "viewport/ViewCamera.h"
#include "viewport/ViewDrawJson.h"
#include "viewport/Viewport.h"

#include <maya/MDrawRegistry.h>
#include <maya/MFrameContext.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace view_shape_test;
namespace fs = std::filesystem;

using Calls = std::vector<std::string>;

// Tests share global state (knobs, calls, the override counters, view settings and the display
// sink), so SetUp resets all of it and TearDown restores it in a fixed order.
class ViewportShapes : public ::testing::Test {
protected:
    void SetUp() override {
        // setDisplaySink returns the sink it replaces. TearDown puts that sink back, so later
        // tests print as before.
        previousSink = host_detail::setDisplaySink(
            [this](host_detail::DisplayKind kind, const std::string& text) {
                lines.push_back(host_detail::displayLine(kind, text));
            });
        pluginObject = host_detail::createPluginObject("viewShapeTests", "/nowhere/x.so");
        plugin = MFnPlugin(pluginObject, "tests", "1.0");
        registerTypes(plugin);
        // Registering the types must also have added the shape's classification to the draw
        // registry, or none of the override checks could pass.
        ASSERT_NE(host_viewport::DrawRegistry::instance().find(kClassification), nullptr);
        // Starting from a new scene with an empty undo queue means no earlier nodes or undo
        // entries hold overrides that would count in this test.
        ASSERT_TRUE(run("file -new -f; flushUndo"));
        knobs() = Knobs();
        calls().clear();
        overridesMade() = 0;
        overridesDeleted() = 0;
    }
    void TearDown() override {
        // Overrides and undo entries hold the test's nodes: both go before the type does.
        run("file -new -f; flushUndo");
        deregisterTypes(plugin);
        // Restores the default view settings so that the capture fixture's camera does not carry
        // over to other tests.
        host_viewport::viewSettings() = host_viewport::ViewSettings();
        host_detail::setDisplaySink(previousSink);
    }

    static bool run(const std::string& text) {
        return static_cast<bool>(host_commands::runScript(text, host_commands::RunOptions()));
    }
    // A transform t with the test shape s below it.
    static void makeShape(const std::string& t, const std::string& s) {
        ASSERT_TRUE(run("createNode transform -n " + t + "; createNode testDisplayShape -n " + s +
                        " -p " + t));
    }
    // Runs a refresh and returns the viewport's most recent redraw record.
    static const host_viewport::RedrawRecord& redraw() {
        EXPECT_TRUE(run("refresh"));
        return host_viewport::Viewport::instance().lastRedraw();
    }
    // Keeps only the shapes array of the redraw JSON. The key "\"shapes\": " is 10 characters
    // long, so the array starts 10 past its match and ends where ", \"drawables\": " begins.
    static std::string shapesJson() {
        const std::string json = host_viewport::redrawJson(lastRecord());
        const std::size_t start = json.find("\"shapes\": ");
        const std::size_t end = json.find(", \"drawables\": ");
        return json.substr(start + 10, end - start - 10);
    }
    static const host_viewport::RedrawRecord& lastRecord() {
        return host_viewport::Viewport::instance().lastRedraw();
    }
    // Swapping out the log empties it, so each check sees only the calls made since the previous
    // take.
    static Calls takeCalls() {
        Calls taken;
        taken.swap(calls());
        return taken;
    }

    std::vector<std::string> lines;
    host_detail::DisplaySink previousSink;
    MObject pluginObject;
    MFnPlugin plugin;
};

// On a shape's first redraw the node computes after preEvaluation, and the newly added render
// items force populateGeometry even though no stream is dirty.
const Calls kFirstRedraw = {"updateDG",          "preEvaluation normal",   "compute",
                            "updateRenderItems", "isStreamDirty position", "isStreamDirty color",
                            "populateGeometry",  "addUIDrawables s1"};
// With nothing changed upstream and no stream dirty, the redraw skips preEvaluation, compute and
// populateGeometry.
const Calls kQuietRedraw = {"updateDG", "updateRenderItems", "isStreamDirty position",
                            "isStreamDirty color", "addUIDrawables s1"};

TEST_F(ViewportShapes, RedrawsCallTheOverrideInOrderAndKeepItAndItsItems) {
    makeShape("t1", "s1");
    EXPECT_EQ(overridesMade(), 0);
    redraw();
    EXPECT_EQ(takeCalls(), kFirstRedraw);
    // Each requirement is logged as "semantic type dimension", so this expects float positions of
    // 3 and float colours of 4.
    EXPECT_EQ(lastRequirements(), (Calls{std::to_string(MHWRender::MGeometry::kPosition) + " " +
                                             std::to_string(MHWRender::MGeometry::kFloat) + " 3",
                                         std::to_string(MHWRender::MGeometry::kColor) + " " +
                                             std::to_string(MHWRender::MGeometry::kFloat) + " 4"}));
    // Nothing dirty and no item added: no fill; nothing changed upstream: no preEvaluation.
    redraw();
    EXPECT_EQ(takeCalls(), kQuietRedraw);
    EXPECT_EQ(overridesMade(), 1);
    ASSERT_EQ(lastRecord().shapes.size(), 1U);
    EXPECT_EQ(lastRecord().shapes[0].items.size(), 2U);

    // A change upstream: preEvaluation before the compute that follows, still no fill.
    ASSERT_TRUE(run("setAttr s1.size 2"));
    // setAttr alone does not call the override. All of the calls happen at the next redraw.
    EXPECT_TRUE(takeCalls().empty());
    redraw();
    EXPECT_EQ(takeCalls(),
              (Calls{"updateDG", "preEvaluation normal", "compute", "updateRenderItems",
                     "isStreamDirty position", "isStreamDirty color", "addUIDrawables s1"}));

    // A dirty stream fills every redraw.
    knobs().streamDirty = true;
    knobs().uiDrawables = false;
    redraw();
    redraw();
    EXPECT_EQ(takeCalls(),
              (Calls{"updateDG", "updateRenderItems", "isStreamDirty position",
                     "isStreamDirty color", "populateGeometry", "updateDG", "updateRenderItems",
                     "isStreamDirty position", "isStreamDirty color", "populateGeometry"}));
    EXPECT_EQ(overridesMade(), 1);
    EXPECT_EQ(overridesDeleted(), 0);
}

// Expects shapes in DAG order: each transform's subtree is finished before the next root, so sc
// under tb comes before sa. Drawables follow the same order.
TEST_F(ViewportShapes, ShapesAreDrawnInDagOrderAndTheirDrawablesComeFirst) {
    makeShape("tb", "sb");
    makeShape("ta", "sa");
    ASSERT_TRUE(run("createNode transform -n tc -p tb; createNode testDisplayShape -n sc -p tc"));
    const host_viewport::RedrawRecord& record = redraw();
    ASSERT_EQ(record.shapes.size(), 3U);
    EXPECT_EQ(record.shapes[0].path, "|tb|sb");
    EXPECT_EQ(record.shapes[1].path, "|tb|tc|sc");
    EXPECT_EQ(record.shapes[2].path, "|ta|sa");
    ASSERT_EQ(record.drawables.size(), 3U);
    EXPECT_EQ(record.drawables[0].owner, "sb");
    EXPECT_EQ(record.drawables[1].owner, "sc");
    EXPECT_EQ(record.drawables[2].owner, "sa");
    EXPECT_EQ(record.drawables[2].group, 0);
}

TEST_F(ViewportShapes, ViewDrawDescribesTheShapeExactly) {
    makeShape("t1", "s1");
    redraw();
    // The expected JSON for the edges item: a non-material line item whose shader carries the test
    // colour and a two-value lineWidth.
    const std::string edges =
        "{\"name\": \"edges\", \"type\": 1, \"primitive\": \"lines\", \"enabled\": true, "
        "\"drawMode\": 15, \"depthPriority\": 1, \"shader\": {\"stock\": 10, \"transparent\": "
        "false, \"parameters\": {\"solidColor\": [1, 0.5, 0, 1], \"lineWidth\": [2, 2]}}, ";
    const std::string faces =
        "{\"name\": \"faces\", \"type\": 0, \"primitive\": \"triangles\", \"enabled\": true, "
        "\"drawMode\": 6, \"depthPriority\": 0, \"shader\": {\"stock\": 18, \"transparent\": "
        "false, \"parameters\": {}}, ";
    const std::string head =
        "[{\"path\": \"|t1|s1\", \"type\": \"testDisplayShape\", \"displayStatus\": \"dormant\", "
        "\"renderItems\": [";
    // The edge indices 0 1, 1 2, 2 0 close the triangle that the face indices 0 1 2 fill. The
    // streams are the unit-size triangle and one colour per vertex.
    EXPECT_EQ(shapesJson(), head + edges + "\"indices\": [0, 1, 1, 2, 2, 0]}, " + faces +
                                "\"indices\": [0, 1, 2]}], \"streams\": {\"position\": [[-1, -1, "
                                "0], [1, -1, 0], [0, 1, 0]], \"color\": [[1, 0, 0, 1], [0, 1, 0, "
                                "1], [0, 0, 1, 1]]}}]");

    MString result;
    ASSERT_TRUE(MGlobal::executeCommand("viewDraw -q", result));
    const std::string json = result.asChar();
    // viewDraw -q must embed the same shapes text, followed by the drawables that addUIDrawables
    // added.
    EXPECT_NE(json.find("\"shapes\": " + shapesJson() +
                        ", \"drawables\": [{\"owner\": \"s1\", "
                        "\"group\": 0, "),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"kind\": \"text2d\", \"position\": [10, 20], \"text\": \"help\""),
              std::string::npos);

    // Selected, the shape is active and the override raises its edges.
    ASSERT_TRUE(run("select -r t1"));
    redraw();
    EXPECT_NE(shapesJson().find("\"displayStatus\": \"active\""), std::string::npos);
    EXPECT_NE(shapesJson().find("\"drawMode\": 15, \"depthPriority\": 3,"), std::string::npos);
}

TEST_F(ViewportShapes, FillsWithoutDataGiveNullsAndUnreplacedBuffersStay) {
    makeShape("t1", "s1");
    // A fill that commits nothing leaves the item indices and both streams as JSON null.
    knobs().fill = Knobs::Fill::kNothing;
    redraw();
    const std::string empty = shapesJson();
    EXPECT_NE(empty.find("\"parameters\": {}}, \"indices\": null}], \"streams\": {\"position\": "
                         "null, \"color\": null}}]"),
              std::string::npos)
        << empty;

    knobs().fill = Knobs::Fill::kEverything;
    knobs().streamDirty = true;
    redraw();
    // Only the positions are filled again, twice as large: colours and indices stay.
    knobs().fill = Knobs::Fill::kPositionsOnly;
    ASSERT_TRUE(run("setAttr s1.size 2"));
    redraw();
    const std::string kept = shapesJson();
    EXPECT_NE(kept.find("\"position\": [[-2, -2, 0], [2, -2, 0], [0, 2, 0]], \"color\": [[1, 0, "
                        "0, 1], [0, 1, 0, 1], [0, 0, 1, 1]]"),
              std::string::npos)
        << kept;
    EXPECT_NE(kept.find("\"indices\": [0, 1, 1, 2, 2, 0]"), std::string::npos);
    EXPECT_NE(kept.find("\"indices\": [0, 1, 2]"), std::string::npos);
}

// Expects the shape to be active when the shape, its transform or one of its plugs is selected,
// and dormant when another transform is. An empty path gives kNoStatus with a failed status.
TEST_F(ViewportShapes, DisplayStatusFollowsTheSelectionOfTheShapeOrItsTransform) {
    makeShape("t1", "s1");
    makeShape("t2", "s2");
    MSelectionList list;
    list.add("s1");
    MDagPath s1;
    ASSERT_TRUE(list.getDagPath(0, s1));
    using MHWRender::MGeometryUtilities;
    const struct {
        const char* select;
        MGeometryUtilities::DisplayStatus expected;
    } cases[] = {{"select -cl", MGeometryUtilities::kDormant},
                 {"select -r t1", MGeometryUtilities::kActive},
                 {"select -r s1", MGeometryUtilities::kActive},
                 {"select -r t2", MGeometryUtilities::kDormant},
                 {"select -r s1.size", MGeometryUtilities::kActive}};
    for (const auto& c : cases) {
        ASSERT_TRUE(run(c.select));
        MStatus status;
        EXPECT_EQ(MGeometryUtilities::displayStatus(s1, &status), c.expected) << c.select;
        EXPECT_TRUE(status);
    }
    MStatus status;
    EXPECT_EQ(MGeometryUtilities::displayStatus(MDagPath(), &status),
              MGeometryUtilities::kNoStatus);
    EXPECT_FALSE(status);
}

// A hidden shape or transform, or an intermediate object, is left out of the record and gets no
// override calls. When it is shown again it redraws quietly with the same override, because the
// override was never deleted.
TEST_F(ViewportShapes, HiddenAndIntermediateShapesAreSkippedButKeepTheirOverride) {
    makeShape("t1", "s1");
    redraw();
    calls().clear();
    const char* hide[][2] = {
        {"setAttr t1.visibility 0", "setAttr t1.visibility 1"},
        {"setAttr s1.visibility 0", "setAttr s1.visibility 1"},
        {"setAttr s1.intermediateObject 1", "setAttr s1.intermediateObject 0"}};
    for (const auto& pair : hide) {
        ASSERT_TRUE(run(pair[0]));
        EXPECT_TRUE(redraw().shapes.empty()) << pair[0];
        EXPECT_TRUE(takeCalls().empty()) << pair[0];
        ASSERT_TRUE(run(pair[1]));
        EXPECT_EQ(redraw().shapes.size(), 1U) << pair[1];
        EXPECT_EQ(takeCalls(), kQuietRedraw) << pair[1];
    }
    EXPECT_EQ(overridesMade(), 1);
    EXPECT_EQ(overridesDeleted(), 0);
}

// Each step gives the made and deleted counts expected after it runs and the number of shapes
// drawn. Undo and redo bring back a node that gets a new override at the following redraw, so made
// rises only after that redraw.
TEST_F(ViewportShapes, DeletingTheShapeDeletesItsOverrideAndUndoBringsANewOne) {
    makeShape("t1", "s1");
    redraw();
    const struct {
        const char* statement;
        int made, deleted;
        std::size_t shapes;
    } steps[] = {{"delete s1", 1, 1, 0},   {"undo", 2, 1, 1},      {"redo", 2, 2, 0},
                 {"undo", 3, 2, 1},        {"delete t1", 3, 3, 0}, {"undo", 4, 3, 1},
                 {"file -new -f", 4, 4, 0}};
    for (const auto& step : steps) {
        ASSERT_TRUE(run(step.statement)) << step.statement;
        // Deleted at once, not at the next redraw.
        EXPECT_EQ(overridesDeleted(), step.deleted) << step.statement;
        EXPECT_EQ(redraw().shapes.size(), step.shapes) << step.statement;
        EXPECT_EQ(overridesMade(), step.made) << step.statement;
    }
    // After file -new, no override is left in the registry.
    EXPECT_EQ(host_viewport::ShapeOverrides::instance().size(), 0U);
}

TEST_F(ViewportShapes, OpeningASceneDeletesTheOverridesOfTheSceneItReplaces) {
    // Including the process id in the file name keeps runs that happen at the same time from
    // sharing the file.
    const fs::path file =
        fs::temp_directory_path() / ("vrdl2_shapes_open_" + std::to_string(::getpid()) + ".ma");
    ASSERT_TRUE(
        run("createNode transform -n other; file -rename \"" + file.string() + "\"; file -save"));
    makeShape("t1", "s1");
    redraw();
    ASSERT_TRUE(run("file -open -f \"" + file.string() + "\""));
    fs::remove(file);
    // The saved scene holds only the transform "other", so opening it deletes the one override and
    // leaves nothing to draw.
    EXPECT_EQ(overridesDeleted(), 1);
    EXPECT_TRUE(redraw().shapes.empty());
    EXPECT_EQ(host_viewport::ShapeOverrides::instance().size(), 0U);
}

// The last record shares the buffers of the deleted geometry, so its JSON stays the same even
// after the node is gone and the undo queue is flushed.
TEST_F(ViewportShapes, TheLastRedrawStillDescribesAShapeDeletedSince) {
    makeShape("t1", "s1");
    redraw();
    const std::string before = shapesJson();
    ASSERT_TRUE(run("delete s1; flushUndo"));
    EXPECT_EQ(overridesDeleted(), 1);
    // The record shares the deleted geometry's buffers.
    EXPECT_EQ(shapesJson(), before);
    EXPECT_NE(before.find("\"position\": [[-1, -1, 0]"), std::string::npos);
}

// Undoing the creation deletes the override at once. After redo, a new override is made at the
// next redraw, and its render items are added again, so it fills.
TEST_F(ViewportShapes, UndoingTheCreationDeletesTheOverride) {
    ASSERT_TRUE(run("createNode transform -n t1"));
    ASSERT_TRUE(run("createNode testDisplayShape -n s1 -p t1"));
    redraw();
    ASSERT_TRUE(run("undo"));
    EXPECT_EQ(overridesDeleted(), 1);
    EXPECT_TRUE(redraw().shapes.empty());
    ASSERT_TRUE(run("redo"));
    redraw();
    EXPECT_EQ(overridesMade(), 2);
    // A new override starts with an empty list: its items are added again, so it fills.
    const Calls made = takeCalls();
    EXPECT_NE(std::find(made.begin(), made.end(), "populateGeometry"), made.end());
    EXPECT_NE(shapesJson().find("\"indices\": [0, 1, 2]"), std::string::npos);
}

// Deregistering the creator deletes every override it made. Deregistering a second time and
// registering a null creator both fail. Registering again draws both shapes again with two new
// overrides, and a classification that is already registered refuses another registrant.
TEST_F(ViewportShapes, DeregisteringTheCreatorDeletesItsOverrides) {
    makeShape("t1", "s1");
    makeShape("t2", "s2");
    redraw();
    EXPECT_EQ(overridesMade(), 2);
    ASSERT_TRUE(
        MHWRender::MDrawRegistry::deregisterGeometryOverrideCreator(kClassification, kRegistrant));
    EXPECT_EQ(overridesDeleted(), 2);
    EXPECT_TRUE(redraw().shapes.empty());
    EXPECT_FALSE(
        MHWRender::MDrawRegistry::deregisterGeometryOverrideCreator(kClassification, kRegistrant));
    EXPECT_FALSE(MHWRender::MDrawRegistry::registerGeometryOverrideCreator(kClassification,
                                                                           kRegistrant, nullptr));
    ASSERT_TRUE(MHWRender::MDrawRegistry::registerGeometryOverrideCreator(
        kClassification, kRegistrant, makeOverride));
    EXPECT_FALSE(MHWRender::MDrawRegistry::registerGeometryOverrideCreator(
        kClassification, "another", makeOverride));
    EXPECT_EQ(redraw().shapes.size(), 2U);
    EXPECT_EQ(overridesMade(), 4);
    // The registrant must match.
    EXPECT_FALSE(
        MHWRender::MDrawRegistry::deregisterGeometryOverrideCreator(kClassification, "another"));
}

// During the first redraw, the shape's first compute through preEvaluation records one draw-dirty
// entry. The entry's weak reference to the node resolves to the scene's s1.
TEST_F(ViewportShapes, GeometryDrawDirtyIsRecordedWithoutARedraw) {
    makeShape("t1", "s1");
    host_viewport::GeometryDrawDirty::instance().clear();
    redraw();
    // preEvaluation asked for it during the redraw (the shape's first compute).
    ASSERT_EQ(host_viewport::GeometryDrawDirty::instance().count(), 1U);
    host_detail::Node* shape = host_detail::Scene::instance().find("s1");
    EXPECT_EQ(host_viewport::GeometryDrawDirty::instance().latest().back().object.lock().get(),
              shape);
    // After the direct call and the setAttr, one more entry is recorded, with topologyChanged
    // false, and the frame number shows that no redraw ran.
    const unsigned long frame = lastRecord().frame;
    MHWRender::MRenderer::setGeometryDrawDirty(shape->handle(), false);
    ASSERT_TRUE(run("setAttr s1.size 3"));
    EXPECT_EQ(lastRecord().frame, frame);
    EXPECT_EQ(host_viewport::GeometryDrawDirty::instance().count(), 2U);
    EXPECT_FALSE(host_viewport::GeometryDrawDirty::instance().latest().back().topologyChanged);
    EXPECT_EQ(MHWRender::MRenderer::theRenderer(), MHWRender::MRenderer::theRenderer(false));
}

// Checks that the registered type keeps its UI creator and classification, and that default-built
// shape and shape UI objects give the base answers: preEvaluation true, not bounded, and no
// selection.
TEST_F(ViewportShapes, ShapeTypesKeepTheirInterfaceCreatorAndAnswerTheDefaults) {
    const host_detail::NodeType* type =
        host_detail::Registry::instance().findNodeType("testDisplayShape");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->uiCreator, &TestShape::uiCreator);
    EXPECT_EQ(type->classification, kClassification);

    MPxSurfaceShape plain;
    const MEvaluationNode node{MObject()};
    EXPECT_TRUE(plain.preEvaluation(MDGContext::fsNormal, node));
    EXPECT_FALSE(plain.evalNodeAffectsDrawDb(node));
    EXPECT_FALSE(plain.isBounded());
    EXPECT_EQ(plain.type(), MPxNode::kSurfaceShape);
    EXPECT_TRUE(MDGContext::fsNormal.isNormal());

    MPxSurfaceShapeUI ui;
    MSelectInfo info;
    MSelectionList selection;
    MPointArray points;
    EXPECT_FALSE(ui.select(info, selection, points));
    EXPECT_FALSE(ui.selectVertices(info, selection, points));
    EXPECT_EQ(selection.length(), 0U);
}

// The view of these tests: from z = 10 towards the origin, 40 x 30 pixels.
class ViewportShapesCapture : public ViewportShapes {
protected:
    // Each process gets its own capture directory. The camera looks down -z from z = 10 with a
    // 90-degree field of view onto a 40 x 30 image.
    void SetUp() override {
        ViewportShapes::SetUp();
        dir = fs::temp_directory_path() / ("vrdl2_shapes_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(run("viewCamera -eye 0 0 10 -center 0 0 0 -up 0 1 0 -fov 90 -size 40 30"));
    }
    void TearDown() override {
        fs::remove_all(dir);
        ViewportShapes::TearDown();
    }
    // Writes the view to a PNG and decodes it. A failed write or decode is reported, and whatever
    // was decoded is still returned.
    DecodedPng capture() {
        const fs::path file = dir / "view.png";
        EXPECT_TRUE(run("viewCapture -o \"" + file.string() + "\""));
        DecodedPng png;
        EXPECT_TRUE(decode(file, png));
        return png;
    }
    // The pixel under a world point.
    static void pixelOf(const MPoint& world, int& x, int& y) {
        double wx = 0, wy = 0;
        host_viewport::FrameContextAccess::make().worldToViewport(world, wx, wy);
        x = static_cast<int>(std::floor(wx));
        y = static_cast<int>(std::floor(wy));
    }
    fs::path dir;
};

TEST_F(ViewportShapesCapture, TrianglesTakeTheirVertexColoursAndLinesWinOverTheirFaces) {
    // 0.2, 0.4 and 0.8 are expected as 51, 102 and 204 in the 0–255 range.
    for (MColor& colour : knobs().colours)
        colour = MColor(0.2F, 0.4F, 0.8F, 1.0F);
    makeShape("t1", "s1");
    // Object space is scaled and moved by the transform.
    ASSERT_TRUE(run("setAttr s1.size 2; setAttr t1.translate 1 0 0; setAttr t1.scale 2 2 2"));
    DecodedPng png = capture();
    ASSERT_EQ(png.width, 40U);
    int x = 0, y = 0;
    pixelOf(MPoint(1, 0, 0), x, y);
    EXPECT_EQ(png.viewPixel(x, y), (std::vector<int>{51, 102, 204}));
    // The bottom edge (world y = -4) lies on the face: its pixels show the line's colour in
    // one of the two rows beside it.
    pixelOf(MPoint(1, -4, 0), x, y);
    // The edge colour 1, 0.5, 0 is expected as 255, 128, 0.
    const std::vector<int> orange{255, 128, 0};
    EXPECT_TRUE(png.viewPixel(x, y) == orange || png.viewPixel(x, y - 1) == orange)
        << x << " " << y;
    // Outside the moved triangle: the background.
    pixelOf(MPoint(-3.5, 3.5, 0), x, y);
    EXPECT_EQ(png.viewPixel(x, y), (std::vector<int>{64, 64, 64}));

    // Once the items are disabled, the point that showed the face shows the background.
    knobs().itemsEnabled = false;
    png = capture();
    pixelOf(MPoint(1, 0, 0), x, y);
    EXPECT_EQ(png.viewPixel(x, y), (std::vector<int>{64, 64, 64}));
}

} // namespace
