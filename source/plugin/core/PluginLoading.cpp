/*
 * initialize creates the plug-in function set, starts the host thread pool and creates the
 * reference mesh holder. It then registers the commands, the paint context, the display shape, the
 * geometry override, the data type and the data node. Each step pushes its own removal onto the
 * PluginApi stack, and a failing step throws a StatusException whose status is returned.
 * uninitialize unwinds that stack, so the data node goes first and the layers command last. Only
 * after that does it destroy the holder and release the pool.
 */
#include "core/PluginLoading.h"

#include "core/HotkeyCommand.h"
#include "core/PluginApi.h"
#include "core/SkinLayerData.h"
#include "core/paintcontext/MeshCache.h"
#include "core/paintcontext/MeshDisplayDrawOverride.h"
#include "core/paintcontext/MeshDisplayNode.h"
#include "core/paintcontext/MeshDisplayNodeUI.h"
#include "core/paintcontext/PaintContextCommand.h"
#include "core/paintcontext/PaintContextToolCommand.h"
#include "core/paintcontext/brushHandlerCmd.h"
#include "core/paintcontext/paintSettingsCommand.h"
#include "core/tools/toolsCommand.h"
#include "core/transfer/ReferenceMeshHolder.h"
#include "core/vdSkinLayerCmd.h"
#include "core/vdSkinLayerDataNode.h"

#include <maya/MDrawRegistry.h>
#include <maya/MFnPlugin.h>
#include <maya/MThreadPool.h>

namespace PluginLoading {

namespace {

// Commands, the paint context, the display shape and its geometry override register between
// the thread pool and the data type, in that order, each pushing its own removal. The layers
// command comes first.

// The weights display: the shape, then the geometry override that draws its classification.
void registerDisplayShape(MFnPlugin& plugin) {
    // registerShape takes the classification by pointer, so it is built as a local that lives
    // through the call.
    const MString classification(MeshDisplayNode::kDrawDbClassification);
    CHECK_STATUS("failed to register layer color display node",
                 plugin.registerShape(MeshDisplayNode::NODENAME, MeshDisplayNode::NODEID,
                                      MeshDisplayNode::creator, MeshDisplayNode::initialize,
                                      MeshDisplayNodeUI::creator, &classification));
    // Without the shape nothing fills the mesh cache: what it holds would be stale at the next
    // load.
    PluginApi::addUnregisterFunc(plugin, MeshDisplayNode::NODENAME, [](MFnPlugin& fn) {
        const MStatus status = fn.deregisterNode(MeshDisplayNode::NODEID);
        // The cache is cleared only when the shape was really removed; a failed deregister leaves
        // the cache, and the entry stays on the stack.
        if (status)
            MeshCache::current().clear();
        return status;
    });
}

void registerDisplayOverride(MFnPlugin& plugin) {
    // The draw registry is not tied to the plug-in object, so the override is registered and
    // removed by the same classification and registrant id pair.
    CHECK_STATUS("Unable to register boxLocator geometry override.",
                 MHWRender::MDrawRegistry::registerGeometryOverrideCreator(
                     MeshDisplayNode::kDrawDbClassification, MeshDisplayDrawOverride::REGISTRANT_ID,
                     MeshDisplayDrawOverride::creator));
    // The classification text doubles as the entry's name in error messages.
    PluginApi::addUnregisterFunc(plugin, MeshDisplayNode::kDrawDbClassification, [](MFnPlugin&) {
        return MHWRender::MDrawRegistry::deregisterGeometryOverrideCreator(
            MeshDisplayNode::kDrawDbClassification, MeshDisplayDrawOverride::REGISTRANT_ID);
    });
}

void registerLayerDataType(MFnPlugin& plugin) {
    CHECK_STATUS("failed to register skin layer data type",
                 plugin.registerData(SkinLayerData::typeName, SkinLayerData::id,
                                     SkinLayerData::creator, MPxData::kData));
    PluginApi::addUnregisterFunc(plugin, SkinLayerData::typeName, [](MFnPlugin& fn) {
        return fn.deregisterData(SkinLayerData::id);
    });
}

void registerLayerDataNode(MFnPlugin& plugin) {
    // A plain dependency node with no draw classification.
    CHECK_STATUS("failed to register layer data node",
                 plugin.registerNode(vdSkinLayerDataNode::NODENAME, vdSkinLayerDataNode::NODEID,
                                     vdSkinLayerDataNode::creator, vdSkinLayerDataNode::initialize,
                                     MPxNode::kDependNode, nullptr));
    PluginApi::addDeregisterNode<vdSkinLayerDataNode>(plugin);
}

// The stroke command's stroke refers to layers of the scene: it is forgotten with the command.
void registerBrushHandlerCommand(MFnPlugin& plugin) {
    CHECK_STATUS(MString("failed to register ") + BrushHandlerCmd::COMMAND_NAME,
                 plugin.registerCommand(BrushHandlerCmd::COMMAND_NAME, BrushHandlerCmd::creator,
                                        BrushHandlerCmd::syntaxCreator));
    PluginApi::addUnregisterFunc(plugin, BrushHandlerCmd::COMMAND_NAME, [](MFnPlugin& fn) {
        // The stroke is forgotten before the deregister, so it is dropped even when the deregister
        // then fails.
        BrushHandlerCmd::forgetStroke();
        return fn.deregisterCommand(BrushHandlerCmd::COMMAND_NAME);
    });
}

// The paint context command with the tool command of its strokes; both go together.
void registerPaintContext(MFnPlugin& plugin) {
    // The context command and its tool command are registered by one call and removed by one call.
    CHECK_STATUS("failed to register paint context",
                 plugin.registerContextCommand(
                     PaintContextCommand::COMMAND_NAME, PaintContextCommand::creator,
                     PaintContextToolCommand::NAME, PaintContextToolCommand::creator));
    PluginApi::addUnregisterFunc(plugin, PaintContextCommand::COMMAND_NAME, [](MFnPlugin& fn) {
        return fn.deregisterContextCommand(PaintContextCommand::COMMAND_NAME,
                                           PaintContextToolCommand::NAME);
    });
}

} // namespace

MStatus initialize(const MObject& pluginObject, const char* vendor) {
    try {
        MStatus status;
        // The caller's vendor and PLUGIN_VERSION go into the registration; "Any" is the required
        // host version.
        MFnPlugin plugin(pluginObject, vendor, PLUGIN_VERSION, "Any", &status);
        CHECK_STATUS("failed to create plugin", status);
        // The thread pool is started before anything is registered.
        CHECK_STATUS("failed to init thread pool", MThreadPool::init());
        // The holder has no entry on the unregister stack; uninitialize destroys it directly once
        // the stack is empty.
        ReferenceMeshHolder::createInstance();
        // The layers command is registered first, so it is the last entry removed.
        PluginApi::registerCommand<vdSkinLayerCmd>(plugin);
        PluginApi::registerCommand<PaintSettingsCommand::Cmd>(plugin);
        PluginApi::registerCommand<HotkeyCommand::Cmd>(plugin);
        registerBrushHandlerCommand(plugin);
        PluginApi::registerCommand<ToolsCommandStub>(plugin);
        registerPaintContext(plugin);
        registerDisplayShape(plugin);
        registerDisplayOverride(plugin);
        // The data type and then the data node come last, so on unload they are removed first,
        // node before type.
        registerLayerDataType(plugin);
        registerLayerDataNode(plugin);
    } catch (const StatusException& error) {
        return error.getStatus();
    }
    return MS::kSuccess;
}

MStatus uninitialize(const MObject& pluginObject) {
    // This function set is used only to unregister, so its vendor and version text are never
    // registered.
    MFnPlugin plugin(pluginObject, "Unknown", "Unknown", "Any");
    try {
        PluginApi::unregisterAll(plugin);
    } catch (const StatusException& error) {
        // The status is both printed with a fixed prefix and returned to the host.
        error.getStatus().perror("error deregistering command");
        return error.getStatus();
    }
    // Reached only when every stack entry was unregistered.
    ReferenceMeshHolder::destroyInstance();
    MThreadPool::release();
    return MS::kSuccess;
}

} // namespace PluginLoading
