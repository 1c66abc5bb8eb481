#pragma once

// The undo step of one interactive stroke: the paint context creates it at the press, the
// brush writes the stroke's before-images into its change, and the release hands it to the
// host's undo queue. A command whose change was never bound to a layer (nothing was painted,
// or the press only served the brush-size drag) is not undoable and the host drops it.

#include "core/LayerWeightsChange.h"

#include <maya/MPxToolCommand.h>

class PaintContextToolCommand : public MPxToolCommand {
public:
    static constexpr const char* NAME = "vrdl2PaintContextToolCommand";
    // The journal text of a stroke.
    static constexpr const char* JOURNAL_NAME = "Vardel paint";

    static void* creator();

    ~PaintContextToolCommand() override;
    MStatus doIt(const MArgList& args) override;
    MStatus undoIt() override;
    MStatus redoIt() override;
    bool isUndoable() const override { return change.isUndoable(); }
    MStatus finalize() override;

    LayerWeightsChange change;
};
