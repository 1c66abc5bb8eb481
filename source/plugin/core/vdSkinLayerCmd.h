#pragma once

// The layers command, "vrdl2Layers": one command with many flags that edits a skin cluster's
// layer stack and answers questions about it. Every edit is one undoable change object that
// the command keeps for the host's undo queue; queries change nothing.
//
// The command acts on the managers of its objects (or of the selection): the first object
// with layers gives the manager, a second one the second manager (transfer source or target).

#include "core/SkinLayerChanges.h"

#include <maya/MArgDatabase.h>
#include <maya/MPxCommand.h>
#include <maya/MSelectionList.h>
#include <maya/MStatus.h>
#include <maya/MSyntax.h>

#include <cstdint>
#include <memory>

class MArgList;
class MString;
class SkinLayer;
class SkinLayerManager;
class StatusException;

class vdSkinLayerCmd : public MPxCommand {
public:
    static constexpr const char* COMMAND_NAME = "vrdl2Layers";

    static void* creator();
    static MSyntax syntaxCreator();

    ~vdSkinLayerCmd() override;
    MStatus doIt(const MArgList& args) override;
    MStatus undoIt() override;
    MStatus redoIt() override;
    bool isUndoable() const override;

    // What the host is handed for a caught failure: the code, and the message so that the
    // error line names the actual problem.
    static MStatus toStatus(const StatusException& error);

private:
    void detectLayerManager();
    void runEdit();
    void handleQuery();

    // Edit path steps that finish the invocation without a change.
    void configureMirrorMapping();
    void suspendUpdates();
    void reserveWeightsBuffer();
    void setIndexedColor();
    SkinLayerChanges::ChangePtr createUndoableBit();
    SkinLayerChanges::ChangePtr createLayerChange();
    SkinLayerChanges::ChangePtr createWeightsChange();
    SkinLayerChanges::ChangePtr createClipboardChange();
    SkinLayerChanges::ChangePtr createMirrorChange();
    SkinLayerChanges::ChangePtr createToolChange();
    SkinLayerChanges::ChangePtr createTransferChange();

    // Target lookups; each throws a StatusException naming what is missing.
    SkinLayerManager& requireManager() const;
    SkinLayerManager& requireSecondManager() const;
    SkinLayer* getOptionalLayer() const;
    SkinLayer* optionalLayerFromArg(const char* flag) const;
    // The layer the edit or query acts on. Edits refuse the root: it holds the mix of the whole
    // stack, and removing or painting it would take the stack apart.
    SkinLayer& requireLayer() const;
    // The -layerId layer when the flag is given, else the current layer.
    SkinLayer& requireLayerOrCurrent() const;
    SkinLayer& requireLayerFromArg(const char* flag, const char* message) const;
    void requireFlag(const char* flag, const char* message) const;

    // Flag values; reading a flag that is set fails only on a programming error.
    bool isFlagSet(const char* flag) const;
    bool flagArgumentOrDefault(const char* flag, bool defaultValue) const;
    bool boolArgument(const char* flag) const;
    int intArgument(const char* flag) const;
    unsigned int unsignedArgument(const char* flag) const;
    double doubleArgument(const char* flag) const;
    MString stringArgument(const char* flag) const;
    std::int32_t getPaintTarget() const;

    // Queries, one per flag that answers with more than a lookup.
    void queryInfluenceInfo() const;
    void queryLayerDataNode() const;
    void queryUsedInfluences() const;
    void queryVertexWeights() const;
    void queryHasPaintTarget() const;
    void queryLayerDataAttachTarget() const;
    void queryVertexSelectionWeights() const;

    std::unique_ptr<SkinLayerChanges::SkinLayerChange> change;
    SkinLayerManager* layerManager = nullptr;
    SkinLayerManager* secondManager = nullptr;
    MSelectionList selectedObjects;
    const MArgDatabase* arguments = nullptr;
    bool editing = false;
};
