/*
 * Keeps the process-wide unregister stack and unwinds it from the top when the plug-in unloads.
 */
#include "core/PluginApi.h"

namespace PluginApi {

std::vector<UnregisterFunc> registeredElements;

void UnregisterFunc::unregister(MFnPlugin& plugin) const {
    // A failing status is thrown here, so the pop in unregisterAll never runs for this entry.
    CHECK_STATUS(MString("failed to unregister ") + name, fn(plugin));
}

void addUnregisterFunc(MFnPlugin& plugin, const char* name, UnregisterFunc::Action fn) {
    registeredElements.emplace_back(name, std::move(fn));
}

void unregisterAll(MFnPlugin& plugin) {
    // An entry is popped only after its unregister returns normally; a throw leaves it on top.
    while (!registeredElements.empty()) {
        registeredElements.back().unregister(plugin);
        registeredElements.pop_back();
    }
}

} // namespace PluginApi
