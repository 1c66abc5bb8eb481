#pragma once

// The process-wide registry of node types, data types and commands, with the plug-in that
// registered each. The host's own node types are installed on first use: the base types
// here, the others by installers that each node type's source file adds with a
// BuiltinNodeTypes::Installer object.

#include "NodeType.h"
#include "ObjectImpl.h"

#include <maya/MFnPlugin.h>
#include <maya/MObject.h>
#include <maya/MPxData.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host_detail {

class PluginImpl : public ObjectImpl {
public:
    PluginImpl(std::string name, std::string path) : name(std::move(name)), path(std::move(path)) {}
    MFn::Type apiType() const override { return MFn::kPlugin; }
    std::string name;
    std::string path;
    std::string vendor = "Unknown";
    std::string version = "Unknown";
    std::string apiVersion = "Any";
};

// The object a loader hands to a plug-in's entry points.
MObject createPluginObject(const std::string& name, const std::string& path);

struct DataTypeRecord {
    std::string name;
    MTypeId id;
    MCreatorFunction creator = nullptr;
    MPxData::Type kind = MPxData::kData;
    PluginImpl* plugin = nullptr;
    int liveValues = 0;
};

struct CommandRecord {
    // Plain commands, context commands (they make a tool context) and the tool commands of
    // contexts.
    enum class Kind { kCommand, kContextCommand, kToolCommand };
    Kind kind = Kind::kCommand;
    std::string name;
    MCreatorFunction creator = nullptr;
    MCreateSyntaxFunction syntaxCreator = nullptr;
    PluginImpl* plugin = nullptr;
    // For a tool command: the context command it was registered with.
    std::string contextCommand;
};

// What a host node type is made of; see BuiltinNodeTypes.
struct NodeTypeDefinition {
    std::string name;
    MTypeId id;
    MFn::Type apiType = MFn::kDependencyNode;
    std::string parentName = "dependNode";
    bool isAbstract = false;
    bool isShape = false;
    NodeType::Creator creator;
    // Adds the attributes through MPxNode::addAttribute / attributeAffects.
    std::function<MStatus()> initialize;
    NodeType::StorageFactory storageFactory;
};

class Registry {
public:
    static Registry& instance();

    NodeType* findNodeType(const std::string& name);
    NodeType* findNodeType(const MTypeId& id);
    // Makes the type, runs its initialize with the type as the target of
    // MPxNode::addAttribute, and registers it when that succeeds.
    MStatus defineNodeType(const NodeTypeDefinition& definition, PluginImpl* plugin = nullptr,
                           MPxNode::Type pluginKind = MPxNode::kDependNode,
                           const std::string& classification = std::string());
    MStatus removeNodeType(const MTypeId& id);
    // Every registered type, in registration order.
    std::vector<NodeType*> nodeTypes() const;
    // The type whose initialize function is running, or null. Static: initialize functions
    // of the base types run while the registry itself is being made.
    static NodeType* typeUnderInitialization();

    DataTypeRecord* findDataType(const std::string& name);
    DataTypeRecord* findDataType(const MTypeId& id);
    MStatus addDataType(const DataTypeRecord& record);
    MStatus removeDataType(const MTypeId& id);
    // Every registered data type, in registration order.
    std::vector<const DataTypeRecord*> dataTypeRecords() const;

    CommandRecord* findCommand(const std::string& name);
    MStatus addCommand(const CommandRecord& record);
    MStatus removeCommand(const std::string& name);
    std::vector<const CommandRecord*> commands() const;

private:
    Registry();

    std::vector<std::unique_ptr<NodeType>> types;
    std::vector<std::unique_ptr<DataTypeRecord>> dataTypes;
    std::map<std::string, CommandRecord> commandTable;
};

// Host node types defined in their own source files register an installer; installers run,
// in ascending order, when the registry is first used (installers made later run at once).
class BuiltinNodeTypes {
public:
    using Install = void (*)(Registry&);
    struct Installer {
        Installer(int order, Install install);
    };
    // Runs the installers not run yet.
    static void runPending(Registry& registry);
};

} // namespace host_detail
