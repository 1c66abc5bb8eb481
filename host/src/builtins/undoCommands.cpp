// undo, redo, flushUndo and undoInfo: the host's undo queue from scripts.

#include "BuiltinArgs.h"

#include "../commands/BuiltinCommands.h"
#include "../commands/UndoQueue.h"

#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>

namespace host_builtins {

namespace {

using host_commands::UndoQueue;

// Nothing left to undo or redo is worth a warning, not a failure: scripts undo "as far as
// possible".
MStatus stepQueue(bool forward) {
    // Receives the name of the entry that was undone or redone, for the info line below.
    std::string name;
    UndoQueue& queue = UndoQueue::instance();
    const MStatus status = forward ? queue.redo(name) : queue.undo(name);
    // Only kNotFound is turned into a warning, using the queue's own text; any other failure is
    // returned unchanged below.
    if (status.statusCode() == MS::kNotFound) {
        MGlobal::displayWarning(status.errorString());
        return MS::kSuccess;
    }
    if (!status)
        return status;
    // For example, redoing an entry named "createNode mesh" shows "// Redo: createNode mesh //".
    MGlobal::displayInfo(MString(forward ? "// Redo: " : "// Undo: ") + name.c_str() + " //");
    return status;
}

// Parses with an empty flag table and steps the queue back only if that parse succeeded.
class UndoCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        const MStatus status = parsed.parse(args, {});
        return status ? stepQueue(false) : status;
    }
};

// Same as undo, but steps the queue forward.
class RedoCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        const MStatus status = parsed.parse(args, {});
        return status ? stepQueue(true) : status;
    }
};

// The queue is flushed only when the parse succeeds; the parse status is returned either way.
class FlushUndoCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        const MStatus status = parsed.parse(args, {});
        if (status)
            UndoQueue::instance().flush();
        return status;
    }
};

class UndoInfoCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        // Both flags take zero values; they only choose which name to return.
        MStatus status = parsed.parse(args, {{"un", "undoName", 0}, {"rn", "redoName", 0}});
        if (!status)
            return status;
        if (!parsed.isQuery())
            return invalid("undoInfo only answers queries (-q -undoName or -q -redoName)");
        const UndoQueue& queue = UndoQueue::instance();
        // If both flags are given, undoName wins because it is checked first.
        if (parsed.isSet("un"))
            setResult(MString(queue.undoName().c_str()));
        else if (parsed.isSet("rn"))
            setResult(MString(queue.redoName().c_str()));
        else
            return invalid("undoInfo -q needs -undoName or -redoName");
        return MS::kSuccess;
    }
};

// These namespace-scope objects add each name to the built-in table during static initialisation;
// each lambda makes a fresh command object for every run.
host_commands::BuiltinCommands::Installer undoInstaller("undo",
                                                        []() -> void* { return new UndoCommand; });
host_commands::BuiltinCommands::Installer redoInstaller("redo",
                                                        []() -> void* { return new RedoCommand; });
host_commands::BuiltinCommands::Installer flushInstaller("flushUndo", []() -> void* {
    return new FlushUndoCommand;
});
host_commands::BuiltinCommands::Installer infoInstaller("undoInfo", []() -> void* {
    return new UndoInfoCommand;
});

} // namespace

} // namespace host_builtins
