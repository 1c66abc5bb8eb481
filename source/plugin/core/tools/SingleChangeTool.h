#pragma once

// The frame of the weight tools: each changes the influence weights of one layer of one
// manager, blended by the soft selection of the manager's mesh, and records what it changed in
// one LayerWeightsChange that undo and redo replay.

#include "core/LayerWeightsChange.h"
#include "core/SelectionWeight.h"
#include "core/tools/SingleTool.h"

class SkinLayer;
class SkinLayerManager;

class SingleChangeTool : public SingleTool {
public:
    MStatus redoIt() override;
    MStatus undoIt() override;

protected:
    // The manager named by "target"; a failure is reported on the error stream.
    MStatus requireManager(const rapidjson::Document& document);
    // The layer named by the integer "layer", bound to the change record; a failure is reported
    // on the error stream.
    MStatus requireLayer(const rapidjson::Document& document);
    // requireLayer for a tool that writes influence weights: a group's are the mix of its
    // layers, which the next mix would put back, so a group is refused.
    MStatus requireWeightsLayer(const rapidjson::Document& document);
    // The soft selection on the manager's target mesh.
    void initSelectionWeight();

    LayerWeightsChange change;
    SkinLayerManager* manager = nullptr;
    SkinLayer* layer = nullptr;
    SelectionWeight selectionWeight;
};
