/*
 * Loads and unloads shared-library plug-ins with dlopen and keeps a process-wide list of
 * LoadedPlugin records. loadPlugin resolves a name or path, requires both entry symbols, and
 * appends the record before calling initializePlugin through callEntryPoint. callEntryPoint sets
 * the plug-in that pluginInEntryPoint reports and turns exceptions into failures. unloadPlugin
 * flushes undo, removes the plug-in's tool contexts, refuses or deletes its nodes, and then
 * uninitializeAndClose closes the library only once no command, node type or data type still names
 * the plug-in. Each successful load is remembered by name, so loadKnownPlugin can find the file
 * again after an unload.
 */
#include "PluginLoader.h"

#include "../commands/UndoQueue.h"
#include "../drawing/DrawRegistry.h"
#include "../graph/Registry.h"
#include "../graph/Scene.h"
#include "../viewport/ToolContexts.h"

#include <maya/MDGModifier.h>
#include <maya/MGlobal.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <sys/stat.h>

namespace host_plugins {

namespace {

using EntryPoint = MStatus (*)(MObject);

// uninitialize is looked up at load time, so unloading needs no further dlsym call. The PluginImpl
// behind object is the owner key that the registries and the scene compare against.
struct LoadedPlugin {
    std::string name;
    std::string path;
    void* library = nullptr;
    MObject object;
    EntryPoint uninitialize = nullptr;
};

// Created on first use. Pointers from findLoaded become invalid after any push_back or erase on
// this vector.
std::vector<LoadedPlugin>& loaded() {
    static std::vector<LoadedPlugin> plugins;
    return plugins;
}

// Linear search. Names stay unique because loadPlugin returns early when the name is already
// loaded.
LoadedPlugin* findLoaded(const std::string& name) {
    for (LoadedPlugin& plugin : loaded()) {
        if (plugin.name == name)
            return &plugin;
    }
    return nullptr;
}

host_detail::PluginImpl* implOf(const LoadedPlugin& plugin) {
    return host_detail::ObjectAccess::as<host_detail::PluginImpl>(plugin.object);
}

// Plug-ins loaded in this session by name, with the file each came from: a scene may require
// one of them again after it was unloaded.
std::vector<std::pair<std::string, std::string>>& remembered() {
    static std::vector<std::pair<std::string, std::string>> paths;
    return paths;
}

// Keeps one entry per name; loading the same name again from another file replaces the stored
// path.
void remember(const std::string& name, const std::string& path) {
    for (auto& entry : remembered()) {
        if (entry.first == name) {
            entry.second = path;
            return;
        }
    }
    remembered().emplace_back(name, path);
}

const std::string* rememberedPath(const std::string& name) {
    for (const auto& entry : remembered()) {
        if (entry.first == name)
            return &entry.second;
    }
    return nullptr;
}

// readlink writes no terminator, so the string is built from the returned length. Falls back to
// "." when readlink fails or the path has no slash.
std::string programDirectory() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return ".";
    const std::string path(buffer, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

MStatus failure(MS::MStatusCode code, const std::string& text) {
    return MStatus(code, MString(text.c_str()));
}

// The plug-in whose entry point is running now, or null outside any entry point.
host_detail::PluginImpl*& runningPlugin() {
    static host_detail::PluginImpl* plugin = nullptr;
    return plugin;
}

// Exceptions must not cross into the host: one that escapes an entry point fails it.
MStatus callEntryPoint(EntryPoint entry, const MObject& object) {
    // Saves the previous value and restores it in the destructor. That way a nested entry call,
    // such as a plug-in loading another, gives the outer plug-in back on every return path.
    struct Running {
        explicit Running(const MObject& object) : previous(runningPlugin()) {
            runningPlugin() = host_detail::ObjectAccess::as<host_detail::PluginImpl>(object);
        }
        ~Running() { runningPlugin() = previous; }
        host_detail::PluginImpl* previous;
    } running(object);
    try {
        return entry(object);
    } catch (const std::exception& error) {
        return failure(MS::kFailure, std::string("unexpected exception: ") + error.what());
    } catch (...) {
        return failure(MS::kFailure, "unexpected exception");
    }
}

// What the plug-in still has registered, as "command X", "node type Y", ...
std::vector<std::string> leftovers(const host_detail::PluginImpl* impl) {
    // Three registry scans, each matching by owner pointer, give the items that block closing the
    // library.
    std::vector<std::string> items;
    host_detail::Registry& registry = host_detail::Registry::instance();
    for (const host_detail::CommandRecord* command : registry.commands()) {
        if (command->plugin == impl)
            items.push_back("command " + command->name);
    }
    for (const host_detail::NodeType* type : registry.nodeTypes()) {
        if (type->plugin == impl)
            items.push_back("node type " + type->name);
    }
    for (const host_detail::DataTypeRecord* data : registry.dataTypeRecords()) {
        if (data->plugin == impl)
            items.push_back("data type " + data->name);
    }
    return items;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    // Example: {"command a", "node type b"} becomes "command a, node type b".
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

// The shared_ptr copies keep every listed node object alive while the list lives. deleteNodes can
// therefore still read inScene after an earlier deletion has taken a node out of the scene.
std::vector<std::shared_ptr<host_detail::Node>> nodesOfPlugin(const host_detail::PluginImpl* impl) {
    std::vector<std::shared_ptr<host_detail::Node>> nodes;
    for (const auto& node : host_detail::Scene::instance().nodes()) {
        if (node->type.plugin == impl)
            nodes.push_back(node);
    }
    return nodes;
}

MStatus deleteNodes(const std::vector<std::shared_ptr<host_detail::Node>>& nodes) {
    // All deletions go into one modifier and run in a single doIt.
    MDGModifier modifier;
    for (const auto& node : nodes) {
        // A DAG parent deleted earlier in the list takes its children with it.
        if (node->inScene)
            modifier.deleteNode(host_detail::ObjectAccess::wrap(node.get()));
    }
    return modifier.doIt();
}

// Refuses while nodes of the plug-in's types are in the scene, or deletes them when forced.
// The nodes must be released before the plug-in deregisters their types.
MStatus clearNodes(const LoadedPlugin& plugin, bool force) {
    const auto nodes = nodesOfPlugin(implOf(plugin));
    if (nodes.empty())
        return MS::kSuccess;
    // Without force, the call fails and gives the node count and the first node's name; nothing is
    // deleted.
    if (!force)
        return failure(MS::kFailure,
                       "cannot unload " + plugin.name + ": " + std::to_string(nodes.size()) +
                           " node(s) of its types are in the scene, e.g. " + nodes.front()->name);
    return deleteNodes(nodes);
}

// Calls uninitializePlugin and closes the library when nothing of the plug-in is left
// registered; otherwise the plug-in stays in the loaded list.
MStatus uninitializeAndClose(std::size_t position) {
    LoadedPlugin& plugin = loaded()[position];
    // When uninitializePlugin fails, the record and everything the plug-in registered stay in
    // place.
    const MStatus status = callEntryPoint(plugin.uninitialize, plugin.object);
    if (!status)
        return failure(status.statusCode(), "uninitializePlugin of " + plugin.name +
                                                " failed: " + status.errorString().asChar());
    // Overrides run the plug-in's code: creators it left registered go (with the overrides
    // they made) before the library closes.
    for (const std::string& classification :
         host_viewport::DrawRegistry::instance().removeCreatorsOf(implOf(plugin)))
        MGlobal::displayWarning(MString("plug-in ") + plugin.name.c_str() +
                                " left the geometry override of " + classification.c_str() +
                                " registered; it is removed");
    // Anything still registered keeps the library open and the record in loaded(), so the
    // registered items never outlive the plug-in's code.
    const std::vector<std::string> remaining = leftovers(implOf(plugin));
    if (!remaining.empty())
        return failure(MS::kFailure,
                       "plug-in " + plugin.name + " did not deregister: " + joined(remaining));
    // The only place a successfully loaded library is closed, after its registrations are gone.
    dlclose(plugin.library);
    loaded().erase(loaded().begin() + static_cast<std::ptrdiff_t>(position));
    return MS::kSuccess;
}

} // namespace

// Accepts 1 to 255 letters, digits, '_', '-' or '.', with no leading dot. A slash is never
// accepted, so the name cannot point outside the search directories. Example: "skin.v2" passes,
// "../skin" fails.
bool isPluginName(const std::string& text) {
    if (text.empty() || text.size() > 255 || text.front() == '.')
        return false;
    for (const char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '-' && c != '.')
            return false;
    }
    return true;
}

namespace {

std::vector<std::string>& searchPath() {
    // Defaults to the executable's directory, worked out once on first use.
    static std::vector<std::string> directories{programDirectory()};
    return directories;
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

void setPluginSearchPath(std::vector<std::string> directories) {
    searchPath() = std::move(directories);
}

const std::vector<std::string>& pluginSearchPath() {
    return searchPath();
}

// Lookup order: a plug-in already loaded counts as success; then the path remembered from an
// earlier load; then "<dir>/<name>.so" in each search directory in turn, where the first regular
// file wins. The resolved name from loadPlugin is not used.
MStatus loadKnownPlugin(const std::string& name) {
    if (!isPluginName(name))
        return failure(MS::kInvalidParameter,
                       "not a plug-in name (a scene names plug-ins, not files)");
    if (findLoaded(name) != nullptr)
        return MS::kSuccess;
    std::string loadedName;
    if (const std::string* path = rememberedPath(name))
        return loadPlugin(*path, loadedName);
    for (const std::string& directory : searchPath()) {
        const std::string path = directory + "/" + name + ".so";
        if (isRegularFile(path))
            return loadPlugin(path, loadedName);
    }
    return failure(MS::kNotFound,
                   "no plug-in of that name is loaded or on the plug-in search path");
}

// Any text with a slash is taken as a path unchanged. Otherwise ".so" is added when missing and
// the file is looked for in the program directory, not on the search path. Example: "skin" becomes
// "<exe dir>/skin.so".
std::string resolvePluginPath(const std::string& nameOrPath) {
    if (nameOrPath.find('/') != std::string::npos)
        return nameOrPath;
    const std::string file = endsWith(nameOrPath, ".so") ? nameOrPath : nameOrPath + ".so";
    return programDirectory() + "/" + file;
}

// Example: "/a/b/skin.so" gives "skin", while "/a/b/" gives "", which loadPlugin rejects.
std::string pluginNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (endsWith(name, ".so"))
        name.resize(name.size() - 3);
    return name;
}

MStatus loadPlugin(const std::string& nameOrPath, std::string& name) {
    const std::string path = resolvePluginPath(nameOrPath);
    name = pluginNameOf(path);
    if (name.empty())
        return failure(MS::kInvalidParameter, "no plug-in name in '" + nameOrPath + "'");
    // Checked before the file is looked at, so another file with the same base name counts as
    // success and is not loaded.
    if (findLoaded(name) != nullptr)
        return MS::kSuccess;
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return failure(MS::kNotFound, "plug-in file not found: " + path);

    // RTLD_NOW resolves every symbol here, so unresolved ones fail at load rather than later.
    // RTLD_LOCAL keeps this library's symbols out of the lookups of libraries loaded afterwards.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        return failure(MS::kFailure, std::string("cannot load ") + path + ": " +
                                         (reason != nullptr ? reason : "unknown reason"));
    }
    auto initialize = reinterpret_cast<EntryPoint>(dlsym(library, "initializePlugin"));
    auto uninitialize = reinterpret_cast<EntryPoint>(dlsym(library, "uninitializePlugin"));
    if (initialize == nullptr || uninitialize == nullptr) {
        dlclose(library);
        return failure(MS::kFailure,
                       path + " is not a plug-in: initializePlugin or uninitializePlugin missing");
    }

    // The record exists before initializePlugin runs, so a failure can go through
    // uninitializeAndClose at the last position.
    loaded().push_back(LoadedPlugin{name, path, library,
                                    host_detail::createPluginObject(name, path), uninitialize});
    const MStatus status = callEntryPoint(initialize, loaded().back().object);
    if (status) {
        remember(name, path);
        return status;
    }
    std::string text = "initializePlugin of " + name + " failed: " + status.errorString().asChar();
    // A failed initialize still gets uninitializePlugin, which undoes partial registrations. If
    // that cleanup also fails, the record stays and the message says so.
    const MStatus cleanup = uninitializeAndClose(loaded().size() - 1);
    if (!cleanup)
        text += std::string("; the plug-in stays loaded: ") + cleanup.errorString().asChar();
    return failure(status.statusCode(), text);
}

MStatus unloadPlugin(const std::string& name, bool force) {
    LoadedPlugin* plugin = findLoaded(name);
    if (plugin == nullptr)
        return failure(MS::kNotFound, "plug-in not loaded: " + name);
    // The flush and the context removal happen even when clearNodes then refuses the unload.
    host_commands::UndoQueue::instance().flush();
    // Its contexts run its code: the built-in context becomes current before they go.
    host_viewport::ToolContexts::instance().removeContextsOf(implOf(*plugin));
    const MStatus cleared = clearNodes(*plugin, force);
    if (!cleared)
        return cleared;
    // The pointer from findLoaded is still valid here because nothing was added to or erased from
    // loaded() since it was found.
    const std::size_t position = static_cast<std::size_t>(plugin - loaded().data());
    return uninitializeAndClose(position);
}

bool isLoaded(const std::string& name) {
    return findLoaded(name) != nullptr;
}

MStatus pluginInfo(const std::string& name, PluginInfo& info) {
    const LoadedPlugin* plugin = findLoaded(name);
    if (plugin == nullptr)
        return failure(MS::kNotFound, "plug-in not loaded: " + name);
    const host_detail::PluginImpl* impl = implOf(*plugin);
    // Reset first, so lists from an earlier call do not carry over.
    info = PluginInfo();
    info.name = plugin->name;
    info.path = plugin->path;
    info.vendor = impl->vendor;
    info.version = impl->version;
    host_detail::Registry& registry = host_detail::Registry::instance();
    for (const host_detail::CommandRecord* command : registry.commands()) {
        if (command->plugin == impl)
            info.commands.push_back(command->name);
    }
    for (const host_detail::NodeType* type : registry.nodeTypes()) {
        if (type->plugin == impl)
            info.nodeTypes.push_back(type->name);
    }
    for (const host_detail::DataTypeRecord* data : registry.dataTypeRecords()) {
        if (data->plugin == impl)
            info.dataTypes.push_back(data->name);
    }
    return MS::kSuccess;
}

std::vector<std::string> loadedPlugins() {
    std::vector<std::string> names;
    for (const LoadedPlugin& plugin : loaded())
        names.push_back(plugin.name);
    return names;
}

// Clears the whole scene rather than deleting nodes per plug-in. Failures are ignored, so a
// plug-in that fails to close stays in loaded().
void unloadAll() {
    host_commands::UndoQueue::instance().flush();
    host_viewport::ToolContexts::instance().removeContextsOf(nullptr, true);
    if (loaded().empty())
        return;
    host_detail::Scene::instance().clear();
    // Going backwards unloads in reverse load order, and each erase shifts only entries that have
    // already been visited.
    for (std::size_t i = loaded().size(); i-- > 0;)
        uninitializeAndClose(i);
}

// Null when no entry point is running.
host_detail::PluginImpl* pluginInEntryPoint() {
    return runningPlugin();
}

} // namespace host_plugins
