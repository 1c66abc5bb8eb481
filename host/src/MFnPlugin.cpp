/*
 * Gives plug-in code a function set over a plug-in object. The constructor records vendor, version
 * and API strings on the plug-in record. The register and deregister calls build command, data and
 * node-type records tagged with that plug-in and pass them to the process-wide Registry singleton.
 * Each getter and register call looks the record up again from the held object. Context commands
 * and shapes build on the plain command and node calls, adding a tool record or a UI creator only
 * after the first registration succeeds.
 */
#include <maya/MFnPlugin.h>

#include "graph/Registry.h"

using host_detail::ObjectAccess;
using host_detail::PluginImpl;
using host_detail::Registry;

namespace {

// Writes only when the caller gave a status pointer, so every method can take a null status.
void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}

PluginImpl* pluginOf(const MObject& object) {
    return ObjectAccess::as<PluginImpl>(object);
}

const MStatus kNoPlugin(MS::kFailure, "function set has no plug-in");

// Where a plug-in node type sits among the host's types, by the kind it registers as.
void placeByKind(MPxNode::Type kind, host_detail::NodeTypeDefinition& definition) {
    Registry& registry = Registry::instance();
    switch (kind) {
    case MPxNode::kSurfaceShape:
        definition.parentName = "shape";
        definition.apiType = MFn::kPluginShape;
        break;
    case MPxNode::kLocatorNode:
        definition.parentName = "shape";
        definition.apiType = MFn::kPluginLocatorNode;
        break;
    case MPxNode::kDeformerNode:
        // Deformers and transforms fall back to the generic base when the more specific type is
        // not yet defined, so the chosen parent depends on what the registry holds at registration
        // time.
        definition.parentName =
            registry.findNodeType("geometryFilter") != nullptr ? "geometryFilter" : "dependNode";
        definition.apiType = MFn::kPluginDeformerNode;
        break;
    case MPxNode::kTransformNode:
        definition.parentName =
            registry.findNodeType("transform") != nullptr ? "transform" : "dagNode";
        definition.apiType = MFn::kTransform;
        break;
    default:
        definition.parentName = "dependNode";
        definition.apiType = MFn::kPluginDependNode;
        break;
    }
}

} // namespace

// On a non-plug-in object the function set stays unbound and nothing is recorded.
MFnPlugin::MFnPlugin(const MObject& plugin, const char* vendor, const char* version,
                     const char* requiredApiVersion, MStatus* status) {
    PluginImpl* impl = pluginOf(plugin);
    if (impl == nullptr) {
        report(status, MStatus(MS::kInvalidParameter, "not a plug-in object"));
        return;
    }
    obj = plugin;
    // Null arguments become "Unknown" or "Any", so the record always holds a string.
    impl->vendor = vendor != nullptr ? vendor : "Unknown";
    impl->version = version != nullptr ? version : "Unknown";
    impl->apiVersion = requiredApiVersion != nullptr ? requiredApiVersion : "Any";
    report(status, MS::kSuccess);
}

MString MFnPlugin::vendor(MStatus* status) const {
    const PluginImpl* impl = pluginOf(obj);
    // MStatus() is reported when a plug-in is found; otherwise kNoPlugin is reported and an empty
    // string returned, as in the getters below.
    report(status, impl != nullptr ? MStatus() : kNoPlugin);
    return impl != nullptr ? MString(impl->vendor) : MString();
}

MString MFnPlugin::version(MStatus* status) const {
    const PluginImpl* impl = pluginOf(obj);
    report(status, impl != nullptr ? MStatus() : kNoPlugin);
    return impl != nullptr ? MString(impl->version) : MString();
}

MString MFnPlugin::apiVersion(MStatus* status) const {
    const PluginImpl* impl = pluginOf(obj);
    report(status, impl != nullptr ? MStatus() : kNoPlugin);
    return impl != nullptr ? MString(impl->apiVersion) : MString();
}

MString MFnPlugin::name(MStatus* status) const {
    const PluginImpl* impl = pluginOf(obj);
    report(status, impl != nullptr ? MStatus() : kNoPlugin);
    return impl != nullptr ? MString(impl->name) : MString();
}

MString MFnPlugin::loadPath(MStatus* status) const {
    const PluginImpl* impl = pluginOf(obj);
    report(status, impl != nullptr ? MStatus() : kNoPlugin);
    return impl != nullptr ? MString(impl->path) : MString();
}

// Registry::addCommand decides whether the name is accepted, and its status is returned unchanged.
MStatus MFnPlugin::registerCommand(const MString& commandName, MCreatorFunction creatorFunction,
                                   MCreateSyntaxFunction createSyntaxFunction) {
    host_detail::CommandRecord record;
    record.name = commandName.str();
    record.creator = creatorFunction;
    record.syntaxCreator = createSyntaxFunction;
    record.plugin = pluginOf(obj);
    return Registry::instance().addCommand(record);
}

// Removal is by name alone; which plug-in registered the command is not checked here.
MStatus MFnPlugin::deregisterCommand(const MString& commandName) {
    return Registry::instance().removeCommand(commandName.str());
}

MStatus MFnPlugin::registerContextCommand(const MString& commandName,
                                          MCreatorFunction creatorFunction,
                                          const MString& toolCommandName,
                                          MCreatorFunction toolCommandCreator,
                                          MCreateSyntaxFunction toolCommandSyntax) {
    Registry& registry = Registry::instance();
    // An empty tool name registers only the context command.
    const bool withTool = toolCommandName.length() > 0;
    // The tool is checked before anything is added: it needs a creator, a name different from the
    // context command's, and a name not yet registered. A failure here leaves the registry
    // untouched.
    if (withTool && (toolCommandCreator == nullptr || toolCommandName == commandName ||
                     registry.findCommand(toolCommandName.str()) != nullptr))
        return MStatus(MS::kFailure, MString("cannot register tool command ") + toolCommandName);
    host_detail::CommandRecord context;
    context.kind = host_detail::CommandRecord::Kind::kContextCommand;
    context.name = commandName.str();
    context.creator = creatorFunction;
    context.plugin = pluginOf(obj);
    MStatus status = registry.addCommand(context);
    // If the context command fails, no tool is tried; without a tool, the context's status is the
    // result.
    if (!status || !withTool)
        return status;
    host_detail::CommandRecord tool;
    tool.kind = host_detail::CommandRecord::Kind::kToolCommand;
    tool.name = toolCommandName.str();
    tool.creator = toolCommandCreator;
    tool.syntaxCreator = toolCommandSyntax;
    tool.plugin = pluginOf(obj);
    // Links the tool to its context command by name.
    tool.contextCommand = context.name;
    status = registry.addCommand(tool);
    // Nothing stays registered when a part fails.
    if (!status)
        registry.removeCommand(context.name);
    return status;
}

MStatus MFnPlugin::deregisterContextCommand(const MString& commandName,
                                            const MString& toolCommandName) {
    Registry& registry = Registry::instance();
    // Both removals are tried even if the first fails, and the first failure is the status
    // reported.
    MStatus status = registry.removeCommand(commandName.str());
    if (toolCommandName.length() > 0) {
        const MStatus toolStatus = registry.removeCommand(toolCommandName.str());
        if (status)
            status = toolStatus;
    }
    return status;
}

// deregisterData later removes by typeId alone, not by name.
MStatus MFnPlugin::registerData(const MString& typeName, const MTypeId& typeId,
                                MCreatorFunction creatorFunction, MPxData::Type type) {
    host_detail::DataTypeRecord record;
    record.name = typeName.str();
    record.id = typeId;
    record.creator = creatorFunction;
    record.kind = type;
    record.plugin = pluginOf(obj);
    return Registry::instance().addDataType(record);
}

MStatus MFnPlugin::deregisterData(const MTypeId& typeId) {
    return Registry::instance().removeDataType(typeId);
}

MStatus MFnPlugin::registerNode(const MString& typeName, const MTypeId& typeId,
                                MCreatorFunction creatorFunction, MInitializeFunction initFunction,
                                MPxNode::Type type, const MString* classification) {
    // A null creator is refused before any registry state changes; a null initializer passes
    // through.
    if (creatorFunction == nullptr)
        return MStatus(MS::kInvalidParameter, "node type needs a creator");
    host_detail::NodeTypeDefinition definition;
    definition.name = typeName.str();
    definition.id = typeId;
    placeByKind(type, definition);
    // Adapts the plug-in creator to the definition by a static_cast of its result to MPxNode*.
    definition.creator = [creatorFunction]() { return static_cast<MPxNode*>(creatorFunction()); };
    definition.initialize = initFunction;
    // A null classification pointer becomes an empty string.
    return Registry::instance().defineNodeType(definition, pluginOf(obj), type,
                                               classification != nullptr ? classification->str()
                                                                         : std::string());
}

MStatus MFnPlugin::registerShape(const MString& typeName, const MTypeId& typeId,
                                 MCreatorFunction creatorFunction, MInitializeFunction initFunction,
                                 MCreatorFunction uiCreatorFunction,
                                 const MString* classification) {
    const MStatus status = registerNode(typeName, typeId, creatorFunction, initFunction,
                                        MPxNode::kSurfaceShape, classification);
    // The UI creator is attached only after a successful registration, looking the new type up
    // again by typeId.
    if (status)
        Registry::instance().findNodeType(typeId)->uiCreator = uiCreatorFunction;
    return status;
}

// Removal is by type id alone.
MStatus MFnPlugin::deregisterNode(const MTypeId& typeId) {
    return Registry::instance().removeNodeType(typeId);
}
