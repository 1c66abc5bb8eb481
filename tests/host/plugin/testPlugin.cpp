// A plug-in for the loader tests: one undoable command that counts its doIt/undoIt/redoIt
// calls in a result, one node type, and a context command with its tool command. Built a second
// time with VRDL2_TEST_PLUGIN_FAILS, its initializePlugin fails after registering the command.

#include <maya/MFnPlugin.h>
#include <maya/MPxCommand.h>
#include <maya/MPxContext.h>
#include <maya/MPxContextCommand.h>
#include <maya/MPxNode.h>
#include <maya/MPxToolCommand.h>
#include <maya/MTypeId.h>

namespace {

int undoCalls = 0;

class CountingCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        if (args.length() > 0)
            return MStatus(MS::kInvalidParameter, "testPluginCommand takes no arguments");
        setResult(undoCalls);
        return MS::kSuccess;
    }
    MStatus undoIt() override {
        ++undoCalls;
        return MS::kSuccess;
    }
    MStatus redoIt() override { return MS::kSuccess; }
    bool isUndoable() const override { return true; }
};

class TestNode : public MPxNode {};

class TestContext : public MPxContext {
public:
    MString stringClassName() const override { return "testPluginContext"; }
};

class TestContextCommand : public MPxContextCommand {
public:
    MPxContext* makeObj() override { return new TestContext; }
};

class TestTool : public MPxToolCommand {
public:
    MStatus doIt(const MArgList&) override { return MS::kSuccess; }
};

const MTypeId kTestNodeId(0x7e57);

} // namespace

extern "C" MStatus initializePlugin(MObject object) {
    MFnPlugin plugin(object, "tests", "1.2.3");
    MStatus status =
        plugin.registerCommand("testPluginCommand", []() -> void* { return new CountingCommand; });
    if (!status)
        return status;
#ifdef VRDL2_TEST_PLUGIN_FAILS
    return MStatus(MS::kFailure, "registration failed on purpose");
#else
    status = plugin.registerContextCommand(
        "testPluginCtx", []() -> void* { return new TestContextCommand; }, "testPluginTool",
        []() -> void* { return new TestTool; });
    if (!status)
        return status;
    return plugin.registerNode(
        "testPluginNode", kTestNodeId, []() -> void* { return new TestNode; },
        []() { return MStatus(MS::kSuccess); });
#endif
}

extern "C" MStatus uninitializePlugin(MObject object) {
    MFnPlugin plugin(object);
#ifndef VRDL2_TEST_PLUGIN_FAILS
    MStatus status = plugin.deregisterNode(kTestNodeId);
    if (status)
        status = plugin.deregisterContextCommand("testPluginCtx", "testPluginTool");
    if (!status)
        return status;
#endif
    return plugin.deregisterCommand("testPluginCommand");
}
