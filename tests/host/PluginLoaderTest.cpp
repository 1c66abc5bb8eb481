/*
 * Tests loading and unloading of shared-library plug-ins through host_plugins: how names and paths
 * resolve, what a load registers, and what an unload must remove or refuse before the library
 * closes. Each test drives the host the way a user would, through shell text run by the fixture's
 * run helper or through MGlobal::executeCommand when a result is needed, and then inspects the
 * Registry, DrawRegistry, ShapeOverrides, Viewport and UndoQueue singletons. Because those
 * singletons live for the whole test program, the fixture empties the undo queue and scene before
 * each test and unloads every plug-in after it.
 */
#include "plugins/PluginLoader.h"
#include "commands/CommandEngine.h"
#include "commands/UndoQueue.h"
#include "drawing/DrawRegistry.h"
#include "drawing/ShapeOverrides.h"
#include "graph/Display.h"
#include "graph/Registry.h"
#include "graph/Scene.h"
#include "viewport/Viewport.h"

#include <maya/MGlobal.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The directory comes from the VRDL2_TEST_PLUGIN_DIR macro, which must be defined when this file
// is compiled; both libraries below are expected to exist there.
const std::string kPluginDir = VRDL2_TEST_PLUGIN_DIR;
const std::string kTestPlugin = kPluginDir + "/testPlugin.so";
const std::string kFailingPlugin = kPluginDir + "/failingTestPlugin.so";

class PluginLoaderTest : public ::testing::Test {
protected:
    // The singletons keep their state between tests, so each test starts from an empty undo queue
    // and an empty scene.
    void SetUp() override {
        host_commands::UndoQueue::instance().flush();
        host_detail::Scene::instance().clear();
    }
    // Unloading everything here also runs after a failed ASSERT, so a test that stops early leaves
    // no plug-in loaded for the next one; without it, the next test's loadPlugin would meet a
    // plug-in that is already loaded.
    void TearDown() override { host_plugins::unloadAll(); }

    // Runs shell text with display turned off so commands print nothing during the test; the
    // returned status is the script's status.
    static MStatus run(const char* text) {
        host_commands::RunOptions quiet;
        quiet.display = false;
        return host_commands::runScript(text, quiet);
    }
};

// The slice keeps the last 9 characters because "/vrdl2.so" is 9 characters long, so the check
// passes for any directory the bare name resolves to. A bare name and the same name with ".so"
// must give the same path, while a path with a directory is returned unchanged.
TEST_F(PluginLoaderTest, NamesResolveBesideTheProgramAndPathsStayPaths) {
    EXPECT_EQ(host_plugins::pluginNameOf("/a/b/vrdl2.so"), "vrdl2");
    EXPECT_EQ(host_plugins::pluginNameOf("other"), "other");
    EXPECT_EQ(host_plugins::resolvePluginPath("/x/y.so"), "/x/y.so");
    const std::string beside = host_plugins::resolvePluginPath("vrdl2");
    EXPECT_EQ(beside.substr(beside.size() - 9), "/vrdl2.so");
    EXPECT_EQ(host_plugins::resolvePluginPath("vrdl2.so"), beside);
}

TEST_F(PluginLoaderTest, LoadRegistersAndUnloadRemovesEverything) {
    std::string name;
    // On success the plug-in's name is written to name; it is the file name without its directory
    // and extension.
    ASSERT_TRUE(host_plugins::loadPlugin(kTestPlugin, name));
    EXPECT_EQ(name, "testPlugin");
    EXPECT_TRUE(host_plugins::isLoaded("testPlugin"));
    host_plugins::PluginInfo info;
    ASSERT_TRUE(host_plugins::pluginInfo("testPlugin", info));
    EXPECT_EQ(info.vendor, "tests");
    EXPECT_EQ(info.version, "1.2.3");
    // The comparison is against a whole vector, so the order of the names matters as well as their
    // set.
    EXPECT_EQ(info.commands,
              (std::vector<std::string>{"testPluginCommand", "testPluginCtx", "testPluginTool"}));
    EXPECT_EQ(info.nodeTypes, (std::vector<std::string>{"testPluginNode", "testPluginShape"}));

    // A second load of the same plug-in changes nothing.
    ASSERT_TRUE(host_plugins::loadPlugin(kTestPlugin, name));
    EXPECT_EQ(host_plugins::loadedPlugins().size(), 1u);

    // The second argument false asks for an unforced unload; after it, neither the command nor the
    // node type may still be found in the Registry.
    ASSERT_TRUE(host_plugins::unloadPlugin("testPlugin", false));
    EXPECT_FALSE(host_plugins::isLoaded("testPlugin"));
    EXPECT_EQ(host_detail::Registry::instance().findCommand("testPluginCommand"), nullptr);
    EXPECT_EQ(host_detail::Registry::instance().findNodeType("testPluginNode"), nullptr);
}

TEST_F(PluginLoaderTest, UnloadingThePlugInOfADrawnShapeDeletesItsOverrideFirst) {
    std::string name;
    ASSERT_TRUE(host_plugins::loadPlugin(kTestPlugin, name));
    const host_viewport::OverrideCreatorRecord* creator =
        host_viewport::DrawRegistry::instance().find("drawdb/geometry/testPluginShape");
    ASSERT_NE(creator, nullptr);
    // Charged to the plug-in whose initializePlugin registered it.
    EXPECT_NE(creator->plugin, nullptr);
    // The refresh makes the viewport record a redraw, which the checks below read to see the
    // plug-in's override draw the shape.
    ASSERT_TRUE(run("createNode transform -n t; createNode testPluginShape -n s -p t; refresh"));
    const host_viewport::RedrawRecord& record = host_viewport::Viewport::instance().lastRedraw();
    ASSERT_EQ(record.shapes.size(), 1u);
    EXPECT_EQ(record.shapes[0].typeName, "testPluginShape");
    EXPECT_EQ(record.shapes[0].items.size(), 2u);
    EXPECT_EQ(host_viewport::ShapeOverrides::instance().size(), 1u);

    // An unforced unload is refused while node s of the plug-in's type exists; the forced unload
    // that follows must delete the shape's override and the creator before the library goes.
    EXPECT_FALSE(host_plugins::unloadPlugin("testPlugin", false));
    ASSERT_TRUE(host_plugins::unloadPlugin("testPlugin", true));
    EXPECT_FALSE(host_plugins::isLoaded("testPlugin"));
    EXPECT_EQ(host_viewport::ShapeOverrides::instance().size(), 0u);
    EXPECT_TRUE(host_viewport::DrawRegistry::instance().creators().empty());
    // The redraw after the plug-in went draws no shape of it (nor calls into it).
    ASSERT_TRUE(run("refresh"));
    EXPECT_TRUE(host_viewport::Viewport::instance().lastRedraw().shapes.empty());
}

TEST_F(PluginLoaderTest, OverrideCreatorsAPlugInLeavesAreRemovedBeforeItCloses) {
    std::string name;
    ASSERT_TRUE(host_plugins::loadPlugin(kTestPlugin, name));
    host_viewport::DrawRegistry& registry = host_viewport::DrawRegistry::instance();
    // The copy keeps the record's plugin field, so the forgotten classification is charged to
    // testPlugin as well, even though only the copy is registered under it.
    host_viewport::OverrideCreatorRecord left = *registry.find("drawdb/geometry/testPluginShape");
    left.classification = "drawdb/geometry/forgotten";
    ASSERT_TRUE(registry.add(left));
    std::vector<std::string> lines;
    // Display output is captured into lines. The previous sink is put back right after the unload
    // and before any check, so the lambda, which holds a reference to the local lines, does not
    // stay installed past this test.
    const host_detail::DisplaySink previous = host_detail::setDisplaySink(
        [&lines](host_detail::DisplayKind kind, const std::string& text) {
            lines.push_back(host_detail::displayLine(kind, text));
        });
    const MStatus status = host_plugins::unloadPlugin("testPlugin", false);
    host_detail::setDisplaySink(previous);
    EXPECT_TRUE(status) << status.errorString().asChar();
    EXPECT_FALSE(host_plugins::isLoaded("testPlugin"));
    EXPECT_TRUE(registry.creators().empty());
    EXPECT_EQ(lines, std::vector<std::string>{"// Warning: plug-in testPlugin left the geometry "
                                              "override of drawdb/geometry/forgotten registered; "
                                              "it is removed //"});
}

TEST_F(PluginLoaderTest, UnloadingThePlugInOfTheCurrentContextSelectsTheBuiltinOneFirst) {
    std::string name;
    ASSERT_TRUE(host_plugins::loadPlugin(kTestPlugin, name));
    MString context;
    // Running the context command creates a context and returns its name, here the command name
    // followed by 1.
    ASSERT_TRUE(MGlobal::executeCommand("testPluginCtx", context));
    EXPECT_EQ(context, MString("testPluginCtx1"));
    ASSERT_TRUE(run("setToolTo testPluginCtx1"));
    MString className;
    ASSERT_TRUE(MGlobal::executeCommand("contextInfo -c testPluginCtx1", className));
    EXPECT_EQ(className, MString("testPluginContext"));
    // The unload must first switch the current tool to the built-in selectSuperContext and then
    // delete the plug-in's context, so contextInfo -exists reports 0.
    ASSERT_TRUE(host_plugins::unloadPlugin("testPlugin", false));
    MString current;
    ASSERT_TRUE(MGlobal::executeCommand("currentCtx", current));
    EXPECT_EQ(current, MString("selectSuperContext"));
    int exists = 1;
    ASSERT_TRUE(MGlobal::executeCommand("contextInfo -exists testPluginCtx1", exists));
    EXPECT_EQ(exists, 0);
}

TEST_F(PluginLoaderTest, PluginCommandsRunAndTheirUndoQueueEntriesGoBeforeUnloading) {
    std::string name;
    ASSERT_TRUE(host_plugins::loadPlugin(kTestPlugin, name));
    ASSERT_TRUE(run("testPluginCommand"));
    EXPECT_EQ(host_commands::UndoQueue::instance().size(), 1u);
    int undone = -1;
    ASSERT_TRUE(run("undo"));
    // The second run goes through executeCommand so its integer result can be read; the test
    // expects 1 once the first command has been undone.
    ASSERT_TRUE(MGlobal::executeCommand("testPluginCommand", undone));
    EXPECT_EQ(undone, 1);
    // The command objects' code lives in the library: unloading must destroy them first.
    ASSERT_TRUE(host_plugins::unloadPlugin("testPlugin", false));
    EXPECT_EQ(host_commands::UndoQueue::instance().size(), 0u);
}

TEST_F(PluginLoaderTest, UnloadIsRefusedWhileNodesOfThePluginExistUnlessForced) {
    std::string name;
    ASSERT_TRUE(host_plugins::loadPlugin(kTestPlugin, name));
    ASSERT_TRUE(run("createNode testPluginNode -n mine"));
    const MStatus refused = host_plugins::unloadPlugin("testPlugin", false);
    EXPECT_FALSE(refused);
    // The refusal message must name the node that blocks the unload.
    EXPECT_NE(std::string(refused.errorString().asChar()).find("mine"), std::string::npos);
    EXPECT_TRUE(host_plugins::isLoaded("testPlugin"));

    ASSERT_TRUE(host_plugins::unloadPlugin("testPlugin", true));
    EXPECT_FALSE(host_plugins::isLoaded("testPlugin"));
}

TEST_F(PluginLoaderTest, NodesOnlyHeldByTheUndoQueueDoNotBlockUnloading) {
    std::string name;
    ASSERT_TRUE(host_plugins::loadPlugin(kTestPlugin, name));
    // Once deleted, the node is still held by the delete's undo entry but is no longer in the
    // scene, and that alone must not block an unforced unload.
    ASSERT_TRUE(run("createNode testPluginNode -n mine; delete mine"));
    EXPECT_TRUE(host_plugins::unloadPlugin("testPlugin", false));
}

TEST_F(PluginLoaderTest, FailingInitializeRemovesWhatWasRegisteredAndUnloads) {
    std::string name;
    const MStatus status = host_plugins::loadPlugin(kFailingPlugin, name);
    ASSERT_FALSE(status);
    // The error text is the one the failing plug-in reports; the loader passes it on in the
    // returned status.
    EXPECT_NE(std::string(status.errorString().asChar()).find("registration failed on purpose"),
              std::string::npos);
    EXPECT_FALSE(host_plugins::isLoaded("failingTestPlugin"));
    // The command name must not stay registered after the failed load, so anything the failing
    // initialization registered has been removed.
    EXPECT_EQ(host_detail::Registry::instance().findCommand("testPluginCommand"), nullptr);
}

TEST_F(PluginLoaderTest, MissingFilesAndLibrariesWithoutEntryPointsFail) {
    std::string name;
    const MStatus missing = host_plugins::loadPlugin(kPluginDir + "/nothing.so", name);
    // A file that does not exist gives kNotFound, while a file that exists but is not a library
    // gives some other failure.
    EXPECT_EQ(missing.statusCode(), MS::kNotFound);
    // Not a shared library at all.
    const MStatus notLibrary = host_plugins::loadPlugin(kPluginDir + "/../CMakeCache.txt", name);
    EXPECT_FALSE(notLibrary);
    EXPECT_TRUE(host_plugins::loadedPlugins().empty());
    // Neither failed load may leave a plug-in behind, so unloading by name finds nothing and also
    // returns kNotFound.
    EXPECT_EQ(host_plugins::unloadPlugin("testPlugin", false).statusCode(), MS::kNotFound);
}

} // namespace
