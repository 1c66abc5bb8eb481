#pragma once

// The mirror effect of one layer: which parts of the layer are mirrored, and the mirrored
// result. The rest of the plug-in reads a layer's weights through the effective getters, so a
// layer with a mirror effect is mixed, displayed and exported as its mirrored self.

#include "core/LayerWeightData.h"
#include "core/transfer/MirrorOptions.h"

#include <functional>
#include <utility>

class LayerEffects {
public:
    explicit LayerEffects(LayerWeightData& source) : source(source) {
        mirrorOptions.direction = Transfer::positiveToNegative;
    }
    LayerEffects(const LayerEffects&) = delete;
    LayerEffects& operator=(const LayerEffects&) = delete;

    const Transfer::MirrorOptions& getMirrorOptions() const { return mirrorOptions; }
    bool isMirrorEnabled() const { return mirrorOptions.anyPartMirrored(); }
    // Takes over direction and flags, then always reports a change: even unchanged options ask
    // for a fresh mirror.
    void setMirrorOptions(const Transfer::MirrorOptions& options);
    // Something the mirror reads besides the layer changed (axis, width, influence mapping):
    // only layers that mirror anything need to recompute.
    void otherInputsToMirrorChanged();

    void setChangedCallback(std::function<void()> callback) {
        changedCallback = std::move(callback);
    }

    // The mirrored part when it is mirrored, else the layer's own.
    InfluenceWeightsMap& getEffectiveInfluenceWeights() {
        return mirrorOptions.mirrorWeights ? mirroredData.influenceWeightList
                                           : source.influenceWeightList;
    }
    const InfluenceWeightsMap& getEffectiveInfluenceWeights() const {
        return const_cast<LayerEffects*>(this)->getEffectiveInfluenceWeights();
    }
    SkinLayerWeightList& getEffectiveMask() {
        return mirrorOptions.mirrorMask ? mirroredData.mask : source.mask;
    }
    const SkinLayerWeightList& getEffectiveMask() const {
        return const_cast<LayerEffects*>(this)->getEffectiveMask();
    }
    SkinLayerWeightList& getEffectiveDq() {
        return mirrorOptions.mirrorDq ? mirroredData.dqWeights : source.dqWeights;
    }
    const SkinLayerWeightList& getEffectiveDq() const {
        return const_cast<LayerEffects*>(this)->getEffectiveDq();
    }

    // Output of the mirror for the parts that are mirrored.
    LayerWeightData& getMirroredData() { return mirroredData; }
    const LayerWeightData& getMirroredData() const { return mirroredData; }
    LayerWeightData& getSource() { return source; }
    const LayerWeightData& getSource() const { return source; }

private:
    Transfer::MirrorOptions mirrorOptions;
    LayerWeightData mirroredData;
    LayerWeightData& source;
    std::function<void()> changedCallback = [] {};
};
