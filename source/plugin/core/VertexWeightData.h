#pragma once

// Before- or after-image of a scalar list (mask, dual-quaternion blend weights) over a vertex
// range. The list's size is kept as well, so that a list that did not exist yet comes back
// as no list rather than as zeros.

#include "core/simpleBuffer.h"
#include "core/vertexrange.h"

class SkinLayerWeightList;

namespace SkinLayerUndoRedo {

struct VertexWeightData {
    // Owned copy of the caller's range, with its ascending cache valid.
    VertexRange range;
    // The list's size at snapshot time; 0 when the list was not initialized.
    int size = 0;
    // One weight per vertex in ascending vertex order; empty when size is 0.
    SimpleBuffer<float> weights;
};

void snapshot(const SkinLayerWeightList& target, VertexWeightData& data, const VertexRange& range);
// Puts the weights back on the vertices of range, which must be data's own range; a snapshot of
// an uninitialized list releases the list.
void restore(const VertexWeightData& data, SkinLayerWeightList& target, const VertexRange& range);

} // namespace SkinLayerUndoRedo
