/*
 * Runs a plug-in's context command. It validates the optional single name argument or picks a free
 * one, makes the command and then its context through makeObj, and hands both to ToolContexts. The
 * tool command creator registered for the same plug-in and context command goes along with them.
 */
#include "ContextCommands.h"

#include "ToolContexts.h"

#include "../graph/Registry.h"

#include <maya/MPxContextCommand.h>

#include <memory>

namespace host_viewport {

namespace {

// The tool command registered with the context command (registered right after it).
MCreatorFunction toolCreatorOf(const host_detail::CommandRecord& record) {
    // The first matching registered tool command wins. Null means no tool command, which makes
    // newToolCommand return null for this context.
    for (const host_detail::CommandRecord* other : host_detail::Registry::instance().commands()) {
        if (other->kind == host_detail::CommandRecord::Kind::kToolCommand &&
            other->plugin == record.plugin && other->contextCommand == record.name)
            return other->creator;
    }
    return nullptr;
}

} // namespace

MStatus makeContext(const host_detail::CommandRecord& record, const MArgList& args,
                    std::string& contextName) {
    // With no argument a free name is chosen; with two or more the call is refused.
    if (args.length() > 1)
        return MStatus(MS::kInvalidParameter,
                       MString(record.name.c_str()) + " takes at most a context name");
    ToolContexts& contexts = ToolContexts::instance();
    contextName = args.length() == 1 ? args.asString(0).str() : contexts.freeName(record.name);
    // An empty name or one starting with '-' is refused, so a flag passed where a name belongs is
    // not taken as a name.
    if (contextName.empty() || contextName[0] == '-')
        return MStatus(MS::kInvalidParameter,
                       MString("Invalid context name: ") + contextName.c_str());
    // Context names are unique; an existing one is never replaced.
    if (contexts.find(contextName) != nullptr)
        return MStatus(MS::kInvalidParameter,
                       MString("A context named ") + contextName.c_str() + " already exists");
    std::unique_ptr<MPxContextCommand> command(static_cast<MPxContextCommand*>(record.creator()));
    if (command == nullptr)
        return MStatus(MS::kFailure, "the context command could not be made");
    // When makeObj gives null, the command is destroyed on return by its unique_ptr.
    std::unique_ptr<MPxContext> context(command->makeObj());
    if (context == nullptr)
        return MStatus(MS::kFailure, "the context command made no context");
    // The command object is kept alongside its context, and the status of add is the result.
    return contexts.add(contextName, std::move(command), std::move(context), record.plugin,
                        toolCreatorOf(record));
}

} // namespace host_viewport
