/*
 * Keeps undoable commands in a vector split by done. undo calls undoIt on entries[done-1] and
 * moves done down only on success, redo calls redoIt on entries[done] and moves it up only on
 * success, and push first destroys everything at or past done.
 */
#include "UndoQueue.h"

#include <utility>

namespace host_commands {

UndoQueue& UndoQueue::instance() {
    static UndoQueue queue;
    return queue;
}

UndoQueue::~UndoQueue() {
    flush();
}

void UndoQueue::dropRedoable() {
    // Pops from the back, so redoable commands are destroyed newest first.
    while (entries.size() > done)
        entries.pop_back();
}

void UndoQueue::push(std::unique_ptr<MPxCommand> command, std::string name) {
    dropRedoable();
    entries.push_back(Entry{std::move(command), std::move(name)});
    done = entries.size();
}

MStatus UndoQueue::undo(std::string& name) {
    // When there is nothing to undo, name is left unchanged.
    if (done == 0)
        return MStatus(MS::kNotFound, "There are no more commands to undo.");
    Entry& entry = entries[done - 1];
    name = entry.name;
    const MStatus status = entry.command->undoIt();
    if (status)
        --done;
    return status;
}

MStatus UndoQueue::redo(std::string& name) {
    if (done == entries.size())
        return MStatus(MS::kNotFound, "There are no more commands to redo.");
    Entry& entry = entries[done];
    name = entry.name;
    const MStatus status = entry.command->redoIt();
    if (status)
        ++done;
    return status;
}

void UndoQueue::flush() {
    while (!entries.empty())
        entries.pop_back();
    done = 0;
}

std::string UndoQueue::undoName() const {
    return done > 0 ? entries[done - 1].name : "";
}

std::string UndoQueue::redoName() const {
    return done < entries.size() ? entries[done].name : "";
}

} // namespace host_commands
