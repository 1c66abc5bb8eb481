// select [-r|-add|-d|-cl] ITEM...: undoable changes of the active selection.

#include "BuiltinArgs.h"

#include "../commands/BuiltinCommands.h"

#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>

namespace host_builtins {

namespace {

class SelectCommand : public MPxCommand {
public:
    // The selection is captured before and after the change, so undo and redo replay whole
    // snapshots instead of recomputing the edit.
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"r", "replace", 0},
                                             {"add", "add", 0},
                                             {"d", "deselect", 0},
                                             {"tgl", "toggle", 0},
                                             {"cl", "clear", 0}});
        if (!status)
            return status;
        // Taken before validation, so a refused -cl or a bad name returns after the snapshot with
        // the selection unchanged.
        MGlobal::getActiveSelectionList(before);
        if (parsed.isSet("cl")) {
            if (parsed.objectCount() != 0)
                return invalid("select -cl takes no objects");
            MGlobal::clearSelectionList();
        } else {
            MSelectionList items;
            if (!(status = selectionFromNames(parsed.objectStrings(), items)))
                return status;
            // The adjustment decides how items combine with the current selection.
            MGlobal::setActiveSelectionList(items, adjustment(parsed));
        }
        MGlobal::getActiveSelectionList(after);
        return MS::kSuccess;
    }
    // Undo restores the exact earlier selection, whichever mode made the change.
    MStatus undoIt() override { return MGlobal::setActiveSelectionList(before); }
    MStatus redoIt() override { return MGlobal::setActiveSelectionList(after); }
    bool isUndoable() const override { return true; }

private:
    // Precedence is add, then deselect, then toggle, else replace; for example, -add -d adds.
    static MGlobal::ListAdjustment adjustment(const BuiltinArgs& parsed) {
        if (parsed.isSet("add"))
            return MGlobal::kAddToList;
        if (parsed.isSet("d"))
            return MGlobal::kRemoveFromList;
        if (parsed.isSet("tgl"))
            return MGlobal::kXORWithList;
        return MGlobal::kReplaceList;
    }

    MSelectionList before;
    MSelectionList after;
};

host_commands::BuiltinCommands::Installer installer("select",
                                                    []() -> void* { return new SelectCommand; });

} // namespace

} // namespace host_builtins
