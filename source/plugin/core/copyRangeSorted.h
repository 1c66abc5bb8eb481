#pragma once

#include "core/vertexrange.h"

namespace SkinLayerUndoRedo {

// A compact copy of range with its ascending cache built. Undo records keep many ranges for a
// long time, so the copy's storage follows the range's size, not whatever table the source
// has grown to over a stroke.
void copyRangeSorted(const VertexRange& range, VertexRange& copy);

} // namespace SkinLayerUndoRedo
