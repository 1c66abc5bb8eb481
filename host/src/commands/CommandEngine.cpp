/*
 * Runs script statements as commands. runScript parses the text and hands each statement to
 * runCommand, which looks the name up among the built-in commands first and then in the registry,
 * creates the command, gives it its syntax, runs doIt with exceptions caught, shows and returns
 * the result, and pushes undoable commands onto the undo queue. Context commands take their own
 * path, which makes a context and returns its name instead. Scopes around each run save the
 * enclosing command's result and tell the viewport when a command starts and ends, so nested
 * commands leave outer ones undisturbed.
 */
#include "CommandEngine.h"

#include "BuiltinCommands.h"
#include "CommandAccess.h"
#include "CommandResult.h"
#include "UndoQueue.h"

#include "../graph/Display.h"
#include "../graph/Registry.h"
#include "../script/ArgumentList.h"
#include "../script/Parser.h"
#include "../viewport/ContextCommands.h"
#include "../viewport/Viewport.h"

#include <maya/MPxCommand.h>
#include <maya/MSyntax.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace host_commands {

namespace {

// contextCommand is set only for registry entries of kind kContextCommand; built-in commands
// always leave it null.
struct CommandSource {
    MCreatorFunction creator = nullptr;
    MCreateSyntaxFunction syntaxCreator = nullptr;
    const host_detail::CommandRecord* contextCommand = nullptr;
};

// Marks a command's run for the view: the end of the outermost one is the end of the
// statement, where the selection event is sent and the view redrawn.
class CommandRunScope {
public:
    CommandRunScope() { host_viewport::Viewport::instance().commandStarted(); }
    ~CommandRunScope() { host_viewport::Viewport::instance().commandEnded(); }
    CommandRunScope(const CommandRunScope&) = delete;
    CommandRunScope& operator=(const CommandRunScope&) = delete;
};

// Built-ins are searched first, so a built-in name hides a registered command with the same name.
// On the registry path contextCommand is left untouched, so callers pass a freshly built source.
bool findCommand(const std::string& name, CommandSource& source) {
    if (const BuiltinCommand* builtin = BuiltinCommands::find(name)) {
        source = CommandSource{builtin->creator, builtin->syntaxCreator, nullptr};
        return true;
    }
    const host_detail::CommandRecord* record = host_detail::Registry::instance().findCommand(name);
    if (record == nullptr)
        return false;
    source.creator = record->creator;
    source.syntaxCreator = record->syntaxCreator;
    if (record->kind == host_detail::CommandRecord::Kind::kContextCommand)
        source.contextCommand = record;
    return true;
}

void showError(const std::string& command, const std::string& text, const RunOptions& options) {
    if (options.display)
        host_detail::display(host_detail::DisplayKind::kError, command + ": " + text);
}

// Puts back the result of the command that was running when a nested command
// started.
class ResultScope {
public:
    // Clearing after the move gives the nested command an empty result to fill; the destructor
    // moves the outer result back even on an early return.
    ResultScope() : saved(std::move(host_detail::currentCommandResult())) {
        host_detail::clearCurrentCommandResult();
    }
    ~ResultScope() { host_detail::currentCommandResult() = std::move(saved); }
    ResultScope(const ResultScope&) = delete;
    ResultScope& operator=(const ResultScope&) = delete;

private:
    host_script::ResultValue saved;
};

// doIt, with exceptions that escape a command turned into a failure instead of
// ending the session.
MStatus callDoIt(MPxCommand& command, const MArgList& args) {
    // Both catch clauses keep a throwing doIt from unwinding through the engine; the command
    // object is still freed by its owner in runCommand.
    try {
        return command.doIt(args);
    } catch (const std::exception& error) {
        return MStatus(MS::kFailure, MString("unexpected exception: ") + error.what());
    } catch (...) {
        return MStatus(MS::kFailure, "unexpected exception");
    }
}

// undoName, when given, is the statement's text that may be taken for the undo queue
// rather than copied: a statement may carry a whole pasted document.
MStatus runCommand(const host_script::Statement& statement, const MArgList& args,
                   const RunOptions& options, host_script::ResultValue* result,
                   std::string* undoName) {
    const std::string& name = statement.command;
    CommandSource source;
    // A name that is found but has no creator is reported the same way as an unknown name, with
    // kNotFound.
    if (!findCommand(name, source) || source.creator == nullptr) {
        const std::string text = "Cannot find procedure \"" + name + "\".";
        showError(name, text, options);
        return MStatus(MS::kNotFound, MString(text.c_str()));
    }
    // The scope starts only after the lookup, so a name that is not found never counts as a
    // command run for the view.
    CommandRunScope runScope;
    // Context commands return before the undo step, so they never enter the undo queue.
    if (source.contextCommand != nullptr) {
        ResultScope scope;
        std::string contextName;
        const MStatus status =
            host_viewport::makeContext(*source.contextCommand, args, contextName);
        if (!status) {
            showError(name, status.errorString().asChar(), options);
            return status;
        }
        if (options.display)
            host_detail::display(host_detail::DisplayKind::kInfo,
                                 host_script::resultLine(contextName));
        if (result != nullptr)
            *result = MString(contextName.c_str());
        return status;
    }

    // The unique_ptr owns the command and frees it on every return, unless ownership is moved into
    // the undo queue below.
    std::unique_ptr<MPxCommand> command(static_cast<MPxCommand*>(source.creator()));
    if (source.syntaxCreator != nullptr)
        host_detail::CommandAccess::setSyntax(*command, source.syntaxCreator());

    ResultScope scope;
    const MStatus status = callDoIt(*command, args);
    // This reads the result before the ResultScope destructor restores the outer result at the end
    // of this function.
    host_script::ResultValue& produced = host_detail::currentCommandResult();
    if (!status) {
        showError(name, status.errorString().asChar(), options);
        return status;
    }
    if (options.display && host_script::hasResult(produced))
        host_detail::display(host_detail::DisplayKind::kInfo,
                             host_script::resultLine(host_script::formatValue(produced)));
    if (result != nullptr)
        *result = produced;
    // Only a command that succeeded, reports itself undoable and runs with undo enabled is queued.
    // When undoName is given, its text is moved into the queue; otherwise the statement's text is
    // copied.
    if (options.undoEnabled && command->isUndoable())
        UndoQueue::instance().push(std::move(command),
                                   undoName != nullptr ? std::move(*undoName) : statement.text);
    return status;
}

} // namespace

bool commandExists(const std::string& name) {
    CommandSource source;
    return findCommand(name, source);
}

MStatus runStatement(const host_script::Statement& statement, const MArgList& args,
                     const RunOptions& options, host_script::ResultValue* result) {
    // No undoName is passed, so an undoable command gets a copy of the statement text.
    return runCommand(statement, args, options, result, nullptr);
}

MStatus runScript(std::string_view text, const RunOptions& options,
                  host_script::ResultValue* result) {
    host_script::ParseResult parsed = host_script::parseScript(text);
    if (!parsed.ok()) {
        if (options.display)
            host_detail::display(host_detail::DisplayKind::kError, parsed.error);
        return MStatus(MS::kInvalidParameter, MString(parsed.error.c_str()));
    }
    MStatus status;
    // Each statement runs once, so its texts move on to the arguments and the undo queue.
    for (host_script::Statement& statement : parsed.statements) {
        const MArgList args = host_script::toArgList(std::move(statement));
        status = runCommand(statement, args, options, result, &statement.text);
        // The first failing statement stops the script and its status is returned. An empty script
        // returns a default-constructed status.
        if (!status)
            return status;
    }
    return status;
}

} // namespace host_commands
