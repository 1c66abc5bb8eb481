#pragma once

// Base of the built-in commands that change the scene: their edits go through one modifier,
// which reverts them exactly on undo and applies them again on redo. The active selection
// is part of what they change when a command selects what it made.

#include <maya/MDagModifier.h>
#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>
#include <maya/MSelectionList.h>

namespace host_builtins {

class ModifierCommand : public MPxCommand {
public:
    MStatus undoIt() override {
        const MStatus status = modifier.undoIt();
        if (restoresSelection)
            MGlobal::setActiveSelectionList(selectionBefore);
        return status;
    }
    MStatus redoIt() override {
        const MStatus status = modifier.doIt();
        if (restoresSelection)
            MGlobal::setActiveSelectionList(selectionAfter);
        return status;
    }
    bool isUndoable() const override { return true; }

protected:
    // Call before changing the selection; call selectionChanged after.
    void rememberSelection() {
        restoresSelection = true;
        MGlobal::getActiveSelectionList(selectionBefore);
    }
    void selectionChanged() { MGlobal::getActiveSelectionList(selectionAfter); }

    MDagModifier modifier;

private:
    bool restoresSelection = false;
    MSelectionList selectionBefore;
    MSelectionList selectionAfter;
};

} // namespace host_builtins
