#pragma once

// What the plug-in's entry points do: register everything in a fixed order when the bundle is
// loaded, and remove it in the reverse order when it is unloaded. Kept in the core library so
// the tests can load and unload the plug-in in-process against the host's registry.

#include <maya/MObject.h>
#include <maya/MStatus.h>

namespace PluginLoading {

constexpr const char* PLUGIN_VERSION = "2.0.16";

// Stops at the first failure and returns its status; what was registered until then stays
// registered (and on the unregister stack).
MStatus initialize(const MObject& pluginObject, const char* vendor);
// Stops at the first unregister failure ("error deregistering command") and keeps the thread
// pool then; otherwise releases it.
MStatus uninitialize(const MObject& pluginObject);

} // namespace PluginLoading
