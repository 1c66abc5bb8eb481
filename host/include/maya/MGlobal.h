#pragma once

#include <maya/MSelectionList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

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

    // Messages: "TEXT", "// Warning: TEXT //", "// Error: TEXT //", each on its own line.
    static void displayInfo(const MString& text);
    static void displayWarning(const MString& text);
    static void displayError(const MString& text);
};
