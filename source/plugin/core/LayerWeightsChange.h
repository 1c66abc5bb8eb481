#pragma once

// What an operation on one layer's weights did, for the undo queue: before-images of the
// touched ranges of the layer's influence weights, mask and blend weights. Bind it with
// setLayer, then call saveUndoInfo on the matching part before each modification.

#include "core/InfluenceWeightsMap.h"
#include "core/SkinLayerUndoRedoWeightsChange.h"
#include "core/SkinLayerWeightList.h"

class SkinLayer;

class LayerWeightsChange {
public:
    LayerWeightsChange() = default;
    LayerWeightsChange(const LayerWeightsChange&) = delete;
    LayerWeightsChange& operator=(const LayerWeightsChange&) = delete;

    // The layer must outlive this record.
    void setLayer(SkinLayer& layer);
    // Both re-mix the whole layer once; a record never bound does nothing.
    void undo();
    void redo();
    bool isUndoable() const { return layer != nullptr; }

    SkinLayer* layer = nullptr;
    SkinLayerUndoRedo::WeightsChange<SkinLayerUndoRedo::VertexInfluenceData, InfluenceWeightsMap>
        weights;
    SkinLayerUndoRedo::WeightsChange<SkinLayerUndoRedo::VertexWeightData, SkinLayerWeightList> mask;
    SkinLayerUndoRedo::WeightsChange<SkinLayerUndoRedo::VertexWeightData, SkinLayerWeightList>
        dqWeights;
};
