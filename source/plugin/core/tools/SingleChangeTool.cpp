#include "core/tools/SingleChangeTool.h"

#include "core/FlushUpdates.h"
#include "core/SkinLayerManager.h"

// requireManager, requireLayer and initSelectionWeight live with the tools command
// (toolsCommand.cpp): every argument failure of every tool is reported from there.

MStatus SingleChangeTool::redoIt() {
    if (manager == nullptr)
        return MS::kSuccess;
    FlushUpdates scope(*manager);
    change.redo();
    manager->getDisplay().markAll();
    return MS::kSuccess;
}

MStatus SingleChangeTool::undoIt() {
    if (manager == nullptr)
        return MS::kSuccess;
    FlushUpdates scope(*manager);
    change.undo();
    manager->getDisplay().markAll();
    return MS::kSuccess;
}
