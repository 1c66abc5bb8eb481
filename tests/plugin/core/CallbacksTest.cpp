/*
 * Tests that the plug-in callbacks reach their Python handlers, by reading a log of executed
 * scripts kept by the pythonLog command. It also tests that the vrdl2Hotkey command forwards its
 * flags to the active paint tool. The log is cleared before each block and compared whole
 * afterwards, so an extra or missing script fails the test. FakePaintTool records each call it
 * receives as a string, which the hotkey and paint target tests compare in order.
 */
#include "core/Callbacks.h"
#include "core/HotkeyCommand.h"

#include "fakePaintTool.h"
#include "layerTestUtils.h"
#include "pluginFixture.h"

#include <maya/MGlobal.h>
#include <maya/MStringArray.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every logged script begins with this import and module access, so the expected strings only
// append the function call.
const std::string PREFIX = "from Vardel2 import pluginCallbacks; pluginCallbacks.";

// Each entry of the queried array is one executed script, in the order run.
std::vector<std::string> pythonLog() {
    MStringArray texts;
    EXPECT_EQ(MGlobal::executeCommand("pythonLog -q", texts), MS::kSuccess);
    std::vector<std::string> result;
    for (unsigned int i = 0; i < texts.length(); ++i)
        result.push_back(texts[i].asChar());
    return result;
}

void clearPythonLog() {
    ASSERT_EQ(MGlobal::executeCommand("pythonLog -clear"), MS::kSuccess);
}

TEST(CallbacksTest, EachCallbackRunsItsScript) {
    clearPythonLog();
    Callbacks::currentPaintTargetChanged();
    Callbacks::toolSettingsChanged();
    Callbacks::paintToolStarted();
    Callbacks::paintToolStopped();
    Callbacks::initializeInfluencesMirrorMapping("|arm|armShape");
    Callbacks::displayNodeCreated("Vardel2_temp_display");
    Callbacks::runCallback("custom", "1, 2");
    // Two handler names differ from the C++ names: toolSettingsChanged runs tool_settings_changed
    // and displayNodeCreated runs display_node_created. runCallback passes its argument text
    // through unquoted.
    EXPECT_EQ(pythonLog(), (std::vector<std::string>{
                               PREFIX + "currentPaintTargetChanged()",
                               PREFIX + "tool_settings_changed()",
                               PREFIX + "paintToolStarted()",
                               PREFIX + "paintToolStopped()",
                               PREFIX + "initializeInfluencesMirrorMapping(\"|arm|armShape\")",
                               PREFIX + "display_node_created(\"Vardel2_temp_display\")",
                               PREFIX + "custom(1, 2)",
                           }));
}

TEST(CallbacksTest, ArgumentsAreQuotedPythonStrings) {
    EXPECT_EQ(std::string(Callbacks::formatArgs({}).asChar()), "");
    EXPECT_EQ(std::string(Callbacks::formatArgs({"a", "b c"}).asChar()), "\"a\", \"b c\"");
    EXPECT_EQ(std::string(Callbacks::formatArgs({"say \"hi\"\\"}).asChar()),
              "\"say \\\"hi\\\"\\\\\"");
}

// The stylusPressure command sets what the Python side answers. getStylusPressure runs
// getStylusIntensity() and parses that answer as a float.
TEST(CallbacksTest, StylusPressureReadsTheScriptsAnswer) {
    const struct {
        const char* pressure;
        float expected;
    } cases[] = {{"0.5", 0.5F},
                 {"0", 0.0F},
                 {"1", 1.0F},
                 // Beyond what a float holds: not a pressure, read as 0.
                 {"1e300", 0.0F}};
    for (const auto& c : cases) {
        ASSERT_EQ(MGlobal::executeCommand(MString("stylusPressure ") + c.pressure), MS::kSuccess);
        clearPythonLog();
        EXPECT_EQ(Callbacks::getStylusPressure(), c.expected) << c.pressure;
        // Each read runs exactly one script, whatever the answer turns out to be.
        EXPECT_EQ(pythonLog(), std::vector<std::string>{PREFIX + "getStylusIntensity()"});
    }
    // The last case left 1e300 in place, so pressure is set back to 1 for whatever runs next.
    ASSERT_EQ(MGlobal::executeCommand("stylusPressure 1"), MS::kSuccess);
}

class PaintTargetCallbackTest : public layers_test::LayerManagerTest {};

// Setting target 2 twice yields one callback, and switching to the mask yields a second. The fake
// tool in scope is told paintTargetChanged on the same two occasions.
TEST_F(PaintTargetCallbackTest, OnlyARealChangeCallsBackAndRefreshesTheToolsHighlight) {
    SkinLayer* layer = layers_test::addLayer(manager, manager.getRootLayer());
    layers_test::FakePaintTool tool;
    clearPythonLog();
    layer->setCurrPaintTarget(2);
    layer->setCurrPaintTarget(2);
    layer->setCurrPaintTarget(PAINT_TARGET_MASK);
    EXPECT_EQ(pythonLog(), (std::vector<std::string>{PREFIX + "currentPaintTargetChanged()",
                                                     PREFIX + "currentPaintTargetChanged()"}));
    EXPECT_EQ(tool.calls, (std::vector<std::string>{"paintTargetChanged", "paintTargetChanged"}));
}

class HotkeyCommandTest : public layers_test::PluginLoadedTest {
protected:
    static MStatus run(const std::string& flags) {
        return MGlobal::executeCommand(MString(("vrdl2Hotkey " + flags).c_str()));
    }
};

// With no paint tool alive the command still succeeds, for a plain flag and for flags that take a
// boolean.
TEST_F(HotkeyCommandTest, WithoutAPaintToolItSucceedsAndDoesNothing) {
    EXPECT_EQ(run("-paintContextToggleHelp"), MS::kSuccess);
    EXPECT_EQ(run("-pbs true -psi false -pvf true"), MS::kSuccess);
}

// The expected calls come in the reverse of the order the flags are written: -pbs, written last,
// reaches the tool first. Boolean arguments arrive as 0 or 1, and -pvf false still produces a
// viewFit call.
TEST_F(HotkeyCommandTest, FlagsApplyToTheActiveToolInTheirOrder) {
    layers_test::FakePaintTool tool;
    ASSERT_EQ(run("-pvf false -psi true -pth -pbs false"), MS::kSuccess);
    EXPECT_EQ(tool.calls, (std::vector<std::string>{"brushSize 0", "toggleHelp",
                                                    "sampleInfluence 1", "viewFit"}));
}

// A flag missing its argument and an unknown flag both fail before any flag reaches the tool,
// including -pth written ahead of the unknown one. The captured error output must name the
// HotkeyCommand source.
TEST_F(HotkeyCommandTest, BadArgumentsFailAndDoNothing) {
    layers_test::FakePaintTool tool;
    ::testing::internal::CaptureStderr();
    const MStatus missing = run("-pbs");
    const MStatus unknown = run("-pth -bogus");
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(missing, MS::kSuccess);
    EXPECT_NE(unknown, MS::kSuccess);
    EXPECT_TRUE(tool.calls.empty());
    EXPECT_NE(errors.find("API error detected in source/plugin/core/HotkeyCommand at line "),
              std::string::npos)
        << errors;
}

} // namespace
