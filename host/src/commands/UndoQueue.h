#pragma once

// The host's undo queue: undoable commands that ran, each with the statement text it was
// run as, and a position between what undo and redo would act on. The queue owns the
// command objects; they may come from plug-ins, so it must be flushed before a plug-in's
// code is unloaded.

#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace host_commands {

class UndoQueue {
public:
    static UndoQueue& instance();

    // Keeps a command that did its work; whatever could have been redone is destroyed, as
    // a new edit makes it meaningless.
    void push(std::unique_ptr<MPxCommand> command, std::string name);
    // Undoes the last command done. kNotFound when there is none; the name of the command
    // is given back either way it ran. A failing undoIt leaves the command where it was.
    MStatus undo(std::string& name);
    MStatus redo(std::string& name);
    // Destroys every command, newest first (later commands may refer to what earlier ones
    // made).
    void flush();

    // Names of what undo and redo would act on; empty when nothing.
    std::string undoName() const;
    std::string redoName() const;
    std::size_t size() const { return entries.size(); }
    std::size_t undoableCount() const { return done; }

    ~UndoQueue();

private:
    UndoQueue() = default;
    void dropRedoable();

    struct Entry {
        std::unique_ptr<MPxCommand> command;
        std::string name;
    };
    std::vector<Entry> entries;
    // entries[0, done) can be undone, entries[done, size) redone.
    std::size_t done = 0;
};

} // namespace host_commands
