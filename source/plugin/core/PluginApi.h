#pragma once

// Registration bookkeeping of the plug-in: every successful registration pushes the action that
// undoes it onto one stack, and unloading runs the actions from the top, so everything is
// removed in the reverse order of registration, and a load that failed part way is unloaded
// exactly as far as it got.

#include "core/statusChecks.h"

#include <maya/MFnPlugin.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <functional>
#include <utility>
#include <vector>

namespace PluginApi {

struct UnregisterFunc {
    using Action = std::function<MStatus(MFnPlugin&)>;

    UnregisterFunc(const char* name, Action fn) : name(name), fn(std::move(fn)) {}

    // Runs the action; a failing status becomes a StatusException "failed to unregister NAME".
    void unregister(MFnPlugin& plugin) const;

    // The name the item was registered under (static text); only used in messages.
    const char* name;
    Action fn;
};

// The process-wide stack, last registered on top.
extern std::vector<UnregisterFunc> registeredElements;

void addUnregisterFunc(MFnPlugin& plugin, const char* name, UnregisterFunc::Action fn);

// Registers command T (T::COMMAND_NAME, T::creator, T::syntaxCreator) and pushes its removal.
template <typename T>
void registerCommand(MFnPlugin& plugin) {
    CHECK_STATUS(MString("failed to register ") + T::COMMAND_NAME,
                 plugin.registerCommand(T::COMMAND_NAME, T::creator, T::syntaxCreator));
    addUnregisterFunc(plugin, T::COMMAND_NAME,
                      [](MFnPlugin& fn) { return fn.deregisterCommand(T::COMMAND_NAME); });
}

// Pushes the removal of node type T (T::NODENAME, T::NODEID), registered by the caller.
template <typename T>
void addDeregisterNode(MFnPlugin& plugin) {
    addUnregisterFunc(plugin, T::NODENAME,
                      [](MFnPlugin& fn) { return fn.deregisterNode(T::NODEID); });
}

// Unregisters from the top of the stack down, popping each entry only once it is removed.
// Throws the StatusException of the first failure, leaving it and everything below on the
// stack.
void unregisterAll(MFnPlugin& plugin);

} // namespace PluginApi
