/*
 * Copies a whole layer tree from one skin layer manager onto another mesh. transferLayers builds a
 * single non-mirrored vertex association from the source mesh, or from the reference mesh, onto
 * the destination in world space. transferChildren then recreates the source layers depth first
 * under the destination root. For each new layer, transferLayer fills its weights, dual-quaternion
 * weights and mask at full blend over every destination vertex. FlushUpdates holds back the
 * destination's mixing until the whole tree is in place.
 */
#include "core/FlushUpdates.h"
#include "core/LayerWeightsChange.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/transfer/ReferenceMeshHolder.h"
#include "core/transfer/transfer.h"
#include "core/transfer/transferPasses.h"
#include "core/vertexrange.h"

#include <maya/MMatrix.h>

namespace Transfer {

namespace {

// A transfer has no seam, so every destination vertex takes the mapped source value outright.
float fullBlend(const VertexTransferInfo&) {
    return 1.0f;
}

// A manager without an output mesh in the scene (the reference mesh's own) sits at the origin.
MMatrix worldMatrixOrIdentity(const SkinLayerManager& manager) {
    MMatrix matrix;
    if (!manager.getOutputMeshTransform(matrix))
        return MMatrix();
    return matrix;
}

// True only while a holder instance exists and owns this very manager.
bool isReferenceMeshManager(const SkinLayerManager& manager) {
    return ReferenceMeshHolder::instance != nullptr &&
           ReferenceMeshHolder::instance->getManager() == &manager;
}

void transferChildren(const SkinLayer& sourceParent, SkinLayer& destinationParent,
                      SkinLayerManager& destination, const WeightTransferAssociation& association,
                      const VertexRange& range, std::vector<SkinLayer*>& created) {
    for (const SkinLayer* child : sourceParent.getChildren()) {
        // Each copy gets a fresh id and goes into created before its children do, so parents come
        // first.
        SkinLayer* layer = destination.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
        created.push_back(layer);
        layer->setParent(&destinationParent, -1);
        layer->setName(child->getName());
        layer->setOpacity(child->getOpacity());
        layer->setEnabled(child->isEnabled());
        layer->getEffects().setMirrorOptions(child->getEffects().getMirrorOptions());
        // Content is filled in before the subtree is built, and no undo is recorded for newly made
        // layers.
        transferLayer(range, *child, *layer, association, nullptr);
        transferChildren(*child, *layer, destination, association, range, created);
        // Marks the layer changed over every vertex, with every change flag the range carries.
        layer->vertexRangeChanged(range);
    }
}

} // namespace

MStatus transferLayers(SkinLayerManager& source, SkinLayerManager& destination,
                       VertexMappingMode mode, const InfluencesMapping& mapping,
                       std::vector<SkinLayer*>& created) {
    // The source root's children are walked while the destination root gains children.
    if (&source == &destination)
        return MStatus(MS::kInvalidParameter, "layers cannot be transferred onto their own mesh");
    // The mix of all created layers happens once, when this scope closes on return.
    FlushUpdates scope(destination);

    const MMatrix destinationTransform = worldMatrixOrIdentity(destination);
    MObject sourceMesh = source.getInputMesh();
    // A default MMatrix is the identity, which the reference mesh keeps as its source transform.
    MMatrix sourceTransform;
    if (isReferenceMeshManager(source))
        sourceMesh = ReferenceMeshHolder::instance->getMesh();
    else
        sourceTransform = worldMatrixOrIdentity(source);

    WeightTransferAssociation association;
    association.mapping.copyFrom(mapping);
    // The axis only matters when mirroring, so x serves as the axis. A failed build returns before
    // any layer is made, leaving created as it was.
    const MStatus built = association.associations.initVertexTransferFrom(
        sourceMesh, destination.getInputMesh(), false, sourceTransform, destinationTransform,
        VardelGlobal::AXIS_X, mode);
    if (!built)
        return built;

    VertexRange range;
    range.setToAllVerts(destination.getMeshVertCount());
    range.changeType = VertexRange::CHANGE_ALL;
    transferChildren(*source.getRootLayer(), *destination.getRootLayer(), destination, association,
                     range, created);
    return MS::kSuccess;
}

void transferLayer(const VertexRange& range, const LayerWeightData& source,
                   LayerWeightData& destination, const WeightTransferAssociation& association,
                   LayerWeightsChange* undo) {
    // Without a mapping or an association, destination is left unchanged.
    if (!association.mapping.isInitialized() || !association.associations.isInitialized())
        return;
    const VertexTransferAssociations& associations = association.associations;
    const BlendWeightFunc blend = fullBlend;
    // Each part is transferred only when the source holds it. The destination's own arrays serve
    // as the initial values the pass starts from.
    if (source.influenceWeightList.isInitialized())
        transferInfluenceWeights(source.influenceWeightList, destination.influenceWeightList,
                                 destination.influenceWeightList, associations, association.mapping,
                                 range, blend, undo != nullptr ? &undo->weights : nullptr);
    if (source.dqWeights.isInitialized())
        transferWeightList(source.dqWeights, destination.dqWeights, destination.dqWeights,
                           associations, association.mapping, range, blend,
                           undo != nullptr ? &undo->dqWeights : nullptr);
    if (source.mask.isInitialized())
        transferWeightList(source.mask, destination.mask, destination.mask, associations,
                           association.mapping, range, blend,
                           undo != nullptr ? &undo->mask : nullptr);
}

} // namespace Transfer
