/*
 * Tests PluginLoading and PluginApi against the host's registries. Each registered item pushes a
 * named unregister entry onto PluginApi::registeredElements: the commands, the display shape and
 * its geometry override, then the data type and the node. Unloading pops the entries last to first
 * and releases the thread pool only once all are gone. A second plug-in object plays another
 * plug-in that takes an id or classification first, so any step of loading can be made to fail;
 * the stack must then hold exactly what succeeded. Probe helpers find each item by creating or
 * running it.
 */
#include "core/PluginApi.h"
#include "core/PluginLoading.h"
#include "core/SkinLayerData.h"
#include "core/paintcontext/MeshDisplayDrawOverride.h"
#include "core/paintcontext/MeshDisplayNode.h"
#include "core/vdSkinLayerDataNode.h"
#include "pluginFixture.h"

#include <maya/MDrawRegistry.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnPlugin.h>
#include <maya/MFnPluginData.h>
#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>
#include <maya/MSyntax.h>
#include <maya/MThreadPool.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Commands standing in for the plug-in's own, to check what registerCommand does.
struct FirstCommand : MPxCommand {
    // The name registerCommand registers under, and the label its stack entry and error messages
    // carry.
    static constexpr const char* COMMAND_NAME = "vrdl2TestFirst";
    static void* creator() { return new FirstCommand(); }
    static MSyntax syntaxCreator() { return MSyntax(); }
    MStatus doIt(const MArgList&) override { return MS::kSuccess; }
};
struct SecondCommand : MPxCommand {
    static constexpr const char* COMMAND_NAME = "vrdl2TestSecond";
    static void* creator() { return new SecondCommand(); }
    static MSyntax syntaxCreator() { return MSyntax(); }
    MStatus doIt(const MArgList&) override { return MS::kSuccess; }
};
// Registered without a syntax: receives its raw arguments.
struct RawCommand : MPxCommand {
    static constexpr const char* COMMAND_NAME = "vrdl2TestRaw";
    static void* creator() { return new RawCommand(); }
    static constexpr MCreateSyntaxFunction syntaxCreator = nullptr;
    MStatus doIt(const MArgList&) override { return MS::kSuccess; }
};

// The plug-in's commands and its paint context, in the order they are registered.
const std::vector<std::string> COMMAND_NAMES = {"vrdl2Layers", "vrdl2PaintSettingsCmd",
                                                "vrdl2Hotkey", "vrdl2BrushHandlerCmd",
                                                "vrdl2Tools",  "vrdl2PaintContext"};

// The weights display's shape and its geometry override, registered after the commands.
const std::vector<std::string> DISPLAY_NAMES = {"vrdl2MeshDisplay",
                                                "drawdb/geometry/vrdl2MeshDisplay"};

// The registration stack: the commands and the display, then these entries.
std::vector<std::string> commandsThen(const std::vector<std::string>& names) {
    // The expected stack in registration order: commands, display entries, then the names given.
    std::vector<std::string> all = COMMAND_NAMES;
    all.insert(all.end(), DISPLAY_NAMES.begin(), DISPLAY_NAMES.end());
    all.insert(all.end(), names.begin(), names.end());
    return all;
}

// A creator that builds nothing, used only so a registrant holds the classification.
MHWRender::MPxGeometryOverride* noOverride(const MObject&) {
    return nullptr;
}

bool poolIsUp() {
    // An empty parallel region succeeds only while the pool is initialized, so this probes the
    // pool without starting it.
    return MThreadPool::newParallelRegion([](void*, MThreadRootTask*) {}, nullptr) == MS::kSuccess;
}

bool dataTypeExists() {
    MStatus status;
    // Creating plugin data for the id fails once the data type is not registered.
    MFnPluginData().create(SkinLayerData::id, &status);
    return status == MS::kSuccess;
}

bool nodeTypeExists() {
    MStatus status;
    const MObject node = MFnDependencyNode().create(vdSkinLayerDataNode::NODEID, &status);
    // A node that was created is removed at once, so repeated probes leave the scene as it was.
    if (status)
        layers_test::deleteAllNodes();
    return status == MS::kSuccess;
}

bool shapeTypeExists() {
    MStatus status;
    MFnDagNode().create(MeshDisplayNode::NODENAME, MObject::kNullObj, &status);
    if (status)
        layers_test::deleteAllNodes();
    return status == MS::kSuccess;
}

// The host answers an unknown command with kNotFound; the layers command itself fails its
// query here only because nothing is selected.
bool layersCommandExists() {
    // Compared with kNotFound, not kSuccess, because the query fails for other reasons even when
    // the command exists.
    return MGlobal::executeCommand("vrdl2Layers -q -listLayers") != MS::kNotFound;
}

std::vector<std::string> stackNames() {
    std::vector<std::string> names;
    // The names are read bottom to top, which is registration order.
    for (const PluginApi::UnregisterFunc& entry : PluginApi::registeredElements)
        names.push_back(entry.name);
    return names;
}

class PluginRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        // The threadsafe style runs each death test in a fresh process, which a host with running
        // threads needs.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Every test needs an empty stack and no pool at the start; leftovers would corrupt the
        // stack comparisons and pool checks.
        ASSERT_TRUE(PluginApi::registeredElements.empty());
        ASSERT_FALSE(poolIsUp());
        pluginObject = host_detail::createPluginObject("vrdl2", "/tests/vrdl2.so");
        // This second plug-in object occupies ids and classifications before the plug-in under
        // test loads.
        otherObject = host_detail::createPluginObject("squatter", "/tests/squatter.so");
        plugin = MFnPlugin(pluginObject, "tests");
        other = MFnPlugin(otherObject, "tests");
    }
    void TearDown() override {
        layers_test::deleteAllNodes();
        // The stack is cleared whatever the test left, and the pool is released until the probe
        // fails, however many times it was initialized.
        PluginApi::registeredElements.clear();
        while (poolIsUp())
            MThreadPool::release();
    }
    MObject pluginObject;
    MObject otherObject;
    MFnPlugin plugin;
    MFnPlugin other;
};

TEST_F(PluginRegistration, LoadingRegistersTheCommandsThenTheDataTypeThenTheNode) {
    // On success the stack ends with the data type entry and then the node entry, and the pool is
    // up.
    ASSERT_EQ(PluginLoading::initialize(pluginObject, "vrdl2.example.org"), MS::kSuccess);
    EXPECT_EQ(stackNames(), commandsThen({"vrdl2SkinLayerDataStorage", "vrdl2SkinLayerData"}));
    EXPECT_TRUE(poolIsUp());
    EXPECT_TRUE(layersCommandExists());
    EXPECT_TRUE(dataTypeExists());
    EXPECT_TRUE(nodeTypeExists());
    EXPECT_TRUE(shapeTypeExists());
    // The classification has its creator: another one is refused.
    EXPECT_FALSE(MHWRender::MDrawRegistry::registerGeometryOverrideCreator(
        MeshDisplayNode::kDrawDbClassification, "other", noOverride));
    // The vendor string passed to initialize becomes the plug-in's vendor.
    EXPECT_EQ(plugin.vendor(), MString("vrdl2.example.org"));
    EXPECT_EQ(plugin.version(), MString("2.0.16"));

    // Unloading must undo every registration and release the pool; the override creator can no
    // longer be deregistered under the plug-in's id because it is already gone.
    ASSERT_EQ(PluginLoading::uninitialize(pluginObject), MS::kSuccess);
    EXPECT_TRUE(PluginApi::registeredElements.empty());
    EXPECT_FALSE(poolIsUp());
    EXPECT_FALSE(dataTypeExists());
    EXPECT_FALSE(nodeTypeExists());
    EXPECT_FALSE(shapeTypeExists());
    EXPECT_FALSE(layersCommandExists());
    EXPECT_FALSE(MHWRender::MDrawRegistry::deregisterGeometryOverrideCreator(
        MeshDisplayNode::kDrawDbClassification, MeshDisplayDrawOverride::REGISTRANT_ID));
}

TEST_F(PluginRegistration, AFailureStopsLoadingAndAnUnloadRemovesExactlyWhatWasRegistered) {
    // Another plug-in holds the node's id: the data type is registered, the node is not.
    ASSERT_TRUE(other.registerNode("squatter", vdSkinLayerDataNode::NODEID,
                                   vdSkinLayerDataNode::creator, vdSkinLayerDataNode::initialize));
    // Loading stops at the node, so initialize fails with the data type entry still on the stack.
    EXPECT_EQ(PluginLoading::initialize(pluginObject, "tests"), MS::kFailure);
    EXPECT_EQ(stackNames(), commandsThen({"vrdl2SkinLayerDataStorage"}));
    EXPECT_TRUE(dataTypeExists());

    // Unload removes only the entries on the stack, so the data type goes and the other plug-in's
    // node type stays.
    EXPECT_EQ(PluginLoading::uninitialize(pluginObject), MS::kSuccess);
    EXPECT_FALSE(dataTypeExists());
    // The other plug-in's node type was not touched.
    EXPECT_TRUE(nodeTypeExists());
    // The other plug-in lets go of the id so later tests find it free.
    EXPECT_TRUE(other.deregisterNode(vdSkinLayerDataNode::NODEID));
}

TEST_F(PluginRegistration, AFailureAtTheDataTypeLeavesTheStackAsItWas) {
    // The type name is taken under a different id, so registering the plug-in's data type fails.
    ASSERT_TRUE(
        other.registerData(SkinLayerData::typeName, MTypeId(0x7e5700f0), SkinLayerData::creator));
    // The failure comes after the commands and display are registered, so commandsThen with no
    // names still holds the display entries.
    EXPECT_EQ(PluginLoading::initialize(pluginObject, "tests"), MS::kFailure);
    // What was registered before the failure stays registered.
    EXPECT_EQ(stackNames(), commandsThen({}));
    EXPECT_TRUE(layersCommandExists());
    // The node comes after the data type and was never tried.
    EXPECT_FALSE(nodeTypeExists());
    // The pool was initialized before the failure and stays until the unload.
    EXPECT_TRUE(poolIsUp());
    EXPECT_EQ(PluginLoading::uninitialize(pluginObject), MS::kSuccess);
    EXPECT_FALSE(poolIsUp());
    EXPECT_FALSE(layersCommandExists());
    EXPECT_TRUE(other.deregisterData(MTypeId(0x7e5700f0)));
}

TEST_F(PluginRegistration, AFailureAtTheDisplayShapeOrItsOverrideStopsLoadingThere) {
    struct Case {
        const char* name;
        bool takeShapeId;
        std::vector<std::string> registered;
    };
    // A taken shape id stops loading before the shape gets an entry; a taken classification stops
    // it after the shape's entry but before the override's.
    const std::vector<Case> cases = {
        {"shape id taken", true, COMMAND_NAMES},
        {"classification taken", false,
         [] {
             std::vector<std::string> names = COMMAND_NAMES;
             names.push_back("vrdl2MeshDisplay");
             return names;
         }()},
    };
    for (const Case& c : cases) {
        if (c.takeShapeId) {
            // Any node type registered under MeshDisplayNode's id blocks the shape; the creator
            // used here does not matter.
            ASSERT_TRUE(other.registerNode("squatter", MeshDisplayNode::NODEID,
                                           vdSkinLayerDataNode::creator,
                                           vdSkinLayerDataNode::initialize));
        } else {
            ASSERT_TRUE(MHWRender::MDrawRegistry::registerGeometryOverrideCreator(
                MeshDisplayNode::kDrawDbClassification, "squatter", noOverride));
        }
        // Both cases fail before the data type, so it must not exist afterwards.
        EXPECT_EQ(PluginLoading::initialize(pluginObject, "tests"), MS::kFailure) << c.name;
        EXPECT_EQ(stackNames(), c.registered) << c.name;
        EXPECT_FALSE(dataTypeExists()) << c.name;
        EXPECT_EQ(PluginLoading::uninitialize(pluginObject), MS::kSuccess) << c.name;
        // The unload empties the stack in both cases, and the pool goes with it.
        EXPECT_TRUE(PluginApi::registeredElements.empty()) << c.name;
        if (c.takeShapeId) {
            EXPECT_TRUE(other.deregisterNode(MeshDisplayNode::NODEID)) << c.name;
        } else {
            // The other registrant's creator was not removed by the unload.
            EXPECT_TRUE(MHWRender::MDrawRegistry::deregisterGeometryOverrideCreator(
                MeshDisplayNode::kDrawDbClassification, "squatter"))
                << c.name;
        }
    }
}

TEST_F(PluginRegistration, EntriesAreRemovedInTheReverseOrderOfRegistration) {
    std::vector<std::string> removed;
    for (const char* name : {"a", "b", "c"}) {
        // The lambda captures name by value; it points at a string literal, which outlives the
        // stack.
        PluginApi::addUnregisterFunc(plugin, name, [&removed, name](MFnPlugin&) {
            removed.push_back(name);
            return MStatus(MS::kSuccess);
        });
    }
    // unregisterAll calls the entries last to first and pops each one.
    PluginApi::unregisterAll(plugin);
    EXPECT_EQ(removed, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_TRUE(PluginApi::registeredElements.empty());
}

TEST_F(PluginRegistration, AnUnregisterFailureStopsTheUnloadAndKeepsThePool) {
    ASSERT_EQ(PluginLoading::initialize(pluginObject, "tests"), MS::kSuccess);
    std::vector<std::string> removed;
    // stuck is pushed before loose, so the unload reaches loose first and then stops at stuck.
    PluginApi::addUnregisterFunc(plugin, "stuck", [&removed](MFnPlugin&) {
        removed.push_back("stuck");
        return MStatus(MS::kInvalidParameter);
    });
    PluginApi::addUnregisterFunc(plugin, "loose", [&removed](MFnPlugin&) {
        removed.push_back("loose");
        return MStatus(MS::kSuccess);
    });
    MStatus status;
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // Output is captured around the unload to check the message it prints on failure.
    status = PluginLoading::uninitialize(pluginObject);
    const std::string shown =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, MS::kInvalidParameter);
    EXPECT_NE(shown.find("error deregistering command"), std::string::npos) << shown;
    // loose ran and was removed; stuck ran and failed, and nothing below it was touched.
    EXPECT_EQ(removed, (std::vector<std::string>{"loose", "stuck"}));
    // The failing entry stays on top with everything registered before it.
    EXPECT_EQ(stackNames(),
              commandsThen({"vrdl2SkinLayerDataStorage", "vrdl2SkinLayerData", "stuck"}));
    // The pool is released only after every entry is gone, so it is still up here.
    EXPECT_TRUE(poolIsUp());

    // Once the cause is gone, unloading goes on from where it stopped.
    PluginApi::registeredElements.pop_back();
    // With the failing entry popped by hand, the second unload resumes at the data type entry and
    // finishes.
    EXPECT_EQ(PluginLoading::uninitialize(pluginObject), MS::kSuccess);
    EXPECT_FALSE(dataTypeExists());
    EXPECT_FALSE(poolIsUp());
}

TEST_F(PluginRegistration, CommandsAreRegisteredByNameAndFailuresNameThem) {
    // Stack entries follow call order and include the command registered without a syntax.
    PluginApi::registerCommand<FirstCommand>(plugin);
    PluginApi::registerCommand<RawCommand>(plugin);
    PluginApi::registerCommand<SecondCommand>(plugin);
    EXPECT_EQ(stackNames(),
              (std::vector<std::string>{"vrdl2TestFirst", "vrdl2TestRaw", "vrdl2TestSecond"}));
    try {
        // A second registration under the same name throws a StatusException that names the
        // command and pushes no entry.
        PluginApi::registerCommand<FirstCommand>(plugin);
        FAIL() << "registered twice";
    } catch (const StatusException& error) {
        EXPECT_EQ(error.getMessage(), MString("failed to register vrdl2TestFirst"));
    }
    EXPECT_EQ(PluginApi::registeredElements.size(), 3u);

    // After unregistering, the names can be registered again.
    PluginApi::unregisterAll(plugin);
    // Each name is free again.
    PluginApi::registerCommand<FirstCommand>(plugin);
    PluginApi::registerCommand<SecondCommand>(plugin);
    // An entry whose item is already gone fails with its name.
    ASSERT_TRUE(plugin.deregisterCommand(SecondCommand::COMMAND_NAME));
    try {
        // SecondCommand is on top; deregistering it fails because it is already gone, so the throw
        // leaves both entries on the stack.
        PluginApi::unregisterAll(plugin);
        FAIL() << "unregistered a missing command";
    } catch (const StatusException& error) {
        EXPECT_EQ(error.getMessage(), MString("failed to unregister vrdl2TestSecond"));
    }
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"vrdl2TestFirst", "vrdl2TestSecond"}));
    // The stale entry is dropped so the rest unregisters and later tests find these names free.
    PluginApi::registeredElements.pop_back();
    PluginApi::unregisterAll(plugin);
}

} // namespace
