/*
 * Keeps the registry as a function-local static and finds node and data types by linear search,
 * commands by name in a map. Installer objects queue installs in pending(); the first instance()
 * call sets registryMade and drains the queue, and an Installer made after that drains it at once.
 * defineNodeType sets initializing() around a definition's initialize so typeUnderInitialization
 * names the target type. A failed initialize or a removal frees the type's own attributes so they
 * can be added again.
 */
#include "Registry.h"

#include "Attribute.h"
#include "BaseTypes.h"

#include <algorithm>

namespace host_detail {

MObject createPluginObject(const std::string& name, const std::string& path) {
    return ObjectAccess::wrap(std::make_shared<PluginImpl>(name, path));
}

namespace {

// running makes runPending return at once when an install re-enters it, so entries added during an
// install are picked up by the loop already running.
struct PendingInstallers {
    std::vector<std::pair<int, BuiltinNodeTypes::Install>> list;
    bool running = false;
};

// Function-local statics are made on first call, so Installer objects in other source files can
// use them whatever order their static initializers run in.
PendingInstallers& pending() {
    static PendingInstallers installers;
    return installers;
}

NodeType*& initializing() {
    static NodeType* type = nullptr;
    return type;
}

bool& registryMade() {
    static bool made = false;
    return made;
}

} // namespace

BuiltinNodeTypes::Installer::Installer(int order, Install install) {
    pending().list.emplace_back(order, install);
    if (registryMade())
        runPending(Registry::instance());
}

// Sorts again on each pass because an install may append entries; stable_sort keeps equal orders
// in the order they were added. Example: entries (2, A), (1, B), (1, C) run B, C, then A. Each
// entry is removed before it runs, so it runs once.
void BuiltinNodeTypes::runPending(Registry& registry) {
    PendingInstallers& installers = pending();
    if (installers.running)
        return;
    installers.running = true;
    while (!installers.list.empty()) {
        std::stable_sort(installers.list.begin(), installers.list.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const Install install = installers.list.front().second;
        installers.list.erase(installers.list.begin());
        install(registry);
    }
    installers.running = false;
}

// Runs inside the static's construction while registryMade is still false, so Installers made
// meanwhile only queue.
Registry::Registry() {
    host_detail::installBaseTypes(*this);
}

Registry& Registry::instance() {
    static Registry registry;
    // Queued installers run only after the base types exist, so their definitions can name base
    // types as parents.
    registryMade() = true;
    if (!pending().list.empty())
        BuiltinNodeTypes::runPending(registry);
    return registry;
}

NodeType* Registry::typeUnderInitialization() {
    return initializing();
}

NodeType* Registry::findNodeType(const std::string& name) {
    for (const auto& type : types) {
        if (type->name == name)
            return type.get();
    }
    return nullptr;
}

NodeType* Registry::findNodeType(const MTypeId& id) {
    // Id 0 never matches, so definitions without an id never clash by id.
    if (id.id() == 0)
        return nullptr;
    for (const auto& type : types) {
        if (type->id == id)
            return type.get();
    }
    return nullptr;
}

namespace {

// Attributes of a type that failed to initialize or was removed become free again.
void releaseOwnAttributes(NodeType& type) {
    // Only attributes this type placed are freed, children included; inherited ones keep their
    // owner. With owner cleared, addAttribute accepts them again.
    for (const Attribute* attr : type.flat) {
        if (attr->owner == &type)
            const_cast<Attribute*>(attr)->owner = nullptr;
    }
}

} // namespace

MStatus Registry::defineNodeType(const NodeTypeDefinition& definition, PluginImpl* plugin,
                                 MPxNode::Type pluginKind, const std::string& classification) {
    if (definition.name.empty())
        return MStatus(MS::kInvalidParameter, "node type needs a name");
    // A clash of either name or id is refused.
    if (findNodeType(definition.name) != nullptr || findNodeType(definition.id) != nullptr)
        return MStatus(MS::kFailure, MString("node type name or id already registered: ") +
                                         definition.name.c_str());
    const NodeType* parent = nullptr;
    if (!definition.parentName.empty()) {
        parent = findNodeType(definition.parentName);
        if (parent == nullptr)
            return MStatus(MS::kInvalidParameter,
                           MString("unknown parent node type: ") + definition.parentName.c_str());
    }
    auto type =
        std::make_unique<NodeType>(definition.name, definition.id, definition.apiType, parent);
    type->isAbstract = definition.isAbstract;
    // A shape stays a shape when inherited, and every shape is a DAG type.
    type->isShape = type->isShape || definition.isShape;
    type->isDag = type->isDag || type->isShape;
    type->creator = definition.creator;
    type->storageFactory = definition.storageFactory;
    type->plugin = plugin;
    type->pluginKind = pluginKind;
    type->classification = classification;

    // The previous target is restored afterwards, so an initialize that defines another type
    // leaves the outer one as the target again.
    NodeType* const previous = initializing();
    initializing() = type.get();
    const MStatus status = definition.initialize ? definition.initialize() : MStatus();
    initializing() = previous;
    // On failure the type is dropped when its unique_ptr goes out of scope, after its attributes
    // are freed.
    if (!status) {
        releaseOwnAttributes(*type);
        return status;
    }
    types.push_back(std::move(type));
    return MS::kSuccess;
}

MStatus Registry::removeNodeType(const MTypeId& id) {
    NodeType* type = findNodeType(id);
    if (type == nullptr)
        return MStatus(MS::kFailure, "no node type with that id");
    // A type with live nodes, or one that another type derives from, cannot be removed.
    if (type->liveNodes > 0)
        return MStatus(MS::kFailure,
                       MString("nodes of type ") + type->name.c_str() + " still exist");
    for (const auto& other : types) {
        if (other->parent == type)
            return MStatus(MS::kFailure,
                           MString("other node types derive from ") + type->name.c_str());
    }
    releaseOwnAttributes(*type);
    types.erase(std::find_if(types.begin(), types.end(),
                             [type](const auto& t) { return t.get() == type; }));
    return MS::kSuccess;
}

std::vector<NodeType*> Registry::nodeTypes() const {
    std::vector<NodeType*> out;
    for (const auto& type : types)
        out.push_back(type.get());
    return out;
}

DataTypeRecord* Registry::findDataType(const std::string& name) {
    for (const auto& record : dataTypes) {
        if (record->name == name)
            return record.get();
    }
    return nullptr;
}

DataTypeRecord* Registry::findDataType(const MTypeId& id) {
    for (const auto& record : dataTypes) {
        if (record->id == id)
            return record.get();
    }
    return nullptr;
}

MStatus Registry::addDataType(const DataTypeRecord& record) {
    if (record.name.empty() || record.creator == nullptr)
        return MStatus(MS::kInvalidParameter, "data type needs a name and a creator");
    if (findDataType(record.name) != nullptr || findDataType(record.id) != nullptr)
        return MStatus(MS::kFailure,
                       MString("data type name or id already registered: ") + record.name.c_str());
    dataTypes.push_back(std::make_unique<DataTypeRecord>(record));
    return MS::kSuccess;
}

MStatus Registry::removeDataType(const MTypeId& id) {
    const auto it = std::find_if(dataTypes.begin(), dataTypes.end(),
                                 [&id](const auto& record) { return record->id == id; });
    if (it == dataTypes.end())
        return MStatus(MS::kFailure, "no data type with that id");
    if ((*it)->liveValues > 0)
        return MStatus(MS::kFailure,
                       MString("values of data type ") + (*it)->name.c_str() + " still exist");
    dataTypes.erase(it);
    return MS::kSuccess;
}

std::vector<const DataTypeRecord*> Registry::dataTypeRecords() const {
    std::vector<const DataTypeRecord*> out;
    for (const auto& record : dataTypes)
        out.push_back(record.get());
    return out;
}

CommandRecord* Registry::findCommand(const std::string& name) {
    const auto it = commandTable.find(name);
    return it == commandTable.end() ? nullptr : &it->second;
}

MStatus Registry::addCommand(const CommandRecord& record) {
    if (record.name.empty() || record.creator == nullptr)
        return MStatus(MS::kInvalidParameter, "command needs a name and a creator");
    // A name already in the table is refused and its existing record kept.
    if (!commandTable.emplace(record.name, record).second)
        return MStatus(MS::kFailure, MString("command already registered: ") + record.name.c_str());
    return MS::kSuccess;
}

MStatus Registry::removeCommand(const std::string& name) {
    if (commandTable.erase(name) == 0)
        return MStatus(MS::kFailure, MString("no command named ") + name.c_str());
    return MS::kSuccess;
}

std::vector<const CommandRecord*> Registry::commands() const {
    std::vector<const CommandRecord*> out;
    // Map order: the commands come back sorted by name.
    for (const auto& entry : commandTable)
        out.push_back(&entry.second);
    return out;
}

} // namespace host_detail
