#pragma once

#include <maya/MArgList.h>
#include <maya/MStatus.h>

// Base of commands defined by plug-ins. The host makes one object per invocation with the
// creator given at registration and calls doIt; an undoable command then stays in the undo
// queue and is called back with undoIt and redoIt.
class MPxCommand {
public:
    MPxCommand() = default;
    virtual ~MPxCommand() = default;
    MPxCommand(const MPxCommand&) = delete;
    MPxCommand& operator=(const MPxCommand&) = delete;

    virtual MStatus doIt(const MArgList& args) = 0;
    virtual MStatus undoIt() { return MS::kFailure; }
    virtual MStatus redoIt() { return MS::kFailure; }
    virtual bool isUndoable() const { return false; }
    virtual bool hasSyntax() const { return true; }
};
