#pragma once

// Weights copied or cut from a layer, waiting to be pasted into a layer of the same manager:
// whole influence columns, the mask or the dual-quaternion blend weights, one item per paint
// target. A paste replaces, adds or subtracts, then lets the pasted columns take precedence in
// each row. Both directions record what they are about to change into the caller's undo record.

#include "core/SkinLayerUndoRedoWeightsChange.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class LayerWeightsChange;
class SkinLayer;
class SkinLayerWeightList;

namespace VardelClipboard {

// Values as the layers command numbers them ("pasteReplace", "pasteAdd", "pasteSubtract").
enum PasteOperation : int {
    PASTE_REPLACE = 0,
    PASTE_ADD = 1,
    PASTE_SUBTRACT = 2,
};

struct ClipboardItem {
    // A logical influence index, PAINT_TARGET_MASK or PAINT_TARGET_DQ.
    std::int32_t target = 0;
    // One value per vertex in vertex order; empty when the source had nothing for the target.
    std::vector<float> weights;
};

// Writes count values down a column of consecutive cells stride floats apart. The clamp keeps an
// addition at or below 1; masks and blend weights use it, influence columns leave the excess to
// the row normalization that follows a paste.
template <PasteOperation op, bool clamp>
void applyPasteOperation(float* target, std::size_t stride, const float* values,
                         std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, target += stride) {
        if (op == PASTE_REPLACE) {
            *target = values[i];
        } else if (op == PASTE_ADD) {
            const float sum = *target + values[i];
            *target = clamp ? std::min(sum, 1.0f) : sum;
        } else {
            *target = std::max(0.0f, *target - values[i]);
        }
    }
}

class Clipboard {
public:
    using ListUndoRecord =
        SkinLayerUndoRedo::WeightsChange<SkinLayerUndoRedo::VertexWeightData, SkinLayerWeightList>;

    void clear() { items.clear(); }

    // Appends one item with the target's values of the layer; a cut zeroes what it copied and
    // marks the whole layer changed. The record, when given, gets the before-images.
    void cutCopyFrom(SkinLayer& layer, bool cut, std::int32_t target, LayerWeightsChange* undo);
    // Pastes every item, in copy order, into the layer; the items stay for further pastes.
    void restoreTo(SkinLayer& layer, PasteOperation operation, LayerWeightsChange& undo);

    bool hasInfluenceTargets() const;
    bool hasTarget(std::int32_t target) const;
    const std::vector<ClipboardItem>& getItems() const { return items; }

    // The mask / blend weights part of cutCopyFrom: copies the list's values into the item,
    // saving the list into the record first when one is given.
    static void cutCopyWeightList(bool cut, ListUndoRecord* undo, SkinLayerWeightList& list,
                                  ClipboardItem& item);

private:
    static void cutCopyInfluence(SkinLayer& layer, bool cut, LayerWeightsChange* undo,
                                 ClipboardItem& item);

    std::vector<ClipboardItem> items;
};

} // namespace VardelClipboard
