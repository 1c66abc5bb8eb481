/*
 * Runs the "transfer" tool and keeps its result undoable. doIt checks both managers and the
 * mapping, records the target, and lets Transfer::transferLayers fill createdLayers. Undo moves
 * each created layer out of the target into ownedLayers, and redo hands the same objects back.
 */
#include "core/tools/TransferWeightsTool.h"

#include "core/FlushUpdates.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerChanges.h"
#include "core/SkinLayerManager.h"
#include "core/tools/ToolArguments.h"
#include "core/tools/toolsCommand.h"
#include "core/transfer/InfluencesMappingText.h"
#include "core/transfer/transfer.h"

#include <string>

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
        return ToolArguments::invalid("\"source\" and \"target\" name the same layers");

    const rapidjson::Value* pairs = ToolArguments::findMember(document, "influencesMapping");
    Transfer::InfluencesMapping mapping;
    if (pairs == nullptr || !Transfer::influencesMappingFromJson(*pairs, mapping))
        return ToolArguments::invalid(
            "\"influencesMapping\" must be an array of influence indices, in pairs");
    if (!mapping.isInitialized())
        return ToolArguments::invalid("\"influencesMapping\" holds no pair");
    // A destination influence the target's skin cluster lacks would take weight that no
    // influence of the skin receives.
    unsigned int missing = 0;
    // Only the first missing destination is kept and reported; once one is found, the remaining
    // pairs are not looked up. A target without a skin cluster skips this check.
    bool destinationsExist = true;
    if (target->hasSkinCluster())
        mapping.forEach([&](unsigned int, unsigned int destination) {
            if (destinationsExist && !SkinLayerChanges::skinClusterHasLogicalInfluence(
                                         target->getSkinCluster(), destination)) {
                destinationsExist = false;
                missing = destination;
            }
        });
    if (!destinationsExist)
        return ToolArguments::invalid("\"influencesMapping\": the target has no influence " +
                                      std::to_string(missing));

    // Set only after every check has passed, so undo and redo of a refused run find it null and do
    // nothing.
    targetManager = target;
    return Transfer::transferLayers(*source, *target, Transfer::closestPoint, mapping,
                                    createdLayers);
}

MStatus TransferWeightsTool::undoIt() {
    // Held layers mean undo already ran and redo has not, so a second undo in a row changes
    // nothing.
    if (targetManager == nullptr || !ownedLayers.empty())
        return MS::kSuccess;
    FlushUpdates scope(*targetManager);
    SkinLayer* root = targetManager->getRootLayer();
    for (SkinLayer* layer : createdLayers) {
        std::unique_ptr<SkinLayer> taken = targetManager->removeLayer(layer->getId());
        // A created layer the manager no longer finds is skipped and never enters ownedLayers, so
        // redo does not add it.
        if (taken == nullptr)
            continue;
        // Only layers hanging directly under the root are cut loose while held; a layer under
        // another created layer keeps that parent.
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
        // Only the layers undo cut loose come back without a parent; they go under the root again,
        // and the rest return with their created parent.
        if (returned->getParent() == nullptr)
            returned->setParent(root, -1);
    }
    ownedLayers.clear();
    targetManager->findDefaultCurrentLayer();
    return MS::kSuccess;
}
