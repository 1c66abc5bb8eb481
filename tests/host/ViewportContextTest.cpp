/*
 * Tests tool contexts, tool commands and viewport redraw bookkeeping through script commands. A
 * test context command registered in the Registry makes LoggingContext objects. Their callbacks,
 * and those of the StrokeTool commands they create, append to one shared call log that the tests
 * compare against. viewEvent statements drive press, drag, release and move events, and the
 * Viewport's redraw frame counter checks that each statement redraws at most once. Further tests
 * cover the viewDraw -q JSON, SelectionChanged callbacks, the hilite list, the display output of
 * plug-in commands and the removal of a plug-in's contexts. The fixture captures display lines
 * through a swapped sink, restores the select context and flushes undo on teardown.
 */
#include "commands/BuiltinCommands.h"
#include "commands/CommandEngine.h"
#include "commands/UndoQueue.h"
#include "graph/Display.h"
#include "graph/Registry.h"
#include "viewport/ToolContexts.h"
#include "viewport/ViewCamera.h"
#include "viewport/Viewport.h"

#include <maya/M3dView.h>
#include <maya/MEventMessage.h>
#include <maya/MGlobal.h>
#include <maya/MPxContext.h>
#include <maya/MPxContextCommand.h>
#include <maya/MPxToolCommand.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A function-local static, so the log exists before any context or tool first writes to it. Tests
// clear it before the calls they want to compare.
std::vector<std::string>& calls() {
    static std::vector<std::string> log;
    return log;
}

// doIt does nothing. Undo, redo and destruction are logged so that tests can see the order of a
// command's lifetime events. The context sets undoable right after creating the command.
class StrokeTool : public MPxToolCommand {
public:
    MStatus doIt(const MArgList&) override { return MS::kSuccess; }
    MStatus undoIt() override {
        calls().push_back("undoIt");
        return MS::kSuccess;
    }
    MStatus redoIt() override {
        calls().push_back("redoIt");
        return MS::kSuccess;
    }
    bool isUndoable() const override { return undoable; }
    // The arguments given to doFinalize become the undo entry's name: the queue later reports
    // "strokeTool paint".
    MStatus finalize() override {
        MArgList args;
        args.addArg(MString("strokeTool"));
        args.addArg(MString("paint"));
        return doFinalize(args);
    }
    // The "deleted" entries let the events test see when tool commands are freed.
    ~StrokeTool() override { calls().push_back("deleted"); }
    bool undoable = true;
};

// Logs its calls; a press makes a tool command, a release finalizes it (a middle-button
// press makes one that is not undoable, a drag with shift one that is never finalized).
class LoggingContext : public MPxContext {
public:
    // The setup event is logged as position 0 0 with button 0 when setToolTo makes this context
    // current. The crosshair cursor is what viewDraw reports as "crossHair".
    void toolOnSetup(MEvent& event) override {
        short x = -1, y = -1;
        event.getPosition(x, y);
        calls().push_back("setup " + std::to_string(x) + " " + std::to_string(y) + " " +
                          std::to_string(event.mouseButton()));
        setCursor(MCursor::crossHairCursor);
    }
    void toolOffCleanup() override { calls().push_back("cleanup"); }
    MStatus doPress(MEvent& event, MHWRender::MUIDrawManager& draw,
                    const MHWRender::MFrameContext&) override {
        log("press", event);
        // Drawing during a press is discarded: the viewDraw output lists only what drawFeedback
        // draws.
        draw.circle2d(MPoint(1, 2), 3); // discarded
        tool = static_cast<StrokeTool*>(newToolCommand());
        // Only a left-button press gives an undoable command. A middle-button press makes a
        // command that is deleted once finalized instead of being queued.
        tool->undoable = event.mouseButton() == MEvent::kLeftMouse;
        return MS::kSuccess;
    }
    MStatus doDrag(MEvent& event, MHWRender::MUIDrawManager&,
                   const MHWRender::MFrameContext&) override {
        log("drag", event);
        if (event.isModifierShift()) {
            // A shift drag replaces the press's command with a fresh non-undoable one. The events
            // test expects a "deleted" entry right after this drag.
            tool = static_cast<StrokeTool*>(newToolCommand());
            tool->undoable = false;
        }
        return MS::kSuccess;
    }
    MStatus doRelease(MEvent& event, MHWRender::MUIDrawManager&,
                      const MHWRender::MFrameContext&) override {
        log("release", event);
        // This finalizes whichever command the press or the last shift drag created.
        return tool->finalize();
    }
    MStatus doPtrMoved(MEvent& event, MHWRender::MUIDrawManager&,
                       const MHWRender::MFrameContext&) override {
        log("move", event);
        // Two refreshes are requested here, yet the events test expects this move statement to
        // cost exactly one redraw.
        M3dView::active3dView().refresh();
        M3dView::active3dView().refresh(true, true);
        return MS::kSuccess;
    }
    // The line is drawn outside any drawable and is reported with group -1. The first drawable is
    // group 0 and carries the red dashed style, width 2 and depth priority 3. Its filled circle
    // sits at half the viewport size, which is (200, 150) for 400x300. The second drawable is
    // group 1 and shows that those settings revert to white, solid, width 1 and depth 0.
    MStatus drawFeedback(MHWRender::MUIDrawManager& draw,
                         const MHWRender::MFrameContext& frame) override {
        draw.line2d(MPoint(0, 0), MPoint(4, 5));
        draw.beginDrawable(MHWRender::MUIDrawManager::kSelectable);
        draw.setColor(MColor(1, 0, 0));
        draw.setLineStyle(MHWRender::MUIDrawManager::kDashed);
        draw.setLineWidth(2);
        draw.setDepthPriority(3);
        int ox, oy, w, h;
        frame.getViewportDimensions(ox, oy, w, h);
        draw.circle2d(MPoint(w / 2, h / 2), 0.5, true);
        draw.endDrawable();
        draw.beginDrawable();
        draw.text2d(MPoint(1, 1), "a \"b\"", MHWRender::MUIDrawManager::kCenter);
        draw.circle(MPoint(0.25, 0, 1), MVector(0, 1, 0), 1.5);
        draw.endDrawable();
        return MS::kSuccess;
    }
    MString stringClassName() const override { return "loggingContext"; }

private:
    // Each line reads kind, x, y and the button's numeric value, with " ctrl" and " shift"
    // appended when held. For example "press 10 -20 128 ctrl".
    void log(const char* kind, const MEvent& event) {
        short x = 0, y = 0;
        event.getPosition(x, y);
        calls().push_back(std::string(kind) + " " + std::to_string(x) + " " + std::to_string(y) +
                          " " + std::to_string(event.mouseButton()) +
                          (event.isModifierControl() ? " ctrl" : "") +
                          (event.isModifierShift() ? " shift" : ""));
    }
    StrokeTool* tool = nullptr;
};

class LoggingContextCommand : public MPxContextCommand {
public:
    // Each run of the context command builds a new context object.
    MPxContext* makeObj() override { return new LoggingContext; }
};

// Asks for redraws twice in one statement.
class TwiceRefreshingCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList&) override {
        M3dView view = M3dView::active3dView();
        view.refresh();
        view.refresh(false, true);
        return MS::kSuccess;
    }
};

// A static-storage installer, so refreshTwice is available as a command before any test runs.
host_commands::BuiltinCommands::Installer twiceInstaller("refreshTwice", []() -> void* {
    return new TwiceRefreshingCommand;
});

// SetUp runs before every test and the Registry is a singleton, so registration happens only once.
// The findCommand check keeps later calls from adding duplicates. The tool command record names
// loggingCtx as its context command.
void registerContextCommand() {
    host_detail::Registry& registry = host_detail::Registry::instance();
    if (registry.findCommand("loggingCtx") != nullptr)
        return;
    host_detail::CommandRecord context;
    context.kind = host_detail::CommandRecord::Kind::kContextCommand;
    context.name = "loggingCtx";
    context.creator = []() -> void* { return new LoggingContextCommand; };
    registry.addCommand(context);
    host_detail::CommandRecord tool;
    tool.kind = host_detail::CommandRecord::Kind::kToolCommand;
    tool.name = "strokeTool";
    tool.creator = []() -> void* { return new StrokeTool; };
    tool.contextCommand = "loggingCtx";
    registry.addCommand(tool);
}

class ViewportContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerContextCommand();
        // The previous sink is kept so that TearDown can put it back after this test's capture.
        previousSink = host_detail::setDisplaySink(
            [this](host_detail::DisplayKind kind, const std::string& text) {
                lines.push_back(host_detail::displayLine(kind, text));
            });
        // Every test starts in the built-in select context with a new scene. Clearing the log
        // afterwards keeps any setup and cleanup caused by this line out of the comparisons.
        run("setToolTo selectSuperContext; file -new -f");
        calls().clear();
    }
    void TearDown() override {
        // The undo queue outlives the test's statics: tool commands left in it would be
        // deleted after what they report to is gone.
        run("setToolTo selectSuperContext; flushUndo");
        host_detail::setDisplaySink(previousSink);
    }

    static MStatus run(const char* text) {
        return host_commands::runScript(text, host_commands::RunOptions());
    }
    static std::string query(const char* text) {
        MString result;
        // The command's status is ignored, so a failing query yields whatever text the result
        // holds.
        MGlobal::executeCommand(text, result);
        return result.asChar();
    }
    // The frame number of the latest redraw. Tests compare differences taken before and after a
    // statement.
    static unsigned long frame() { return host_viewport::Viewport::instance().lastRedraw().frame; }
    // A context of its own per test: contexts outlive scenes.
    std::string makeContext() {
        MString name;
        EXPECT_TRUE(MGlobal::executeCommand("loggingCtx", name));
        return name.asChar();
    }

    std::vector<std::string> lines;
    host_detail::DisplaySink previousSink;
};

// Generated names start with loggingCtx and differ each time. Naming an existing context, whether
// a made one or the built-in selectSuperContext, fails. contextInfo -exists answers "1" or "0",
// and -c answers the context's class name from stringClassName.
TEST_F(ViewportContextTest, ContextCommandsNameContextsAndRefuseTakenNames) {
    const std::string first = makeContext();
    const std::string second = makeContext();
    EXPECT_EQ(first.substr(0, 10), "loggingCtx");
    EXPECT_NE(first, second);
    EXPECT_FALSE(run(("loggingCtx " + first).c_str()));
    EXPECT_FALSE(run("loggingCtx selectSuperContext"));
    EXPECT_EQ("1", query(("contextInfo -exists " + first).c_str()));
    EXPECT_EQ("0", query("contextInfo -exists noSuchContext"));
    EXPECT_EQ("loggingContext", query(("contextInfo -c " + second).c_str()));
    EXPECT_EQ("selectSuperContext", query("contextInfo -c selectSuperContext"));
}

// Switching to a new context calls its setup once and redraws once. Switching to the already
// current context does neither. A new scene calls the context's cleanup and returns to
// selectSuperContext, but the context itself remains.
TEST_F(ViewportContextTest, SetToolToSwitchesOnceAndRedraws) {
    const std::string name = makeContext();
    const unsigned long before = frame();
    ASSERT_TRUE(run(("setToolTo " + name).c_str()));
    EXPECT_EQ(before + 1, frame());
    ASSERT_TRUE(run(("setToolTo " + name).c_str()));
    EXPECT_EQ(before + 1, frame()); // already current: nothing happens
    EXPECT_EQ(name, query("currentCtx"));
    EXPECT_FALSE(run("setToolTo noSuchContext"));
    EXPECT_EQ(std::vector<std::string>{"setup 0 0 0"}, calls());
    ASSERT_TRUE(run("file -new -f"));
    EXPECT_EQ("selectSuperContext", query("currentCtx"));
    EXPECT_EQ("cleanup", calls().back());
    EXPECT_EQ("1", query(("contextInfo -exists " + name).c_str())); // contexts outlive scenes
}

TEST_F(ViewportContextTest, EventsReachTheCurrentContextAndEachRedrawsOnce) {
    const std::string name = makeContext();
    ASSERT_TRUE(run(("setToolTo " + name).c_str()));
    calls().clear();
    const unsigned long before = frame();
    // Four viewEvent statements are run, so the expected frame advance is four. The release gives
    // no button, yet its log line shows 128.
    ASSERT_TRUE(run("viewEvent -press 10 -20 -button middle -ctrl; viewEvent -drag 11 -21 -shift;"
                    "viewEvent -release 12 22; viewEvent -move 13 23"));
    const std::vector<std::string> expected = {
        "press 10 -20 128 ctrl", "drag 11 -21 128 shift", "deleted", "release 12 22 128", "deleted",
        "move 13 23 0"};
    EXPECT_EQ(expected, calls());
    // One redraw per statement, however often the context asked for one.
    EXPECT_EQ(before + 4, frame());
}

TEST_F(ViewportContextTest, FinalizedToolCommandsEnterTheUndoQueueByTheirArguments) {
    const std::string name = makeContext();
    ASSERT_TRUE(run(("setToolTo " + name).c_str()));
    // The buttons default here, and the command is finalized into the undo queue, which requires
    // it to be undoable. Undo then redo reach the command's undoIt and redoIt in that order.
    ASSERT_TRUE(run("viewEvent -press 1 1; viewEvent -release 1 1"));
    EXPECT_EQ("strokeTool paint", query("undoInfo -q -undoName"));
    calls().clear();
    ASSERT_TRUE(run("undo; redo"));
    EXPECT_EQ((std::vector<std::string>{"undoIt", "redoIt"}), calls());
}

TEST_F(ViewportContextTest, ViewDrawDescribesTheContextsFeedback) {
    const std::string name = makeContext();
    // -size 400 300 fixes the viewport dimensions that drawFeedback uses, so the circle center in
    // the JSON is (200, 150). The empty shapes list follows from the new scene.
    ASSERT_TRUE(run(("viewCamera -size 400 300; setToolTo " + name).c_str()));
    const std::string json = query("viewDraw -q");
    const std::string expected =
        "{\"frame\": " + std::to_string(frame()) +
        ", \"view\": {\"width\": 400, \"height\": 300, \"camera\": \"|persp|perspShape\"}, "
        "\"context\": \"" +
        name +
        "\", \"cursor\": \"crossHair\", \"shapes\": [], "
        "\"drawables\": ["
        "{\"owner\": \"" +
        name +
        "\", \"group\": -1, \"selectability\": \"automatic\", "
        "\"depthPriority\": 0, \"color\": [1, 1, 1, 1], \"lineStyle\": \"solid\", "
        "\"lineWidth\": 1, \"kind\": \"line2d\", \"from\": [0, 0], \"to\": [4, 5]}, "
        "{\"owner\": \"" +
        name +
        "\", \"group\": 0, \"selectability\": \"selectable\", "
        "\"depthPriority\": 3, \"color\": [1, 0, 0, 1], \"lineStyle\": \"dashed\", "
        "\"lineWidth\": 2, \"kind\": \"circle2d\", \"center\": [200, 150], \"radius\": 0.5, "
        "\"filled\": true}, "
        "{\"owner\": \"" +
        name +
        "\", \"group\": 1, \"selectability\": \"automatic\", "
        "\"depthPriority\": 0, \"color\": [1, 1, 1, 1], \"lineStyle\": \"solid\", "
        "\"lineWidth\": 1, \"kind\": \"text2d\", \"position\": [1, 1], \"text\": \"a \\\"b\\\"\", "
        "\"alignment\": \"center\", \"background\": null}, "
        "{\"owner\": \"" +
        name +
        "\", \"group\": 1, \"selectability\": \"automatic\", "
        "\"depthPriority\": 0, \"color\": [1, 1, 1, 1], \"lineStyle\": \"solid\", "
        "\"lineWidth\": 1, \"kind\": \"circle\", \"center\": [0.25, 0, 1], "
        "\"normal\": [0, 1, 0], \"radius\": 1.5, \"filled\": false}]}";
    EXPECT_EQ(expected, json);
    // This undoes the -size change, since TearDown does not reset the view settings.
    host_viewport::viewSettings() = host_viewport::ViewSettings();
}

// refreshTwice asks twice within one statement and gives one redraw. "refresh; refresh" is two
// statements and gives two. ls asks for none and gives none.
TEST_F(ViewportContextTest, RefreshCallsGiveOneRedrawAtTheEndOfTheStatement) {
    const unsigned long before = frame();
    ASSERT_TRUE(run("refreshTwice"));
    EXPECT_EQ(before + 1, frame());
    ASSERT_TRUE(run("refresh; refresh"));
    EXPECT_EQ(before + 3, frame());
    ASSERT_TRUE(run("ls"));
    EXPECT_EQ(before + 3, frame());
}

// A global counter, because the callback receives only a null client pointer.
int selectionEvents = 0;
void countSelectionEvent(void*) {
    ++selectionEvents;
}

// After the plane is made and the selection is cleared, each select adds one event, even the
// repeated one, while ls -sl adds none. Undo, delete and a new scene add one each. Once the
// callback is removed no further events are counted and a second removal fails. An unknown event
// name gives a failing status.
TEST_F(ViewportContextTest, SelectionChangedIsSentOncePerCommandThatChangedTheSelection) {
    MStatus status;
    const MCallbackId id =
        MEventMessage::addEventCallback("SelectionChanged", countSelectionEvent, nullptr, &status);
    ASSERT_TRUE(status);
    selectionEvents = 0;
    ASSERT_TRUE(run("polyPlane -n a; select -cl"));
    const int afterMaking = selectionEvents;
    ASSERT_TRUE(run("select a; select a; ls -sl"));
    EXPECT_EQ(afterMaking + 2, selectionEvents);
    ASSERT_TRUE(run("undo"));
    EXPECT_EQ(afterMaking + 3, selectionEvents);
    ASSERT_TRUE(run("delete a"));
    EXPECT_EQ(afterMaking + 4, selectionEvents);
    ASSERT_TRUE(run("file -new -f"));
    EXPECT_EQ(afterMaking + 5, selectionEvents);
    EXPECT_TRUE(MMessage::removeCallback(id));
    EXPECT_FALSE(MMessage::removeCallback(id));
    ASSERT_TRUE(run("select -cl"));
    EXPECT_EQ(afterMaking + 5, selectionEvents);
    MEventMessage::addEventCallback("NoSuchEvent", countSelectionEvent, nullptr, &status);
    EXPECT_FALSE(status);
}

// A hilite list set through the API is listed by ls -hl and emptied by a new scene.
TEST_F(ViewportContextTest, HiliteListIsListedAndEmptiedWithTheScene) {
    ASSERT_TRUE(run("polyPlane -n h"));
    MSelectionList list;
    list.add("h");
    ASSERT_TRUE(MGlobal::setHiliteList(list));
    EXPECT_EQ("h", query("ls -hl"));
    ASSERT_TRUE(run("file -new -f"));
    EXPECT_EQ("", query("ls -hl"));
}

// Commands run through MGlobal print nothing, whether they fail or only return a result. The one
// display line comes from inViewMessage, in the form "// InView: hello //".
TEST_F(ViewportContextTest, QuietCommandsFromPlugInsPrintOnlyWhatTheyAreFor) {
    lines.clear();
    EXPECT_FALSE(MGlobal::executeCommand("noSuchCommand"));
    EXPECT_FALSE(MGlobal::executeCommand("viewCamera -fov 500"));
    MString result;
    EXPECT_TRUE(MGlobal::executeCommand("hotkeySet -q -current", result));
    EXPECT_TRUE(MGlobal::executeCommand("inViewMessage -msg \"hello\""));
    EXPECT_EQ(std::vector<std::string>{"// InView: hello //"}, lines);
}

} // namespace

namespace {

// The context is added straight to ToolContexts with a plug-in as owner. Removing that plug-in's
// contexts while one is current calls its cleanup, makes selectSuperContext current again and
// deletes the context. Only the cleanup appears in the log.
TEST_F(ViewportContextTest, ContextsOfAnUnloadedPlugInGoAfterTheBuiltinContextTakesOver) {
    const MObject pluginObject = host_detail::createPluginObject("fakePlugin", "/nowhere");
    const auto* plugin = host_detail::ObjectAccess::as<host_detail::PluginImpl>(pluginObject);
    ASSERT_NE(plugin, nullptr);
    auto& contexts = host_viewport::ToolContexts::instance();
    // The first null passes no context command, and the last one is left unset.
    ASSERT_TRUE(
        contexts.add("pluginCtx", nullptr, std::make_unique<LoggingContext>(), plugin, nullptr));
    ASSERT_TRUE(run("setToolTo pluginCtx"));
    calls().clear();
    contexts.removeContextsOf(plugin);
    EXPECT_EQ(std::vector<std::string>{"cleanup"}, calls());
    EXPECT_EQ("selectSuperContext", query("currentCtx"));
    EXPECT_EQ("0", query("contextInfo -exists pluginCtx"));
}

} // namespace
