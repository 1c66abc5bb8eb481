#pragma once

// "transfer": copies the whole layer tree of the "source" mesh onto the "target" mesh, moving
// influence weights along "influencesMapping". Undo takes the created layers out of the target
// (the tool holds them meanwhile); redo puts the same layer objects back.

#include "core/tools/SingleTool.h"

#include <memory>
#include <vector>

class SkinLayer;
class SkinLayerManager;

class TransferWeightsTool : public SingleTool {
public:
    MStatus doIt(const rapidjson::Document& document) override;
    MStatus redoIt() override;
    MStatus undoIt() override;
    ~TransferWeightsTool() override;

private:
    // In creation order, parents before their children.
    std::vector<SkinLayer*> createdLayers;
    // Filled by undo, emptied by redo.
    std::vector<std::unique_ptr<SkinLayer>> ownedLayers;
    SkinLayerManager* targetManager = nullptr;
};
