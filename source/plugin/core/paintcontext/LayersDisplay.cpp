#include "core/paintcontext/LayersDisplay.h"

#include "core/SkinLayer.h"
#include "core/paintcontext/DisplayColors.h"
#include "core/paintcontext/displayColorRules.h"

#include <vector>

void LayersDisplay::markRange(const VertexRange& range) {
    // Without colours (no display yet) and with every colour stale there is nothing to note:
    // resize and the pending recomputation cover these vertices.
    if (allDirty || colors.empty() || range.empty())
        return;
    if (!range.isIndexed() && range.changedFrom == 0 && range.changedTo >= vertexCount()) {
        markAll();
        return;
    }
    dirty.extendWith(range);
    // Past half the mesh, one walk over every colour is cheaper than a set of indices.
    if (dirty.isIndexed() && dirty.size() > vertexCount() / 2)
        markAll();
}

void LayersDisplay::markAll() {
    allDirty = true;
    dirty.reset();
}

void LayersDisplay::resize(unsigned int count) {
    colors.resize(count);
    markAll();
}

void LayersDisplay::setSettings(const Settings& newSettings) {
    if (newSettings == settings)
        return;
    settings = newSettings;
    markAll();
    refreshScreen();
}

void LayersDisplay::refreshScreen() {
    if (refreshFunction)
        refreshFunction();
}

void LayersDisplay::clearDirty() {
    allDirty = false;
    dirty.reset();
}

void LayersDisplay::recalcDirtyRange(const SkinLayer* layer) {
    if (!hasDirtyVertices()) {
        clearDirty();
        return;
    }
    VertexRange all;
    if (allDirty)
        all.setToAllVerts(vertexCount());
    else
        dirty.rebuildSortedCache();
    const VertexRange& range = allDirty ? all : dirty;
    if (layer == nullptr)
        DisplayColorRules::fillFlat(colors, range, DisplayColors::emptyInfluenceColor);
    else
        calculateColors(*layer, range);
    clearDirty();
}

void LayersDisplay::calculateColors(const SkinLayer& layer, const VertexRange& range) {
    using namespace DisplayColorRules;
    const LayerEffects& effects = layer.getEffects();
    const bool effective = settings.layerEffectsDisplay;
    const InfluenceWeightsMap& weights =
        effective ? effects.getEffectiveInfluenceWeights() : layer.influenceWeightList;
    const std::int32_t target = layer.getCurrPaintTarget();

    if (target == PAINT_TARGET_MASK || target == PAINT_TARGET_DQ) {
        const SkinLayerWeightList& list =
            target == PAINT_TARGET_MASK ? (effective ? effects.getEffectiveMask() : layer.mask)
                                        : (effective ? effects.getEffectiveDq() : layer.dqWeights);
        const VertexValues values = VertexValues::of(list);
        if (!values.exists())
            fillFlat(colors, range, DisplayColors::emptyMaskColor);
        else if (target == PAINT_TARGET_MASK)
            displayMaskWeights(colors, range, values, weights);
        else
            displayGreyRamp(colors, range, values);
        return;
    }

    // Any other target (an influence, or none chosen yet) shows influence weights; with no
    // influence chosen no column is the current one.
    switch (settings.weightsDisplayMode) {
    case 0:
        displayColorizedWeights(colors, range, weights, target, columnColors);
        return;
    case 1:
    case 2: {
        const VertexValues column = VertexValues::column(weights, target);
        if (!column.exists())
            fillFlat(colors, range, DisplayColors::emptyInfluenceColor);
        else if (settings.weightsDisplayMode == 1)
            displayGreyRamp(colors, range, column);
        else
            displayColorRampOver(colors, range, column);
        return;
    }
    default:
        // An unknown mode leaves the colours as they are.
        return;
    }
}
