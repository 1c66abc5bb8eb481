#pragma once

// The stroke command, "vrdl2BrushHandlerCmd": paints from scripts with the brush of the paint
// tool. "-beginStroke" begins a stroke on the current layer and paint target of a layer
// manager, each "-stamp" applies a surface stamp centred on the first of its "-verts", and
// "-endStroke" ends the stroke. The whole stroke undoes and redoes as one step, through the
// command that began it.
//
// One handler serves every invocation. The stroke's neighbour table and undo record are
// shared between that handler and the "-beginStroke" command object, so stamps keep painting
// whatever the host does with its undo queue until the next "-beginStroke".

#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MSyntax.h>

#include <memory>

class LayerWeightsChange;
class MArgDatabase;
class SkinLayerManager;
class SurfaceNeighbourPointCloud;

class BrushHandlerCmd : public MPxCommand {
public:
    static constexpr const char* COMMAND_NAME = "vrdl2BrushHandlerCmd";

    static void* creator();
    static MSyntax syntaxCreator();
    // Forgets the stroke in progress, at plug-in unload: its layer and manager go with the
    // scene.
    static void forgetStroke();

    MStatus doIt(const MArgList& args) override;
    MStatus undoIt() override;
    MStatus redoIt() override;
    // Exactly when this invocation began a stroke.
    bool isUndoable() const override { return change != nullptr; }

private:
    MStatus beginStroke(const MArgDatabase& arguments);
    MStatus stamp(const MArgDatabase& arguments);

    std::shared_ptr<SurfaceNeighbourPointCloud> neighbours;
    std::shared_ptr<LayerWeightsChange> change;
};
