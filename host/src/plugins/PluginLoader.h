#pragma once

// Loading and unloading plug-ins: shared libraries with the entry points initializePlugin
// and uninitializePlugin, each given a plug-in object on which MFnPlugin records what the
// plug-in registers.

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <string>
#include <vector>

namespace host_detail {
class PluginImpl;
}

namespace host_plugins {

struct PluginInfo {
    std::string name; // the file name without its directory and ".so"
    std::string path;
    std::string vendor;
    std::string version;
    std::vector<std::string> commands;
    std::vector<std::string> nodeTypes;
    std::vector<std::string> dataTypes;
};

// A plug-in name ("vrdl2", or "vrdl2.so") names the library beside the running program; a
// text with a '/' is a path.
std::string resolvePluginPath(const std::string& nameOrPath);
std::string pluginNameOf(const std::string& path);

// Whether text can name a plug-in: letters, digits, '_', '-' and '.', not starting with '.'
// (so never a path).
bool isPluginName(const std::string& text);

// The directories where plug-ins are looked up by name when a scene requires them; by
// default only the directory of the running program. Paths are given explicitly here, never
// taken from a file.
void setPluginSearchPath(std::vector<std::string> directories);
const std::vector<std::string>& pluginSearchPath();

// Loads the plug-in a scene file requires. The name is looked up only among the plug-ins the
// host knows: those loaded (or loaded before and unloaded since) in this session, and the
// libraries NAME.so in the directories of the plug-in search path. A file cannot make the
// host load a library it names by path.
MStatus loadKnownPlugin(const std::string& name);

// Loads and initializes the plug-in; name is set to its plug-in name. Loading a plug-in that
// is loaded already does nothing and succeeds. When initializePlugin fails, whatever it
// registered is removed again through uninitializePlugin and the library is unloaded; only
// if that cleanup fails too (the host would keep calling into the library) does the plug-in
// stay loaded, so that it can be unloaded later.
MStatus loadPlugin(const std::string& nameOrPath, std::string& name);

// Unloads a loaded plug-in. The undo queue is flushed first: it may hold commands and nodes
// made by the plug-in's code. Refused while nodes of the plug-in's types are in the scene,
// unless force, which deletes them first (not undoable). After uninitializePlugin everything
// the plug-in registered must be gone; otherwise it stays loaded, since the registry still
// refers to its code.
MStatus unloadPlugin(const std::string& name, bool force);

bool isLoaded(const std::string& name);
// Fails with kNotFound for a plug-in that is not loaded.
MStatus pluginInfo(const std::string& name, PluginInfo& info);
// Names of the loaded plug-ins in load order.
std::vector<std::string> loadedPlugins();

// Empties the scene and unloads every plug-in, newest first; for the end of a session.
void unloadAll();

// The plug-in whose initializePlugin or uninitializePlugin is running, or null: registrations
// that get no plug-in object (draw overrides) are charged to it.
host_detail::PluginImpl* pluginInEntryPoint();

} // namespace host_plugins
