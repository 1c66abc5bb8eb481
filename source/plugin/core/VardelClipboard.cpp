#include "core/VardelClipboard.h"

#include "core/FlushUpdates.h"
#include "core/LayerWeightsChange.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/normalization.h"
#include "core/vertexrange.h"

#include <algorithm>

namespace VardelClipboard {

namespace {

bool isInfluenceTarget(std::int32_t target) {
    return target >= 0;
}

VertexRange allVertices(unsigned int count) {
    VertexRange range;
    range.setToAllVerts(count);
    range.changeType = VertexRange::CHANGE_ALL;
    return range;
}

// A list is saved over every mesh vertex; one that is shorter than the mesh (never true for a
// list the layer grew with its mesh, but cheap to honour) only over the values it has, since a
// snapshot reads each vertex of its range.
VertexRange listRange(const SkinLayerWeightList& list, unsigned int meshVertCount) {
    const unsigned int count = list.isInitialized()
                                   ? std::min<unsigned int>(list.getSize(), meshVertCount)
                                   : meshVertCount;
    return allVertices(count);
}

SkinLayerWeightList* listOfTarget(SkinLayer& layer, std::int32_t target) {
    if (target == PAINT_TARGET_MASK)
        return &layer.mask;
    if (target == PAINT_TARGET_DQ)
        return &layer.dqWeights;
    return nullptr;
}

Clipboard::ListUndoRecord& listRecordOfTarget(LayerWeightsChange& undo, std::int32_t target) {
    return target == PAINT_TARGET_MASK ? undo.mask : undo.dqWeights;
}

// The operation is a template argument so the inner loop carries no branch per value.
template <bool clamp>
void applyOperation(PasteOperation operation, float* target, std::size_t stride,
                    const std::vector<float>& values, std::size_t targetCount) {
    const std::size_t count = std::min(values.size(), targetCount);
    switch (operation) {
    case PASTE_REPLACE:
        applyPasteOperation<PASTE_REPLACE, clamp>(target, stride, values.data(), count);
        break;
    case PASTE_ADD:
        applyPasteOperation<PASTE_ADD, clamp>(target, stride, values.data(), count);
        break;
    case PASTE_SUBTRACT:
        applyPasteOperation<PASTE_SUBTRACT, clamp>(target, stride, values.data(), count);
        break;
    }
}

// Pasted columns first share one total between themselves, then push the other columns down
// to what is left, so pasted weights win over existing ones.
void capRowsKeepingPastedColumns(InfluenceWeightsMap& map, const Normalization::Mask& columns) {
    const unsigned int stride = map.getNumInfluences();
    const unsigned int numVerts = map.getNumVerts();
    float* row = map.getVertWeights();
    for (unsigned int v = 0; v < numVerts; ++v, row += stride) {
        Normalization::capWeightsToMaxValue_onlyMasked(row, stride, 1.0f, columns.get());
        Normalization::capWeightsToMaxValue_masked(row, stride, 1.0f, columns.get());
    }
}

} // namespace

bool Clipboard::hasInfluenceTargets() const {
    return std::any_of(items.begin(), items.end(),
                       [](const ClipboardItem& item) { return isInfluenceTarget(item.target); });
}

bool Clipboard::hasTarget(std::int32_t target) const {
    return std::any_of(items.begin(), items.end(),
                       [&](const ClipboardItem& item) { return item.target == target; });
}

// ---- cut and copy

void Clipboard::cutCopyFrom(SkinLayer& layer, bool cut, std::int32_t target,
                            LayerWeightsChange* undo) {
    items.emplace_back();
    ClipboardItem& item = items.back();
    item.target = target;
    if (undo != nullptr)
        undo->setLayer(layer);

    if (isInfluenceTarget(target)) {
        cutCopyInfluence(layer, cut, undo, item);
    } else if (SkinLayerWeightList* list = listOfTarget(layer, target)) {
        cutCopyWeightList(cut, undo != nullptr ? &listRecordOfTarget(*undo, target) : nullptr,
                          *list, item);
    }
    // Any other negative target names nothing to copy; its item stays empty.

    if (cut)
        layer.wholeLayerChanged(VertexRange::CHANGE_ALL);
}

void Clipboard::cutCopyInfluence(SkinLayer& layer, bool cut, LayerWeightsChange* undo,
                                 ClipboardItem& item) {
    InfluenceWeightsMap& map = layer.influenceWeightList;
    // Several influence targets of one cut share a single before-image of the whole map.
    if (undo != nullptr && undo->weights.numChanges() == 0)
        undo->weights.saveUndoInfo(allVertices(layer.getManager().getMeshVertCount()));

    float* cell = map.getLogicalInfluence(static_cast<unsigned int>(item.target));
    if (cell == nullptr)
        return;
    const std::size_t stride = map.getNumInfluences();
    const unsigned int numVerts = map.getNumVerts();
    item.weights.resize(numVerts);
    float* out = item.weights.data();
    for (unsigned int v = 0; v < numVerts; ++v, cell += stride) {
        out[v] = *cell;
        if (cut)
            *cell = 0.0f;
    }
}

void Clipboard::cutCopyWeightList(bool cut, ListUndoRecord* undo, SkinLayerWeightList& list,
                                  ClipboardItem& item) {
    if (undo != nullptr)
        undo->saveUndoInfo(allVertices(list.isInitialized() ? list.getSize() : 0));
    if (!list.isInitialized())
        return;
    float* values = list.getWeights();
    item.weights.assign(values, values + list.getSize());
    if (cut)
        std::fill(values, values + list.getSize(), 0.0f);
}

// ---- paste

void Clipboard::restoreTo(SkinLayer& layer, PasteOperation operation, LayerWeightsChange& undo) {
    SkinLayerManager& manager = layer.getManager();
    FlushUpdates scope(manager);
    const unsigned int meshVertCount = manager.getMeshVertCount();
    InfluenceWeightsMap& map = layer.influenceWeightList;

    // Everything a paste may touch is saved before the first value changes.
    undo.setLayer(layer);
    if (hasInfluenceTargets())
        undo.weights.saveUndoInfo(allVertices(meshVertCount));
    if (hasTarget(PAINT_TARGET_MASK))
        undo.mask.saveUndoInfo(listRange(layer.mask, meshVertCount));
    if (hasTarget(PAINT_TARGET_DQ))
        undo.dqWeights.saveUndoInfo(listRange(layer.dqWeights, meshVertCount));

    // Columns are added before the mask is sized: adding one may widen every row. A map without
    // rows (no mesh yet) has nowhere to put a column.
    const bool mapHasRows = map.getNumVerts() > 0;
    if (mapHasRows) {
        for (const ClipboardItem& item : items) {
            if (isInfluenceTarget(item.target))
                map.addInfluenceMapping(static_cast<unsigned int>(item.target));
        }
    }

    Normalization::Mask unpastedColumns = Normalization::makeMask(map.getNumInfluences());
    for (const ClipboardItem& item : items) {
        if (isInfluenceTarget(item.target)) {
            if (!mapHasRows)
                continue;
            const unsigned int column =
                map.getPhysicalIndexIfExists(static_cast<unsigned int>(item.target));
            unpastedColumns.set(column, false);
            applyOperation<false>(operation, map.getVertWeights() + column, map.getNumInfluences(),
                                  item.weights, map.getNumVerts());
        } else if (SkinLayerWeightList* list = listOfTarget(layer, item.target)) {
            // Sizing first turns a missing list into zeros the item is applied onto. A list
            // longer than the mesh keeps its tail, which the undo record does not cover.
            list->resize(meshVertCount, 0.0f);
            applyOperation<true>(operation, list->getWeights(), 1, item.weights,
                                 std::min(list->getSize(), meshVertCount));
        }
    }

    if (map.isInitialized())
        capRowsKeepingPastedColumns(map, unpastedColumns);

    layer.wholeLayerChanged(VertexRange::CHANGE_ALL);
}

} // namespace VardelClipboard
