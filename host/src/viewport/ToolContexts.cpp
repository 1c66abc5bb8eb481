/*
 * Keeps the process-wide list of tool contexts and tracks which one is current. The list starts
 * with the built-in context, which has no plug-in, so removal never touches it and it stays first;
 * add appends plug-in contexts after it. Each entry owns its context through a unique_ptr, and the
 * context is bound back to its entry, which lives on the heap and keeps its address as the vector
 * grows. makeCurrent runs the old context's cleanup before the new one's setup, and
 * removeContextsOf switches to the built-in context before it deletes the current one.
 */
#include "ToolContexts.h"

#include "EventAccess.h"
#include "Viewport.h"

#include <algorithm>

namespace host_viewport {

namespace {

// The context current at start: it does nothing with events.
class SelectSuperContext : public MPxContext {
public:
    MString stringClassName() const override { return ToolContexts::kBuiltinName; }
};

} // namespace

// Built on first use. The constructor puts the built-in entry in place, so current() has an entry
// at currentIndex 0 from the start.
ToolContexts& ToolContexts::instance() {
    static ToolContexts contexts;
    return contexts;
}

ToolContexts::ToolContexts() {
    auto entry = std::make_unique<ContextEntry>();
    entry->name = kBuiltinName;
    entry->context = std::make_unique<SelectSuperContext>();
    // Binding before push_back is fine because moving the unique_ptr into the vector does not move
    // the entry itself.
    ContextAccess::bind(*entry->context, entry.get());
    entries.push_back(std::move(entry));
}

ContextEntry* ToolContexts::find(const std::string& name) {
    for (const auto& entry : entries) {
        if (entry->name == name)
            return entry.get();
    }
    return nullptr;
}

std::string ToolContexts::freeName(const std::string& base) const {
    // Counts up from 1 and returns the first unused name. With base "tool" and tool1 taken, it
    // returns tool2; the loop ends only when it finds a free name.
    for (unsigned long number = 1;; ++number) {
        std::string candidate = base + std::to_string(number);
        const bool taken = std::any_of(entries.begin(), entries.end(),
                                       [&](const auto& entry) { return entry->name == candidate; });
        if (!taken)
            return candidate;
    }
}

MStatus ToolContexts::add(const std::string& name, std::unique_ptr<MPxContextCommand> command,
                          std::unique_ptr<MPxContext> context,
                          const host_detail::PluginImpl* plugin, MCreatorFunction toolCreator) {
    // These checks run before anything is stored. On failure the command and context are destroyed
    // with the by-value parameters, and the list is unchanged.
    if (name.empty() || context == nullptr)
        return MStatus(MS::kInvalidParameter, "a context needs a name and an object");
    if (find(name) != nullptr)
        return MStatus(MS::kInvalidParameter,
                       MString("A context named ") + name.c_str() + " already exists");
    auto entry = std::make_unique<ContextEntry>();
    entry->name = name;
    entry->plugin = plugin;
    entry->toolCreator = toolCreator;
    entry->command = std::move(command);
    entry->context = std::move(context);
    ContextAccess::bind(*entry->context, entry.get());
    entries.push_back(std::move(entry));
    return MS::kSuccess;
}

bool ToolContexts::makeCurrent(ContextEntry& entry) {
    ContextEntry& previous = current();
    if (&previous == &entry)
        return false;
    // The old context is cleaned up before currentIndex moves, so its cleanup runs while it is
    // still the current one.
    previous.context->toolOffCleanup();
    // A tool command the interaction never finalized ends with it.
    previous.pendingTool.reset();
    const auto position = std::find_if(entries.begin(), entries.end(), [&](const auto& candidate) {
        return candidate.get() == &entry;
    });
    currentIndex = static_cast<std::size_t>(position - entries.begin());
    // The new context's setup receives an event built from zeros.
    MEvent event = EventAccess::make(0, 0, 0, 0);
    entry.context->toolOnSetup(event);
    return true;
}

void ToolContexts::selectBuiltin() {
    makeCurrent(*entries.front());
}

void ToolContexts::removeContextsOf(const host_detail::PluginImpl* plugin, bool everyPlugin) {
    const auto doomed = [&](const ContextEntry& entry) {
        return entry.plugin != nullptr && (everyPlugin || entry.plugin == plugin);
    };
    // The built-in entry has a null plugin, so doomed never holds for it; that is why it can be
    // the fallback current context.
    if (doomed(current()))
        selectBuiltin();
    const ContextEntry* const kept = &current();
    // Contexts before their commands: a context may refer to the command that made it.
    for (auto& entry : entries) {
        if (!doomed(*entry))
            continue;
        // Each doomed entry's objects are released in place: tool commands first, then the
        // context, then its command. The emptied entries are erased afterwards.
        entry->pendingTool.reset();
        entry->finished.clear();
        entry->context.reset();
        entry->command.reset();
    }
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const auto& entry) { return doomed(*entry); }),
                  entries.end());
    // Erasing shifts positions, so the current entry's index is found again by comparing
    // addresses.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].get() == kept)
            currentIndex = i;
    }
}

void ToolContexts::releaseFinishedTools() {
    // Clears every entry's finished list, which destroys those tool commands; pending tool
    // commands stay.
    for (auto& entry : entries)
        entry->finished.clear();
}

} // namespace host_viewport
