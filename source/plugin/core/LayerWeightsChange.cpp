/*
 * Binds three before-image records to the layer's lists. Undo and redo restore or reapply all
 * three together, then report one whole-layer change.
 */
#include "core/LayerWeightsChange.h"

#include "core/FlushUpdates.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/vertexrange.h"

void LayerWeightsChange::setLayer(SkinLayer& layer) {
    // The layer pointer also marks the record as bound, which undo, redo and isUndoable all test.
    this->layer = &layer;
    weights.observed(&layer.influenceWeightList);
    mask.observed(&layer.mask);
    dqWeights.observed(&layer.dqWeights);
}

void LayerWeightsChange::undo() {
    if (layer == nullptr)
        return;
    FlushUpdates scope(layer->getManager());
    weights.undo();
    mask.undo();
    dqWeights.undo();
    // One whole-layer change after all three parts, not one per part, so the layer is re-mixed
    // once.
    layer->wholeLayerChanged(VertexRange::CHANGE_ALL);
}

void LayerWeightsChange::redo() {
    if (layer == nullptr)
        return;
    FlushUpdates scope(layer->getManager());
    weights.redo();
    mask.redo();
    dqWeights.redo();
    layer->wholeLayerChanged(VertexRange::CHANGE_ALL);
}
