#include "core/paintcontext/PaintContextToolCommand.h"

#include <maya/MArgList.h>

void* PaintContextToolCommand::creator() {
    return new PaintContextToolCommand();
}

PaintContextToolCommand::~PaintContextToolCommand() = default;

// The stroke was applied while the mouse moved; running the command again has nothing to add.
MStatus PaintContextToolCommand::doIt(const MArgList&) {
    return MS::kSuccess;
}

MStatus PaintContextToolCommand::undoIt() {
    change.undo();
    return MS::kSuccess;
}

MStatus PaintContextToolCommand::redoIt() {
    change.redo();
    return MS::kSuccess;
}

MStatus PaintContextToolCommand::finalize() {
    MArgList command;
    command.addArg(MString(JOURNAL_NAME));
    return doFinalize(command);
}
