#pragma once

// The tool contexts: the built-in selectSuperContext and those that plug-ins' context commands
// made, by name, and which one is current. Contexts are not scene nodes: they outlive scenes
// and go with their plug-in.

#include <maya/MCursor.h>
#include <maya/MFnPlugin.h>
#include <maya/MPxContext.h>
#include <maya/MPxContextCommand.h>
#include <maya/MPxToolCommand.h>

#include <memory>
#include <string>
#include <vector>

namespace host_detail {
class PluginImpl;
}

namespace host_viewport {

struct ContextEntry {
    std::string name;
    // Null for the built-in context.
    const host_detail::PluginImpl* plugin = nullptr;
    MCreatorFunction toolCreator = nullptr;
    MCursor cursor = MCursor::defaultCursor;
    // The last tool command made and not finalized yet.
    std::unique_ptr<MPxToolCommand> pendingTool;
    // Finalized tool commands the host deletes once the statement is over: the plug-in may
    // still be in the middle of the call that finalized them.
    std::vector<std::unique_ptr<MPxToolCommand>> finished;
    std::unique_ptr<MPxContextCommand> command;
    std::unique_ptr<MPxContext> context;
};

class ToolContexts {
public:
    static constexpr const char* kBuiltinName = "selectSuperContext";
    static ToolContexts& instance();

    ContextEntry* find(const std::string& name);
    ContextEntry& current() { return *entries[currentIndex]; }
    // The first free name among base1, base2, ...
    std::string freeName(const std::string& base) const;
    // Takes the context over under a name no context has; fails for a taken or empty name.
    MStatus add(const std::string& name, std::unique_ptr<MPxContextCommand> command,
                std::unique_ptr<MPxContext> context, const host_detail::PluginImpl* plugin,
                MCreatorFunction toolCreator);
    // Cleanup of the current context, setup of the new one; nothing when it is current
    // already (then false is given back).
    bool makeCurrent(ContextEntry& entry);
    // Makes the built-in context current (scene replacements and unloading do this first).
    void selectBuiltin();
    // Deletes the plug-in's contexts (every plug-in's when null), switching away first.
    void removeContextsOf(const host_detail::PluginImpl* plugin, bool everyPlugin = false);
    // Deletes finalized tool commands: called when a statement is over.
    void releaseFinishedTools();

private:
    ToolContexts();
    std::vector<std::unique_ptr<ContextEntry>> entries;
    std::size_t currentIndex = 0;
};

// How the host reaches the private parts of contexts and tool commands.
struct ContextAccess {
    static void bind(MPxContext& context, ContextEntry* entry) { context.entry = entry; }
    static ContextEntry* entryOf(const MPxContext& context) { return context.entry; }
    static void bind(MPxToolCommand& tool, ContextEntry* entry) { tool.owner = entry; }
    static ContextEntry* ownerOf(const MPxToolCommand& tool) { return tool.owner; }
};

} // namespace host_viewport
