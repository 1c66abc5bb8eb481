#pragma once

#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MRichSelection.h>
#include <maya/MSelectionList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

// Process-wide host services: the active selection, and messages to the user.
class MGlobal {
public:
    enum ListAdjustment {
        kReplaceList,
        kXORWithList,
        kAddToList,
        kRemoveFromList,
        kAddToHeadOfList
    };

    static MStatus getActiveSelectionList(MSelectionList& dest,
                                          bool orderedSelectionIfAvailable = false);
    static MStatus setActiveSelectionList(const MSelectionList& src,
                                          ListAdjustment mode = kReplaceList);
    // The objects a name names (see MSelectionList::add).
    static MStatus getSelectionListByName(const MString& name, MSelectionList& list);
    static MStatus selectByName(const MString& name, ListAdjustment mode = kAddToList);
    static MStatus clearSelectionList();
    // What the user interface shows highlighted; emptied with the scene.
    static MStatus setHiliteList(const MSelectionList& list);
    static MStatus getHiliteList(MSelectionList& list);
    // The active selection widened by the soft selection and symmetry settings (the softSelect
    // and symmetricModelling commands). With both off there is no rich selection: the active
    // selection is given as the main part when defaultToActiveSelection is set, else the
    // result is empty and the call fails with kNotFound.
    static MStatus getRichSelection(MRichSelection& dest, bool defaultToActiveSelection = true);

    // Messages: "TEXT", "// Warning: TEXT //", "// Error: TEXT //", each on its own line.
    static void displayInfo(const MString& text);
    static void displayWarning(const MString& text);
    static void displayError(const MString& text);

    // Runs a script of the command language, synchronously. With displayEnabled the
    // commands show their results and errors; with undoEnabled undoable commands enter the
    // undo queue. The result forms give the last command's result, converted; a result of
    // another kind fails the call.
    static MStatus executeCommand(const MString& command, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static MStatus executeCommand(const MString& command, MString& result,
                                  bool displayEnabled = false, bool undoEnabled = false);
    static MStatus executeCommand(const MString& command, MStringArray& result,
                                  bool displayEnabled = false, bool undoEnabled = false);
    static MStatus executeCommand(const MString& command, int& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static MStatus executeCommand(const MString& command, MIntArray& result,
                                  bool displayEnabled = false, bool undoEnabled = false);
    static MStatus executeCommand(const MString& command, double& result,
                                  bool displayEnabled = false, bool undoEnabled = false);
    static MStatus executeCommand(const MString& command, MDoubleArray& result,
                                  bool displayEnabled = false, bool undoEnabled = false);
    static MString executeCommandStringResult(const MString& command, bool displayEnabled = false,
                                              bool undoEnabled = false, MStatus* status = nullptr);

    // The host's Python facility. This host has no interpreter: it records the text (see the
    // shell's pythonLog), answers the script package's stylus pressure query, and fails
    // anything else.
    static MStatus executePythonCommand(const MString& command, bool displayEnabled = false,
                                        bool undoEnabled = false);
    static MStatus executePythonCommand(const MString& command, MString& result,
                                        bool displayEnabled = false, bool undoEnabled = false);
    static MString executePythonCommandStringResult(const MString& command,
                                                    bool displayEnabled = false,
                                                    bool undoEnabled = false,
                                                    MStatus* status = nullptr);
};
