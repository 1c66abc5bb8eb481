#include "core/tools/TransferWeightsTool.h"

#include "core/FlushUpdates.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerChanges.h"
#include "core/SkinLayerManager.h"
#include "core/tools/ToolArguments.h"
#include "core/tools/toolsCommand.h"
#include "core/transfer/transfer.h"

TransferWeightsTool::~TransferWeightsTool() = default;

MStatus TransferWeightsTool::doIt(const rapidjson::Document& document) {
    SkinLayerManager* target = nullptr;
    MStatus status = requireManagerMember(document, "target", target);
    if (!status)
        return status;
    SkinLayerManager* source = nullptr;
    status = requireManagerMember(document, "source", source);
    if (!status)
        return status;
    // Layers copied into their own manager would be read while they are being added.
    if (source == target)
        return MS::kInvalidParameter;

    std::vector<unsigned int> pairs;
    status = ToolArguments::asArray<unsigned int>(
        ToolArguments::findMember(document, "influencesMapping"),
        [](unsigned int value) { return value; }, pairs);
    if (!status)
        return status;
    Transfer::InfluencesMapping mapping;
    ToolArguments::asInfluencesMapping(pairs, mapping);
    if (!mapping.isInitialized())
        return MS::kInvalidParameter;
    // A destination influence the target's skin cluster lacks would take weight that no
    // influence of the skin receives.
    bool destinationsExist = true;
    if (target->hasSkinCluster())
        mapping.forEach([&](unsigned int, unsigned int destination) {
            destinationsExist =
                destinationsExist && SkinLayerChanges::skinClusterHasLogicalInfluence(
                                         target->getSkinCluster(), destination);
        });
    if (!destinationsExist)
        return MS::kInvalidParameter;

    targetManager = target;
    return Transfer::transferLayers(*source, *target, Transfer::closestPoint, mapping,
                                    createdLayers);
}

MStatus TransferWeightsTool::undoIt() {
    if (targetManager == nullptr || !ownedLayers.empty())
        return MS::kSuccess;
    FlushUpdates scope(*targetManager);
    SkinLayer* root = targetManager->getRootLayer();
    for (SkinLayer* layer : createdLayers) {
        std::unique_ptr<SkinLayer> taken = targetManager->removeLayer(layer->getId());
        if (taken == nullptr)
            continue;
        if (taken->getParent() == root)
            taken->setParent(nullptr, SkinLayer::NO_INDEX);
        ownedLayers.push_back(std::move(taken));
    }
    targetManager->findDefaultCurrentLayer();
    return MS::kSuccess;
}

MStatus TransferWeightsTool::redoIt() {
    if (targetManager == nullptr)
        return MS::kSuccess;
    FlushUpdates scope(*targetManager);
    SkinLayer* root = targetManager->getRootLayer();
    for (std::unique_ptr<SkinLayer>& layer : ownedLayers) {
        SkinLayer* returned = layer.get();
        targetManager->addLayer(std::move(layer));
        if (returned->getParent() == nullptr)
            returned->setParent(root, -1);
    }
    ownedLayers.clear();
    targetManager->findDefaultCurrentLayer();
    return MS::kSuccess;
}
